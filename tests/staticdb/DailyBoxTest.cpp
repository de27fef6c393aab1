// The daily chest of a day step, the day step at a login, and the weighted roll of a box row.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "base/Failure.h"
#include "engine/Clock.h"
#include "staticdb/rules/DailyBox.h"
#include "tests/staticdb/TableText.h"

namespace {

using base::DateTime;
using base::DateTimeKind;
using Sql2Cs::Cell;
using StaticData::Boxes::DailyBox;

// A random source that records its calls and answers with a fixed index.
struct Draws {
  // A fixed index makes a roll repeatable; the default 0 is the first index of the range.
  explicit Draws(int answerWith = 0) : answer(answerWith) {}
  int answer;
  std::vector<std::pair<int, int>> calls;
  // The returned function captures `this`, so the Draws object must stay alive and in place while
  // a roll uses it. Each call is recorded before the answer is given, which lets a test check both
  // the range asked for and the number of draws.
  DailyBox::RandomSource Source() {
    return [this](int minValue, int maxValue) {
      calls.push_back({minValue, maxValue});
      return answer;
    };
  }
};

// The chest changes at steps 3, 7, 14, 21 and 28. Steps below 3, zero and negatives included, give
// box 7, and steps from 28 on give box 12.
TEST(DailyBox, DayStepsOpenTheirDailyChest) {
  // The values sit on both sides of a threshold where it matters: 13 still gives 9 while 14 gives
  // 10, and 27 gives 11 while 28 gives 12.
  const std::pair<int, int> cases[] = {{2, 7},   {3, 8},   {6, 8},    {7, 9},   {13, 9},
                                       {14, 10}, {20, 10}, {21, 11},  {27, 11}, {28, 12},
                                       {0, 7},   {-4, 7},  {100, 12}, {1, 7}};
  DailyBox rules;
  for (const auto& [step, box] : cases) EXPECT_EQ(rules.GetCurrentBoxId(step), box) << step;
}

// The offset is added to both times, and the resulting dates are compared, not the hours between
// them. The next date adds one to the step, the same date or an earlier one keeps it, and a larger
// gap starts again at 1.
TEST(DailyBox, DayStepMovesByLocalCalendarDays) {
  struct Case {
    const char* what;
    int step;
    int offsetMinutes;
    DateTime last;
    DateTime now;
    int want;
  };
  const auto utc = [](int y, int mo, int d, int h, int mi = 0) {
    return DateTime(y, mo, d, h, mi, 0, 0, DateTimeKind::Utc);
  };
  // With an offset of 180 minutes, 20:00 and 22:00 on 3 May become 23:00 on 3 May and 01:00 on 4
  // May, so two hours apart still counts as a new day. With -300, 03:00 and 06:00 on 4 May fall on
  // 3 and 4 May. The month and new year cases fail if day numbers are compared without their month
  // and year.
  const Case cases[] = {
      {"next day", 5, 0, utc(2019, 5, 3, 23, 59), utc(2019, 5, 4, 0, 1), 6},
      {"same day", 5, 0, utc(2019, 5, 3, 0, 1), utc(2019, 5, 3, 23, 59), 5},
      {"two days later", 5, 0, utc(2019, 5, 3, 12), utc(2019, 5, 5, 12), 1},
      {"a month later", 27, 0, utc(2019, 5, 3, 12), utc(2019, 6, 3, 12), 1},
      {"new year", 5, 0, utc(2019, 12, 31, 22), utc(2020, 1, 1, 9), 6},
      {"offset crosses midnight", 5, 180, utc(2019, 5, 3, 20), utc(2019, 5, 3, 22), 6},
      {"no offset, same date", 5, 0, utc(2019, 5, 3, 20), utc(2019, 5, 3, 22), 5},
      {"negative offset", 5, -300, utc(2019, 5, 4, 3), utc(2019, 5, 4, 6), 6},
      {"last connection in the future", 5, 0, utc(2019, 5, 9, 12), utc(2019, 5, 3, 12), 5},
      {"no upper bound", 40, 0, utc(2019, 5, 3, 12), utc(2019, 5, 4, 12), 41},
  };
  DailyBox rules;
  for (const auto& c : cases)
    EXPECT_EQ(rules.GetDayStepOnLogin(c.step, c.offsetMinutes, c.last, c.now), c.want) << c.what;
}

// Adding an offset can leave the range that DateTime can hold, and a login must still get a step.
// The shifted times are therefore held at the ends, and the usual date comparison runs on the held
// values.
TEST(DailyBox, DayStepNearTheEndsOfTheDateRangeCannotFail) {
  struct Case {
    const char* what;
    int offsetMinutes;
    DateTime last;
    DateTime now;
    int want;
  };
  const auto utc = [](int y, int mo, int d, int h) {
    return DateTime(y, mo, d, h, 0, 0, 0, DateTimeKind::Utc);
  };
  // The largest int in minutes is about 4083 years. Added to 2019 it stays within year 9999, so
  // the step moves on to 6; added to 7000 it passes the end for both times, which then share one
  // date and keep step 5.
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  // A shifted time past an end of the range counts as that end.
  const Case cases[] = {
      {"largest offset, far from the ends: the rule as ever", kMost, utc(2019, 5, 3, 12),
       utc(2019, 5, 4, 12), 6},
      {"largest offset: both times held at the last instant", kMost, utc(7000, 5, 3, 12),
       utc(7000, 5, 4, 12), 5},
      {"smallest offset: both times held at the first instant", kLeast, utc(3000, 5, 3, 12),
       utc(3000, 5, 4, 12), 5},
      {"never connected: the first date, a negative offset", -300, DateTime::MinValue(),
       utc(2019, 5, 4, 12), 1},
      {"last connection at the last instant", 60, DateTime::MaxValue(), utc(2019, 5, 4, 12), 5},
      {"next local day held at the last date", 120, utc(9999, 12, 30, 12), utc(9999, 12, 31, 23),
       6},
      {"same local day held at the first date", -120, DateTime::MinValue(), utc(1, 1, 2, 1), 5},
      {"a time past the range", 0, utc(9999, 12, 30, 12), DateTime(DateTime::MaxTicks + 1000), 6},
  };
  DailyBox rules;
  for (const auto& c : cases) {
    // No case expects -1, so a call that throws also fails the comparison below.
    int got = -1;
    EXPECT_NO_THROW(got = rules.GetDayStepOnLogin(5, c.offsetMinutes, c.last, c.now)) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// The overload without a `now` argument takes the time from the installed clock, so the test
// installs one it can set by hand.
TEST(DailyBox, DayStepOnLoginNowReadsTheEngineClock) {
  auto clock = std::make_shared<engine::ManualClock>(
      DateTime(2019, 5, 4, 0, 30, 0, 0, DateTimeKind::Utc), base::TimeSpan());
  // The installed clock is shared by the whole process, which is why the test takes it out again
  // at its end.
  engine::Clock::Install(clock);
  const DateTime last(2019, 5, 3, 23, 0, 0, 0, DateTimeKind::Utc);
  DailyBox rules;
  EXPECT_EQ(rules.GetDayStepOnLogin(5, 0, last), 6);
  // An hour back puts the two times at 23:30 and 22:00, both on 3 May.
  EXPECT_EQ(rules.GetDayStepOnLogin(5, -60, last), 5) << "the same local day";
  clock->Set(DateTime(2019, 5, 6, 0, 30, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(rules.GetDayStepOnLogin(5, 0, last), 1);
  // Ten hours more turn 00:30 into 10:30 and the last connection at 23:00 into 09:00, both on 31
  // December, so the step stays at 5.
  clock->Set(DateTime(9999, 12, 31, 0, 30, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(rules.GetDayStepOnLogin(5, 600, DateTime(9999, 12, 30, 23, 0, 0)), 5)
      << "now shifted past the last instant";
  // Without this, later tests in the same process would go on reading this manual clock.
  engine::Clock::Install(nullptr);
}

// The third argument is the position between the first two, and values outside 0 to 1 run on along
// the line: 1 + (2 - 1) * 3 is 4. The roll relies on this for happy values outside 0 to 1. The
// inputs are exact in binary, so plain equality holds.
TEST(DailyBox, LerpIsNotClamped) {
  EXPECT_EQ(DailyBox::Lerp(0.25f, 0.125f, 1.0f), 0.125f);
  EXPECT_EQ(DailyBox::Lerp(0.25f, 0.5f, 0.5f), 0.375f);
  EXPECT_EQ(DailyBox::Lerp(1.0f, 2.0f, -1.0f), 0.0f);
  EXPECT_EQ(DailyBox::Lerp(1.0f, 2.0f, 3.0f), 4.0f);
}

// Each row owns a run of consecutive indices as long as its weight, laid out in stored order. The
// first row covers 0 to 2, the second 3 to 102, and so on. Reordering the rows changes which row
// an index picks, even with the same weights.
TEST(DailyBox, RollWalksTheCompiledRowsOfBox101) {
  // Weights of the seven rows that are not golds, in stored order.
  const std::pair<int, int> weights[] = {{101001, 3},   {101002, 100},  {101003, 2750},
                                         {101005, 150}, {101006, 2750}, {101008, 150},
                                         {101009, 4000}};
  DailyBox rules;
  int start = 0;
  for (const auto& [row, tickets] : weights) {
    // The first and last index of a run are tried, since an error in the walk shows at its edges.
    for (int index : {start, start + tickets - 1}) {
      Draws draws{index};
      // Starting from -1 proves that the roll itself writes the 0 checked below.
      float missing = -1.0f;
      EXPECT_EQ(
          rules.RollOpenBox(0.5f, 101, draws.Source(), missing, nullptr, tabletext::FilledDb()),
          row)
          << "index " << index;
      ASSERT_EQ(draws.calls.size(), 1u);
      // One draw is made per roll, and the upper bound is exclusive: 9903 tickets have the indices
      // 0 to 9902.
      EXPECT_EQ(draws.calls[0], (std::pair<int, int>{0, 9903}));
      EXPECT_EQ(missing, 0.0f);
    }
    start += tickets;
  }
  // The weights listed above must add up to the whole range, or a row is missing from the list.
  EXPECT_EQ(start, 9903);
}

// The last output is the ticket total divided by 10000 once the list is full: 10000 tickets report
// 1.0, while the 9903 tickets of box 101 report 0.
TEST(DailyBox, FullTicketListsReportTheirTotal) {
  DailyBox rules;
  for (int box : {402, 404}) {
    // 9999 is the last index of 10000 tickets, so it must land in the last row.
    Draws draws{9999};
    float missing = 0.0f;
    const int row =
        rules.RollOpenBox(0.5f, box, draws.Source(), missing, nullptr, tabletext::FilledDb());
    EXPECT_EQ(row, box * 1000 + 14) << "the last row is the money row";
    EXPECT_EQ(draws.calls, (std::vector<std::pair<int, int>>{{0, 10000}}));
    EXPECT_EQ(missing, 1.0f) << box;
  }
}

// Boxes 7 to 12 are those that GetCurrentBoxId hands out. Rolling one throws before the random
// source is asked, yet the output is already reset to 0, so a caller that catches the error does
// not keep its old value.
TEST(DailyBox, RollingADailyChestFindsNoTicket) {
  DailyBox rules;
  for (int box = 7; box <= 12; ++box) {
    Draws draws;
    float missing = 5.0f;
    EXPECT_THROW(
        rules.RollOpenBox(0.5f, box, draws.Source(), missing, nullptr, tabletext::FilledDb()),
        base::ArgumentOutOfRange)
        << box;
    EXPECT_TRUE(draws.calls.empty());
    EXPECT_EQ(missing, 0.0f);
  }
}

// A private database with one box (id 1) and the rows a test gives it.
class RollTest : public testing::Test {
 protected:
  // These rows decide when an owned item is complete: 10 parts for vehicle 5 and 20 for custom
  // item 30. Weapon 58 is not consumable and weapon 93 is, which matters once the player owns
  // them.
  void SetUp() override {
    StaticData::AddRow(*db.box, StaticData::box{.id = Cell(1)});
    StaticData::AddRow(*db.vehicle, StaticData::vehicle{.id = Cell(5), .parts_to_craft = Cell(10)});
    StaticData::AddRow(*db.custom_item,
                       StaticData::custom_item{.id = Cell(30), .parts_to_craft = Cell(20)});
    StaticData::AddRow(*db.weapon, StaticData::weapon{.id = Cell(58), .is_consumable = Cell(0)});
    StaticData::AddRow(*db.weapon, StaticData::weapon{.id = Cell(93), .is_consumable = Cell(1)});
  }

  // Adds a row of box 1 that gives `content`, with one chance at every happy value unless the
  // three are given.
  StaticData::box_item& AddRow(Sql2Cs::IntColumn StaticData::box_item::*content, int value,
                               float chance, float chanceMin = -1.0f, float chanceMax = -1.0f) {
    // Ids count up from 1001 in the order of adding, so a test can name a row by its position. A
    // negative minimum or maximum stands for "same as chance", which makes the happy value
    // irrelevant for that row.
    StaticData::box_item row{.id = Cell(nextId++),
                             .box_id = Cell(1),
                             .count = Cell(-1),
                             .happy_add = Cell(0.0f),
                             .chance_min = Cell(chanceMin < 0 ? chance : chanceMin),
                             .chance = Cell(chance),
                             .chance_max = Cell(chanceMax < 0 ? chance : chanceMax)};
    // The member pointer picks the one content column that is filled; the others stay without a
    // cell.
    row.*content = Cell(value);
    return *StaticData::AddRow(*db.box_item, std::move(row));
  }

  // The ticket total that a roll of box 1 draws from; -1 when it finds no ticket.
  int Tickets(float happy, const base::Ptr<DailyBox::ItemList>& items = nullptr) {
    // Asks for index 0, which lies in the range whenever there is a ticket, so the recorded upper
    // bound is the total.
    Draws draws;
    float missing = 0.0f;
    try {
      DailyBox().RollOpenBox(happy, 1, draws.Source(), missing, items, db);
    } catch (const base::ArgumentOutOfRange&) {
      // A roll without tickets must fail before it draws; otherwise the same exception could come
      // from a bad index.
      EXPECT_TRUE(draws.calls.empty());
      return -1;
    }
    EXPECT_EQ(draws.calls.size(), 1u);
    // `at` throws if no call was recorded, so a failed expectation above does not lead to reading
    // an empty vector.
    EXPECT_EQ(draws.calls.at(0).first, 0);
    return draws.calls.at(0).second;
  }

  // Builds an item that refers to one thing: the three reference columns get empty cells first,
  // then the column chosen by `what` gets the id.
  static base::Ptr<StaticData::item> Owned(Sql2Cs::IntColumn StaticData::item::*what, int id,
                                           int count) {
    auto it = base::New<StaticData::item>();
    it->vehicle_id = Sql2Cs::EmptyCell<int32_t>();
    it->weapon_id = Sql2Cs::EmptyCell<int32_t>();
    it->custom_item_id = Sql2Cs::EmptyCell<int32_t>();
    (*it).*what = Cell(id);
    it->count = Cell(count);
    return it;
  }

  // An empty argument gives a list without items, which is a different input from a null list.
  static base::Ptr<DailyBox::ItemList> Items(std::vector<base::Ptr<StaticData::item>> items) {
    return base::New<DailyBox::ItemList>(std::move(items));
  }

  // The test framework makes a new fixture object for each test, so box 1 starts without rows and
  // ids restart at 1001.
  StaticData::Data db;
  int nextId = 1001;
};

// Happy value 0 gives the maximum chance, 0.5 the middle one and 1 the minimum, with a straight
// line on each side of 0.5. A ticket is one ten-thousandth of chance, so 0.25 becomes 2500.
TEST_F(RollTest, HappyValueMovesTheChanceAlongTwoLines) {
  AddRow(&StaticData::box_item::vehicle_id, 5, 0.25f, 0.125f, 0.5f);
  // At 0.25 the chance is halfway from 0.5 to 0.25, which is 0.375 or 3750 tickets. At 1.5 the
  // lower line has reached 0, leaving no ticket, and at -0.5 the upper line runs on to 0.75.
  const std::pair<float, int> cases[] = {{0.0f, 5000}, {0.25f, 3750}, {0.5f, 2500}, {0.75f, 1875},
                                         {1.0f, 1250}, {1.5f, -1},    {-0.5f, 7500}};
  for (const auto& [happy, tickets] : cases) EXPECT_EQ(Tickets(happy), tickets) << happy;
}

// Chances such as 0.1 and 0.2 have no exact float form, unlike those of the test before, and must
// still come out as whole ticket counts.
TEST_F(RollTest, HappyValueBetweenTheThreeChances) {
  AddRow(&StaticData::box_item::vehicle_id, 5, 0.2f, 0.1f, 0.4f);
  const std::pair<float, int> cases[] = {
      {1.0f, 1000}, {0.75f, 1500}, {0.5f, 2000}, {0.25f, 3000}, {0.0f, 4000}};
  for (const auto& [happy, tickets] : cases) EXPECT_EQ(Tickets(happy), tickets) << happy;
}

// A row with a gold cell is left out even though its amount is 0 and its chance would give 5000
// tickets. A chance of 0.00005 is half a ticket and does not round up to one.
TEST_F(RollTest, GoldRowsAndRowsBelowOneTicketTakeNoPart) {
  AddRow(&StaticData::box_item::add_gold, 0, 0.5f);
  AddRow(&StaticData::box_item::add_money, 30, 0.00005f);
  EXPECT_EQ(Tickets(0.5f), -1);
  AddRow(&StaticData::box_item::add_money, 30, 0.0001f);
  EXPECT_EQ(Tickets(0.5f), 1);
}

// The four weights add up to 1234 and use separate digits, so the total tells which row was left
// out.
TEST_F(RollTest, OwnedItemsLeaveRowsOut) {
  AddRow(&StaticData::box_item::vehicle_id, 5, 0.1f);        // 1000 tickets
  AddRow(&StaticData::box_item::custom_item_id, 30, 0.02f);  // 200
  AddRow(&StaticData::box_item::weapon_id, 58, 0.003f);      // 30
  AddRow(&StaticData::box_item::weapon_id, 93, 0.0004f);     // 4
  using I = StaticData::item;
  struct Case {
    const char* what;
    base::Ptr<DailyBox::ItemList> items;
    int tickets;
  };
  // A vehicle or custom item drops its row once the count reaches the parts needed, here 10 and
  // 20. A weapon that is not consumable drops its row when owned. With two items for one vehicle,
  // the count of the first is used, so 0 followed by 10 keeps the row.
  const Case cases[] = {
      {"no list", nullptr, 1234},
      {"empty list", Items({}), 1234},
      {"vehicle parts short of whole", Items({Owned(&I::vehicle_id, 5, 9)}), 1234},
      {"vehicle whole", Items({Owned(&I::vehicle_id, 5, 10)}), 234},
      {"a count of -1 is below the parts: the row stays", Items({Owned(&I::vehicle_id, 5, -1)}),
       1234},
      {"custom item whole", Items({Owned(&I::custom_item_id, 30, 20)}), 1034},
      {"custom item short", Items({Owned(&I::custom_item_id, 30, 19)}), 1234},
      {"weapon kept once owned", Items({Owned(&I::weapon_id, 58, 1)}), 1204},
      {"consumable stays", Items({Owned(&I::weapon_id, 93, 50)}), 1234},
      {"the first item decides", Items({Owned(&I::vehicle_id, 5, 0), Owned(&I::vehicle_id, 5, 10)}),
       1234},
      {"other ids change nothing", Items({Owned(&I::vehicle_id, 6, 10)}), 1234},
  };
  for (const auto& c : cases) EXPECT_EQ(Tickets(0.5f, c.items), c.tickets) << c.what;
}

// Runs are half-open, so index 5000 belongs to the second row and not the first. Chances may add
// up to more than 1: the range simply grows, here to 15000.
TEST_F(RollTest, DrawPicksTheRunThatHoldsTheIndex) {
  AddRow(&StaticData::box_item::vehicle_id, 5, 0.5f);        // 1001: [0, 5000)
  AddRow(&StaticData::box_item::custom_item_id, 30, 0.25f);  // 1002: [5000, 7500)
  AddRow(&StaticData::box_item::add_money, 10, 0.75f);       // 1003: [7500, 15000)
  const std::pair<int, int> cases[] = {{0, 1001},    {4999, 1001}, {5000, 1002},
                                       {7499, 1002}, {7500, 1003}, {14999, 1003}};
  for (const auto& [index, row] : cases) {
    Draws draws{index};
    float missing = 0.0f;
    EXPECT_EQ(DailyBox().RollOpenBox(0.5f, 1, draws.Source(), missing, nullptr, db), row);
    EXPECT_EQ(draws.calls, (std::vector<std::pair<int, int>>{{0, 15000}}));
    // The chances add up to 0.5 + 0.25 + 0.75, and a total above 1 is reported unclamped.
    EXPECT_EQ(missing, 1.5f);
  }
}

TEST_F(RollTest, FailuresReportErrorsNotRows) {
  AddRow(&StaticData::box_item::vehicle_id, 5, 0.5f);
  // A value other than 0 shows that the output is reset even when the box is not found.
  float missing = 3.0f;
  Draws draws;
  EXPECT_THROW(DailyBox().RollOpenBox(0.5f, 2, draws.Source(), missing, nullptr, db),
               base::KeyNotFound);
  EXPECT_EQ(missing, 0.0f);
  EXPECT_TRUE(draws.calls.empty());

  // An item naming the row's vehicle that the vehicle table lacks.
  AddRow(&StaticData::box_item::vehicle_id, 77, 0.1f);
  // The vehicle row is looked up for its part count when an owned item matches, so the gap in the
  // table shows here. The rolls below pass no items and get past the same row.
  EXPECT_THROW(DailyBox().RollOpenBox(0.5f, 1, draws.Source(), missing,
                                      Items({Owned(&StaticData::item::vehicle_id, 77, 1)}), db),
               base::KeyNotFound);

  // A source that answers outside the range it was given.
  for (int answer : {-1, 6000}) {
    // The two rows give 5000 + 1000 = 6000 tickets, so -1 and 6000 are the nearest indices outside
    // the range.
    Draws bad{answer};
    EXPECT_THROW(DailyBox().RollOpenBox(0.5f, 1, bad.Source(), missing, nullptr, db),
                 base::ArgumentOutOfRange)
        << answer;
    // A bad answer is an error at once; the roll does not ask the source again.
    EXPECT_EQ(bad.calls.size(), 1u);
  }
}

}  // namespace
