#pragma once
// The owned-item record `item` and its upgrade levels.
//
// The five upgrade columns are indexed 0 to 4 by the upgrade type of the operation that starts or
// ends an upgrade; the same column serves a vehicle item and a weapon item:
//
//   slot  column           vehicle part  weapon property
//   0     upgrade_tower    eTOWER        DAMAGE
//   1     upgrade_gun      eCANNON       RANGE
//   2     upgrade_armor    eARMOR        RELOAD
//   3     upgrade_track    eTRACK        AMMO
//   4     upgrade_engine   eENGINE       FIRE_RATE
//
// (slots 3 and 4 do not follow the column order). A stored level L >= 0 means level L is
// reached; -L means the upgrade to level L has been started and is not finished.

#include "staticdb/Records.h"

namespace StaticData {

constexpr int kItemUpgradeSlots = 5;

// The column of `item` that holds the level of upgrade slot `slot`; nullptr for any other slot.
Sql2Cs::IntColumn item::*ItemUpgradeColumn(int slot);

// The level that a stored value stands for (its magnitude); a running upgrade counts at its
// target level. Throws ArgumentOutOfRange for the one value without a magnitude (INT32_MIN).
int UpgradeLevel(int stored);
// True when the stored value marks an upgrade that has been started and is not finished.
inline bool IsUpgradeRunning(int stored) {
  return stored < 0;
}

// Marks the upgrade of slot `slot` to `level` as started: the slot's column holds -level (a
// missing cell is made). Throws IndexOutOfRange for a slot outside 0 to 4 and ArgumentOutOfRange
// for a negative level.
void StartItemUpgrade(item& rec, int slot, int level);
// Ends the running upgrade: each present upgrade column holds its magnitude.
void EndItemUpgrades(item& rec);

}  // namespace StaticData
