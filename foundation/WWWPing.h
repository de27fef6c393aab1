#pragma once
// The round trip to a battle server, by an HTTP GET of a small file. `StartPing` gives the step
// routine of one ping for the caller to start on a scene component; the caller reads `IsDone`
// and `Ping` (milliseconds of running time, 9999 for a failure or a time-out).
//
// The address comes from the account server's server list and goes into a URL, so only a host
// (a DNS name, an IPv4 address or a bracketed IPv6 address), optionally with ":" and a port from
// 1 to 65535, is pinged; anything else ends the ping at once with 9999 and a warning.
//
// Make it shared (std::make_shared): the routine keeps its WWWPing alive while it runs.

#include <any>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Routine.h"

class WWWPing : public std::enable_shared_from_this<WWWPing> {
 public:
  static constexpr int32_t kNoPing = 9999;

  bool IsDone() const { return m_isDone; }
  int32_t Ping() const { return m_ping; }
  std::any UserData;

  // Throws base::InvalidOperation when this WWWPing is not held by a std::shared_ptr.
  engine::Routine StartPing(std::string adress, float maxTime);

  // True for a host, optionally followed by ":" and a port from 1 to 65535.
  static bool IsPingAddress(std::string_view adress);

 private:
  static engine::Routine Run(std::shared_ptr<WWWPing> self, std::string adress, float maxTime);

  bool m_isDone = false;
  int32_t m_ping = kNoPing;
};
