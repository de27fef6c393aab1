#pragma once
// The log of a stand-in server: one line per answered request and per notable event, each
// prefixed with the server's name. Lines carry operation codes, ids and results, never an access
// token, a connection token or the connection key.

#include <string>

#include "base/Ptr.h"
#include "protocol/ILogger.h"

namespace standin {

class StandinLog {
 public:
  // Writes through `logger`, or through the network layer's logger when it is null.
  StandinLog(std::string name, base::Ptr<MMO::Common::Utils::ILogger> logger);

  void Info(const std::string& text) const;
  void Warn(const std::string& text) const;
  void Error(const std::string& text) const;
  const std::string& Name() const { return m_name; }

 private:
  MMO::Common::Utils::ILogger& Logger() const;

  std::string m_name;
  base::Ptr<MMO::Common::Utils::ILogger> m_logger;
};

}  // namespace standin
