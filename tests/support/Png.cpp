/*
 * Decodes a PNG with libpng's simplified API in two steps: the first reads the header, the second
 * fills a buffer sized from it.
 */
#include "tests/support/Png.h"

#include <png.h>

namespace support {

bool ReadPng(const std::filesystem::path& file, PngImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  // Must be set before PNG_IMAGE_SIZE, which depends on the format: 4 bytes a pixel here.
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return true;
}

}  // namespace support
