/*
 * Turns RGBA pixels into PNG bytes in memory and writes byte buffers to disk through a temporary
 * file. The encoder passes libpng a write callback that grows the result vector, and a libpng
 * error returns through setjmp as an empty result. The two functions are independent, so encoded
 * bytes reach a file only when a caller passes them on.
 */
#include "engine/detail/Png.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/Debug.h"

namespace engine::detail {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the vector given to png_set_write_fn, which must outlive the encoding.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  std::vector<uint8_t> blank;
  // Too few pixels would make libpng read past the buffer, so a fully transparent black image of
  // the requested size is encoded instead.
  if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    blank.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  const std::vector<uint8_t>& src = blank.empty() ? rgba : blank;
  // Flips the rows by pointer without copying pixels: with width 2 and height 3, row 0 starts at
  // byte 2 * 2 * 4 = 16, the last stored row.
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
        src.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4);
  // libpng reports errors by longjmp to this point, so it must be set before the writing calls.
  // The vectors are built earlier, so their destructors still run on the error return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &AppendBytes, &NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string tmp = path + ".tmp";
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The error code is not checked here; a missing folder shows up when the stream fails to open.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  {
    // The inner scope closes the stream before the rename.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      Debug::LogError("Could not write " + tmp);
      return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // Pushes out buffered bytes so that a late write error, such as a full disk, is seen by the
    // check below.
    f.flush();
    if (!f) {
      Debug::LogError("Could not write " + tmp);
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // The message is logged before the removal, which overwrites `ec`.
    Debug::LogError("Could not rename " + tmp + " to " + path + ": " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine::detail
