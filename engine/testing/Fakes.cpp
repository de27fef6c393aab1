/*
 * Test doubles for the clock, random source, remote settings, analytics and device, answering from
 * data a test has scripted. Scheduled remote values and network states are compared with
 * Time::realtimeMicros(), so they take effect as the loop's real time advances, with no timer of
 * their own. The random source uses its fallback once a queue is empty, while analytics and device
 * build on the in-memory and headless classes.
 */
#include "engine/testing/Fakes.h"

#include <algorithm>

#include "base/Failure.h"
#include "engine/Time.h"

namespace engine::testing {

// ---- Clock --------------------------------------------------------------------------------------

ScriptedClock::ScriptedClock(base::DateTime utcStart, base::TimeSpan utcOffset, bool followLoop)
    : m_start(utcStart.WithKind(base::DateTimeKind::Utc)),
      m_offset(utcOffset),
      m_realStartUs(Time::realtimeMicros()),
      m_follow(followLoop) {}

ClockReading ScriptedClock::Read() {
  base::DateTime now = m_start + m_extra;
  // Loop time is counted from m_realStartUs: one second, 1,000,000 microseconds, passes 10,000,000
  // to TimeSpan. Without following, the clock stands still between calls to Set.
  if (m_follow) now = now + base::TimeSpan((Time::realtimeMicros() - m_realStartUs) * 10);
  base::TimeSpan offset = m_offset;
  // The list is sorted by instant, so the last change not after now wins; one that falls exactly
  // on now already counts.
  for (const auto& [instant, changed] : m_changes)
    if (instant <= now) offset = changed;
  return {now.WithKind(base::DateTimeKind::Utc), offset};
}

// Drops the extra time and restarts the loop count, so the clock reads exactly utcNow at this
// moment. Scheduled offset changes stay.
void ScriptedClock::Set(base::DateTime utcNow) {
  m_start = utcNow.WithKind(base::DateTimeKind::Utc);
  m_extra = base::TimeSpan();
  m_realStartUs = Time::realtimeMicros();
}

void ScriptedClock::ChangeOffsetAt(base::DateTime utcInstant, base::TimeSpan offset) {
  m_changes.emplace_back(utcInstant, offset);
  // The sort is stable, so of two changes at the same instant the one added later wins in Read.
  std::stable_sort(m_changes.begin(), m_changes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// ---- Random -------------------------------------------------------------------------------------

float ScriptedRandom::Value() {
  // Fallback draws are counted too. Value and the float Range take from the same queue.
  ++m_calls;
  if (m_floats.empty()) return m_fallback.Value();
  float v = m_floats.front();
  m_floats.pop_front();
  return v;
}

int ScriptedRandom::Range(int min, int maxExclusive) {
  ++m_calls;
  if (m_ints.empty()) return m_fallback.Range(min, maxExclusive);
  int v = m_ints.front();
  m_ints.pop_front();
  // Checked only for a non-empty range: with min 0 and maxExclusive 3, a queued 2 passes and 3
  // throws.
  if (maxExclusive > min && (v < min || v >= maxExclusive))
    throw base::InvalidOperation("queued " + std::to_string(v) + " is outside [" +
                                 std::to_string(min) + ", " + std::to_string(maxExclusive) + ")");
  return v;
}

float ScriptedRandom::Range(float min, float max) {
  ++m_calls;
  if (m_floats.empty()) return m_fallback.Range(min, max);
  float v = m_floats.front();
  m_floats.pop_front();
  // Both ends are allowed and may come in either order: Range(5, 1) accepts 1 to 5.
  if (v < std::min(min, max) || v > std::max(min, max))
    throw base::InvalidOperation("queued float is outside the asked range");
  return v;
}

std::string ScriptedRandom::NewGuid() {
  ++m_calls;
  if (m_guids.empty()) return m_fallback.NewGuid();
  std::string g = m_guids.front();
  m_guids.pop_front();
  return g;
}

// ---- Remote settings ----------------------------------------------------------------------------

void ScriptedRemoteSettings::Script(const std::string& key, nlohmann::json value, int forceUpdates,
                                    float delay) {
  // Appends without replacing an earlier entry of the key, so one key can have values that take
  // over at different times.
  m_entries.push_back({key, std::move(value), forceUpdates, Time::ToMicros(delay)});
}

void ScriptedRemoteSettings::Remove(const std::string& key) {
  std::erase_if(m_entries, [&](const Entry& e) { return e.key == key; });
}

void ScriptedRemoteSettings::Poll() {
  if (m_requested == 0) return;
  m_calls += m_requested;
  // Cleared before the event, so a request made by a listener waits for the next Poll. Three open
  // requests add 3 to m_calls but give one completion time and one event.
  m_requested = 0;
  m_completedAtUs.push_back(Time::realtimeMicros());
  RemoteSettings::Updated().Raise();
}

// The delay runs from the completion numbered afterForceUpdates, or from real time 0 if that is 0.
// With 2 asked, a second completion at 3,000,000 and a delay of 500,000, the entry shows from
// 3,500,000.
bool ScriptedRemoteSettings::Visible(const Entry& e) const {
  int64_t base = 0;
  if (e.afterForceUpdates > 0) {
    if (static_cast<int>(m_completedAtUs.size()) < e.afterForceUpdates) return false;
    base = m_completedAtUs[static_cast<size_t>(e.afterForceUpdates - 1)];
  }
  return Time::realtimeMicros() >= base + e.delayUs;
}

const nlohmann::json* ScriptedRemoteSettings::Find(const std::string& key) {
  // Searches newest first; until a later entry becomes visible, the earlier one stays in force.
  // The pointer leads into m_entries, so Script or Remove may invalidate it.
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    if (it->key == key && Visible(*it)) return &it->value;
  return nullptr;
}

std::vector<std::string> ScriptedRemoteSettings::Keys() {
  std::vector<std::string> keys;
  for (const Entry& e : m_entries)
    if (Visible(e) && std::find(keys.begin(), keys.end(), e.key) == keys.end())
      keys.push_back(e.key);
  return keys;
}

// ---- Analytics ----------------------------------------------------------------------------------

AnalyticsResult FakeAnalytics::CustomEvent(const std::string& name, const AnalyticsParams& params) {
  // Runs before the result is looked at, so it also sees events that are then refused and may
  // itself set the result. Refused events are not recorded.
  if (beforeEvent) beforeEvent(name);
  if (result != AnalyticsResult::Ok) return result;
  return MemoryAnalytics::CustomEvent(name, params);
}

std::vector<std::string> FakeAnalytics::EventNames() const {
  std::vector<std::string> names;
  for (const auto& e : events()) names.push_back(e.name);
  return names;
}

const AnalyticsEvent* FakeAnalytics::Last(const std::string& name) const {
  for (auto it = events().rbegin(); it != events().rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// ---- Device -------------------------------------------------------------------------------------

void FakeDevice::SetReachabilityAt(float realtimeSeconds, NetworkReachability state) {
  m_reachability.emplace_back(Time::ToMicros(realtimeSeconds), state);
  std::stable_sort(m_reachability.begin(), m_reachability.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Due changes are applied on reading, in time order: with entries at 1 s and 2 s, a first read at
// 3 s ends on the second. Each is then removed, so a later direct edit of the profile is not
// overwritten by it.
const DeviceProfile& FakeDevice::Profile() {
  int64_t now = Time::realtimeMicros();
  while (!m_reachability.empty() && m_reachability.front().first <= now) {
    profile().internetReachability = m_reachability.front().second;
    m_reachability.erase(m_reachability.begin());
  }
  return HeadlessDevice::Profile();
}

}  // namespace engine::testing
