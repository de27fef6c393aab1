/*
 * Takes the place of a real logger behind the ILogger interface, so a test can run code and then
 * check what it logged. The overrides feed one private Add, and the readers return copies, so
 * logging and checking may happen on different threads.
 */
#pragma once
// A network-layer logger for tests: keeps every line with its level.

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "protocol/ILogger.h"

namespace MMO::Network::testing {

BASE_ENUM(LogLevel, int32_t, Info = 0, Warn = 1, Error = 2)

class CapturingLogger : public Common::Utils::ILogger {
 public:
  struct Line {
    LogLevel level;
    std::string text;
    // Equality covers level and text, which lets a test compare whole lists of lines; the operator
    // below makes them printable.
    friend bool operator==(const Line&, const Line&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Line& line) {
      return os << base::EnumName(line.level) << ": \"" << line.text << '"';
    }
  };

  void Info(const std::string& message) override;
  void InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;
  void Error(const std::string& message) override;
  void ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;
  void Warn(const std::string& message) override;
  void WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;

  std::vector<Line> Lines() const;
  // The lines of one level, in order.
  std::vector<std::string> Texts(LogLevel level) const;
  // The lines containing `text`.
  std::vector<Line> LinesWith(const std::string& text) const;
  size_t Count() const;

 private:
  void Add(LogLevel level, std::string text);

  // Mutable because the const readers have to lock it too.
  mutable std::mutex m_mutex;
  std::vector<Line> m_lines;
};

}  // namespace MMO::Network::testing
