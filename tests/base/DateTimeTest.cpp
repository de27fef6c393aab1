/*
 * Checks DateTime and TimeSpan, which count in ticks of 100 ns, or 10,000,000 to the second. The
 * cases cover conversion between calendar fields and ticks, Unix seconds, range checks, and text
 * in both directions. They lean on the places where errors show: leap days, the 1970 boundary, the
 * ends of the supported range, and fractions that must be cut rather than rounded.
 */
#include "base/DateTime.h"

#include <gtest/gtest.h>

namespace {

using base::DateTime;
using base::DateTimeKind;
using base::TimeSpan;

struct DateCase {
  int year, month, day, hour, minute, second;
  int64_t ticks;
};

class DateTicks : public ::testing::TestWithParam<DateCase> {};

// Goes both ways: the fields must give the ticks, and the ticks alone must give back the same
// fields.
TEST_P(DateTicks, CountFromYearOne) {
  const DateCase& c = GetParam();
  DateTime d(c.year, c.month, c.day, c.hour, c.minute, c.second);
  EXPECT_EQ(d.Ticks(), c.ticks);
  DateTime back(c.ticks);
  EXPECT_EQ(back.Year(), c.year);
  EXPECT_EQ(back.Month(), c.month);
  EXPECT_EQ(back.Day(), c.day);
  EXPECT_EQ(back.Hour(), c.hour);
  EXPECT_EQ(back.Minute(), c.minute);
  EXPECT_EQ(back.Second(), c.second);
}

// Day 2 of year 1 stands at 86,400 s * 10,000,000 = 864,000,000,000 ticks. The cases around 1970
// are one second, so 10,000,000 ticks, apart, and 29 February 2000 checks that a century divisible
// by 400 is a leap year.
INSTANTIATE_TEST_SUITE_P(
    AroundEpochAndYearOne, DateTicks,
    ::testing::Values(DateCase{1, 1, 1, 0, 0, 0, 0},                                  //
                      DateCase{1, 1, 2, 0, 0, 0, 864'000'000'000LL},                  //
                      DateCase{1, 12, 31, 23, 59, 59, 315'359'990'000'000LL},         //
                      DateCase{1969, 12, 31, 23, 59, 59, 621'355'967'990'000'000LL},  //
                      DateCase{1970, 1, 1, 0, 0, 0, 621'355'968'000'000'000LL},       //
                      DateCase{1970, 1, 1, 0, 0, 1, 621'355'968'010'000'000LL},       //
                      DateCase{2000, 2, 29, 12, 0, 0, 630'874'224'000'000'000LL},     //
                      DateCase{2020, 1, 1, 0, 0, 0, 637'134'336'000'000'000LL},       //
                      DateCase{9999, 12, 31, 23, 59, 59, 3'155'378'975'990'000'000LL}));

TEST(DateTime, UnixSecondsDropTheFractionTowardZero) {
  DateTime epoch(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc);
  EXPECT_EQ(epoch.ToUnixSeconds(), 0);
  EXPECT_EQ(DateTime(epoch.Ticks() + 15'000'000).ToUnixSeconds(), 1);   // +1.5 s
  // Rounding down would give -2 here; dropping the fraction gives -1.
  EXPECT_EQ(DateTime(epoch.Ticks() - 15'000'000).ToUnixSeconds(), -1);  // -1.5 s
  // 86,400 seconds is exactly one day, hence 2 January.
  EXPECT_EQ(DateTime::FromUnixSeconds(86400).Day(), 2);
  EXPECT_EQ(DateTime::FromUnixSeconds(0).Kind(), DateTimeKind::Utc);
}

TEST(DateTime, RejectsDatesThatDoNotExist) {
  // 2019 is not a leap year, while 2020 below is.
  EXPECT_THROW(DateTime(2019, 2, 29), base::ArgumentOutOfRange);
  EXPECT_THROW(DateTime(0, 1, 1), base::ArgumentOutOfRange);
  EXPECT_THROW(DateTime(2020, 13, 1), base::ArgumentOutOfRange);
  EXPECT_NO_THROW(DateTime(2020, 2, 29));
  // Arithmetic is checked like construction: leaving the range at either end throws instead of
  // wrapping.
  EXPECT_THROW(DateTime::MaxValue().AddSeconds(1), base::ArgumentOutOfRange);
  EXPECT_THROW(DateTime::MinValue().AddSeconds(-1), base::ArgumentOutOfRange);
}

TEST(DateTime, FormatsAndParsesCustomPatterns) {
  // Adds 1,234,567 ticks, or 0.1234567 s. Four fraction digits print as 1234, where rounding would
  // give 1235.
  DateTime d = DateTime(2019, 12, 17, 6, 18, 50).Add(TimeSpan(1'234'567));
  EXPECT_EQ(d.Format("yyyy-MM-dd HH:mm:ss.ffff"), "2019-12-17 06:18:50.1234");
  EXPECT_EQ(d.Format("d.M.yyyy H:mm:ss"), "17.12.2019 6:18:50");
  EXPECT_EQ(d.Format("hh:mm tt"), "06:18 AM");
  EXPECT_EQ(d.Format("'at' HH"), "at 06");
  DateTime parsed;
  ASSERT_TRUE(
      DateTime::TryParseExact("2019-12-17 06:18:50.1234", "yyyy-MM-dd HH:mm:ss.ffff", parsed));
  // The text kept only four fraction digits, so 1,234,000 of the 1,234,567 ticks come back.
  EXPECT_EQ(parsed.Ticks(), DateTime(2019, 12, 17, 6, 18, 50).Ticks() + 1'234'000);
  // The pattern must match in full: a missing fraction fails instead of counting as zero.
  EXPECT_FALSE(DateTime::TryParseExact("2019-12-17 06:18:50", "yyyy-MM-dd HH:mm:ss.ffff", parsed));
  // The shape fits the pattern, but 30 February does not exist.
  EXPECT_FALSE(DateTime::TryParseExact("2019-02-30 00:00:00", "yyyy-MM-dd HH:mm:ss", parsed));
  ASSERT_TRUE(DateTime::TryParse("17.12.2019 6:18:50", parsed));
  EXPECT_EQ(parsed, DateTime(2019, 12, 17, 6, 18, 50));
  EXPECT_FALSE(DateTime::TryParse("not a date", parsed));
}

TEST(TimeSpan, PartsTotalsAndText) {
  TimeSpan s = TimeSpan::FromSeconds(90061.5);  // 1 d 1 h 1 min 1.5 s
  EXPECT_EQ(s.Days(), 1);
  EXPECT_EQ(s.Hours(), 1);
  EXPECT_EQ(s.Minutes(), 1);
  EXPECT_EQ(s.Seconds(), 1);
  EXPECT_EQ(s.Milliseconds(), 500);
  EXPECT_DOUBLE_EQ(s.TotalSeconds(), 90061.5);
  EXPECT_EQ(s.ToString(), "1.01:01:01.5000000");
  EXPECT_EQ(TimeSpan(0, 0, 5).ToString(), "00:00:05");
  // The sign stands once, before the whole text.
  EXPECT_EQ((-TimeSpan(1, 0, 0)).ToString(), "-01:00:00");
  EXPECT_EQ(TimeSpan::FromSeconds(1).Ticks(), 10'000'000);
  EXPECT_EQ(DateTime(2020, 1, 2) - DateTime(2020, 1, 1), TimeSpan(24, 0, 0));
}

}  // namespace
