#pragma once
// Captures the transport's log lines for tests; ScopedNetLogger installs one for a scope.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/NetDebug.h"

namespace platform::net::testing {

class CapturingNetLogger : public INetLogger {
 public:
  struct Line {
    NetLogLevel level;
    std::string text;
  };

  void WriteNet(NetLogLevel level, const std::string& text) override;
  std::vector<Line> Lines() const;
  // Lines containing the given text.
  std::vector<Line> LinesWith(const std::string& text) const;

 private:
  mutable std::mutex m_mutex;
  std::vector<Line> m_lines;
};

class ScopedNetLogger {
 public:
  explicit ScopedNetLogger(std::shared_ptr<INetLogger> logger);
  ~ScopedNetLogger();
  ScopedNetLogger(const ScopedNetLogger&) = delete;
  ScopedNetLogger& operator=(const ScopedNetLogger&) = delete;

 private:
  std::shared_ptr<INetLogger> m_previous;
};

}  // namespace platform::net::testing
