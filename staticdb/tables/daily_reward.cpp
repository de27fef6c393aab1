// Rows of `daily_reward`: eight per-day rewards carried for the servers, in id order. Each row
// holds one content cell (weapon, custom item or vehicle, or money) and its count; the other
// content cells are missing. Vehicle 13 of row 3 has no `vehicle` row.
#include <climits>
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

constexpr int32_t kMissing = INT32_MIN;

struct DailyRewardRow {
  int32_t id;
  int32_t weapon_id;
  int32_t custom_item_id;
  int32_t vehicle_id;
  int32_t add_gold;
  int32_t add_money;
  int32_t count;
};

constexpr DailyRewardRow kRows[] = {
    {0, 69, kMissing, kMissing, kMissing, kMissing, 1},
    {1, 58, kMissing, kMissing, kMissing, kMissing, 1},
    {2, 93, kMissing, kMissing, kMissing, kMissing, 20},
    {3, kMissing, kMissing, 13, kMissing, kMissing, 1},
    {4, 81, kMissing, kMissing, kMissing, kMissing, 20},
    {5, kMissing, 35, kMissing, kMissing, kMissing, 1},
    {6, kMissing, kMissing, kMissing, kMissing, 30, 0},
    {7, kMissing, kMissing, 23, kMissing, kMissing, 1},
};

Sql2Cs::IntColumn OptionalCell(int32_t value) {
  return value == kMissing ? Sql2Cs::IntColumn() : Sql2Cs::Cell(value);
}

}  // namespace

void Fill_daily_reward(Data& db) {
  for (const DailyRewardRow& r : kRows) {
    AddRow(*db.daily_reward, daily_reward{
                                 .id = Sql2Cs::Cell(r.id),
                                 .weapon_id = OptionalCell(r.weapon_id),
                                 .custom_item_id = OptionalCell(r.custom_item_id),
                                 .vehicle_id = OptionalCell(r.vehicle_id),
                                 .add_gold = OptionalCell(r.add_gold),
                                 .add_money = OptionalCell(r.add_money),
                                 .count = Sql2Cs::Cell(r.count),
                             });
  }
}

}  // namespace StaticData
