#pragma once
// The transport's log sink: one process-wide logger, called from any thread (the network threads
// included). Without a logger nothing is written. The transport never logs a connection key.

#include <memory>
#include <string>

#include "base/Enum.h"

namespace platform::net {

BASE_ENUM(NetLogLevel, int32_t, Warning = 0, Error = 1, Trace = 2, Info = 3)

class INetLogger {
 public:
  virtual ~INetLogger() = default;
  // May run on a network thread; must be thread-safe.
  virtual void WriteNet(NetLogLevel level, const std::string& text) = 0;
};

class NetDebug {
 public:
  // Installs the logger (null removes it). A call already in progress finishes on the old one.
  static void SetLogger(std::shared_ptr<INetLogger> logger);
  static std::shared_ptr<INetLogger> Logger();
  static void Write(NetLogLevel level, const std::string& text);
};

}  // namespace platform::net
