/*
 * Converts between tick counts, calendar fields and text in the Gregorian calendar, extended back
 * to year 1. The tick count is the only stored form of a date: the constructor folds the fields
 * into it, and Civil splits it again each time a year, month or day is asked for. Format and
 * TryParseExact walk a pattern in runs of equal characters, where the run length selects the
 * width. Dates that cannot be represented throw from the constructor and Add, while the parsing
 * functions report failure by returning false.
 */
#include "base/DateTime.h"

#include <cmath>
#include <cstdio>

#include "base/Failure.h"

namespace base {
namespace {

// Entry m is the number of days before month m + 1, so the length of a month is the difference of
// two neighbours. The 13th entry, the length of the year, makes that work for December too.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// Counts the days from 0001-01-01 to January 1 of the given year, using the leap days of the
// completed years. For 1970 this is 1969 * 365 + 492 - 19 + 4 = 719162.
int64_t DaysFromYear(int year) {
  int64_t y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

TimeSpan Interval(double value, double scale) {
  double ms = value * scale;
  // The cast below truncates toward zero, so half a unit is added away from zero first: 2.5 ms
  // becomes 3 and -2.5 ms becomes -3.
  double rounded = ms + (value >= 0 ? 0.5 : -0.5);
  // The limit is the largest whole number of milliseconds whose tick count still fits in int64_t,
  // so the multiplication below cannot overflow.
  if (rounded > 922337203685477.0 || rounded < -922337203685477.0)
    throw ArgumentOutOfRange("TimeSpan overflowed because the duration is too long.");
  return TimeSpan(static_cast<int64_t>(rounded) * TimeSpan::TicksPerMillisecond);
}

// Splits ticks into year, month (1-12), day (1-31) and day of year (1-366).
void Civil(int64_t ticks, int& year, int& month, int& day, int& dayOfYear) {
  // Peels off cycles of 400, 100, 4 and 1 years, which have 146097, 36524, 1461 and 365 days; n
  // keeps the days left over.
  int64_t n = ticks / TimeSpan::TicksPerDay;
  int64_t y400 = n / 146097;
  n -= y400 * 146097;
  int64_t y100 = n / 36524;
  // The last day of a 400-year cycle has n = 146096, and 146096 / 36524 gives 4. It belongs to the
  // fourth century, index 3, because that one is a day longer.
  if (y100 == 4) y100 = 3;
  n -= y100 * 36524;
  int64_t y4 = n / 1461;
  n -= y4 * 1461;
  int64_t y1 = n / 365;
  // The same correction for December 31 of a leap year, where 1460 / 365 gives 4.
  if (y1 == 4) y1 = 3;
  year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  n -= y1 * 365;
  dayOfYear = static_cast<int>(n + 1);
  const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  // No month is longer than 31 days, so n / 32 + 1 never overshoots and the loop only has to move
  // forward. In a common year n = 59 starts at month 2, moves on to 3 because days[2] is 59, and
  // gives March 1; in a leap year it stays at 2 and gives February 29.
  int m = static_cast<int>(n >> 5) + 1;
  while (n >= days[m]) ++m;
  month = m;
  day = static_cast<int>(n - days[m - 1] + 1);
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double s) {
  return Interval(s, 1000.0);
}
TimeSpan TimeSpan::FromMinutes(double m) {
  return Interval(m, 60'000.0);
}
TimeSpan TimeSpan::FromHours(double h) {
  return Interval(h, 3'600'000.0);
}
TimeSpan TimeSpan::FromDays(double d) {
  return Interval(d, 86'400'000.0);
}
TimeSpan TimeSpan::FromMilliseconds(double ms) {
  return Interval(ms, 1.0);
}

std::string TimeSpan::ToString() const {
  int64_t t = m_ticks;
  std::string out;
  // The sign is written once and the rest works on the magnitude, so the individual fields never
  // carry a minus of their own.
  if (t < 0) {
    out += '-';
    t = -t;
  }
  int64_t days = t / TicksPerDay;
  int64_t rest = t % TicksPerDay;
  char buf[64];
  if (days) {
    std::snprintf(buf, sizeof buf, "%lld.", static_cast<long long>(days));
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(rest / TicksPerHour),
                static_cast<int>(rest / TicksPerMinute % 60),
                static_cast<int>(rest / TicksPerSecond % 60));
  out += buf;
  // A fraction is written with all seven digits or not at all: 1.5 seconds gives
  // "00:00:01.5000000" and 1 second gives "00:00:01".
  if (int64_t frac = rest % TicksPerSecond) {
    std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(frac));
    out += buf;
  }
  return out;
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  // Must come before the table lookup, which would otherwise read outside the array.
  if (month < 1 || month > 12) throw ArgumentOutOfRange("Month must be between one and twelve.");
  const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  return days[month] - days[month - 1];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : m_kind(kind) {
  // The order matters: year and month are checked before DaysInMonth is called with them.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    throw ArgumentOutOfRange(
        "Year, Month, and Day parameters describe an un-representable DateTime.");
  const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  // Both the month table and the day count start from zero, hence day - 1; January 1 of year 1
  // gives n = 0.
  int64_t n = DaysFromYear(year) + days[month - 1] + day - 1;
  m_ticks = n * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
            minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
            millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromUnixSeconds(int64_t seconds, DateTimeKind kind) {
  return DateTime(UnixEpochTicks, kind).Add(TimeSpan(seconds * TimeSpan::TicksPerSecond));
}

int DateTime::Year() const {
  int y, m, d, doy;
  Civil(m_ticks, y, m, d, doy);
  return y;
}
int DateTime::Month() const {
  int y, m, d, doy;
  Civil(m_ticks, y, m, d, doy);
  return m;
}
int DateTime::Day() const {
  int y, m, d, doy;
  Civil(m_ticks, y, m, d, doy);
  return d;
}
int DateTime::DayOfYear() const {
  int y, m, d, doy;
  Civil(m_ticks, y, m, d, doy);
  return doy;
}
int DateTime::DayOfWeek() const {
  // Day 0, 0001-01-01, is a Monday, so adding 1 puts Sunday at 0. For 1970-01-01, (719162 + 1) % 7
  // = 4, a Thursday.
  return static_cast<int>((m_ticks / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
  return DateTime(m_ticks - m_ticks % TimeSpan::TicksPerDay, m_kind);
}

int64_t DateTime::ToUnixSeconds() const {
  return (m_ticks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
}

DateTime DateTime::Add(TimeSpan span) const {
  // The range is tested on the sum, and the result keeps this date's kind.
  int64_t t = m_ticks + span.Ticks();
  if (t < MinTicks || t > MaxTicks)
    throw ArgumentOutOfRange(
        "The added or subtracted value results in an un-representable DateTime.");
  return DateTime(t, m_kind);
}

namespace {

// Length of the run of equal characters starting at i, which must be inside p. It is at least 1.
size_t Run(std::string_view p, size_t i) {
  size_t n = 1;
  while (i + n < p.size() && p[i + n] == p[i]) ++n;
  return n;
}

// The width is a minimum filled with leading zeros: 7 at width 2 gives "07", and 12 at width 1
// still gives "12".
void AppendNum(std::string& out, int64_t v, size_t width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", static_cast<int>(width), static_cast<long long>(v));
  out += buf;
}

}  // namespace

std::string DateTime::Format(std::string_view p) const {
  int y, mo, d, doy;
  Civil(m_ticks, y, mo, d, doy);
  std::string out;
  for (size_t i = 0; i < p.size();) {
    char c = p[i];
    size_t n = Run(p, i);
    switch (c) {
      case 'y':
        AppendNum(out, n <= 2 ? y % 100 : y, n == 1 ? 1 : n);
        break;
      case 'M':
        AppendNum(out, mo, n >= 2 ? 2 : 1);
        break;
      case 'd':
        AppendNum(out, d, n >= 2 ? 2 : 1);
        break;
      case 'H':
        AppendNum(out, Hour(), n >= 2 ? 2 : 1);
        break;
      case 'h': {
        int h = Hour() % 12;
        // On the 12-hour clock both midnight and noon are written as 12.
        AppendNum(out, h == 0 ? 12 : h, n >= 2 ? 2 : 1);
        break;
      }
      case 'm':
        AppendNum(out, Minute(), n >= 2 ? 2 : 1);
        break;
      case 's':
        AppendNum(out, Second(), n >= 2 ? 2 : 1);
        break;
      case 'f': {
        size_t digits = n > 7 ? 7 : n;
        int64_t frac = m_ticks % TimeSpan::TicksPerSecond;
        // Drops the digits that were not asked for without rounding: 1234567 ticks with "fff"
        // gives 123.
        for (size_t k = digits; k < 7; ++k) frac /= 10;
        AppendNum(out, frac, digits);
        break;
      }
      case 't':
        out += Hour() < 12 ? (n == 1 ? "A" : "AM") : (n == 1 ? "P" : "PM");
        break;
      case '\'':
      case '"': {
        size_t j = i + 1;
        while (j < p.size() && p[j] != c) out += p[j++];
        // Replaces the run length with the length of the whole literal, including the closing
        // quote if there is one. An unclosed quote runs to the end of the pattern.
        n = j - i + (j < p.size() ? 1 : 0);
        break;
      }
      case '\\':
        if (i + 1 < p.size()) out += p[i + 1];
        // Skips the backslash and the character it escapes, even when the run of backslashes is
        // longer.
        n = 2;
        break;
      default:
        out.append(n, c);
    }
    i += n;
  }
  return out;
}

bool DateTime::TryParseExact(std::string_view text, std::string_view p, DateTime& out) {
  // Fields that the pattern does not mention keep these defaults, so a date alone parses as
  // midnight.
  int y = 1, mo = 1, d = 1, h = 0, mi = 0, s = 0;
  int64_t frac = 0;
  int pm = -1;
  size_t t = 0;
  // Reads up to maxDigits digits at t and moves t past them; fails if there are fewer than
  // minDigits. The upper limit lets adjoining fields such as "yyyyMMdd" be separated.
  auto number = [&](size_t minDigits, size_t maxDigits, int64_t& v) {
    size_t start = t;
    v = 0;
    while (t < text.size() && t - start < maxDigits && text[t] >= '0' && text[t] <= '9')
      v = v * 10 + (text[t++] - '0');
    return t - start >= minDigits;
  };
  for (size_t i = 0; i < p.size();) {
    char c = p[i];
    size_t n = Run(p, i);
    int64_t v = 0;
    switch (c) {
      case 'y':
        if (!number(n <= 2 ? (n == 1 ? 1 : 2) : n, n <= 2 ? 2 : 4, v)) return false;
        // Two-digit years always fall in the 2000s: "24" becomes 2024.
        y = static_cast<int>(n <= 2 ? 2000 + v : v);
        break;
      case 'M':
      case 'd':
      case 'H':
      case 'h':
      case 'm':
      case 's':
        if (!number(n >= 2 ? 2 : 1, 2, v)) return false;
        (c == 'M'                 ? mo
         : c == 'd'               ? d
         : (c == 'H' || c == 'h') ? h
         : c == 'm'               ? mi
                                  : s) = static_cast<int>(v);
        break;
      case 'f': {
        size_t digits = n > 7 ? 7 : n;
        if (!number(digits, digits, v)) return false;
        // Scales the digits up to ticks: "123" for "fff" becomes 1230000.
        for (size_t k = digits; k < 7; ++k) v *= 10;
        frac = v;
        break;
      }
      case 't': {
        std::string_view rest = text.substr(t);
        if (rest.starts_with(n == 1 ? "A" : "AM"))
          pm = 0;
        else if (rest.starts_with(n == 1 ? "P" : "PM"))
          pm = 1;
        else
          return false;
        t += n == 1 ? 1 : 2;
        break;
      }
      default:
        for (size_t k = 0; k < n; ++k) {
          if (t >= text.size() || text[t] != c) return false;
          ++t;
        }
    }
    i += n;
  }
  // Text left over after the pattern is a mismatch.
  if (t != text.size()) return false;
  // The marker is applied only after the whole pattern is read, since it may come before the hour.
  // 3 PM becomes 15, 12 PM stays 12 and 12 AM becomes 0.
  if (pm == 1 && h < 12) h += 12;
  if (pm == 0 && h == 12) h = 0;
  try {
    DateTime r(y, mo, d, h, mi, s);
    // The fraction is added as ticks because the constructor accepts nothing finer than
    // milliseconds. The result has kind Unspecified, and out is left untouched when parsing fails.
    out = DateTime(r.Ticks() + frac);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

bool DateTime::TryParse(std::string_view text, DateTime& out) {
  static constexpr std::string_view patterns[] = {"yyyy-MM-dd HH:mm:ss.fffffff",
                                                  "yyyy-MM-dd HH:mm:ss.ffff",
                                                  "yyyy-MM-dd HH:mm:ss.fff",
                                                  "yyyy-MM-dd HH:mm:ss",
                                                  "yyyy-MM-dd HH:mm",
                                                  "yyyy-MM-dd'T'HH:mm:ss.fffffff",
                                                  "yyyy-MM-dd'T'HH:mm:ss",
                                                  "yyyy-MM-dd",
                                                  "dd.MM.yyyy H:mm:ss",
                                                  "d.M.yyyy H:mm:ss",
                                                  "M/d/yyyy h:mm:ss tt",
                                                  "M/d/yyyy"};
  // The first pattern that fits the whole text wins. Dotted dates are read day first and slashed
  // dates month first, so "3/4/2024" is March 4.
  for (auto p : patterns)
    if (TryParseExact(text, p, out)) return true;
  return false;
}

}  // namespace base
