/*
 * Formats each transport message into one line for the engine's log, with the level as text.
 */
#include "game/NetLoger.h"

#include "base/Enum.h"
#include "engine/Debug.h"

std::string NetLoger::Line(platform::net::NetLogLevel level, const std::string& text) {
  return "NET:" + base::EnumName(level) + ":" + text;
}

void NetLoger::WriteNet(platform::net::NetLogLevel level, const std::string& text) {
  engine::Debug::Log(Line(level, text));
}
