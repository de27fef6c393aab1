#pragma once
// The date and time of day, from an injectable source. A reading gives UTC now and the local
// offset from UTC of that same instant (one call, never two), so local time and the offset
// always agree. The default source is a fixed clock (2020-01-01 00:00 UTC, offset 0); the app
// installs the system clock.

#include <memory>

#include "base/DateTime.h"

namespace engine {

struct ClockReading {
  base::DateTime utcNow;     // kind Utc
  base::TimeSpan utcOffset;  // local time minus UTC at that instant
  base::DateTime LocalNow() const {
    return (utcNow + utcOffset).WithKind(base::DateTimeKind::Local);
  }
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual ClockReading Read() = 0;
};

class Clock {
 public:
  static ClockReading Now();
  static base::DateTime UtcNow() { return Now().utcNow; }
  static base::DateTime LocalNow() { return Now().LocalNow(); }
  static base::TimeSpan UtcOffset() { return Now().utcOffset; }

  static void Install(std::shared_ptr<ClockSource> source);  // null: the default
  static ClockSource& Current();
};

// A clock that stands still until set or advanced.
class ManualClock : public ClockSource {
 public:
  ManualClock();
  ManualClock(base::DateTime utcNow, base::TimeSpan utcOffset)
      : m_utc(utcNow.WithKind(base::DateTimeKind::Utc)), m_offset(utcOffset) {}
  ClockReading Read() override { return {m_utc, m_offset}; }
  void Set(base::DateTime utcNow) { m_utc = utcNow.WithKind(base::DateTimeKind::Utc); }
  void SetOffset(base::TimeSpan offset) { m_offset = offset; }
  void Advance(base::TimeSpan by) { m_utc = m_utc + by; }

 private:
  base::DateTime m_utc;
  base::TimeSpan m_offset;
};

// The operating system's clock and time zone.
class SystemClock : public ClockSource {
 public:
  ClockReading Read() override;
};

}  // namespace engine
