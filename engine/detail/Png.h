#pragma once
// PNG encoding of RGBA pixels (libpng) and an atomic file write.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::detail {

// `rgba` holds height rows of width x 4 bytes, bottom row first (as textures keep them); the
// PNG has the top row first.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height);
// Writes the bytes to `<path>.tmp`, then renames it over `path`, so a reader polling for the
// file sees it whole. False (logged) on failure.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace engine::detail
