#pragma once
// The network layer's logger. The application installs its own (through NetConfig) at start-up;
// every line of the connection layer goes through it, each text unchanged at its level.

#include <string>
#include <string_view>
#include <vector>

#include "base/Format.h"

namespace MMO::Common::Utils {

class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual void Info(const std::string& message) = 0;
  // `format` is a composite format ("{0}" placeholders) applied to `args`.
  virtual void InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) = 0;
  virtual void Error(const std::string& message) = 0;
  virtual void ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) = 0;
  virtual void Warn(const std::string& message) = 0;
  virtual void WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) = 0;
};

}  // namespace MMO::Common::Utils
