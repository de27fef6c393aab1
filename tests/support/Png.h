#pragma once
// Reading a PNG file back in tests.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace support {

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

// False when the file is missing or is not a PNG.
bool ReadPng(const std::filesystem::path& file, PngImage& out);

}  // namespace support
