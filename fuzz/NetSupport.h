#pragma once
// The network layer's logger for the fuzz targets that work over loopback: it keeps no line and
// fails the run when a line holds the connection key.

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "protocol/ILogger.h"

namespace fuzzing {

// A connection key made for the run, so that no key value stands in the sources.
inline std::string MakeKey() {
  std::random_device device;
  return "k" + std::to_string(device()) + std::to_string(device());
}

class KeyCheckingLogger : public MMO::Common::Utils::ILogger {
 public:
  explicit KeyCheckingLogger(std::string key) : m_key(std::move(key)) {}
  void Info(const std::string& message) override { Line(message); }
  void InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) override {
    Line(base::FormatComposite(format, args));
  }
  void Error(const std::string& message) override { Line(message); }
  void ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) override {
    Line(base::FormatComposite(format, args));
  }
  void Warn(const std::string& message) override { Line(message); }
  void WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) override {
    Line(base::FormatComposite(format, args));
  }

 private:
  void Line(const std::string& text) const { Check(text.find(m_key) == std::string::npos); }
  std::string m_key;
};

}  // namespace fuzzing
