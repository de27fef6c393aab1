// Rows of `levelup`: levels 1 to 11 in rising order of experience (Xp2Level relies on the order).
// No level grants anything; the four weapon cells are missing in every row.
#include <cstdint>
#include <string>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

constexpr int32_t kXp[] = {0, 30, 100, 300, 900, 2000, 4000, 8000, 16000, 32000, 64000};

}  // namespace

void Fill_levelup(Data& db) {
  using Sql2Cs::Cell;
  int32_t id = 1;
  for (int32_t xp : kXp) {
    AddRow(*db.levelup, levelup{
                            .id = Cell(id),
                            .name = Cell(std::to_string(id)),
                            .xp = Cell(xp),
                            .box_gold_mult = Cell(1.0f),
                            .reward_gold = Cell(int32_t{0}),
                            .reward_money = Cell(int32_t{0}),
                            .reward_weapon_1 = {},
                            .reward_weapon_2 = {},
                            .reward_weapon_3 = {},
                            .reward_weapon_4 = {},
                            .reward_weapon_1_count = Cell(int32_t{0}),
                            .reward_weapon_2_count = Cell(int32_t{0}),
                            .reward_vip_add = Cell(int32_t{0}),
                        });
    ++id;
  }
}

}  // namespace StaticData
