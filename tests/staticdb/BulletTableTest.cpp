// The compiled rows of `bullet`, `bullet_type` and `bullet_trajectory`, and the damage curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Enum.h"
#include "staticdb/DamageFunc.h"
#include "staticdb/WeaponEnums.h"
#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;
using compiled_rows::Keys;
using compiled_rows::Str;
using MMO::DbProxy::StaticData::DamageFunc;
using MMO::DbProxy::StaticData::EBulletTrajectory;
using MMO::DbProxy::StaticData::EBulletType;
using StaticData::bullet;

// Pins the compiled bullet rows, the names of bullet types and trajectories, and the points of the
// damage curve. Rows are checked from several sides: ids and names in stored order, some rows in
// full, and then families of ids that share fixed column values. ExpectFixed tests the shared
// columns of a family, and MinMax and BulletsWhere cover what varies. Later tests follow
// references from bullets to types, trajectories and turret weapons. A change to a row may
// therefore need new figures in several of these places.
constexpr int32_t kNone = INT32_MIN;

const bullet& B(int64_t id) {
  return *Db().bullet->at(id);
}

// Returns ids in stored order, so the lists it is compared with must be written in that order too.
std::vector<int64_t> BulletsWhere(auto predicate) {
  std::vector<int64_t> ids;
  for (const auto& [id, row] : *Db().bullet)
    if (predicate(*row)) ids.push_back(id);
  return ids;
}

struct IdName {
  int64_t id;
  std::string_view name;
};

// Ids have gaps: 6 and 8 to 11 are absent, which leaves 80 rows up to id 89. Names are compared
// byte for byte, so they must be spelled here as they are stored.
const IdName kStoredOrder[] = {
    {5, "BaseballBat"},
    {7, "XM1014"},
    {12, "AK-47"},
    {13, "M4A1"},
    {14, "Default"},
    {15, "DesertEagle"},
    {16, "Shotgun x2"},
    {17, "LonglShotgun x2"},
    {18, "M-3 Shotgun"},
    {19, "MP5"},
    {20, "Revolver"},
    {21, "Beretta 92FS"},
    {22, "Machete"},
    {23, "Handaxe"},
    {24, "Knife"},
    {25, "Crowbar"},
    {26, "Big Heal"},
    {27, "NailPlank"},
    {28, "Police Armor I"},
    {29, "Police Helmet I"},
    {30, "Myxa"},
    {31, "Heal"},
    {32, "Armor 2"},
    {33, "Armor 2 Helmet"},
    {34, "TMPSMG"},
    {35, "AWP"},
    {36, "Glock"},
    {37, "ScarM16"},
    {38, "M16"},
    {39, "Skovorodka"},
    {40, "Armor II"},
    {41, "AUG"},
    {42, "Armor Helmet II"},
    {43, "Armor Helmet III"},
    {44, "UMP-45"},
    {45, "Scar s20"},
    {46, "MAC-10"},
    {47, "Famas"},
    {48, "CrismasMine"},
    {49, "Armor III"},
    {50, "PPSH"},
    {51, "Thompson"},
    {52, "AK-15"},
    {53, "Mosin"},
    {54, "M249"},
    {55, "Armor 55"},
    {56, "Armor 55 Helmet"},
    {57, "Grenade М26"},
    {58, "Grenade Mk II"},
    {59, "Grenade M-24"},
    {60, "RPG-7"},
    {61, "FIM-92 Stinger"},
    {62, "M202A1"},
    {63, "Older Armor"},
    {64, "Older Helmet"},
    {65, "M134 Minigun"},
    {66, "Champion's Armor"},
    {67, "Champion's Helmet"},
    {68, "Barrett M82"},
    {69, "Striker"},
    {70, "Remington 870"},
    {71, "Firebug"},
    {72, "Nightmare"},
    {73, "Burning hell"},
    {74, "Bushmaster ACR"},
    {75, "Energy shield"},
    {76, "Speed boots"},
    {77, "Jump boots"},
    {78, "Mass heal 1"},
    {79, "Mass heal 2"},
    {80, "Mass heal 3"},
    {81, "Turret 1"},
    {82, "Turret 2"},
    {83, "Turret 3"},
    {84, "Weapon Turret 1"},
    {85, "Weapon Turret 2"},
    {86, "Weapon Turret 3"},
    {87, "M79"},
    {88, "Hammer"},
    {89, "Remington 700"},
};

TEST(BulletTable, HoldsTheRowsInAscendingIdWithTheirNames) {
  // Stops the test on a different row count, since the loop indexes the expected array by
  // position.
  ASSERT_EQ(Db().bullet->size(), std::size(kStoredOrder));
  size_t i = 0;
  for (const auto& [key, row] : *Db().bullet) {
    SCOPED_TRACE(kStoredOrder[i].id);
    // Checks the key against the list, and the next line checks the id cell against the key, so a
    // row filed under a wrong key is caught.
    EXPECT_EQ(key, kStoredOrder[i].id);
    EXPECT_EQ(row->id->Value(), key);
    EXPECT_EQ(Str(row->name), kStoredOrder[i].name);
    ++i;
  }
  // Row 57's name holds the Cyrillic capital Em, and differs from the Latin spelling.
  EXPECT_EQ(Str(B(57).name),
            "Grenade \xD0\x9C"
            "26");
  // The Cyrillic letter takes two bytes and the Latin one a single byte, so the names look alike
  // but differ. The literal above is split after \x9C because a hex escape takes in all the hex
  // digits that follow, and the 26 would become part of it.
  EXPECT_NE(Str(B(57).name), "Grenade M26");
}

TEST(BulletTable, OnlyTheFlamethrowersCarryASecondEffect) {
  for (const auto& [id, row] : *Db().bullet) {
    SCOPED_TRACE(id);
    // The three ids are those of kFlamethrowers; a fourth flamethrower needs a change here as
    // well.
    const bool flamethrower = id >= 71 && id <= 73;
    EXPECT_EQ(static_cast<bool>(row->interactor2_id), flamethrower);
    if (flamethrower) {
      EXPECT_EQ(row->interactor2_id->Value(), 8);
      // A cell can be absent, or present without a value; a flamethrower's second effect must be
      // neither.
      EXPECT_FALSE(row->interactor2_id->IsNull());
    }
    std::vector<std::string> unvalued = compiled_rows::UnvaluedCells(*row);
    // Compares the full list of cells without a value, so it also shows that every other column is
    // filled. The other tests rely on this when they read those cells without a check.
    EXPECT_EQ(unvalued, flamethrower ? std::vector<std::string>{}
                                     : std::vector<std::string>{"interactor2_id"});
  }
}

// The rows below fill this struct by position. Many neighbours are floats, so swapping two fields
// or two numbers still compiles and only shows as a failed comparison.
struct FullRow {
  int32_t id;
  const char* name;
  int32_t bullet_type_id;
  float speed, explosion_radius, life_time, life_time_random, armor_penetration;
  int32_t interactor_id;
  float interactor_time, power;
  // kNone here means that the cell must be absent, not that it holds that number.
  int32_t interactor2_id;
  float power2, interactor2_time;
  int32_t trajectory_id;
};

// clang-format off
const FullRow kFullRows[] = {
    {12, "AK-47", 3, 400.f, 0.f, 1.f, 0.f, 77.f, 1, 0.f, 36.f, kNone, 0.f, 0.f, 0},
    {14, "Default", 3, 1.f, 0.f, 2.f, 0.f, 10.f, 1, 0.f, 15.f, kNone, 0.f, 0.f, 0},
    {16, "Shotgun x2", 3, 400.f, 0.f, 1.f, 0.f, 5.f, 1, 0.f, 14.f, kNone, 0.f, 0.f, 0},
    {26, "Big Heal", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 7, 10.f, 100.f, kNone, 0.f, 0.f, 0},
    {28, "Police Armor I", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 14, -1.f, 0.f, kNone, 0.f, 0.f, 0},
    {31, "Heal", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 7, 5.f, 30.f, kNone, 0.f, 0.f, 0},
    {35, "AWP", 3, 300.f, 0.f, 1.f, 0.f, 100.f, 1, 0.f, 513.f, kNone, 0.f, 0.f, 0},
    {48, "CrismasMine", 2, 0.f, -1.f, 2.f, 0.f, 100.f, 16, 50.f, 1.f, kNone, 0.f, 0.f, 0},
    {55, "Armor 55", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 13, -1.f, 552.f, kNone, 0.f, 0.f, 0},
    {57, "Grenade М26", 1, 30.f, 9.f, 2.f, 0.f, 90.f, 1, 0.f, 85.f, kNone, 0.f, 0.f, 4},
    {60, "RPG-7", 1, 50.f, 8.f, 2.f, 0.f, 100.f, 1, 0.f, 699.f, kNone, 0.f, 0.f, 0},
    {66, "Champion's Armor", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 13, -1.f, 3011.f, kNone, 0.f, 0.f, 0},
    {71, "Firebug", 3, 15.f, 0.f, 1.f, 0.f, 100.f, 1, 0.f, 82.f, 8, 126.f, 5.f, 0},
    {75, "Energy shield", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 2, 5.f, 100.f, kNone, 0.f, 0.f, 0},
    {76, "Speed boots", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 3, 5.f, 10.f, kNone, 0.f, 0.f, 0},
    {77, "Jump boots", 1, 0.f, -1.f, 0.f, 0.f, 100.f, 10, 5.f, 0.1f, kNone, 0.f, 0.f, 0},
    {78, "Mass heal 1", 1, 0.f, 12.f, 0.f, 0.f, 100.f, 7, 3.f, 156.f, kNone, 0.f, 0.f, 0},
    {79, "Mass heal 2", 1, 0.f, 15.f, 0.f, 0.f, 100.f, 7, 3.f, 328.f, kNone, 0.f, 0.f, 0},
    {80, "Mass heal 3", 1, 0.f, 20.f, 0.f, 0.f, 100.f, 7, 3.f, 630.f, kNone, 0.f, 0.f, 0},
    {81, "Turret 1", 1, 0.f, 0.f, 0.f, 0.f, 100.f, 17, 0.f, 40.f, kNone, 0.f, 0.f, 0},
    {87, "M79", 1, 80.f, 11.f, 2.f, 0.f, 100.f, 1, 0.f, 1872.f, kNone, 0.f, 0.f, 4},
    {89, "Remington 700", 3, 400.f, 0.f, 1.f, 0.f, 60.f, 1, 0.f, 60.f, kNone, 0.f, 0.f, 0},
};
// clang-format on

TEST(BulletTable, RowsGivenInFullMatchCellByCell) {
  // Floats are compared exactly. That works for a value such as 0.1f because the same decimal
  // always converts to the same float.
  for (const FullRow& e : kFullRows) {
    SCOPED_TRACE(e.id);
    const bullet& b = B(e.id);
    EXPECT_EQ(Str(b.name), e.name);
    EXPECT_EQ(b.bullet_type_id->Value(), e.bullet_type_id);
    EXPECT_EQ(b.speed->Value(), e.speed);
    EXPECT_EQ(b.explosion_radius->Value(), e.explosion_radius);
    EXPECT_EQ(b.life_time->Value(), e.life_time);
    EXPECT_EQ(b.life_time_random->Value(), e.life_time_random);
    EXPECT_EQ(b.armor_penetration->Value(), e.armor_penetration);
    EXPECT_EQ(b.interactor_id->Value(), e.interactor_id);
    EXPECT_EQ(b.interactor_time->Value(), e.interactor_time);
    EXPECT_EQ(b.power->Value(), e.power);
    // The absent case needs its own branch, since there is no cell to read a value from.
    if (e.interactor2_id == kNone)
      EXPECT_FALSE(b.interactor2_id);
    else
      EXPECT_EQ(b.interactor2_id->Value(), e.interactor2_id);
    EXPECT_EQ(b.power2->Value(), e.power2);
    EXPECT_EQ(b.interactor2_time->Value(), e.interactor2_time);
    EXPECT_EQ(b.trajectory_id->Value(), e.trajectory_id);
  }
}

// The lists from here on must not overlap, and together with the mine, 48, they must name every
// row. Ids 84 to 86, the shots of the turrets' weapons, count as guns. The 35 guns, 9 melee rows
// and 3 flamethrowers make up the 47 rows of type 3.
const std::vector<int64_t> kGuns = {7,  12, 13, 15, 16, 17, 18, 19, 20, 21, 30, 34,
                                    35, 36, 37, 38, 41, 44, 45, 46, 47, 50, 51, 52,
                                    53, 54, 65, 68, 69, 70, 74, 84, 85, 86, 89};
// Row 14, "Default", belongs here by its values: speed 1 and life time 2, as in the other melee
// rows.
const std::vector<int64_t> kMelee = {5, 14, 22, 23, 24, 25, 27, 39, 88};
const std::vector<int64_t> kFlamethrowers = {71, 72, 73};
// These 7 rows with the 14 of armour, 8 items and 3 turrets make up the 32 rows of type 1.
const std::vector<int64_t> kExplosives = {57, 58, 59, 60, 61, 62, 87};
const std::vector<int64_t> kArmour = {28, 29, 32, 33, 40, 42, 43, 49, 55, 56, 63, 64, 66, 67};
const std::vector<int64_t> kItems = {26, 31, 75, 76, 77, 78, 79, 80};
const std::vector<int64_t> kTurrets = {81, 82, 83};

// Keeps duplicates on purpose. An id listed in two families makes the result longer than the key
// list, so the test below fails; a set would hide it.
std::vector<int64_t> Sorted(std::initializer_list<std::vector<int64_t>> parts) {
  std::vector<int64_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  std::sort(all.begin(), all.end());
  return all;
}

TEST(BulletFamilies, CoverTheTableOnceEach) {
  // A new bullet row fails here until it is added to a family. The keys come in ascending order,
  // so they can be compared with the sorted list directly.
  EXPECT_EQ(Sorted({kGuns, kMelee, kFlamethrowers, kExplosives, kArmour, kItems, kTurrets, {48}}),
            Keys(Db().bullet));
  for (const auto& [id, b] : *Db().bullet) {
    SCOPED_TRACE(id);
    EXPECT_EQ(b->life_time_random->Value(), 0.f);
    if (id < 71 || id > 73) {
      EXPECT_EQ(b->power2->Value(), 0.f);
      EXPECT_EQ(b->interactor2_time->Value(), 0.f);
    }
  }
}

// A family's fixed columns; an absent value varies within the family.
struct Fixed {
  // Type and life time are the same throughout each family, so these two are plain values; the
  // rest may be left open.
  int32_t type;
  std::optional<float> speed, radius;
  float life;
  std::optional<float> penetration;
  std::optional<int32_t> kind;
  std::optional<float> time;
  std::optional<int32_t> trajectory;
};

void ExpectFixed(const std::vector<int64_t>& ids, const Fixed& f) {
  for (int64_t id : ids) {
    const bullet& b = B(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(b.bullet_type_id->Value(), f.type);
    EXPECT_EQ(b.life_time->Value(), f.life);
    // Generic because the cells hold floats in some columns and integers in others. A column left
    // open is not tested at all here, so its range needs a check of its own.
    auto check = [](const auto& cell, const auto& expected) {
      if (expected) {
        EXPECT_EQ(cell->Value(), *expected);
      }
    };
    check(b.speed, f.speed);
    check(b.explosion_radius, f.radius);
    check(b.armor_penetration, f.penetration);
    check(b.interactor_id, f.kind);
    check(b.interactor_time, f.time);
    check(b.trajectory_id, f.trajectory);
  }
}

// A plain nullopt fits both the float and the integer fields, which a typed empty optional would
// not.
constexpr std::nullopt_t kVaries = std::nullopt;

// Takes a pointer to a column, so one helper serves them all. The list of ids must not be empty,
// because the search starts from its first row.
template <class T>
std::pair<T, T> MinMax(const std::vector<int64_t>& ids, Sql2Cs::Column<T> bullet::*column) {
  T lo = (B(ids.front()).*column)->Value(), hi = lo;
  for (int64_t id : ids) {
    lo = std::min(lo, (B(id).*column)->Value());
    hi = std::max(hi, (B(id).*column)->Value());
  }
  return {lo, hi};
}

TEST(BulletFamilies, GunsMeleeAndFlamethrowers) {
  // The values stand in the order type, speed, radius, life time, penetration, effect kind, effect
  // time, trajectory. Speed and penetration are left open here and pinned by their ranges below.
  ExpectFixed(kGuns, {3, kVaries, 0.f, 1.f, kVaries, 1, 0.f, 0});
  EXPECT_EQ(MinMax(kGuns, &bullet::speed), std::make_pair(30.f, 400.f));
  EXPECT_EQ(MinMax(kGuns, &bullet::armor_penetration), std::make_pair(5.f, 100.f));
  EXPECT_EQ(MinMax(kGuns, &bullet::power), std::make_pair(14.f, 634.f));
  // Searches the whole table and not just the guns, so a row of another family with speed 400
  // would also change the count.
  EXPECT_EQ(BulletsWhere([](const bullet& b) { return b.speed->Value() == 400.f; }).size(), 17u);

  ExpectFixed(kMelee, {3, 1.f, 0.f, 2.f, kVaries, 1, 0.f, 0});
  EXPECT_EQ(MinMax(kMelee, &bullet::armor_penetration), std::make_pair(10.f, 100.f));
  EXPECT_EQ(MinMax(kMelee, &bullet::power), std::make_pair(15.f, 450.f));

  ExpectFixed(kFlamethrowers, {3, 15.f, 0.f, 1.f, 100.f, 1, 0.f, 0});
  // Both arrays run parallel to kFlamethrowers: bullet 71 has power 82 and second power 126, and
  // bullet 73 has 192 and 480.
  const float powers[] = {82.f, 126.f, 192.f}, burns[] = {126.f, 265.f, 480.f};
  for (size_t i = 0; i < kFlamethrowers.size(); ++i) {
    const bullet& b = B(kFlamethrowers[i]);
    EXPECT_EQ(b.power->Value(), powers[i]);
    EXPECT_EQ(b.power2->Value(), burns[i]);
    EXPECT_EQ(b.interactor2_time->Value(), 5.f);
  }
}

TEST(BulletFamilies, ExplosivesArmourItemsTurretsAndTheMine) {
  ExpectFixed(kExplosives, {1, kVaries, kVaries, 2.f, kVaries, 1, 0.f, kVaries});
  // Speed, blast radius and trajectory, the columns left open above. The three launchers, 60 to
  // 62, share speed 50, radius 8 and trajectory 0; the others use trajectory 4.
  const std::map<int64_t, std::tuple<float, float, int32_t>> flight = {
      {57, {30.f, 9.f, 4}}, {58, {30.f, 10.f, 4}}, {59, {30.f, 11.f, 4}}, {60, {50.f, 8.f, 0}},
      {61, {50.f, 8.f, 0}}, {62, {50.f, 8.f, 0}},  {87, {80.f, 11.f, 4}}};
  for (const auto& [id, expected] : flight) {
    SCOPED_TRACE(id);
    EXPECT_EQ(std::make_tuple(B(id).speed->Value(), B(id).explosion_radius->Value(),
                              B(id).trajectory_id->Value()),
              expected);
    // The first grenade is the one explosive that does not reach full penetration.
    EXPECT_EQ(B(id).armor_penetration->Value(), id == 57 ? 90.f : 100.f);
  }
  EXPECT_EQ(MinMax(kExplosives, &bullet::power), std::make_pair(85.f, 1872.f));

  ExpectFixed(kArmour, {1, 0.f, -1.f, 0.f, 100.f, kVaries, -1.f, 0});
  // The ids are gathered in the ascending order of kArmour, so the lists for each kind can be
  // compared without sorting.
  std::map<int32_t, std::vector<int64_t>> byKind;
  for (int64_t id : kArmour) byKind[B(id).interactor_id->Value()].push_back(id);
  EXPECT_EQ(byKind,
            (std::map<int32_t, std::vector<int64_t>>{
                {13, {55, 56, 63, 64, 66, 67}}, {14, {28, 32, 40, 49}}, {15, {29, 33, 42, 43}}}));
  // The top value, 3011, belongs to kind 13. Kinds 14 and 15 are held to 110 below, so one range
  // for the whole family would say little about them.
  EXPECT_EQ(MinMax(kArmour, &bullet::power), std::make_pair(0.f, 3011.f));
  for (int32_t kind : {14, 15})
    for (int64_t id : byKind[kind]) {
      EXPECT_GE(B(id).power->Value(), 0.f) << id;
      EXPECT_LE(B(id).power->Value(), 110.f) << id;
    }

  // The radius stays open because the mass heals have 12, 15 and 20 while the other items have -1.
  ExpectFixed(kItems, {1, 0.f, kVaries, 0.f, 100.f, kVaries, kVaries, 0});
  for (int64_t id : kItems) {
    EXPECT_GE(B(id).interactor_time->Value(), 3.f) << id;
    EXPECT_LE(B(id).interactor_time->Value(), 10.f) << id;
  }
  ExpectFixed(kTurrets, {1, 0.f, 0.f, 0.f, 100.f, 17, 0.f, 0});
  // For a turret the power is the id of the body it places: bullet 81 gives 40 and bullet 83 gives
  // 42. Renumbering the bullets or the bodies breaks this offset.
  for (int64_t id : kTurrets) EXPECT_EQ(B(id).power->Value(), static_cast<float>(id - 41)) << id;
  // The braces make a list with the single id 48, not a list of 48 entries.
  ExpectFixed({48}, {2, 0.f, -1.f, 2.f, 100.f, 16, 50.f, 0});
}

TEST(BulletInvariants, KindsCountsAndSpecialValues) {
  // These counts follow from the families: 7 + 14 + 8 + 3 = 32 for type 1, the mine for type 2,
  // and 35 + 9 + 3 = 47 for type 3.
  std::map<int32_t, int> byType;
  for (const auto& [id, b] : *Db().bullet) ++byType[b->bullet_type_id->Value()];
  EXPECT_EQ(byType, (std::map<int32_t, int>{{1, 32}, {2, 1}, {3, 47}}));
  // First effect kinds in use, and the second kind of the flamethrowers.
  std::map<int32_t, int> byKind;
  for (const auto& [id, b] : *Db().bullet) ++byKind[b->interactor_id->Value()];
  std::vector<int32_t> kinds;
  // The map hands out its keys in ascending order, so the result needs no sorting. Kind 8 is
  // missing from the expected list because it occurs only as a second effect.
  for (const auto& [kind, count] : byKind) kinds.push_back(kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{1, 2, 3, 7, 10, 13, 14, 15, 16, 17}));
  // Speed exactly 100 (the range upgrade's step of 2) only in these rows.
  EXPECT_EQ(BulletsWhere([](const bullet& b) { return b.speed->Value() == 100.f; }),
            (std::vector<int64_t>{34, 50, 84, 85, 86}));
  // Only the jump boots carry a fractional power.
  EXPECT_EQ(BulletsWhere([](const bullet& b) {
              // Cutting the power to an int and back changes it only when it has a fraction: 0.1
              // becomes 0, while 85 stays 85.
              return b.power->Value() != static_cast<float>(static_cast<int>(b.power->Value()));
            }),
            (std::vector<int64_t>{77}));
  EXPECT_EQ(B(77).power->Value(), 0.1f);
  // Reach = speed x lifetime.
  EXPECT_EQ(B(5).speed->Value() * B(5).life_time->Value(), 2.f);
  // 400 times 1 gives 400, against 1 times 2 for the bat above. Changing either column alters the
  // reach of a weapon.
  EXPECT_EQ(B(12).speed->Value() * B(12).life_time->Value(), 400.f);
  // Blast radius: -1 for what is not a projectile, 0 for no blast, 8 to 11 for explosives and
  // 12, 15, 20 for the mass heals.
  for (const auto& [id, b] : *Db().bullet) {
    const float r = b->explosion_radius->Value();
    // The single values must match exactly, while 8 to 11 is accepted as a range. A new radius,
    // such as 13, fails until it is added.
    const bool known =
        r == -1.f || r == 0.f || (r >= 8.f && r <= 11.f) || r == 12.f || r == 15.f || r == 20.f;
    EXPECT_TRUE(known) << id;
  }
  EXPECT_EQ(BulletsWhere([](const bullet& b) { return b.explosion_radius->Value() >= 12.f; }),
            (std::vector<int64_t>{78, 79, 80}));
  // The thrown and launched grenades fly as grenades; every other row in a line.
  EXPECT_EQ(BulletsWhere([](const bullet& b) { return b.trajectory_id->Value() != 0; }),
            (std::vector<int64_t>{57, 58, 59, 87}));
}

TEST(BulletReferences, TurretChainOfTheFirstAutoTurret) {
  // Item 93 places turret body 40, whose built-in weapon 96 fires bullet 84.
  const auto& item = *Db().weapon->at(93);
  // Follows the chain through the tables and does not name the bullet directly, so a broken link
  // from the item to its bullet shows up here.
  const bullet& placer = B(item.bullet_id->Value());
  EXPECT_EQ(placer.interactor_id->Value(), 17);
  EXPECT_EQ(placer.power->Value(), 40.f);
  const bullet& turretShot = B(Db().weapon->at(96)->bullet_id->Value());
  EXPECT_EQ(turretShot.id->Value(), 84);
  EXPECT_EQ(turretShot.power->Value(), 26.f);
  EXPECT_EQ(turretShot.speed->Value(), 100.f);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST(BulletNameTables, StoredOrderNamesAndEnumerations) {
  // The types are stored as 4, 2, 3, 1, and this order is kept on purpose; sorting the rows would
  // fail here.
  EXPECT_EQ(Keys(Db().bullet_type), (std::vector<int64_t>{4, 2, 3, 1}));
  EXPECT_EQ(Keys(Db().bullet_trajectory), (std::vector<int64_t>{0, 1, 2, 3, 4}));
  // Looked up by id, since the stored order of the types is not ascending.
  const std::map<int64_t, std::string> types = {
      {1, "simple"}, {2, "mine"}, {3, "ray"}, {4, "grenade"}};
  for (const auto& [id, row] : *Db().bullet_type) {
    EXPECT_EQ(Str(row->name), types.at(id));
    EXPECT_EQ(compiled_rows::UnvaluedCells(*row), std::vector<std::string>{});
  }
  // Indexed by the id itself, so it depends on the ids running from 0 to 4 without a gap. The
  // spellings are those of the stored rows.
  const char* trajectories[] = {"Line", "Homing missiles", "Nuke missle", "Morta", "Grenate"};
  for (const auto& [id, row] : *Db().bullet_trajectory) {
    EXPECT_EQ(Str(row->name), trajectories[id]);
    EXPECT_EQ(compiled_rows::UnvaluedCells(*row), std::vector<std::string>{});
  }
  // The enumerations mirror the ids; bullet type 4 has no member.
  for (const auto& entry : base::EnumEntries<EBulletType>())
    EXPECT_EQ(Str(Db().bullet_type->at(static_cast<int64_t>(entry.value))->name),
              Lower(entry.name));
  // Three members stand against four rows. Code that casts a stored type to the enumeration can
  // thus meet a value without a name, namely 4.
  EXPECT_EQ(base::EnumEntries<EBulletType>().size(), 3u);
  EXPECT_FALSE(base::IsDefinedEnum(static_cast<EBulletType>(4)));
  ASSERT_EQ(base::EnumEntries<EBulletTrajectory>().size(), 5u);
  for (const auto& entry : base::EnumEntries<EBulletTrajectory>())
    EXPECT_TRUE(Db().bullet_trajectory->ContainsKey(static_cast<int64_t>(entry.value)));
  EXPECT_EQ(static_cast<int32_t>(EBulletTrajectory::GRENATE), 4);
  for (const auto& [id, b] : *Db().bullet) {
    EXPECT_TRUE(Db().bullet_type->ContainsKey(b->bullet_type_id->Value())) << id;
    EXPECT_TRUE(Db().bullet_trajectory->ContainsKey(b->trajectory_id->Value())) << id;
  }
}

TEST(DamageFunc, SevenPointsFromFullToAFifth) {
  // The first number of each pair is x, rising from 0 to 1, and the second is y, falling from 1 to
  // 0.2. The fall is uneven: the steepest step is from 0.7 at 0.5 to 0.4 at 0.6.
  const std::pair<float, float> expected[] = {{0.f, 1.f},   {0.25f, 0.95f}, {0.4f, 0.85f},
                                              {0.5f, 0.7f}, {0.6f, 0.4f},   {0.75f, 0.3f},
                                              {1.f, 0.2f}};
  // The sizes must agree before the loop, which uses one index for both arrays.
  ASSERT_EQ(DamageFunc::DEFAULT_POINTS.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(DamageFunc::DEFAULT_POINTS[i].x, expected[i].first) << i;
    EXPECT_EQ(DamageFunc::DEFAULT_POINTS[i].y, expected[i].second) << i;
  }
}

}  // namespace
