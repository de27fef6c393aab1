#pragma once
// Screenshots of the screen buffer, written as PNG files at the end of the frame (after the
// end-of-frame routines). A relative name is taken in the persistent data folder. The file is
// written under a temporary name and renamed, so it appears whole.

#include <string>

namespace engine {

class ScreenCapture {
 public:
  static void CaptureScreenshot(const std::string& filename, int superSize = 1);
  // Where a capture of that name is written.
  static std::string PathFor(const std::string& filename);
  // Captures asked for and not written yet.
  static int pendingCount();
};

}  // namespace engine
