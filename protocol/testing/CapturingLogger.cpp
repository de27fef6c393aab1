/*
 * Stores log entries in one in-memory list behind a mutex, with composite formats expanded before
 * they are stored. The readers that filter work on a copy from Lines(), so their searching is done
 * without the lock.
 */
#include "protocol/testing/CapturingLogger.h"

namespace MMO::Network::testing {

void CapturingLogger::Info(const std::string& message) {
  Add(LogLevel::Info, message);
}
void CapturingLogger::InfoFormat(std::string_view format,
                                 const std::vector<base::FormatArg>& args) {
  Add(LogLevel::Info, base::FormatComposite(format, args));
}
void CapturingLogger::Error(const std::string& message) {
  Add(LogLevel::Error, message);
}
void CapturingLogger::ErrorFormat(std::string_view format,
                                  const std::vector<base::FormatArg>& args) {
  Add(LogLevel::Error, base::FormatComposite(format, args));
}
void CapturingLogger::Warn(const std::string& message) {
  Add(LogLevel::Warn, message);
}
void CapturingLogger::WarnFormat(std::string_view format,
                                 const std::vector<base::FormatArg>& args) {
  Add(LogLevel::Warn, base::FormatComposite(format, args));
}

void CapturingLogger::Add(LogLevel level, std::string text) {
  std::lock_guard lock(m_mutex);
  m_lines.push_back(Line{level, std::move(text)});
}

std::vector<CapturingLogger::Line> CapturingLogger::Lines() const {
  std::lock_guard lock(m_mutex);
  // The copy is made while the lock is held, so a caller can walk the result while other threads
  // keep logging.
  return m_lines;
}

std::vector<std::string> CapturingLogger::Texts(LogLevel level) const {
  std::vector<std::string> out;
  // Lines() takes the lock itself. Holding m_mutex here as well would lock a non-recursive mutex
  // twice on one thread.
  for (const auto& line : Lines())
    if (line.level == level) out.push_back(line.text);
  return out;
}

std::vector<CapturingLogger::Line> CapturingLogger::LinesWith(const std::string& text) const {
  std::vector<Line> out;
  // An empty text matches every line, because find returns 0 for it.
  for (const auto& line : Lines())
    if (line.text.find(text) != std::string::npos) out.push_back(line);
  return out;
}

size_t CapturingLogger::Count() const {
  std::lock_guard lock(m_mutex);
  return m_lines.size();
}

}  // namespace MMO::Network::testing
