/*
 * Checks how an item record stores upgrades. A slot number from 0 to 4 selects one of five
 * columns, and the sign of the stored number tells whether an upgrade is running. Starting an
 * upgrade writes the target level as a negative number, and ending turns the negatives back into
 * plain levels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/Failure.h"
#include "base/Type.h"
#include "staticdb/Item.h"

namespace {

using Sql2Cs::Cell;
using StaticData::item;

// Slots are the upgrade types: vehicle part eTOWER..eENGINE and weapon property DAMAGE..FIRE_RATE
// share the numbers 0 to 4.
TEST(ItemUpgradeSlots, MapToTheirColumns) {
  struct Case {
    int slot;
    const char* vehiclePart;
    const char* weaponProperty;
    const char* column;
  };
  const Case cases[] = {
      {0, "eTOWER", "DAMAGE", "upgrade_tower"},      {1, "eCANNON", "RANGE", "upgrade_gun"},
      {2, "eARMOR", "RELOAD", "upgrade_armor"},      {3, "eTRACK", "AMMO", "upgrade_track"},
      {4, "eENGINE", "FIRE_RATE", "upgrade_engine"},
  };
  // Reflection finds the column by name, so the expected names in the table do not depend on the
  // mapping under test.
  const base::TypeDesc& t = base::TypeOf<item>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vehiclePart) + "/" + c.weaponProperty);
    auto column = StaticData::ItemUpgradeColumn(c.slot);
    ASSERT_NE(column, nullptr);
    // Mark the slot's cell and find which declared column holds it.
    item rec;
    // A new record has no cells, so the marked column is the one that reflection reports. Names
    // are appended, which makes a second filled column show up as a mismatch.
    rec.*column = Cell(c.slot + 100);
    std::string found;
    for (const base::Member& m : t.Members())
      if (m.Type().ptrOps->has(m.address(&rec))) found += std::string(m.name);
    EXPECT_EQ(found, c.column);
  }
  for (int slot : {-1, 5, 100}) EXPECT_EQ(StaticData::ItemUpgradeColumn(slot), nullptr) << slot;
}

// A stored -3 means level 3 with the upgrade running. The smallest int is rejected because its
// magnitude does not fit an int.
TEST(ItemUpgradeSlots, StoredLevelsCarryTheRunningUpgradeInTheSign) {
  struct Case {
    int stored;
    int level;
    bool running;
  };
  for (const Case& c : {Case{0, 0, false}, Case{3, 3, false}, Case{-3, 3, true}, Case{-1, 1, true},
                        Case{127, 127, false}, Case{-128, 128, true}}) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(StaticData::UpgradeLevel(c.stored), c.level);
    EXPECT_EQ(StaticData::IsUpgradeRunning(c.stored), c.running);
  }
  EXPECT_THROW(StaticData::UpgradeLevel(std::numeric_limits<int32_t>::min()),
               base::ArgumentOutOfRange);
}

item WeaponItem() {
  item rec;
  rec.id = Cell(501);
  // This cell is null yet carries the value -1, and both facts must survive the upgrade calls
  // below.
  rec.vehicle_id = base::New<Sql2Cs::IntCell>(-1, true);
  rec.weapon_id = Cell(14);
  rec.upgrade_tower = Cell(2);
  rec.upgrade_gun = Cell(1);
  rec.upgrade_armor = Cell(0);
  rec.upgrade_engine = Cell(4);
  rec.upgrade_track = Cell(0);
  rec.count = Cell(1);
  return rec;
}

// Starting touches the chosen column alone. Ending takes the magnitude of the five upgrade
// columns, so -1 becomes 1 while levels that were not running stay as they are.
TEST(ItemUpgradeSlots, StartWritesTheNegativeTargetAndEndRestoresMagnitudes) {
  item rec = WeaponItem();
  StaticData::StartItemUpgrade(rec, 3, 1);  // AMMO lives in upgrade_track
  EXPECT_EQ(rec.upgrade_track->Value(), -1);
  EXPECT_EQ(rec.upgrade_engine->Value(), 4);
  EXPECT_EQ(StaticData::UpgradeLevel(rec.upgrade_track->Value()), 1);

  StaticData::EndItemUpgrades(rec);
  EXPECT_EQ(rec.upgrade_tower->Value(), 2);
  EXPECT_EQ(rec.upgrade_gun->Value(), 1);
  EXPECT_EQ(rec.upgrade_armor->Value(), 0);
  EXPECT_EQ(rec.upgrade_engine->Value(), 4);
  EXPECT_EQ(rec.upgrade_track->Value(), 1);
  // Nothing but the upgrade columns changes.
  EXPECT_TRUE(rec.vehicle_id->IsNull());
  EXPECT_EQ(rec.vehicle_id->Value(), -1);
  EXPECT_EQ(rec.weapon_id->Value(), 14);
  EXPECT_FALSE(rec.storage_id);
  EXPECT_FALSE(rec.skin_id);
}

// Bad slots throw here, whereas ItemUpgradeColumn answers them with null.
TEST(ItemUpgradeSlots, StartMakesAMissingCellAndRejectsBadArguments) {
  item rec;
  StaticData::StartItemUpgrade(rec, 4, 3);
  ASSERT_TRUE(rec.upgrade_engine);
  EXPECT_EQ(rec.upgrade_engine->Value(), -3);
  EXPECT_FALSE(rec.upgrade_engine->IsNull());
  EXPECT_THROW(StaticData::StartItemUpgrade(rec, 5, 1), base::IndexOutOfRange);
  EXPECT_THROW(StaticData::StartItemUpgrade(rec, -1, 1), base::IndexOutOfRange);
  EXPECT_THROW(StaticData::StartItemUpgrade(rec, 0, -2), base::ArgumentOutOfRange);
  // The negative target is refused before a cell is made for slot 0.
  EXPECT_FALSE(rec.upgrade_tower);

  // Ending with only some upgrade cells present leaves the missing ones missing.
  StaticData::EndItemUpgrades(rec);
  EXPECT_EQ(rec.upgrade_engine->Value(), 3);
  EXPECT_FALSE(rec.upgrade_tower);
  EXPECT_FALSE(rec.upgrade_track);
}

}  // namespace
