/*
 * Formats log entries and writes them to standard error. The format variants compose their text
 * first and then take the same path as plain messages, ending in Write.
 */
#include "tools/standin/StderrLogger.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace standin {

void StderrLogger::InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) {
  Info(base::FormatComposite(format, args));
}

void StderrLogger::ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) {
  Error(base::FormatComposite(format, args));
}

void StderrLogger::WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) {
  Warn(base::FormatComposite(format, args));
}

void StderrLogger::Write(const char* level, const std::string& message) {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &utc);
  // The stamp, in UTC, is built in locals; only the output needs the lock, which keeps entries
  // from different threads whole.
  std::lock_guard lock(m_mutex);
  std::fprintf(stderr, "%s %s %s\n", stamp, level, message.c_str());
  std::fflush(stderr);
}

}  // namespace standin
