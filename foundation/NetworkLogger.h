#pragma once
// The network layer's logger over the engine's log: each text unchanged at its level, with no
// prefix of its own. The format forms apply composite formats ("{0}" and up); a malformed format
// or a placeholder without an argument throws base::FormatError to the caller.

#include <string>
#include <string_view>
#include <vector>

#include "protocol/ILogger.h"

class NetworkLogger : public MMO::Common::Utils::ILogger {
 public:
  // A plain log line.
  void Info(const std::string& message) override;
  void InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;
  // An error line.
  void Error(const std::string& message) override;
  void ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;
  // A warning line.
  void Warn(const std::string& message) override;
  void WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) override;
};
