#pragma once
// Shared pieces of the fuzz targets.

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Debug.h"

namespace fuzzing {

// A finding beyond a crash: a value that does not survive its own round trip.
[[noreturn]] inline void Finding() {
  std::abort();
}

inline void Check(bool condition) {
  if (!condition) Finding();
}

// The engine's log sink off: most inputs are meant to be refused, and each refusal is logged.
inline void QuietEngineLog() {
  engine::Debug::SetSinkEnabled(false);
}

// A folder of this process only, made empty for every input that works through files.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name)
      : m_path(std::filesystem::temp_directory_path() /
               ("ferro-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()))) {
    Reset();
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  void Reset() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    std::filesystem::create_directories(m_path);
  }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace fuzzing
