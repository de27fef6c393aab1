// Rows of `account_daily_reward`: 16 rows of per-account data, in the stored order. A dash in
// the servers' export is a missing cell.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

// Marks a missing day cell.
constexpr int32_t kNone = INT32_MIN;

// The braces in kRows fill these fields by position, so the order here must match the columns of
// that table. Ids run 1, then 4 to 18, so a row's place in the array does not give its id.
struct DailyRow {
  int32_t id;
  uint32_t account_id;
  // Holds day0 to day7 at indexes 0 to 7. Write all eight values in each row: C++ fills a short
  // list with 0, which DayCell would treat as a real 0 and not as a missing day.
  int32_t day[8];
};

// clang-format off
constexpr DailyRow kRows[] = {
//  id  account  day0   day1   day2   day3   day4   day5   day6   day7
  {  1,  21, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  {  4, 433, {kNone, 0,     0,     0,     1,     kNone, kNone, kNone}},
  {  5, 550, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  {  6, 551, {1,     kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  {  7, 552, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  {  8, 553, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  {  9, 554, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 10, 555, {0,     kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 11, 556, {1,     kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 12, 557, {1,     kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 13, 558, {1,     kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 14, 559, {1,     kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 15, 560, {1,     1,     0,     1,     0,     1,     1,     1    }},
  { 16, 561, {1,     kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 17, 562, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
  { 18, 563, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
};
// clang-format on

Sql2Cs::IntColumn DayCell(int32_t value) {
  // Zero is a real day value, so the missing mark has to lie outside the data. In row 4, day0 is
  // kNone and gives an empty column, while day1 is 0 and gives a present cell holding 0.
  return value == kNone ? Sql2Cs::IntColumn() : Sql2Cs::Cell(value);
}

}  // namespace

void Fill_account_daily_reward(Data& db) {
  using Sql2Cs::Cell;
  for (const DailyRow& r : kRows) {
    // db.account_daily_reward is dereferenced for each row, so the table must exist before this
    // runs. The id and account cells are present in every row; only the day cells go through
    // DayCell.
    AddRow(*db.account_daily_reward, ::StaticData::account_daily_reward{
                                         .id = Cell(r.id),
                                         .account_id = Cell(r.account_id),
                                         .day0 = DayCell(r.day[0]),
                                         .day1 = DayCell(r.day[1]),
                                         .day2 = DayCell(r.day[2]),
                                         .day3 = DayCell(r.day[3]),
                                         .day4 = DayCell(r.day[4]),
                                         .day5 = DayCell(r.day[5]),
                                         .day6 = DayCell(r.day[6]),
                                         .day7 = DayCell(r.day[7]),
                                     });
  }
}

}  // namespace StaticData
