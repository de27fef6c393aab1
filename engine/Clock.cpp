/*
 * Holds the one installed time source behind the static Clock calls and reads the system clock as
 * UTC ticks plus the local offset.
 */
#include "engine/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {

// Made at first use, so the clock works during static initialisation too.
std::shared_ptr<ClockSource>& Installed() {
  static std::shared_ptr<ClockSource> source = std::make_shared<ManualClock>();
  return source;
}

}  // namespace

ManualClock::ManualClock()
    : ManualClock(base::DateTime(2020, 1, 1, 0, 0, 0, 0), base::TimeSpan()) {}

ClockReading Clock::Now() {
  return Installed()->Read();
}

void Clock::Install(std::shared_ptr<ClockSource> source) {
  Installed() = source ? std::move(source) : std::make_shared<ManualClock>();
}

// The reference stays valid only while the source is installed or has another owner.
ClockSource& Clock::Current() {
  return *Installed();
}

ClockReading SystemClock::Read() {
  auto now = std::chrono::system_clock::now();
  // Ten ticks per microsecond, so one second is 10,000,000 ticks.
  auto ticksSinceEpoch =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() * 10;
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);  // the offset of this very instant
  ClockReading r;
  r.utcNow =
      base::DateTime(base::DateTime::UnixEpochTicks + ticksSinceEpoch, base::DateTimeKind::Utc);
  // tm_gmtoff is in seconds east of UTC: 7200 for two hours ahead.
  r.utcOffset =
      base::TimeSpan(static_cast<int64_t>(local.tm_gmtoff) * base::TimeSpan::TicksPerSecond);
  return r;
}

}  // namespace engine
