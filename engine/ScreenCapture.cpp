/*
 * Queues screenshot paths and writes them all from one encoding of the screen buffer.
 * CaptureScreenshot resolves the path at once and stores it; RunCaptures later takes the whole
 * queue, encodes the screen a single time and writes the same bytes to each path.
 */
#include "engine/ScreenCapture.h"

#include <filesystem>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/RenderTexture.h"
#include "engine/detail/Png.h"
#include "engine/detail/Presentation.h"

namespace engine {

namespace {

std::vector<std::string>& Pending() {
  static std::vector<std::string> pending;
  return pending;
}

}  // namespace

std::string ScreenCapture::PathFor(const std::string& filename) {
  std::filesystem::path p(filename);
  if (p.is_absolute()) return p.string();
  std::string base = Application::persistentDataPath();
  // Without a data folder the name stays relative to the working directory.
  if (base.empty()) return p.string();
  return (std::filesystem::path(base) / p).string();
}

void ScreenCapture::CaptureScreenshot(const std::string& filename, int superSize) {
  (void)superSize;
  if (filename.empty()) {
    Debug::LogError("ScreenCapture.CaptureScreenshot: no file name");
    return;
  }
  Pending().push_back(PathFor(filename));
}

int ScreenCapture::pendingCount() {
  return static_cast<int>(Pending().size());
}

void detail::RunCaptures() {
  std::vector<std::string> due;
  // Empties the queue up front, so requests are not tried again if encoding fails.
  due.swap(Pending());
  if (due.empty()) return;
  Texture& screen = RenderTexture::ScreenBuffer();
  std::vector<uint8_t> png = EncodePng(screen.pixelData(), screen.width(), screen.height());
  if (png.empty()) {
    Debug::LogError("ScreenCapture: the screen could not be encoded");
    return;
  }
  for (const std::string& path : due) WriteFileWhole(path, png);
}

void detail::ResetCaptures() {
  Pending().clear();
}

}  // namespace engine
