// The rules of weapon upgrades over the compiled rows: levels, steps and values, the upgraded
// copies, start prices, durations and the finish-now price.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/Failure.h"
#include "base/Type.h"
#include "staticdb/StaticDb.h"
#include "staticdb/rules/WeaponUpgradesInfo.h"
#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;
using Sql2Cs::Cell;
using StaticData::bullet;
using StaticData::item;
using StaticData::weapon;
using StaticData::Upgrades::EWeaponUpgradeType;
using StaticData::Upgrades::TimePriceFunc;
using StaticData::Upgrades::WeaponUpgradesInfo;

constexpr EWeaponUpgradeType DAMAGE = EWeaponUpgradeType::DAMAGE;
constexpr EWeaponUpgradeType RANGE = EWeaponUpgradeType::RANGE;
constexpr EWeaponUpgradeType RELOAD = EWeaponUpgradeType::RELOAD;
constexpr EWeaponUpgradeType AMMO = EWeaponUpgradeType::AMMO;
constexpr EWeaponUpgradeType FIRE_RATE = EWeaponUpgradeType::FIRE_RATE;
// One value on each side of the range 0 to 4 that the five types take as indices in At.
const EWeaponUpgradeType kOutside[] = {static_cast<EWeaponUpgradeType>(5),
                                       static_cast<EWeaponUpgradeType>(-1)};

// A weapon item with the five columns in slot order: damage, range, reload, ammo, fire rate.
item WeaponItem(int32_t weaponId, int32_t damage = 0, int32_t range = 0, int32_t reload = 0,
                int32_t ammo = 0, int32_t fireRate = 0) {
  // Only the weapon id and the five level cells are filled; the other cells stay as default
  // construction leaves them.
  item it;
  it.weapon_id = Cell(weaponId);
  it.upgrade_tower = Cell(damage);
  it.upgrade_gun = Cell(range);
  it.upgrade_armor = Cell(reload);
  it.upgrade_track = Cell(ammo);
  it.upgrade_engine = Cell(fireRate);
  return it;
}

// An item with `level` in the column of `type` and 0 in the others.
item At(int32_t weaponId, EWeaponUpgradeType type, int32_t level) {
  int32_t levels[5] = {};
  // The type's number picks the slot, so the enum has to number the types from 0 to 4 in the
  // parameter order of WeaponItem. The values of kOutside must not be passed here, as they would
  // index outside the array.
  levels[static_cast<int>(type)] = level;
  return WeaponItem(weaponId, levels[0], levels[1], levels[2], levels[3], levels[4]);
}

TEST(WeaponUpgradeLevels, EachTypeReadsItsOwnColumn) {
  // Five different levels, so that reading a neighbouring column would show. The negative one
  // checks that the level is returned with its sign, not as a magnitude.
  const item it = WeaponItem(14, 1, 2, -3, 4, 5);
  EXPECT_EQ(WeaponUpgradesInfo::GetUpgradeLevel(it, DAMAGE), 1);
  EXPECT_EQ(WeaponUpgradesInfo::GetUpgradeLevel(it, RANGE), 2);
  EXPECT_EQ(WeaponUpgradesInfo::GetUpgradeLevel(it, RELOAD), -3);
  // AMMO is the fifth column (upgrade_track), FIRE_RATE the fourth (upgrade_engine).
  EXPECT_EQ(WeaponUpgradesInfo::GetUpgradeLevel(it, AMMO), 4);
  EXPECT_EQ(WeaponUpgradesInfo::GetUpgradeLevel(it, FIRE_RATE), 5);
  // An unknown type does not throw. It yields the fixed results -1, 0 and -1 for level, step and
  // value.
  for (EWeaponUpgradeType type : kOutside) {
    EXPECT_EQ(WeaponUpgradesInfo::GetUpgradeLevel(it, type), -1);
    EXPECT_EQ(WeaponUpgradesInfo::GetAdditionValuePerLevel(Db(), it, type), 0.f);
    EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(Db(), it, type), -1.f);
  }
  item missing = WeaponItem(14);
  // A null pointer stands for a missing cell, which is different from a cell holding 0: reading
  // the level then throws instead of returning a default.
  missing.upgrade_gun = nullptr;
  EXPECT_THROW(WeaponUpgradesInfo::GetUpgradeLevel(missing, RANGE), base::NullReference);
}

// `step` is the size of the change one level makes. It is positive even for reload and fire rate,
// where GetCurrValue subtracts it.
struct StepCase {
  int32_t weaponId;
  EWeaponUpgradeType type;
  float step;
};

// The cases pin one rule per type. Damage grows by 6% of the bullet's power (36 * 0.06 = 2.16).
// Range grows by 4 when the speed is above 100 and by 2 otherwise, so the rows at exactly 100
// guard the boundary. Ammo grows by a fifth of the reserve, rounded up, and by nothing when the
// reserve is 0 or -1.
TEST(WeaponUpgradeSteps, FollowTheBaseValues) {
  const StepCase cases[] = {
      {14, DAMAGE, 2.16f},                       // bullet 12, power 36
      {40, DAMAGE, 30.78f},                      // bullet 35, power 513
      {14, RANGE, 4.f},                          // speed 400
      {40, RANGE, 4.f},                          // speed 300
      {39, RANGE, 2.f},                          // bullet 34: speed exactly 100
      {55, RANGE, 2.f},                          // bullet 50: speed exactly 100
      {96, RANGE, 2.f},                          // bullet 84: speed exactly 100
      {19, RANGE, 2.f},                          // speed 30
      {1, RANGE, 2.f},                           // melee, speed 1
      {14, RELOAD, 0.2f},      {17, AMMO, 3.f},  // reserve 14: 2.8 rounded up
      {14, AMMO, 12.f},                          // reserve 60
      {1, AMMO, 0.f},                            // reserve -1
      {63, AMMO, 0.f},                           // reserve 0
      {14, FIRE_RATE, 0.003f},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "weapon " << c.weaponId << " " << base::EnumName(c.type));
    // The item stands at level 3, yet the result is the step of a single level: the stored level
    // must not scale it.
    EXPECT_EQ(WeaponUpgradesInfo::GetAdditionValuePerLevel(Db(), At(c.weaponId, c.type, 3), c.type),
              c.step);
  }
}

// `stored` is the raw content of the level column, which may be negative; `value` is the base
// value with all steps of that level applied.
struct ValueCase {
  int32_t weaponId;
  EWeaponUpgradeType type;
  int32_t stored;
  float value;
};

// The value is the base plus level * step, or minus it for reload and fire rate. Weapon 14 gives
// 36 + 5 * 2.16 = 46.8 damage and 0.1 - 5 * 0.003 = 0.085 fire rate; weapon 17 gives 14 + 5 * 3 =
// 29 ammo. Weapon 1 keeps its reserve of -1 at level 5 because its step is 0.
TEST(WeaponUpgradeValues, WorkedExamples) {
  const ValueCase cases[] = {
      {14, DAMAGE, 1, 38.16f},    {14, DAMAGE, 5, 46.8f},
      {14, DAMAGE, -5, 46.8f},  // a running upgrade counts at its target level
      {14, FIRE_RATE, 5, 0.085f}, {17, AMMO, 5, 29.f},
      {14, AMMO, 5, 120.f},       {1, AMMO, 5, -1.f},
      {20, RELOAD, 3, 0.f},       {21, RELOAD, 3, 0.f},
      {39, RANGE, 5, 110.f},      {14, RANGE, 5, 420.f},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "weapon " << c.weaponId << " " << base::EnumName(c.type) << " " << c.stored);
    EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(Db(), At(c.weaponId, c.type, c.stored), c.type),
              c.value);
  }
  // Shown as attacks per minute.
  EXPECT_EQ(static_cast<int>(
                60.f / WeaponUpgradesInfo::GetCurrValue(Db(), At(14, FIRE_RATE, 5), FIRE_RATE)),
            705);
  // Not bounded: a reload time under 1 s becomes negative.
  EXPECT_NEAR(WeaponUpgradesInfo::GetCurrValue(Db(), At(20, RELOAD, 4), RELOAD), -0.2f, 1e-6f);
  // The base reload time is 0.6, so five steps of 0.2 give -0.4. A tolerance is used here because
  // the float subtraction need not land exactly on the literal.
  EXPECT_NEAR(WeaponUpgradesInfo::GetCurrValue(Db(), At(20, RELOAD, 5), RELOAD), -0.4f, 1e-6f);
}

// This runs over the whole weapon table, upgradable or not, so it also shows that each weapon's
// bullet can be found. The comparisons are exact: zero steps must leave the base value untouched.
TEST(WeaponUpgradeValues, LevelZeroGivesTheBaseValuesOfEveryWeapon) {
  for (const auto& [id, w] : *Db().weapon) {
    SCOPED_TRACE(id);
    // Damage and range are based on the bullet, reached through the weapon's bullet_id; the other
    // three values are based on the weapon row.
    const bullet& b = *Db().bullet->at(w->bullet_id->Value());
    const item it = WeaponItem(static_cast<int32_t>(id));
    EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(Db(), it, DAMAGE), b.power->Value());
    EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(Db(), it, RANGE), b.speed->Value());
    EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(Db(), it, RELOAD), w->reload_time->Value());
    EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(Db(), it, AMMO),
              static_cast<float>(w->bullets_storage->Value()));
    EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(Db(), it, FIRE_RATE), w->cooldown->Value());
  }
}

// Neither id has a weapon row. The failed lookup surfaces as KeyNotFound instead of turning into a
// default value.
TEST(WeaponUpgradeValues, UnknownWeaponFailsTheLookup) {
  EXPECT_THROW(WeaponUpgradesInfo::GetCurrValue(Db(), WeaponItem(6), DAMAGE), base::KeyNotFound);
  EXPECT_THROW(WeaponUpgradesInfo::GetAdditionValuePerLevel(Db(), WeaponItem(0), AMMO),
               base::KeyNotFound);
}

// The state of a weapon row and its bullet row at one moment, held as deep copies so that a later
// write to the shared rows cannot change it too.
struct Snapshot {
  weapon w;
  bullet b;
};

Snapshot Take(int64_t weaponId) {
  const weapon& w = *Db().weapon->at(weaponId);
  return {base::DeepCopy(w), base::DeepCopy(*Db().bullet->at(w.bullet_id->Value()))};
}

// Reads the rows again and compares them by content with the snapshot. The weapon is compared
// first, so a changed bullet_id already ends the check before another bullet is looked up.
bool Unchanged(int64_t weaponId, const Snapshot& before) {
  const weapon& w = *Db().weapon->at(weaponId);
  return base::DeepEquals(w, before.w) &&
         base::DeepEquals(*Db().bullet->at(w.bullet_id->Value()), before.b);
}

// ApplyUpgrades takes the two pointers by reference and redirects them to new records. The test
// checks the new values, that nothing is shared with the tables, that the other cells are kept,
// and that the rows stay as they were for the next user.
TEST(ApplyUpgrades, ReturnsPrivateCopiesWithTheUpgradedValuesAndLeavesTheRows) {
  const Snapshot ak = Take(14), golden = Take(101);
  base::Ptr<weapon> w = Db().weapon->at(14);
  base::Ptr<bullet> b = Db().bullet->at(12);
  // Second pointers to the table rows are kept here, because `w` and `b` no longer point at them
  // after the call.
  const base::Ptr<weapon> sharedWeapon = w;
  const base::Ptr<bullet> sharedBullet = b;

  // The levels are passed in the order damage, range, reload, ammo, fire rate. All five differ, so
  // a swapped argument gives a wrong value below.
  WeaponUpgradesInfo::ApplyUpgrades(Db(), 14, 1, 2, 3, 4, 5, w, b);

  EXPECT_NE(w.get(), sharedWeapon.get());
  EXPECT_NE(b.get(), sharedBullet.get());
  // Damage and range are written to the bullet, the other three to the weapon. For example, the
  // speed becomes 400 + 2 * 4 = 408 and the reserve 60 + 4 * 12 = 108.
  EXPECT_EQ(b->power->Value(), 38.16f);                    // damage level 1
  EXPECT_EQ(b->speed->Value(), 408.f);                     // range level 2
  // Written as a float expression instead of 2.53 because EXPECT_EQ compares exactly and the
  // rounding has to match.
  EXPECT_EQ(w->reload_time->Value(), 3.13f - 0.2f * 3.f);  // reload level 3
  EXPECT_EQ(w->bullets_storage->Value(), 108);             // ammo level 4
  EXPECT_EQ(w->cooldown->Value(), 0.085f);                 // fire rate level 5
  EXPECT_EQ(w->bullets_count->Value(), 30);                // the magazine is not upgraded
  // No cell is shared with the rows.
  EXPECT_NE(w->name.get(), sharedWeapon->name.get());
  // Cells are held through pointers, so a copy of the record alone would still share them, and
  // writing to the copy would change the table.
  EXPECT_NE(w->bullets_count.get(), sharedWeapon->bullets_count.get());
  EXPECT_NE(b->armor_penetration.get(), sharedBullet->armor_penetration.get());
  // Every other cell keeps its value.
  weapon expectedWeapon = base::DeepCopy(*sharedWeapon);
  // The upgraded cells are moved into the expected record so that DeepEquals judges only the
  // remaining ones. Bullet power and speed are treated the same way below.
  expectedWeapon.reload_time = w->reload_time;
  expectedWeapon.bullets_storage = w->bullets_storage;
  expectedWeapon.cooldown = w->cooldown;
  EXPECT_TRUE(base::DeepEquals(*w, expectedWeapon));
  bullet expectedBullet = base::DeepCopy(*sharedBullet);
  expectedBullet.power = b->power;
  expectedBullet.speed = b->speed;
  EXPECT_TRUE(base::DeepEquals(*b, expectedBullet));

  // Weapon 101 fires the same bullet and gets its own copy of it, from the unchanged row.
  base::Ptr<weapon> w101 = Db().weapon->at(101);
  // Bullet 12 is fetched from the table again. Its power of 36 after a level 0 upgrade shows that
  // the damage applied for weapon 14 did not leak into the row.
  base::Ptr<bullet> b101 = Db().bullet->at(12);
  WeaponUpgradesInfo::ApplyUpgrades(Db(), WeaponItem(101), w101, b101);
  EXPECT_NE(b101.get(), b.get());
  EXPECT_EQ(b101->power->Value(), 36.f);

  EXPECT_TRUE(Unchanged(14, ak));
  EXPECT_TRUE(Unchanged(101, golden));
  EXPECT_EQ(Db().bullet->at(12)->power->Value(), 36.f);
}

TEST(ApplyUpgrades, LevelZeroCopiesEqualTheRows) {
  for (int64_t id : {1, 14, 20, 32, 33, 52, 71, 93, 100}) {
    SCOPED_TRACE(id);
    base::Ptr<weapon> w = Db().weapon->at(id);
    // The bullet has to be taken from this weapon's bullet_id, since the equality check below
    // looks up the row by the same id.
    base::Ptr<bullet> b = Db().bullet->at(w->bullet_id->Value());
    WeaponUpgradesInfo::ApplyUpgrades(Db(), static_cast<int>(id), 0, 0, 0, 0, 0, w, b);
    // Even with nothing to upgrade the caller gets a new record and may change it freely.
    EXPECT_NE(w.get(), Db().weapon->at(id).get());
    EXPECT_TRUE(base::DeepEquals(*w, *Db().weapon->at(id)));
    EXPECT_TRUE(base::DeepEquals(*b, *Db().bullet->at(w->bullet_id->Value())));
  }
}

TEST(ApplyUpgrades, ValuesComeFromTheRowsNotFromTheRecordsPassedIn) {
  // Records passed in with changed values: the five upgraded cells are computed from the rows
  // of the item's weapon, while every other cell keeps the value passed in.
  auto w = base::DeepCopy(Db().weapon->at(14));
  // Deep copies, so that the edits below do not reach the rows used by the other tests.
  auto b = base::DeepCopy(Db().bullet->at(12));
  w->cooldown->SetValue(9.f);
  w->name = Cell("changed");
  b->power->SetValue(1000.f);
  // The cell exists but is marked empty, unlike a missing cell, which is a null pointer.
  b->power->SetIsNull(true);  // an empty cell comes back valued
  b->life_time->SetValue(7.f);
  WeaponUpgradesInfo::ApplyUpgrades(Db(), At(14, DAMAGE, 1), w, b);
  // 36 + 2.16 from the row; the 1000 passed in plays no part.
  EXPECT_EQ(b->power->Value(), 38.16f);
  EXPECT_FALSE(b->power->IsNull());
  // Fire rate is at level 0, but its cell is still rewritten, so the 9 passed in gives way to the
  // row's 0.1.
  EXPECT_EQ(w->cooldown->Value(), 0.1f);
  EXPECT_EQ(compiled_rows::Str(w->name), "changed");
  EXPECT_EQ(b->life_time->Value(), 7.f);
}

TEST(ApplyUpgrades, MissingRecordsAndCellsFail) {
  // Left null on purpose: applying upgrades to a missing record throws, whereas the copy functions
  // below return null for null.
  base::Ptr<weapon> w;
  base::Ptr<bullet> b = Db().bullet->at(12);
  EXPECT_THROW(WeaponUpgradesInfo::ApplyUpgrades(Db(), WeaponItem(14), w, b), base::NullReference);
  EXPECT_FALSE(WeaponUpgradesInfo::WeaponRecCopy(nullptr));
  EXPECT_FALSE(WeaponUpgradesInfo::BulletRecCopy(nullptr));
  // A copy keeps a missing cell missing.
  auto flamer = WeaponUpgradesInfo::BulletRecCopy(Db().bullet->at(60));
  // Bullet 60 has no interactor2_id and bullet 71 has one, so both outcomes of copying an optional
  // cell are covered.
  EXPECT_FALSE(flamer->interactor2_id);
  EXPECT_TRUE(WeaponUpgradesInfo::BulletRecCopy(Db().bullet->at(71))->interactor2_id);
}

// The overloads without a database argument have to give the same results as those taking Db().
// One call of each is enough, as the rules themselves are tested through the explicit forms.
TEST(ApplyUpgrades, ProcessWideFormsUseStaticDb) {
  const auto& db = StaticDb::Instance();
  base::Ptr<weapon> w = db.weapon->at(14);
  base::Ptr<bullet> b = db.bullet->at(12);
  WeaponUpgradesInfo::ApplyUpgrades(14, 5, 0, 0, 0, 0, w, b);
  EXPECT_EQ(b->power->Value(), 46.8f);
  EXPECT_EQ(db.bullet->at(12)->power->Value(), 36.f);
  EXPECT_EQ(WeaponUpgradesInfo::GetWeaponUpgradeDbRow(14, 1), db.weapon_upgrade->at(141));
  EXPECT_EQ(WeaponUpgradesInfo::GetCurrValue(At(17, AMMO, 5), AMMO), 29.f);
  EXPECT_EQ(WeaponUpgradesInfo::CalcStartPrice(WeaponItem(14), DAMAGE, 1), 2390);
  EXPECT_EQ(WeaponUpgradesInfo::CalcTimeSeconds(At(14, DAMAGE, 1), DAMAGE), 43200);
  // 43200 s lies between the curve points (3600, 20) and (86400, 260): 20 + 240 * 39600 / 82800 =
  // 134.78, cut to 134.
  EXPECT_EQ(WeaponUpgradesInfo::CalcEndPrice(At(14, DAMAGE, 1), DAMAGE, 0), 134);
}

TEST(WeaponUpgradeRows, FoundByWeaponAndLevel) {
  EXPECT_EQ(WeaponUpgradesInfo::GetWeaponUpgradeDbRow(Db(), 14, 1), Db().weapon_upgrade->at(141));
  EXPECT_EQ(WeaponUpgradesInfo::GetWeaponUpgradeDbRow(Db(), 101, 5), Db().weapon_upgrade->at(1015));
  // A level outside 1 to 5, or a weapon without rows, gives a null pointer and no exception.
  // CalcStartPrice and CalcTimeSeconds report the same gap for weapons without rows as
  // KeyNotFound, so callers of this function have to check the result themselves.
  EXPECT_FALSE(WeaponUpgradesInfo::GetWeaponUpgradeDbRow(Db(), 14, 6));
  EXPECT_FALSE(WeaponUpgradesInfo::GetWeaponUpgradeDbRow(Db(), 14, 0));
  EXPECT_FALSE(WeaponUpgradesInfo::GetWeaponUpgradeDbRow(Db(), 1, 1));
  EXPECT_FALSE(WeaponUpgradesInfo::GetWeaponUpgradeDbRow(Db(), 52, 1));
}

TEST(WeaponUpgradeStartPrice, LevelsRunningUpgradesAndTheEnds) {
  struct Case {
    // `stored` is the level in the item's column and `upgradeLevel` the level asked for. With -1
    // the price follows the stored level, so a stored -3 and a stored 3 both cost 7145.
    int32_t stored, upgradeLevel, price;
  };
  const Case cases[] = {
      {0, 1, 2390},  {0, 2, 4767},  {0, 3, 7145},
      {0, 4, 9522},  {0, 5, 11900}, {-3, -1, 7145},  // below 0: the stored level's magnitude
      {3, -1, 7145}, {0, -1, 0},    {5, 6, 0},       // past the last level
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.upgradeLevel);
    // The price depends on the weapon and the level, not on which of the five values is upgraded.
    for (EWeaponUpgradeType type : {DAMAGE, RANGE, RELOAD, AMMO, FIRE_RATE})
      EXPECT_EQ(
          WeaponUpgradesInfo::CalcStartPrice(Db(), At(14, type, c.stored), type, c.upgradeLevel),
          c.price);
  }
}

TEST(WeaponUpgradeStartPrice, UpgradableWeaponsWithoutRowsFail) {
  for (int32_t id : {1, 2, 3, 4, 5, 52, 102}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(Db().weapon->at(id)->is_upgradable->Value(), 1);
    for (int32_t level = 1; level <= 5; ++level)
      EXPECT_THROW(WeaponUpgradesInfo::CalcStartPrice(Db(), WeaponItem(id), DAMAGE, level),
                   base::KeyNotFound);
    // A stored -1 means level 1, and that row does not exist for these weapons either.
    EXPECT_THROW(WeaponUpgradesInfo::CalcTimeSeconds(Db(), At(id, AMMO, -1), AMMO),
                 base::KeyNotFound);
    // Without a level there is nothing to look up.
    EXPECT_EQ(WeaponUpgradesInfo::CalcStartPrice(Db(), WeaponItem(id), DAMAGE, 0), 0);
    EXPECT_EQ(WeaponUpgradesInfo::CalcTimeSeconds(Db(), WeaponItem(id), DAMAGE), 0);
    // Values exist at every level all the same.
    EXPECT_NO_THROW(WeaponUpgradesInfo::GetCurrValue(Db(), At(id, DAMAGE, 5), DAMAGE));
  }
}

// The sign of the stored level is ignored, and level 0 takes no time. Weapon 14 at 3 or -3 needs
// 43200 + 2 * 86400 = 216000 s.
TEST(WeaponUpgradeDuration, TimeOfTheStoredLevel) {
  struct Case {
    int32_t weaponId, stored, seconds;
  };
  const Case cases[] = {
      {14, 0, 0},   {14, 1, 43200},   {14, 3, 216000},  {14, -3, 216000},
      {18, 5, 250}, {71, 5, 7516800}, {49, -1, 604800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weaponId << " " << c.stored);
    EXPECT_EQ(WeaponUpgradesInfo::CalcTimeSeconds(Db(), At(c.weaponId, RANGE, c.stored), RANGE),
              c.seconds);
  }
  // No upper bound on the level: past level 5 the row is missing.
  EXPECT_THROW(WeaponUpgradesInfo::CalcTimeSeconds(Db(), At(14, RANGE, 6), RANGE),
               base::KeyNotFound);
}

// The price is interpolated linearly between the curve points and then cut to an integer. At 1800
// s it is 1 + 19 * 1740 / 3540 = 10.3, so 10. At 29030399 s the exact result is just below 7986
// and would be cut to 7985, but float rounding lifts it to 7986.
TEST(WeaponUpgradeFinishPrice, FollowsThePriceCurveInSinglePrecision) {
  // Weapon 71 at level 5 takes 7516800 s; `timePassed` sets the remaining time.
  struct Case {
    // A negative `remaining` stands for an upgrade whose time has already run out; it costs the
    // same 1 as the last minute.
    int32_t remaining, price;
  };
  const Case cases[] = {
      {-50, 1},
      {0, 1},
      {30, 1},
      {59, 1},
      {1800, 10},
      {3599, 19},
      {3600, 20},
      {43200, 134},
      {86400, 260},
      {7516800, 4054},
      {29030399, 7986},
      {29030400, 100000},
      {INT32_MAX, 100000},
  };
  const item it = At(71, DAMAGE, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    // The remaining time cannot be passed directly, so the time passed is worked back from the
    // full duration: for 3600 s left, 7516800 - 3600 have passed.
    EXPECT_EQ(WeaponUpgradesInfo::CalcEndPrice(Db(), it, DAMAGE, 7516800 - c.remaining), c.price);
  }
  // At the time of every point but the last the price is that point's.
  for (size_t n = 0; n + 1 < TimePriceFunc::POINTS.size(); ++n) {
    // The loop stops one short because the last point is the exception: at 29030400 s the price is
    // already the flat 100000, not the 7986 stored there.
    const auto& p = TimePriceFunc::POINTS[n];
    EXPECT_EQ(WeaponUpgradesInfo::CalcEndPrice(Db(), it, DAMAGE, 7516800 - p.time), p.price) << n;
  }
  // Level 0 with nothing passed.
  EXPECT_EQ(WeaponUpgradesInfo::CalcEndPrice(Db(), WeaponItem(71), DAMAGE, 0), 1);
  // A remaining time beyond the 32-bit range wraps around as the servers' integers do.
  EXPECT_EQ(WeaponUpgradesInfo::CalcEndPrice(Db(), it, DAMAGE, INT32_MIN), 1);
}

TEST(WeaponUpgradeFinishPrice, CurvePoints) {
  const std::pair<int32_t, int32_t> expected[] = {
      {0, 1},         {1, 1},          {60, 1},         {3600, 20},      {86400, 260},
      {604800, 1000}, {2419200, 2200}, {9676800, 4840}, {29030400, 7986}};
  // Asserted so that the loop below cannot index past the end of POINTS.
  ASSERT_EQ(TimePriceFunc::POINTS.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(TimePriceFunc::POINTS[i].time, expected[i].first);
    EXPECT_EQ(TimePriceFunc::POINTS[i].price, expected[i].second);
  }
}

}  // namespace
