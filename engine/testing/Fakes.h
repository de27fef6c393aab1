#pragma once
// Scriptable fakes of the device services. Install them with the service's Install (or
// Application::InstallDevice); ManualLoop puts the headless defaults back.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/RemoteSettings.h"

namespace engine::testing {

// A clock at a given instant and offset that can follow the loop's real time, and whose offset
// can change at given instants (a time-zone or daylight-saving change).
class ScriptedClock : public ClockSource {
 public:
  ScriptedClock(base::DateTime utcStart, base::TimeSpan utcOffset, bool followLoop = true);
  ClockReading Read() override;

  void Set(base::DateTime utcNow);
  void Advance(base::TimeSpan by) { m_extra = m_extra + by; }
  // From `utcInstant` on, the offset is `offset`.
  void ChangeOffsetAt(base::DateTime utcInstant, base::TimeSpan offset);

 private:
  base::DateTime m_start;
  base::TimeSpan m_offset;
  base::TimeSpan m_extra;
  int64_t m_realStartUs;
  bool m_follow;
  std::vector<std::pair<base::DateTime, base::TimeSpan>> m_changes;
};

// Gives queued results first and then those of a seeded generator. A queued integer outside the
// asked range throws base::InvalidOperation (a mistake in the test).
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(uint32_t seed = 1) : m_fallback(seed) {}
  void QueueInt(int v) { m_ints.push_back(v); }
  void QueueFloat(float v) { m_floats.push_back(v); }
  void QueueGuid(std::string g) { m_guids.push_back(std::move(g)); }

  float Value() override;
  int Range(int min, int maxExclusive) override;
  float Range(float min, float max) override;
  std::string NewGuid() override;
  int calls() const { return m_calls; }

 private:
  SeededRandom m_fallback;
  std::deque<int> m_ints;
  std::deque<float> m_floats;
  std::deque<std::string> m_guids;
  int m_calls = 0;
};

// Remote settings whose keys appear when the test says: at once, after a number of completed
// ForceUpdates (each completes at the next frame's poll), and/or some seconds of real time after
// that (or after start-up when no ForceUpdate is asked).
class ScriptedRemoteSettings : public RemoteSettingsSource {
 public:
  void Set(const std::string& key, nlohmann::json value) { Script(key, std::move(value), 0, 0.0f); }
  void SetAfterForceUpdates(const std::string& key, nlohmann::json value, int forceUpdates,
                            float delaySeconds = 0.0f) {
    Script(key, std::move(value), forceUpdates, delaySeconds);
  }
  void SetAfterSeconds(const std::string& key, nlohmann::json value, float seconds) {
    Script(key, std::move(value), 0, seconds);
  }
  void Remove(const std::string& key);

  void ForceUpdate() override { ++m_requested; }
  void Poll() override;
  const nlohmann::json* Find(const std::string& key) override;
  std::vector<std::string> Keys() override;
  int forceUpdateCalls() const { return m_calls; }
  int completedForceUpdates() const { return static_cast<int>(m_completedAtUs.size()); }

 private:
  struct Entry {
    std::string key;
    nlohmann::json value;
    int afterForceUpdates;
    int64_t delayUs;
  };
  void Script(const std::string& key, nlohmann::json value, int forceUpdates, float delay);
  bool Visible(const Entry& e) const;

  std::vector<Entry> m_entries;  // the last script of a key wins once visible
  std::vector<int64_t> m_completedAtUs;
  int m_requested = 0;
  int m_calls = 0;
};

// Records like the in-memory recorder; a hook may refuse or throw for chosen events.
class FakeAnalytics : public MemoryAnalytics {
 public:
  std::function<void(const std::string& name)> beforeEvent;  // may throw
  AnalyticsResult result = AnalyticsResult::Ok;

  AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParams& params) override;
  std::vector<std::string> EventNames() const;
  // The last event of that name, or null.
  const AnalyticsEvent* Last(const std::string& name) const;
};

// The headless device with scripted reachability changes at given real times.
class FakeDevice : public HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  // From `realtimeSeconds` of the loop on, the device reports `state`.
  void SetReachabilityAt(float realtimeSeconds, NetworkReachability state);
  const DeviceProfile& Profile() override;

 private:
  std::vector<std::pair<int64_t, NetworkReachability>> m_reachability;
};

}  // namespace engine::testing
