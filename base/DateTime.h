#pragma once
// Dates and time spans counted as the original counts them: ticks of 100 ns since
// 0001-01-01 00:00, with a kind (unspecified, UTC, local).

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Failure.h"

namespace base {

class TimeSpan {
 public:
  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t ticks) : m_ticks(ticks) {}
  constexpr TimeSpan(int hours, int minutes, int seconds)
      : m_ticks(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}

  static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan(t); }
  // Rounded to the nearest millisecond, as the original's From* helpers do.
  static TimeSpan FromSeconds(double s);
  static TimeSpan FromMinutes(double m);
  static TimeSpan FromHours(double h);
  static TimeSpan FromDays(double d);
  static TimeSpan FromMilliseconds(double ms);

  constexpr int64_t Ticks() const { return m_ticks; }
  constexpr int Days() const { return static_cast<int>(m_ticks / TicksPerDay); }
  constexpr int Hours() const { return static_cast<int>((m_ticks / TicksPerHour) % 24); }
  constexpr int Minutes() const { return static_cast<int>((m_ticks / TicksPerMinute) % 60); }
  constexpr int Seconds() const { return static_cast<int>((m_ticks / TicksPerSecond) % 60); }
  constexpr int Milliseconds() const {
    return static_cast<int>((m_ticks / TicksPerMillisecond) % 1000);
  }
  constexpr double TotalDays() const { return static_cast<double>(m_ticks) / TicksPerDay; }
  constexpr double TotalHours() const { return static_cast<double>(m_ticks) / TicksPerHour; }
  constexpr double TotalMinutes() const { return static_cast<double>(m_ticks) / TicksPerMinute; }
  constexpr double TotalSeconds() const { return static_cast<double>(m_ticks) / TicksPerSecond; }
  constexpr double TotalMilliseconds() const {
    return static_cast<double>(m_ticks) / TicksPerMillisecond;
  }

  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(m_ticks + o.m_ticks); }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(m_ticks - o.m_ticks); }
  constexpr TimeSpan operator-() const { return TimeSpan(-m_ticks); }
  constexpr auto operator<=>(const TimeSpan&) const = default;

  // "[-][d.]hh:mm:ss[.fffffff]", the original's default text form.
  std::string ToString() const;

 private:
  int64_t m_ticks = 0;
};

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
 public:
  static constexpr int64_t MinTicks = 0;
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999LL;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

  constexpr DateTime() = default;
  constexpr explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
      : m_ticks(ticks), m_kind(kind) {}
  // Throws ArgumentOutOfRange for a date that does not exist.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);

  static constexpr DateTime MinValue() { return DateTime(MinTicks); }
  static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }
  static DateTime FromUnixSeconds(int64_t seconds, DateTimeKind kind = DateTimeKind::Utc);

  constexpr int64_t Ticks() const { return m_ticks; }
  constexpr DateTimeKind Kind() const { return m_kind; }
  int Year() const;
  int Month() const;
  int Day() const;
  int DayOfYear() const;
  int DayOfWeek() const;  // 0 Sunday .. 6 Saturday
  constexpr int Hour() const { return static_cast<int>((m_ticks / TimeSpan::TicksPerHour) % 24); }
  constexpr int Minute() const {
    return static_cast<int>((m_ticks / TimeSpan::TicksPerMinute) % 60);
  }
  constexpr int Second() const {
    return static_cast<int>((m_ticks / TimeSpan::TicksPerSecond) % 60);
  }
  constexpr int Millisecond() const {
    return static_cast<int>((m_ticks / TimeSpan::TicksPerMillisecond) % 1000);
  }
  DateTime Date() const;
  constexpr TimeSpan TimeOfDay() const { return TimeSpan(m_ticks % TimeSpan::TicksPerDay); }
  // Whole seconds since 1970-01-01 00:00, the fraction dropped (toward zero).
  int64_t ToUnixSeconds() const;

  DateTime Add(TimeSpan span) const;  // throws ArgumentOutOfRange past the range
  DateTime AddSeconds(double s) const { return Add(TimeSpan::FromSeconds(s)); }
  DateTime AddMinutes(double m) const { return Add(TimeSpan::FromMinutes(m)); }
  DateTime AddHours(double h) const { return Add(TimeSpan::FromHours(h)); }
  DateTime AddDays(double d) const { return Add(TimeSpan::FromDays(d)); }
  DateTime WithKind(DateTimeKind kind) const { return DateTime(m_ticks, kind); }

  DateTime operator+(TimeSpan s) const { return Add(s); }
  DateTime operator-(TimeSpan s) const { return Add(-s); }
  TimeSpan operator-(const DateTime& o) const { return TimeSpan(m_ticks - o.m_ticks); }
  // Dates compare by ticks only, whatever their kind, as in the original.
  constexpr bool operator==(const DateTime& o) const { return m_ticks == o.m_ticks; }
  constexpr auto operator<=>(const DateTime& o) const { return m_ticks <=> o.m_ticks; }

  // Custom format with the original's specifiers: yyyy yy MM M dd d HH H hh h mm m ss s f..fffffff
  // tt, quoted literals and any other character as itself.
  std::string Format(std::string_view pattern) const;
  // Exact parse against a custom pattern of the same specifiers; false when the text does not fit.
  static bool TryParseExact(std::string_view text, std::string_view pattern, DateTime& out);
  // General parse: "yyyy-MM-dd[ T]HH:mm[:ss[.f..]]", "yyyy-MM-dd", "dd.MM.yyyy H:mm:ss" and
  // "M/d/yyyy h:mm:ss tt"; false otherwise.
  static bool TryParse(std::string_view text, DateTime& out);

 private:
  int64_t m_ticks = 0;
  DateTimeKind m_kind = DateTimeKind::Unspecified;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace base
