#include "platform/net/NetDebug.h"

#include <mutex>
#include <utility>

namespace platform::net {

namespace {

std::mutex& LoggerMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<INetLogger>& LoggerSlot() {
  static std::shared_ptr<INetLogger> logger;
  return logger;
}

}  // namespace

void NetDebug::SetLogger(std::shared_ptr<INetLogger> logger) {
  std::lock_guard lock(LoggerMutex());
  LoggerSlot() = std::move(logger);
}

std::shared_ptr<INetLogger> NetDebug::Logger() {
  std::lock_guard lock(LoggerMutex());
  return LoggerSlot();
}

void NetDebug::Write(NetLogLevel level, const std::string& text) {
  // The logger runs outside the lock, so it may log, replace itself or take its own locks. A
  // failing logger must not end the network thread that logs.
  auto logger = Logger();
  if (!logger) return;
  try {
    logger->WriteNet(level, text);
  } catch (...) {
  }
}

}  // namespace platform::net
