#pragma once
// Records every log entry while it lives (entries of other threads once they are handed over:
// at the next frame, or by Entries()). It mutes the standard-error sink unless told otherwise.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"

namespace engine::testing {

class LogCapture {
 public:
  struct Entry {
    std::string message;
    std::string stackTrace;
    LogType type;
  };

  explicit LogCapture(bool muteSink = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every entry so far, after handing over those of other threads.
  const std::vector<Entry>& Entries();
  std::vector<std::string> Messages(LogType type);
  int Count(LogType type);
  // True when some entry's message (or stack trace) contains `text`.
  bool Contains(std::string_view text);
  // Every message and stack trace, one per line.
  std::string AllText();
  void Clear() { m_entries.clear(); }

 private:
  std::vector<Entry> m_entries;
  Debug::ListenerToken m_token;
  bool m_sinkWasEnabled;
};

}  // namespace engine::testing
