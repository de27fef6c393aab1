// The compiled rows of `account_daily_reward`, missing cells included.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;

// Marks a cell with no value, which is different from a stored 0: row 4 has no day0, zeros in day1
// to day3 and a 1 in day4.
constexpr int32_t kNone = INT32_MIN;

// One expected row; day[d] is the expectation for the column day0 to day7 with that number.
struct Row {
  int32_t id;
  uint32_t account_id;
  int32_t day[8];
};

// clang-format off
const Row kRows[] = {
    {1, 21, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {4, 433, {kNone, 0, 0, 0, 1, kNone, kNone, kNone}},
    {5, 550, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {6, 551, {1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {7, 552, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {8, 553, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {9, 554, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {10, 555, {0, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {11, 556, {1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {12, 557, {1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {13, 558, {1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {14, 559, {1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {15, 560, {1, 1, 0, 1, 0, 1, 1, 1}},
    {16, 561, {1, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {17, 562, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {18, 563, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
};
// clang-format on

TEST(AccountDailyRewardTable, RowsInStoredOrderWithTheirMissingCells) {
  // The sizes must agree before the loop, which indexes kRows by a running counter and would read
  // past its end if the table held more rows.
  ASSERT_EQ(Db().account_daily_reward->size(), std::size(kRows));
  size_t i = 0;
  for (const auto& [key, r] : *Db().account_daily_reward) {
    // Rows are paired by position and not looked up by id, so a table with the right rows in
    // another order fails here.
    const Row& e = kRows[i++];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(key, e.id);
    EXPECT_EQ(r->id->Value(), e.id);
    EXPECT_EQ(r->account_id->Value(), e.account_id);
    // Pointers to the columns let the loop below reach the eight separate members by day number.
    const Sql2Cs::IntColumn* days[] = {&r->day0, &r->day1, &r->day2, &r->day3,
                                       &r->day4, &r->day5, &r->day6, &r->day7};
    for (int d = 0; d < 8; ++d) {
      SCOPED_TRACE(d);
      if (e.day[d] == kNone) {
        EXPECT_FALSE(*days[d]);
      } else {
        // An assertion that ends the test, because the next lines dereference the cell.
        ASSERT_TRUE(*days[d]);
        EXPECT_EQ((*days[d])->Value(), e.day[d]);
        EXPECT_FALSE((*days[d])->IsNull());
      }
    }
  }
  // Row 15 has every day, row 1 none.
  EXPECT_TRUE(compiled_rows::UnvaluedCells(*Db().account_daily_reward->at(15)).empty());
  // Exactly 8 means that only the day cells are reported; id and account_id have values even in
  // this row.
  EXPECT_EQ(compiled_rows::UnvaluedCells(*Db().account_daily_reward->at(1)).size(), 8u);
}

}  // namespace
