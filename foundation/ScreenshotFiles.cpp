/*
 * Encodes the picture before touching the disk, then writes it under a temporary name, so that a
 * failed write does not leave half a picture at the final path.
 */
#include "foundation/ScreenshotFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/Failure.h"

namespace ScreenshotFiles {

void WritePng(const engine::Texture2D& texture, const std::string& path) {
  const std::vector<uint8_t> png = texture.EncodeToPNG();
  if (png.empty()) throw base::Failure("The screenshot could not be encoded for " + path);
  const std::filesystem::path file(path);
  const std::filesystem::path tmp(path + ".tmp");
  std::error_code ec;
  // The error code is not examined: a folder that could not be made shows up when the stream fails
  // to open.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(png.data()),
                static_cast<std::streamsize>(png.size()));
      // Pushes buffered bytes out so that a late write error shows in the test below.
      out.flush();
    }
    if (!out) {
      std::filesystem::remove(tmp, ec);
      throw base::Failure("Could not write the screenshot " + path);
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // A second code keeps the rename's error intact for the message.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    throw base::Failure("Could not write the screenshot " + path + ": " + ec.message());
  }
}

}  // namespace ScreenshotFiles
