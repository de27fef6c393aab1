// The compiled rows of `weapon_loot`.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;
using compiled_rows::Str;

// Compares the compiled weapon_loot rows with a hand-written copy, then checks one rule across
// them. The first test walks the table and kRows in step, so the order of the rows counts as much
// as their cells, and it follows weapon_id into the weapon table to compare the name found there.
// The second test needs no expected rows: it reads the tier flags and looks at the referenced
// weapon's is_consumable flag.
struct LootRow {
  int32_t id, weapon_id;
  const char* weapon;
  int32_t low, medium, hight, epic, consumables_low, consumables_medium, consumables_hight;
};

// clang-format off
const LootRow kRows[] = {
    {1, 2, "AXE", 1, 0, 0, 0, 0, 0, 0},
    {2, 3, "Crowbar", 1, 0, 0, 0, 0, 0, 0},
    {3, 4, "Knife", 1, 0, 0, 0, 0, 0, 0},
    {4, 14, "AK-47", 0, 0, 0, 1, 0, 0, 0},
    {5, 15, "M4A1", 0, 0, 0, 1, 0, 0, 0},
    {6, 18, "Sawn-off", 0, 1, 0, 0, 0, 0, 0},
    {7, 20, "XM1014 Shotgun", 0, 0, 1, 0, 0, 0, 0},
    {8, 21, "SPAS-12", 0, 0, 1, 0, 0, 0, 0},
    {9, 22, "MP-5", 0, 1, 0, 0, 0, 0, 0},
    {10, 23, "Glock", 1, 0, 0, 0, 0, 0, 0},
    {11, 24, "Beretta 92FS", 1, 0, 0, 0, 0, 0, 0},
    {12, 25, "Magnum", 0, 1, 0, 0, 0, 0, 0},
    {13, 32, "Big Heal", 0, 0, 0, 1, 0, 1, 1},
    {14, 33, "Police Armor I", 0, 1, 0, 0, 0, 0, 0},
    {15, 34, "Police Helmet I", 0, 1, 0, 0, 0, 0, 0},
    {16, 36, "Heal", 0, 1, 0, 0, 1, 1, 0},
    {18, 41, "Scar M16", 0, 0, 1, 0, 0, 0, 0},
    {19, 44, "Military Armor II", 0, 0, 1, 0, 0, 0, 0},
    {20, 46, "Military Helmet II", 0, 0, 1, 0, 0, 0, 0},
    {21, 47, "Power Helmet III", 0, 0, 0, 1, 0, 0, 0},
    {22, 48, "UMP-45", 0, 1, 0, 0, 0, 0, 0},
    {23, 49, "Scar s20", 0, 0, 0, 1, 0, 0, 0},
    {24, 50, "MAC-10", 0, 1, 0, 0, 0, 0, 0},
    {25, 53, "Power Armor III", 0, 0, 0, 1, 0, 0, 0},
    {26, 63, "М26", 0, 0, 0, 0, 1, 1, 0},
    {27, 74, "Barrett M82", 0, 0, 0, 0, 0, 0, 0},
    {28, 5, "Hammer", 1, 0, 0, 0, 0, 0, 0},
    {29, 19, "Double-barreled", 0, 1, 0, 0, 0, 0, 0},
    {30, 102, "Remington 700", 0, 0, 1, 0, 0, 0, 0},
    {31, 56, "Thompson", 0, 1, 1, 0, 0, 0, 0},
};
// clang-format on

TEST(WeaponLootTable, RowsInIdOrderCellByCellNamingTheirWeapons) {
  // A fatal check, because the loop indexes kRows by position and a longer table would read past
  // the end of the array.
  ASSERT_EQ(Db().weapon_loot->size(), std::size(kRows));
  size_t i = 0;
  for (const auto& [key, r] : *Db().weapon_loot) {
    const LootRow& e = kRows[i++];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(key, e.id);
    EXPECT_EQ(r->id->Value(), e.id);
    EXPECT_EQ(r->weapon_id->Value(), e.weapon_id);
    EXPECT_EQ(r->low->Value(), e.low);
    EXPECT_EQ(r->medium->Value(), e.medium);
    EXPECT_EQ(r->hight->Value(), e.hight);
    EXPECT_EQ(r->epic->Value(), e.epic);
    EXPECT_EQ(r->consumables_low->Value(), e.consumables_low);
    EXPECT_EQ(r->consumables_medium->Value(), e.consumables_medium);
    EXPECT_EQ(r->consumables_hight->Value(), e.consumables_hight);
    EXPECT_EQ(compiled_rows::UnvaluedCells(*r), std::vector<std::string>{});
    // The weapon reference resolves to the row of that name.
    ASSERT_TRUE(Db().weapon->ContainsKey(e.weapon_id));
    // The name is not a loot column. It guards against a weapon_id that exists but points to the
    // wrong weapon.
    EXPECT_EQ(Str(Db().weapon->at(e.weapon_id)->name), e.weapon);
  }
  // The ids jump from 16 to 18, and this pins the gap.
  EXPECT_FALSE(Db().weapon_loot->ContainsKey(17));
}

TEST(WeaponLootTable, ConsumableTiersHoldOnlyConsumables) {
  for (const auto& [key, r] : *Db().weapon_loot) {
    // One set flag is enough. Loot row 13 (weapon 32) has 0, 1, 1 here and must be consumable; row
    // 27 has 0 in all three and is passed over.
    const bool inConsumableTier = r->consumables_low->Value() == 1 ||
                                  r->consumables_medium->Value() == 1 ||
                                  r->consumables_hight->Value() == 1;
    if (inConsumableTier) {
      EXPECT_EQ(Db().weapon->at(r->weapon_id->Value())->is_consumable->Value(), 1) << key;
    }
  }
}

}  // namespace
