#pragma once
// Writing a captured texture as a PNG file for the screenshot tools. A file that cannot be
// written is a thrown failure, never a silent loss.

#include <string>

#include "engine/Texture.h"

namespace ScreenshotFiles {

// Encodes the texture and writes it whole to `path` (under `<path>.tmp`, then renamed), making
// the missing folders; throws base::Failure when it cannot.
void WritePng(const engine::Texture2D& texture, const std::string& path);

}  // namespace ScreenshotFiles
