/*
 * Declares a logger whose three levels differ only in the label they pass to Write, so line layout
 * and locking are settled in one place.
 */
#pragma once
// The stand-in executable's logger: one line per entry on standard error, with the level.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ILogger.h"

namespace standin {

class StderrLogger : public MMO::Common::Utils::ILogger {
 public:
  void Info(const std::string& message) override { Write("Info", message); }
  void InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;
  void Error(const std::string& message) override { Write("Error", message); }
  void ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;
  void Warn(const std::string& message) override { Write("Warn", message); }
  void WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;

 private:
  void Write(const char* level, const std::string& message);
  // Held while a line is printed and flushed, so one logger can serve several threads.
  std::mutex m_mutex;
};

}  // namespace standin
