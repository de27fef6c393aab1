#pragma once
// The reliable-UDP transport's log sink: each line goes to the engine's log as an ordinary
// message, "NET:" + the level's name + ":" + the text. Called from any thread, the network
// threads included (the engine's log hub is thread-safe and hands such lines to its listeners on
// the main thread).

#include <string>

#include "platform/net/NetDebug.h"

class NetLoger : public platform::net::INetLogger {
 public:
  void WriteNet(platform::net::NetLogLevel level, const std::string& text) override;

  // The line written for a level and a text.
  static std::string Line(platform::net::NetLogLevel level, const std::string& text);
};
