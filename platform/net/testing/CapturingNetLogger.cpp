/*
 * Collects log lines under a lock, so that a test can read them while other threads write, and
 * swaps the global logger for the length of a scope.
 */
#include "platform/net/testing/CapturingNetLogger.h"

#include <utility>

namespace platform::net::testing {

void CapturingNetLogger::WriteNet(NetLogLevel level, const std::string& text) {
  std::lock_guard lock(m_mutex);
  m_lines.push_back({level, text});
}

std::vector<CapturingNetLogger::Line> CapturingNetLogger::Lines() const {
  std::lock_guard lock(m_mutex);
  return m_lines;
}

std::vector<CapturingNetLogger::Line> CapturingNetLogger::LinesWith(const std::string& text) const {
  std::vector<Line> out;
  // Works on the copy that Lines returns; taking m_mutex here as well would deadlock, since it is
  // not recursive.
  for (auto& line : Lines())
    if (line.text.find(text) != std::string::npos) out.push_back(line);
  return out;
}

ScopedNetLogger::ScopedNetLogger(std::shared_ptr<INetLogger> logger)
    : m_previous(NetDebug::Logger()) {
  NetDebug::SetLogger(std::move(logger));
}

ScopedNetLogger::~ScopedNetLogger() {
  // Scopes must end in reverse order of their creation, or an outer logger is put back too early.
  NetDebug::SetLogger(std::move(m_previous));
}

}  // namespace platform::net::testing
