// The compiled rows of `weapon`, `weapon_type` and `weapon_slot_type`: order, the rows given
// in full, the families and the invariants that the readers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Enum.h"
#include "staticdb/Enums.h"
#include "staticdb/WeaponEnums.h"
#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;
using compiled_rows::Keys;
using compiled_rows::Str;
using MMO::DbProxy::StaticData::EWeaponSlotType;
using MMO::DbProxy::StaticData::EWeaponType;
using StaticData::weapon;

// Pins the weapon data from two directions. Some tests start from a fixed list of ids and look up
// each row through W; others let WeaponsWhere collect the ids that meet a condition and compare
// the result with a list, so a row too many fails as well as a row too few. The family lists in
// the middle join the two: one test proves that they split the table without overlap, and later
// tests combine them with Concat into expected results. Those vector comparisons depend on order,
// so both sides have to be in ascending id.
const weapon& W(int64_t id) {
  return *Db().weapon->at(id);
}

// Both ends are included, so Range(81, 95) gives 15 ids. If from is greater than to, the result is
// empty.
std::vector<int64_t> Range(int64_t from, int64_t to) {
  std::vector<int64_t> ids;
  for (int64_t id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

// Keeps the order in which the table is walked and does not sort. The results can be compared with
// ascending lists because the table itself is stored in ascending id, which the first test below
// checks.
std::vector<int64_t> WeaponsWhere(auto predicate) {
  std::vector<int64_t> ids;
  for (const auto& [id, row] : *Db().weapon)
    if (predicate(*row)) ids.push_back(id);
  return ids;
}

struct IdName {
  int64_t id;
  std::string_view name;
};

// The position in this array is part of the expectation, and so are the gaps in the ids: 6 to 13,
// 16, 26 to 31 and 43 have no row. A new weapon has to be inserted at its place in id order.
const IdName kStoredOrder[] = {
    {1, "Hands"},
    {2, "AXE"},
    {3, "Crowbar"},
    {4, "Knife"},
    {5, "Hammer"},
    {14, "AK-47"},
    {15, "M4A1"},
    {17, "DesertEagle"},
    {18, "Sawn-off"},
    {19, "Double-barreled"},
    {20, "XM1014 Shotgun"},
    {21, "SPAS-12"},
    {22, "MP-5"},
    {23, "Glock"},
    {24, "Beretta 92FS"},
    {25, "Magnum"},
    {32, "Big Heal"},
    {33, "Police Armor I"},
    {34, "Police Helmet I"},
    {35, "SVD"},
    {36, "Heal"},
    {37, "Swat Armor"},
    {38, "Swat Helmet"},
    {39, "TMPSMG"},
    {40, "AWP"},
    {41, "Scar M16"},
    {42, "M16"},
    {44, "Military Armor II"},
    {45, "AUG"},
    {46, "Military Helmet II"},
    {47, "Power Helmet III"},
    {48, "UMP-45"},
    {49, "Scar s20"},
    {50, "MAC-10"},
    {51, "Famas"},
    {52, "CrismasMine"},
    {53, "Power Armor III"},
    {54, "DesertEagle Gold"},
    {55, "PPSH"},
    {56, "Thompson"},
    {57, "AK-15"},
    {58, "Mosin"},
    {59, "Thompson 100"},
    {60, "M249"},
    {61, "Mercenary Armor"},
    {62, "Mercenary Helmet"},
    {63, "М26"},
    {64, "Mk II"},
    {65, "M-24"},
    {66, "RPG-7"},
    {67, "FIM-92 Stinger"},
    {68, "M202A1"},
    {69, "Older Armor"},
    {70, "Older Helmet"},
    {71, "M134 Minigun"},
    {72, "Champion's Armor"},
    {73, "Champion's Helmet"},
    {74, "Barrett M82"},
    {75, "Striker"},
    {76, "Remington 870"},
    {77, "Firebug"},
    {78, "Nightmare"},
    {79, "Burning hell"},
    {80, "Bushmaster ACR"},
    {81, "Energy shield I"},
    {82, "Energy shield II"},
    {83, "Energy shield III"},
    {84, "Speed boots I"},
    {85, "Speed boots II"},
    {86, "Speed boots III"},
    {87, "Jump boots I"},
    {88, "Jump boots II"},
    {89, "Jump boots III"},
    {90, "Mass heal I"},
    {91, "Mass heal II"},
    {92, "Mass heal III"},
    {93, "Auto turret I"},
    {94, "Auto turret II"},
    {95, "Auto turret III"},
    {96, "Turret Weapon I"},
    {97, "Turret Weapon II"},
    {98, "Turret Weapon III"},
    {99, "M79"},
    {100, "Turret SecWeapon III"},
    {101, "Golden AK-47"},
    {102, "Remington 700"},
};

TEST(WeaponTable, HoldsTheRowsInAscendingIdWithTheirNames) {
  // Fatal, since the loop indexes kStoredOrder by position and must not run past its end.
  ASSERT_EQ(Db().weapon->size(), std::size(kStoredOrder));
  size_t i = 0;
  for (const auto& [key, row] : *Db().weapon) {
    SCOPED_TRACE(kStoredOrder[i].id);
    EXPECT_EQ(key, kStoredOrder[i].id);
    // The key under which a row is stored and the row's own id column are separate values, so both
    // are checked.
    EXPECT_EQ(row->id->Value(), key);
    EXPECT_EQ(Str(row->name), kStoredOrder[i].name);
    ++i;
  }
}

TEST(WeaponTable, EveryCellIsPresentAndValued) {
  // The vector must come back empty for a row to pass. On failure the comparison prints the
  // returned strings, and the message adds the weapon id.
  for (const auto& [id, row] : *Db().weapon)
    EXPECT_EQ(compiled_rows::UnvaluedCells(*row), std::vector<std::string>{}) << "weapon " << id;
}

// The rows given cell by cell; the columns that hold the same value in every row are checked
// over the whole table below.
struct FullRow {
  // The rows below are filled by position, so the order of these fields and the order of the
  // values have to change together. Many neighbours share a type, and the compiler would accept
  // two swapped numbers. In row 14 the run 1, 30, 60, 12, 2 reads as one ray, 30 bullets, 60 in
  // storage, bullet 12 and type 2.
  int32_t id;
  const char* name;
  float cooldown, reload_time;
  // The two bullet amounts can be -1, as in row 1. Row 96 pairs a count of 10000 with a storage of
  // -1.
  int32_t rays_per_attack, bullets_count, bullets_storage, bullet_id, weapon_type_id;
  float scatter, scatter_in_move;
  int32_t weapon_slot_type_id, show_in_game;
  float shoot_delay, reticle_zoom;
  // A price means little without is_hard_price, which separates the two currencies that the price
  // test below keeps apart.
  int32_t can_move, price, is_hard_price, buy_count;
  const char* description;
  int32_t level, upgrade_time, is_consumable, is_upgradable, is_reload_per_bullet;
};

// clang-format off
const FullRow kFullRows[] = {
    {1, "Hands", 0.8f, 0.5f, 1, -1, -1, 14, 2, 0.f, 0.f, 2, 1, 0.f, 1.f, 1, 10, 0, 1, "", 1, 2, 0, 1, 0},
    {14, "AK-47", 0.1f, 3.13f, 1, 30, 60, 12, 2, 0.f, 3.f, 0, 1, 0.f, 1.f, 1, 14000, 0, 1, "", 6, 2, 0, 1, 0},
    {15, "M4A1", 0.085f, 3.1f, 1, 25, 50, 13, 2, 0.f, 3.f, 0, 1, 0.f, 1.f, 1, 950, 1, 1, "", 6, 2, 0, 1, 0},
    {20, "XM1014 Shotgun", 0.3f, 0.6f, 6, 6, 16, 7, 2, 0.f, 0.f, 0, 1, 0.f, 1.f, 1, 5800, 0, 1, "", 5, 2, 0, 1, 1},
    {23, "Glock", 0.3f, 2.1f, 1, 10, 20, 36, 2, 0.f, 0.f, 1, 1, 0.f, 1.f, 1, 70, 0, 1, "", 1, 2, 0, 1, 0},
    {40, "AWP", 2.5f, 2.f, 1, 5, 15, 35, 2, 0.f, 5.f, 0, 0, 0.f, 10.f, 1, 710, 1, 1, "", 5, 2, 0, 1, 0},
    {60, "M249", 0.1f, 2.f, 1, 150, 450, 54, 2, 3.f, 5.f, 0, 0, 0.f, 1.f, 1, 18000, 0, 1, "[Machine gun]\n-20% move speed", 6, 2, 0, 1, 0},
    {71, "M134 Minigun", 0.05f, 2.f, 1, 500, 500, 65, 2, 3.f, 5.f, 0, 0, 0.f, 1.f, 1, 550000, 0, 1, "[Machine gun]\n-50% move speed", 10, 2, 0, 1, 0},
    {66, "RPG-7", 2.f, 2.f, 1, 1, 10, 60, 1, 0.f, 0.f, 0, 0, 1.f, 1.f, 1, 3200, 0, 1, "[RPG]\n-20% move speed", 4, 2, 0, 1, 0},
    {63, "М26", 1.f, 0.f, 1, 1, 0, 57, 1, 0.f, 0.f, 3, 1, 1.28f, 1.f, 1, 150, 0, 10, " ", 1, 1, 1, 0, 0},
    {52, "CrismasMine", 10.f, 10.f, 1, 1, 0, 48, 1, 0.f, 0.f, 3, 0, 0.f, 1.f, 1, 960, 1, 1, "", 1, 1, 0, 1, 0},
    {99, "M79", 6.f, 2.f, 1, 1, 0, 87, 1, 0.f, 0.f, 3, 0, 1.15f, 1.f, 1, 80, 1, 10, " ", 8, 1, 1, 0, 0},
    {32, "Big Heal", 10.f, 10.f, 1, 1, 0, 26, 1, 0.f, 0.f, 6, 1, 0.f, 1.f, 1, 770, 0, 10, "Recovers 400 health", 1, 1, 1, 0, 0},
    {33, "Police Armor I", 0.f, 0.f, 1, 1, 70, 28, 4, 0.f, 0.f, 5, 1, 0.f, 1.f, 1, 1000, 0, 1, "", 3, 1, 0, 0, 0},
    {34, "Police Helmet I", 0.f, 0.f, 1, 1, 70, 29, 4, 0.f, 0.f, 4, 1, 0.f, 1.f, 1, 440, 0, 1, "", 3, 1, 0, 0, 0},
    {72, "Champion's Armor", 0.f, 0.f, 1, 1, 0, 66, 4, 0.f, 0.f, 5, 1, 0.f, 1.f, 1, 620000, 0, 1, "", 10, 1, 0, 0, 0},
    {81, "Energy shield I", 30.f, 0.f, 1, 1, 0, 75, 1, 0.f, 0.f, 1, 0, 0.f, 1.f, 1, 200, 0, 10, "Absorbs damage", 3, 1, 1, 0, 0},
    {93, "Auto turret I", 30.f, 0.f, 1, 1, 0, 81, 1, 0.f, 0.f, 1, 0, 0.f, 1.f, 1, 200, 0, 10, " ", 4, 1, 1, 0, 0},
    {96, "Turret Weapon I", 0.2f, 2.f, 1, 10000, -1, 84, 1, 0.f, 0.f, 1, 0, 0.f, 1.f, 1, 64, 0, 1, " ", 1, 1, 0, 0, 0},
    {100, "Turret SecWeapon III", 2.f, 2.f, 1, 10000, -1, 60, 1, 0.f, 0.f, 0, 0, 0.f, 1.f, 0, 1700, 0, 1, "", 1, 1, 0, 0, 0},
    {102, "Remington 700", 1.2f, 1.f, 1, 5, 20, 89, 2, 0.f, 5.f, 0, 1, 0.f, 7.f, 1, 4500, 1, 1, "-10% move speed", 7, 2, 0, 1, 1},
};
// clang-format on

TEST(WeaponTable, RowsGivenInFullMatchCellByCell) {
  for (const FullRow& e : kFullRows) {
    SCOPED_TRACE(e.id);
    const weapon& w = W(e.id);
    EXPECT_EQ(Str(w.name), e.name);
    // Floats are compared for exact equality here and in the tests below, with no tolerance. This
    // works because both sides are the same float value and nothing is computed from them; a cell
    // that went through arithmetic could differ in its last bit.
    EXPECT_EQ(w.cooldown->Value(), e.cooldown);
    EXPECT_EQ(w.reload_time->Value(), e.reload_time);
    EXPECT_EQ(w.rays_per_attack->Value(), e.rays_per_attack);
    EXPECT_EQ(w.bullets_count->Value(), e.bullets_count);
    EXPECT_EQ(w.bullets_storage->Value(), e.bullets_storage);
    EXPECT_EQ(w.bullet_id->Value(), e.bullet_id);
    EXPECT_EQ(w.weapon_type_id->Value(), e.weapon_type_id);
    EXPECT_EQ(w.scatter->Value(), e.scatter);
    EXPECT_EQ(w.scatter_in_move->Value(), e.scatter_in_move);
    EXPECT_EQ(w.weapon_slot_type_id->Value(), e.weapon_slot_type_id);
    EXPECT_EQ(w.show_in_game->Value(), e.show_in_game);
    EXPECT_EQ(w.shoot_delay->Value(), e.shoot_delay);
    EXPECT_EQ(w.reticle_zoom->Value(), e.reticle_zoom);
    EXPECT_EQ(w.can_move->Value(), e.can_move);
    EXPECT_EQ(w.price->Value(), e.price);
    EXPECT_EQ(w.is_hard_price->Value(), e.is_hard_price);
    EXPECT_EQ(w.buy_count->Value(), e.buy_count);
    EXPECT_EQ(Str(w.description), e.description);
    EXPECT_EQ(w.level->Value(), e.level);
    EXPECT_EQ(w.upgrade_time->Value(), e.upgrade_time);
    EXPECT_EQ(w.is_consumable->Value(), e.is_consumable);
    EXPECT_EQ(w.is_upgradable->Value(), e.is_upgradable);
    EXPECT_EQ(w.is_reload_per_bullet->Value(), e.is_reload_per_bullet);
  }
}

TEST(WeaponTable, ColumnsCarriedForTheServersHoldTheirFixedValues) {
  for (const auto& [id, w] : *Db().weapon) {
    SCOPED_TRACE(id);
    EXPECT_EQ(w->bullets_per_attack->Value(), 1);
    EXPECT_EQ(w->can_rotate->Value(), 1);
    EXPECT_EQ(w->move_speed_mult->Value(), 1.f);
    EXPECT_EQ(w->upgrade_price_mult->Value(), 1.f);
    // Unlike the columns above, this one has no single value for the table. It repeats the row's
    // own upgrade_time, so the two have to be edited together.
    EXPECT_EQ(w->upgrade_time_add->Value(), w->upgrade_time->Value());
  }
}

// Keep these lists ascending. Several are compared directly with a WeaponsWhere result, and
// kMelee, kLaunchers, kItems and kTurretWeapons are also read by index next to arrays of expected
// values, so moving an id would pair it with another weapon's numbers.
const std::vector<int64_t> kMelee = {1, 2, 3, 4, 5};
// These 35 rows share their slot with the launchers and row 100; the weapon type is what sets them
// apart.
const std::vector<int64_t> kMainFirearms = {14, 15, 17, 18, 19, 20, 21, 22, 35, 39,  40, 41,
                                            42, 45, 48, 49, 50, 51, 54, 55, 56, 57,  58, 59,
                                            60, 71, 74, 75, 76, 77, 78, 79, 80, 101, 102};
const std::vector<int64_t> kPistols = {23, 24, 25};
const std::vector<int64_t> kLaunchers = {66, 67, 68};
const std::vector<int64_t> kGrenades = {63, 64, 65};
const std::vector<int64_t> kHeals = {32, 36};
// Body and head pieces do not alternate by id: 46 and 47 are both helmets, and 53 is the armour
// that belongs with 47.
const std::vector<int64_t> kBodyArmour = {33, 37, 44, 53, 61, 69, 72};
const std::vector<int64_t> kHeadArmour = {34, 38, 46, 47, 62, 70, 73};
// Five kinds of item with three tiers each, in consecutive ids. The item test computes kind and
// tier from the position in this list.
const std::vector<int64_t> kItems = Range(81, 95);
const std::vector<int64_t> kTurretWeapons = {96, 97, 98};

// Takes the list by value, so sorting leaves the caller's list as it was.
std::vector<int64_t> Sorted(std::vector<int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Sorts but does not remove duplicates, and the coverage test relies on that. A braced part such
// as {100} is a list holding the one id 100, not a vector of 100 elements.
std::vector<int64_t> Concat(std::initializer_list<std::vector<int64_t>> parts) {
  std::vector<int64_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return Sorted(all);
}

TEST(WeaponFamilies, CoverTheTableOnceEach) {
  auto all = Concat({kMelee,
                     kMainFirearms,
                     kPistols,
                     kLaunchers,
                     kGrenades,
                     {52, 99},
                     kHeals,
                     kBodyArmour,
                     kHeadArmour,
                     kItems,
                     kTurretWeapons,
                     {100}});
  // This single comparison proves two things. An id missing from the families makes the left side
  // shorter, and an id placed in two families appears twice there. A new weapon row therefore
  // fails here until it is given a family.
  EXPECT_EQ(all, Keys(Db().weapon));
}

TEST(WeaponFamilies, SlotAndTypeOfEachFamily) {
  struct Family {
    std::vector<int64_t> ids;
    EWeaponSlotType slot;
    EWeaponType type;
  };
  // Slot and type have to be read together. Pistols, battle items and turret weapons all sit in
  // the PISTOL slot, and only the type separates the pistols from the other two. The mine 52 and
  // the launcher 99 are joined to the grenades because they agree in both columns.
  const Family families[] = {
      {kMelee, EWeaponSlotType::MELEE, EWeaponType::VULCAN},
      {kMainFirearms, EWeaponSlotType::AUTO1, EWeaponType::VULCAN},
      {kPistols, EWeaponSlotType::PISTOL, EWeaponType::VULCAN},
      {kLaunchers, EWeaponSlotType::AUTO1, EWeaponType::SIMPLE},
      {{63, 64, 65, 52, 99}, EWeaponSlotType::GRENADE, EWeaponType::SIMPLE},
      {kHeals, EWeaponSlotType::ITEM, EWeaponType::SIMPLE},
      {kBodyArmour, EWeaponSlotType::ARMOR_BODY, EWeaponType::PASSIVE},
      {kHeadArmour, EWeaponSlotType::ARMOR_HEAD, EWeaponType::PASSIVE},
      {kItems, EWeaponSlotType::PISTOL, EWeaponType::SIMPLE},
      {kTurretWeapons, EWeaponSlotType::PISTOL, EWeaponType::SIMPLE},
      {{100}, EWeaponSlotType::AUTO1, EWeaponType::SIMPLE},
  };
  for (const Family& f : families) {
    for (int64_t id : f.ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(W(id).weapon_slot_type_id->Value(), static_cast<int32_t>(f.slot));
      EXPECT_EQ(W(id).weapon_type_id->Value(), static_cast<int32_t>(f.type));
    }
  }
}

TEST(WeaponFamilies, CountsBySlotAndByType) {
  // A counter starts at 0 when its key is first used, so a slot or type that no weapon has leaves
  // no entry at all. One weapon of type 3 or slot 7 would add a key and fail the comparison.
  std::map<int32_t, int> bySlot, byType;
  for (const auto& [id, w] : *Db().weapon) {
    ++bySlot[w->weapon_slot_type_id->Value()];
    ++byType[w->weapon_type_id->Value()];
  }
  // The counts follow from the families. Slot 0 has 35 main firearms, 3 launchers and row 100,
  // which makes 39; slot 1 has 3 pistols, 15 items and 3 turret weapons, which makes 21.
  EXPECT_EQ(bySlot,
            (std::map<int32_t, int>{{0, 39}, {1, 21}, {2, 5}, {3, 5}, {4, 7}, {5, 7}, {6, 2}}));
  EXPECT_EQ(byType, (std::map<int32_t, int>{{1, 29}, {2, 43}, {4, 14}}));
}

TEST(WeaponFamilies, MeleeRowsAreIdenticalButForNameBulletAndVisibility) {
  // Paired with kMelee by position, so the Knife, id 4 at index 3, must use bullet 24.
  const int32_t bullets[] = {14, 23, 25, 24, 88};
  for (size_t i = 0; i < kMelee.size(); ++i) {
    const weapon& w = W(kMelee[i]);
    SCOPED_TRACE(kMelee[i]);
    EXPECT_EQ(w.bullet_id->Value(), bullets[i]);
    // The Crowbar, id 3, is the one melee row that is hidden.
    EXPECT_EQ(w.show_in_game->Value(), kMelee[i] == 3 ? 0 : 1);
    EXPECT_EQ(w.cooldown->Value(), 0.8f);
    EXPECT_EQ(w.reload_time->Value(), 0.5f);
    EXPECT_EQ(w.bullets_count->Value(), -1);
    EXPECT_EQ(w.bullets_storage->Value(), -1);
    EXPECT_EQ(w.price->Value(), 10);
    EXPECT_EQ(w.is_hard_price->Value(), 0);
    EXPECT_EQ(w.level->Value(), 1);
    EXPECT_EQ(w.is_upgradable->Value(), 1);
    // Every other cell equals row 1's.
    weapon same = W(1);
    // The copy of row 1 takes over the four cells that may differ. Whatever DeepEquals still finds
    // unequal then lies in a column that melee rows must share, including columns that are not
    // named in this test.
    same.id = w.id;
    same.name = w.name;
    same.bullet_id = w.bullet_id;
    same.show_in_game = w.show_in_game;
    EXPECT_TRUE(base::DeepEquals(same, w));
  }
}

TEST(WeaponFamilies, MainFirearmsStayInsideTheirRanges) {
  // The minimums start far above and the maximums at or below any value expected here, so the
  // first row replaces them all.
  float minCooldown = 1e9f, maxCooldown = 0, minReload = 1e9f, maxReload = 0;
  int32_t minMagazine = INT32_MAX, maxMagazine = 0;
  for (int64_t id : kMainFirearms) {
    const weapon& w = W(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(w.is_upgradable->Value(), 1);
    minCooldown = std::min(minCooldown, w.cooldown->Value());
    maxCooldown = std::max(maxCooldown, w.cooldown->Value());
    minReload = std::min(minReload, w.reload_time->Value());
    maxReload = std::max(maxReload, w.reload_time->Value());
    minMagazine = std::min(minMagazine, w.bullets_count->Value());
    maxMagazine = std::max(maxMagazine, w.bullets_count->Value());
  }
  // These are equalities and not bounds: the extremes must be reached. A new fastest or slowest
  // weapon needs new numbers here and in the id lists below.
  EXPECT_EQ(minCooldown, 0.05f);
  EXPECT_EQ(maxCooldown, 2.5f);
  EXPECT_EQ(minReload, 0.6f);
  EXPECT_EQ(maxReload, 3.2f);
  EXPECT_EQ(minMagazine, 2);
  EXPECT_EQ(maxMagazine, 500);
  // Finds which main firearms hold a given value in the column passed as a member pointer. Slot 0
  // with type 2 selects the same rows as kMainFirearms, since the launchers and row 100 have type
  // 1. Capturing by reference is fine because the inner lambda runs before at returns.
  auto at = [](float value, auto column) {
    return WeaponsWhere([&](const weapon& w) {
      return w.weapon_slot_type_id->Value() == 0 && w.weapon_type_id->Value() == 2 &&
             (w.*column)->Value() == value;
    });
  };
  EXPECT_EQ(at(0.05f, &weapon::cooldown), (std::vector<int64_t>{71}));
  EXPECT_EQ(at(2.5f, &weapon::cooldown), (std::vector<int64_t>{40}));
  // Two rows share the shortest reload, so a change to one of them would leave the minimum as it
  // is but still fail here.
  EXPECT_EQ(at(0.6f, &weapon::reload_time), (std::vector<int64_t>{20, 21}));
  EXPECT_EQ(at(3.2f, &weapon::reload_time), (std::vector<int64_t>{49, 74}));
}

TEST(WeaponFamilies, MainFirearmReservesAreTwoToFourMagazinesButSixRows) {
  // Magazine and reserve of the rows outside the rule. Row 18 has 10 for a magazine of 2, five
  // times as much; row 49 has 15 for a magazine of 20, less than one refill.
  const std::map<int64_t, std::pair<int32_t, int32_t>> exceptions = {
      {18, {2, 10}},    {19, {2, 14}},  {49, {20, 15}},
      {71, {500, 500}}, {74, {10, 14}}, {80, {30, 30}}};
  int regular = 0;
  for (int64_t id : kMainFirearms) {
    const weapon& w = W(id);
    SCOPED_TRACE(id);
    const int32_t magazine = w.bullets_count->Value(), reserve = w.bullets_storage->Value();
    auto exception = exceptions.find(id);
    if (exception != exceptions.end()) {
      EXPECT_EQ(std::make_pair(magazine, reserve), exception->second);
    } else {
      // Both limits are allowed and both occur: row 14 has 60 for 30, exactly twice, and row 102
      // has 20 for 5, exactly four times.
      EXPECT_GE(reserve, 2 * magazine);
      EXPECT_LE(reserve, 4 * magazine);
      ++regular;
    }
  }
  // 35 main firearms less the 6 exceptions. If an exception's id were not in kMainFirearms, its
  // entry would go unused and this count would rise to 30.
  EXPECT_EQ(regular, 29);
}

TEST(WeaponFamilies, PistolsLaunchersGrenadesMineAndLauncher) {
  struct Expect {
    int64_t id;
    int32_t magazine, reserve, price, level;
  };
  // The elements spell out Expect because the loop has to deduce the type of the braced list.
  for (const Expect& e :
       {Expect{23, 10, 20, 70, 1}, Expect{24, 10, 20, 920, 3}, Expect{25, 6, 12, 5800, 5}}) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(W(e.id).bullets_count->Value(), e.magazine);
    EXPECT_EQ(W(e.id).bullets_storage->Value(), e.reserve);
    EXPECT_EQ(W(e.id).price->Value(), e.price);
    EXPECT_EQ(W(e.id).is_hard_price->Value(), 0);
    EXPECT_EQ(W(e.id).level->Value(), e.level);
  }
  // Magazines of rows 66, 67 and 68 in that order.
  const int32_t launcherMagazines[] = {1, 1, 4};
  for (size_t i = 0; i < kLaunchers.size(); ++i) {
    const weapon& w = W(kLaunchers[i]);
    SCOPED_TRACE(kLaunchers[i]);
    EXPECT_EQ(w.shoot_delay->Value(), 1.f);
    EXPECT_EQ(w.reload_time->Value(), 2.f);
    EXPECT_EQ(w.show_in_game->Value(), 0);
    EXPECT_EQ(Str(w.description), "[RPG]\n-20% move speed");
    EXPECT_EQ(w.bullets_count->Value(), launcherMagazines[i]);
  }
  for (int64_t id : {63, 64, 65, 52, 99}) {
    SCOPED_TRACE(id);
    // One round and no reserve is common to all five rows of the grenade slot. The cooldown, delay
    // and sale rules differ, so they are checked separately below.
    EXPECT_EQ(W(id).bullets_count->Value(), 1);
    EXPECT_EQ(W(id).bullets_storage->Value(), 0);
  }
  for (int64_t id : kGrenades) {
    SCOPED_TRACE(id);
    EXPECT_EQ(W(id).cooldown->Value(), 1.f);
    EXPECT_EQ(W(id).shoot_delay->Value(), 1.28f);
    EXPECT_EQ(W(id).is_consumable->Value(), 1);
    EXPECT_EQ(W(id).buy_count->Value(), 10);
  }
  // Row 52 shares the slot of the grenades but not their sale rule: it is not consumable and is
  // bought singly, while row 99 is consumable.
  EXPECT_EQ(W(52).cooldown->Value(), 10.f);
  EXPECT_EQ(W(52).reload_time->Value(), 10.f);
  EXPECT_EQ(W(52).is_hard_price->Value(), 1);
  EXPECT_EQ(W(52).is_consumable->Value(), 0);
  EXPECT_EQ(W(52).buy_count->Value(), 1);
  EXPECT_EQ(W(99).cooldown->Value(), 6.f);
  EXPECT_EQ(W(99).reload_time->Value(), 2.f);
  EXPECT_EQ(W(99).shoot_delay->Value(), 1.15f);
  EXPECT_EQ(W(99).is_consumable->Value(), 1);
  EXPECT_EQ(W(99).is_hard_price->Value(), 1);
}

TEST(WeaponFamilies, HealsArmourItemsAndTurretWeapons) {
  for (int64_t id : kHeals) {
    SCOPED_TRACE(id);
    EXPECT_EQ(W(id).is_consumable->Value(), 1);
    EXPECT_EQ(W(id).buy_count->Value(), 10);
    EXPECT_EQ(W(id).cooldown->Value(), 10.f);
    EXPECT_EQ(W(id).reload_time->Value(), 10.f);
  }
  EXPECT_EQ(Str(W(32).description), "Recovers 400 health");
  EXPECT_EQ(Str(W(36).description), "Recovers 100 health");

  // Only the armour listed here has a reserve, with the same number for both pieces of a pair: 70
  // for 33 and 34, 120 for 44 and 46, 250 for 53 and 47. Other armour, such as 72, must have 0.
  const std::map<int64_t, int32_t> reserves = {{33, 70},  {34, 70},  {44, 120},
                                               {46, 120}, {53, 250}, {47, 250}};
  for (int64_t id : Concat({kBodyArmour, kHeadArmour})) {
    const weapon& w = W(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(w.cooldown->Value(), 0.f);
    EXPECT_EQ(w.reload_time->Value(), 0.f);
    EXPECT_EQ(w.bullets_count->Value(), 1);
    EXPECT_EQ(w.is_upgradable->Value(), 0);
    EXPECT_EQ(w.buy_count->Value(), 1);
    auto reserve = reserves.find(id);
    EXPECT_EQ(w.bullets_storage->Value(), reserve == reserves.end() ? 0 : reserve->second);
  }
  // Each entry is id, price and level. The values are all int, which gives the tuples one type, as
  // a braced list in a range loop requires.
  for (auto [id, price, level] : {std::tuple{70, 60, 1}, std::tuple{69, 140, 1},
                                  std::tuple{73, 270000, 10}, std::tuple{72, 620000, 10}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(W(id).price->Value(), price);
    EXPECT_EQ(W(id).level->Value(), level);
  }

  // Tiers I, II and III of each kind of battle item.
  const int32_t prices[] = {200, 1500, 5200};
  const float cooldowns[] = {30.f, 15.f, 10.f};
  const float turretCooldowns[] = {30.f, 20.f, 15.f};
  for (size_t i = 0; i < kItems.size(); ++i) {
    const int64_t id = kItems[i];
    const size_t kind = i / 3, tier = i % 3;
    const weapon& w = W(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(w.is_consumable->Value(), 1);
    EXPECT_EQ(w.buy_count->Value(), 10);
    EXPECT_EQ(w.bullets_count->Value(), 1);
    EXPECT_EQ(w.bullets_storage->Value(), 0);
    EXPECT_EQ(w.show_in_game->Value(), 0);
    EXPECT_EQ(w.price->Value(), prices[tier]);
    EXPECT_EQ(w.is_hard_price->Value(), 0);
    // Auto turrets, kind 4, have their own cooldowns. Id 94 is at i = 13, tier 1, and needs 20
    // where another second-tier item has 15.
    EXPECT_EQ(w.cooldown->Value(), kind == 4 ? turretCooldowns[tier] : cooldowns[tier]);
    // One bullet per kind for shields and boots, one per tier for mass heals and turrets.
    const int32_t bullet = kind < 3 ? 75 + static_cast<int32_t>(kind)
                                    : (kind == 3 ? 78 : 81) + static_cast<int32_t>(tier);
    // Shields and boots use 75, 76 and 77 whatever the tier. Mass heals run from 78 to 80 and
    // turrets from 81 to 83, so id 92, kind 3 and tier 2, gives 78 + 2 = 80.
    EXPECT_EQ(w.bullet_id->Value(), bullet);
  }

  const float turretWeaponCooldowns[] = {0.2f, 0.1f, 0.1f};
  for (size_t i = 0; i < kTurretWeapons.size(); ++i) {
    const weapon& w = W(kTurretWeapons[i]);
    SCOPED_TRACE(kTurretWeapons[i]);
    EXPECT_EQ(w.bullets_count->Value(), 10000);
    // No other weapon family joins so large a magazine to a reserve of -1; melee rows have -1 in
    // both columns.
    EXPECT_EQ(w.bullets_storage->Value(), -1);
    EXPECT_EQ(w.price->Value(), 64);
    EXPECT_EQ(w.level->Value(), 1);
    EXPECT_EQ(w.show_in_game->Value(), 0);
    EXPECT_EQ(w.cooldown->Value(), turretWeaponCooldowns[i]);
  }
  // Compared with the RPG-7's own cell and not with a number, so the two rows have to move to
  // another bullet together.
  EXPECT_EQ(W(100).bullet_id->Value(), W(66).bullet_id->Value());
}

TEST(WeaponInvariants, NoFirearmHasZeroDamageCooldownOrMagazine) {
  // Melee rows are left out because their magazine is -1, and grenades and battle items because
  // their reload time is 0.
  for (int64_t id : Concat({kMainFirearms, kPistols, kLaunchers, kTurretWeapons, {100}})) {
    const weapon& w = W(id);
    SCOPED_TRACE(id);
    EXPECT_GT(w.cooldown->Value(), 0.f);
    EXPECT_GT(w.reload_time->Value(), 0.f);
    EXPECT_GT(w.bullets_count->Value(), 0);
    // Damage is not a weapon column; it is the power of the bullet row that bullet_id points to.
    // Editing one bullet can therefore change several weapons: bullet 60 serves both 66 and 100.
    EXPECT_GT(Db().bullet->at(w.bullet_id->Value())->power->Value(), 0.f);
  }
}

TEST(WeaponInvariants, FlagsAndClassesHoldOnlyTheirListedRows) {
  auto where = [](auto predicate) { return WeaponsWhere(predicate); };
  EXPECT_EQ(where([](const weapon& w) { return w.rays_per_attack->Value() == 6; }),
            (std::vector<int64_t>{18, 19, 20}));
  EXPECT_EQ(where([](const weapon& w) { return w.rays_per_attack->Value() == 8; }),
            (std::vector<int64_t>{21}));
  // Closes the set. The two checks above would not notice a row with 7 rays, but this one lists
  // whatever differs from 1.
  EXPECT_EQ(where([](const weapon& w) { return w.rays_per_attack->Value() != 1; }),
            (std::vector<int64_t>{18, 19, 20, 21}));
  EXPECT_EQ(where([](const weapon& w) { return w.scatter->Value() != 0.f; }),
            (std::vector<int64_t>{59, 60, 71}));
  // The same list as for values other than 0, so together they say that scatter is either 0 or 3
  // in the whole table.
  EXPECT_EQ(where([](const weapon& w) { return w.scatter->Value() == 3.f; }),
            (std::vector<int64_t>{59, 60, 71}));
  EXPECT_EQ(where([](const weapon& w) { return w.can_move->Value() == 0; }),
            (std::vector<int64_t>{100}));
  EXPECT_EQ(where([](const weapon& w) { return w.is_reload_per_bullet->Value() == 1; }),
            (std::vector<int64_t>{20, 21, 102}));
  EXPECT_EQ(where([](const weapon& w) { return w.shoot_delay->Value() == 1.28f; }), kGrenades);
  EXPECT_EQ(where([](const weapon& w) { return w.shoot_delay->Value() == 1.15f; }),
            (std::vector<int64_t>{99}));
  EXPECT_EQ(where([](const weapon& w) { return w.shoot_delay->Value() == 1.f; }), kLaunchers);
  // The union of the three delay groups above. A row with a delay outside those three values would
  // appear here and in none of them.
  EXPECT_EQ(where([](const weapon& w) { return w.shoot_delay->Value() != 0.f; }),
            Concat({kGrenades, kLaunchers, {99}}));
  for (auto [zoom, ids] :
       {std::pair{10.f, std::vector<int64_t>{35, 40, 74}},
        std::pair{7.f, std::vector<int64_t>{49, 102}}, std::pair{5.f, std::vector<int64_t>{58}},
        std::pair{3.f, std::vector<int64_t>{45}}}) {
    // The init capture makes an ordinary copy of zoom, because a structured binding could not be
    // captured directly by a lambda before C++20.
    EXPECT_EQ(where([zoom = zoom](const weapon& w) { return w.reticle_zoom->Value() == zoom; }),
              ids)
        << zoom;
  }
  // Again the closing check: the seven ids are the four zoom groups put together.
  EXPECT_EQ(where([](const weapon& w) { return w.reticle_zoom->Value() != 1.f; }),
            (std::vector<int64_t>{35, 40, 45, 49, 58, 74, 102}));
  // The Heal is the one row at level 0, which is why the lower limit in the loop below is 0 and
  // not 1.
  EXPECT_EQ(where([](const weapon& w) { return w.level->Value() == 0; }),
            (std::vector<int64_t>{36}));
  for (const auto& [id, w] : *Db().weapon) {
    SCOPED_TRACE(id);
    const float move = w->scatter_in_move->Value();
    // Exact comparison is enough, since small whole numbers have an exact float form.
    EXPECT_TRUE(move == 0.f || move == 3.f || move == 5.f);
    EXPECT_GE(w->level->Value(), 0);
    EXPECT_LE(w->level->Value(), 10);
  }
  // Reload time 0 exactly for armour, the grenades and the battle items.
  EXPECT_EQ(where([](const weapon& w) { return w.reload_time->Value() == 0.f; }),
            Concat({kBodyArmour, kHeadArmour, kGrenades, kItems}));
  // Reserve -1 exactly for melee and the turret weapons (and the turret's second weapon).
  EXPECT_EQ(where([](const weapon& w) { return w.bullets_storage->Value() == -1; }),
            Concat({kMelee, kTurretWeapons, {100}}));
}

TEST(WeaponInvariants, ConsumablesAreSoldByTen) {
  auto consumables = WeaponsWhere([](const weapon& w) { return w.is_consumable->Value() == 1; });
  EXPECT_EQ(consumables, Concat({kHeals, kGrenades, kItems, {99}}));
  // 2 heals, 3 grenades, 15 battle items and row 99.
  EXPECT_EQ(consumables.size(), 21u);
  // Holds in both directions: a consumable is sold by ten, and a row sold by ten is consumable.
  // Changing one of the two columns alone fails here.
  for (const auto& [id, w] : *Db().weapon)
    EXPECT_EQ(w->buy_count->Value(), w->is_consumable->Value() == 1 ? 10 : 1) << id;
}

TEST(WeaponInvariants, UpgradableRowsAndTheirUpgradeTimes) {
  auto upgradable = WeaponsWhere([](const weapon& w) { return w.is_upgradable->Value() == 1; });
  // Row 52 is the exception to remember: it is upgradable although it is neither melee nor a
  // firearm. With it the total is 5 + 35 + 3 + 3 + 1 = 47.
  EXPECT_EQ(upgradable, Concat({kMelee, kMainFirearms, kPistols, kLaunchers, {52}}));
  EXPECT_EQ(upgradable.size(), 47u);
  auto slowUpgrades = WeaponsWhere([](const weapon& w) { return w.upgrade_time->Value() == 2; });
  // The upgradable rows without 52, whose upgrade time is 1. An upgrade time of 2 thus implies
  // that a row is upgradable, but not the reverse.
  EXPECT_EQ(slowUpgrades, Concat({kMelee, kMainFirearms, kPistols, kLaunchers}));
  for (const auto& [id, w] : *Db().weapon)
    EXPECT_TRUE(w->upgrade_time->Value() == 1 || w->upgrade_time->Value() == 2) << id;
}

TEST(WeaponInvariants, PricesByCurrencyAndLevel) {
  auto forMoney = WeaponsWhere([](const weapon& w) { return w.is_hard_price->Value() == 1; });
  // The amounts of the two currencies are not comparable, so these twelve rows get a range of
  // their own and stay out of the gold ranges below.
  EXPECT_EQ(forMoney, (std::vector<int64_t>{15, 40, 45, 49, 52, 54, 55, 56, 58, 99, 101, 102}));
  int32_t minMoney = INT32_MAX, maxMoney = 0;
  for (int64_t id : forMoney) {
    minMoney = std::min(minMoney, W(id).price->Value());
    maxMoney = std::max(maxMoney, W(id).price->Value());
  }
  EXPECT_EQ(minMoney, 40);
  EXPECT_EQ(maxMoney, 4500);

  // Lowest and highest gold price by level. Row 36 puts an entry under level 0, which the
  // comparison at the end does not use because it starts with levels 2 and 1.
  std::map<int32_t, std::pair<int32_t, int32_t>> goldRangeByLevel;
  for (const auto& [id, w] : *Db().weapon) {
    EXPECT_TRUE(w->is_hard_price->Value() == 0 || w->is_hard_price->Value() == 1) << id;
    if (w->is_hard_price->Value() != 0) continue;
    // The first gold row of a level sets both ends to its own price, and later rows widen the
    // range. At level 10, row 71 starts it at 550000, row 72 raises the top to 620000 and row 73
    // lowers the bottom to 270000.
    auto [it, added] =
        goldRangeByLevel.try_emplace(w->level->Value(), w->price->Value(), w->price->Value());
    it->second.first = std::min(it->second.first, w->price->Value());
    it->second.second = std::max(it->second.second, w->price->Value());
  }
  // The top of 1700 comes from row 100, so the dearest gold row of level 2 has to cost more than
  // that. The at() calls also require a gold row at each level from 1 to 10.
  EXPECT_EQ(goldRangeByLevel.at(1), std::make_pair(10, 1700));
  EXPECT_EQ(goldRangeByLevel.at(10), std::make_pair(270000, 620000));
  // The dearest gold row of each level costs more than the dearest of the level below.
  for (int32_t level = 2; level <= 10; ++level)
    EXPECT_GT(goldRangeByLevel.at(level).second, goldRangeByLevel.at(level - 1).second) << level;
}

TEST(WeaponInvariants, DescriptionsNamesAndHiddenRows) {
  for (const auto& [id, w] : *Db().weapon) {
    const std::string& d = Str(w->description);
    EXPECT_EQ(d.find('\r'), std::string::npos) << id;
    // A single space is an accepted description, but a longer text must not start with one. The
    // test for empty comes first because front() needs at least one character.
    EXPECT_TRUE(d.empty() || d == " " || d.front() != ' ') << id;
  }
  for (int64_t id : {77, 78, 79}) {
    const std::string& d = Str(W(id).description);
    // Fatal, because back() on an empty string is undefined. The trailing space of these three
    // texts is part of the stored value and must not be trimmed.
    ASSERT_FALSE(d.empty()) << id;
    EXPECT_EQ(d.back(), ' ') << id;
  }
  // Row 63 begins with the Cyrillic capital Em, U+041C.
  EXPECT_EQ(Str(W(63).name),
            "\xD0\x9C"
            "26");
  // The two names look alike on screen, but the stored one has four bytes and this one three. The
  // literal above is split after \x9C because a hex escape would otherwise take the digits 26 as
  // well.
  EXPECT_NE(Str(W(63).name), "M26");
  EXPECT_EQ(Str(W(52).name), "CrismasMine");
  // Ties the constant to its row: if either the constant or the row's id moved, the name would no
  // longer be Hands.
  EXPECT_EQ(Str(W(static_cast<int>(MMO::DbProxy::StaticData::EConst::DEFAULT_WEAPON_ID)).name),
            "Hands");
  auto hidden = WeaponsWhere([](const weapon& w) { return w.show_in_game->Value() == 0; });
  // Whole families are hidden apart from the eight rows named singly. Making one item or launcher
  // visible means that its family can no longer be used here.
  EXPECT_EQ(hidden, Concat({{3, 40, 52, 59, 60, 71, 99, 100}, kLaunchers, kItems, kTurretWeapons}));
}

TEST(WeaponTableReferences, BulletsOfTheWeaponsResolveAndAreSharedOnlyAsListed) {
  // Turns the reference round, from bullet to the weapons that use it. The table is walked in
  // ascending id, so each list comes out ascending and can be compared as it is.
  std::map<int32_t, std::vector<int64_t>> byBullet;
  for (const auto& [id, w] : *Db().weapon) {
    EXPECT_TRUE(Db().bullet->ContainsKey(w->bullet_id->Value())) << id;
    byBullet[w->bullet_id->Value()].push_back(id);
  }
  std::map<int32_t, std::vector<int64_t>> shared;
  for (const auto& [bullet, ids] : byBullet)
    if (ids.size() > 1) shared[bullet] = ids;
  // Sharing is allowed for these seven bullets alone. A copied weapon row that keeps the bullet of
  // its source fails here, unless the bullet is listed with the new id as well.
  EXPECT_EQ(shared, (std::map<int32_t, std::vector<int64_t>>{{12, {14, 101}},
                                                             {15, {17, 54}},
                                                             {51, {56, 59}},
                                                             {60, {66, 100}},
                                                             {75, {81, 82, 83}},
                                                             {76, {84, 85, 86}},
                                                             {77, {87, 88, 89}}}));
  std::vector<int64_t> unused;
  // The opposite question: bullets that no weapon row points to. A new bullet has to be used by a
  // weapon or be added to this list.
  for (const auto& [id, b] : *Db().bullet)
    if (!byBullet.count(static_cast<int32_t>(id))) unused.push_back(id);
  EXPECT_EQ(unused, (std::vector<int64_t>{5, 22, 27, 39}));
}

TEST(WeaponTableReferences, TypeAndSlotIdsResolveInTheirNameTables) {
  for (const auto& [id, w] : *Db().weapon) {
    // The id columns are plain numbers, so nothing but this lookup ties them to a row in the name
    // tables.
    EXPECT_TRUE(Db().weapon_type->ContainsKey(w->weapon_type_id->Value())) << id;
    EXPECT_TRUE(Db().weapon_slot_type->ContainsKey(w->weapon_slot_type_id->Value())) << id;
  }
  // The equipment panel's four offers exist.
  for (int64_t id : {32, 33, 34, 52}) EXPECT_TRUE(Db().weapon->ContainsKey(id)) << id;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and a plain char can be negative.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST(WeaponNameTables, StoredOrderAndEnumerationsMirrorTheIds) {
  // Unlike weapon, these two tables are not stored in ascending id. The lists give the stored
  // order, so sorting either side would lose what is being checked.
  EXPECT_EQ(Keys(Db().weapon_type), (std::vector<int64_t>{3, 4, 1, 2}));
  EXPECT_EQ(Keys(Db().weapon_slot_type), (std::vector<int64_t>{5, 4, 0, 7, 3, 6, 2, 1}));
  // Each row's name is its enumerator's name in lower case, and each enumerator has its row.
  auto check = [](const auto& table, auto enumeration) {
    using E = decltype(enumeration);
    // Equal sizes together with the lookup of each enumerator below leave no room for a row
    // without an enumerator.
    EXPECT_EQ(table->size(), base::EnumEntries<E>().size());
    for (const auto& entry : base::EnumEntries<E>()) {
      const auto& row = *table->at(static_cast<int64_t>(entry.value));
      EXPECT_EQ(row.id->Value(), static_cast<int32_t>(entry.value));
      EXPECT_EQ(Str(row.name), Lower(entry.name));
      EXPECT_EQ(compiled_rows::UnvaluedCells(row), std::vector<std::string>{});
    }
  };
  // The second argument only carries the enumeration's type; its value is not used.
  check(Db().weapon_type, EWeaponType{});
  check(Db().weapon_slot_type, EWeaponSlotType{});
  EXPECT_EQ(static_cast<int32_t>(EWeaponSlotType::AUTO2), 7);
  EXPECT_EQ(static_cast<int32_t>(EWeaponType::GUIDED), 3);
  // Both ids have a name row, yet no weapon uses them. The counts by slot and type above lack the
  // keys 7 and 3 for the same reason.
  EXPECT_TRUE(WeaponsWhere([](const weapon& w) {
                return w.weapon_type_id->Value() == 3 || w.weapon_slot_type_id->Value() == 7;
              }).empty());
}

}  // namespace
