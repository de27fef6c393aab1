/*
 * Counts a match down in one-second ticks on a fiber. Start either begins at once or leaves the
 * clock waiting for the first world entry, and Stop ends both states. The clock's lock guards the
 * two flags and the handover of the fiber, while Tick takes just the world's lock.
 */
#include "tools/standin/MatchClock.h"

#include <algorithm>
#include <string>

#include "protocol/ItemCustomProperties.h"
#include "tools/standin/BattleStandin.h"

namespace standin {

MatchClock::MatchClock(std::shared_ptr<BattleWorld> world) : m_world(std::move(world)) {}

MatchClock::~MatchClock() {
  Stop();
}

void MatchClock::Start(bool atFirstEntry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_stopped = false;
  m_waiting = atFirstEntry;
  if (!atFirstEntry) Begin();
}

void MatchClock::OnWorldEntered() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Later entries find the flag cleared and leave the running countdown alone.
  if (!m_waiting || m_stopped) return;
  m_waiting = false;
  // The world's lock is held: the round's time counts from this entry.
  m_world->RestartMatchTime();
  Begin();
}

void MatchClock::Begin() {
  m_elapsed = 0;
  m_fiber = std::make_unique<MMO::Network::ScheduleFiber>([this] { Tick(); }, 1000, 1000);
  m_fiber->Start();
}

void MatchClock::Stop() {
  std::unique_ptr<MMO::Network::ScheduleFiber> fiber;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    m_waiting = false;
    fiber = std::move(m_fiber);
  }
  // Joined outside the lock: a tick in progress may be waiting for the world.
  if (fiber) fiber->Dispose();
}

void MatchClock::Tick() {
  m_elapsed += 1;
  // With 300 seconds the first tick sends 299 and the 300th sends 0 before the match ends; the
  // clamp keeps a negative setting from being sent.
  const int32_t left = std::max<int32_t>(0, m_world->Settings().matchSeconds - m_elapsed);
  {
    auto lock = m_world->Lock();
    MMO::Common::ItemCustomProperties params;
    params.SetInt(kTimerParam, left);
    m_world->SendRulesEvent(kTimerEvent, params);
  }
  if (left > 0) return;
  m_world->EndMatch();
  m_elapsed = 0;
}

}  // namespace standin
