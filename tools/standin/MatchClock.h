#pragma once
// The battle stand-in's match clock: every second it sends the rule event "timer" (event 1,
// the seconds left) to every player, and when no time is left it ends the match, whose next
// round starts at once on the same clock. It starts with the server or, when asked, at the
// first world entry (so that a short match is not over before anyone has entered).

#include <cstdint>
#include <memory>
#include <mutex>

#include "protocol/server/ScheduleFiber.h"

namespace standin {

class BattleWorld;

class MatchClock {
 public:
  static constexpr int32_t kTimerEvent = 1;
  static constexpr const char* kTimerParam = "timer";

  explicit MatchClock(std::shared_ptr<BattleWorld> world);
  ~MatchClock();
  MatchClock(const MatchClock&) = delete;
  MatchClock& operator=(const MatchClock&) = delete;

  // Starts the clock now, or at the first OnWorldEntered when `atFirstEntry`.
  void Start(bool atFirstEntry);
  // A player entered the world (under the world's lock): starts a clock that waits for it.
  void OnWorldEntered();
  void Stop();

 private:
  // Called under the clock's lock.
  void Begin();
  // One second of the match (on the clock's thread).
  void Tick();

  std::shared_ptr<BattleWorld> m_world;
  std::mutex m_mutex;
  bool m_waiting = false;
  bool m_stopped = false;
  std::unique_ptr<MMO::Network::ScheduleFiber> m_fiber;
  // Seconds of the current match (only the clock's thread changes it).
  int32_t m_elapsed = 0;
};

}  // namespace standin
