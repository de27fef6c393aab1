/*
 * Keeps an upgrade's level and its running state in one signed column. StartItemUpgrade writes the
 * negated target level, and EndItemUpgrades restores the magnitude through UpgradeLevel.
 */
#include "staticdb/Item.h"

#include <cstdint>
#include <limits>

#include "base/Failure.h"

namespace StaticData {

Sql2Cs::IntColumn item::*ItemUpgradeColumn(int slot) {
  switch (slot) {
    case 0:
      return &item::upgrade_tower;
    case 1:
      return &item::upgrade_gun;
    case 2:
      return &item::upgrade_armor;
    case 3:
      return &item::upgrade_track;
    case 4:
      return &item::upgrade_engine;
    default:
      return nullptr;
  }
}

int UpgradeLevel(int stored) {
  // The magnitude 2147483648 does not fit in an int32_t, so negating this value would overflow.
  if (stored == std::numeric_limits<int32_t>::min())
    throw base::ArgumentOutOfRange(
        "Negating the minimum value of a twos complement number is invalid.");
  return stored < 0 ? -stored : stored;
}

void StartItemUpgrade(item& rec, int slot, int level) {
  auto column = ItemUpgradeColumn(slot);
  if (!column) throw base::IndexOutOfRange();
  if (level < 0) throw base::ArgumentOutOfRange("An upgrade level cannot be negative.", "level");
  // Both checks come first, so a refused call leaves the record unchanged. Level 3 is stored as
  // -3.
  auto& cell = rec.*column;
  if (cell)
    cell->SetValue(-level);
  else
    cell = Sql2Cs::Cell(-level);
}

void EndItemUpgrades(item& rec) {
  for (int slot = 0; slot < kItemUpgradeSlots; ++slot) {
    auto& cell = rec.*ItemUpgradeColumn(slot);
    // Finished levels keep their value, so the running slot need not be known.
    if (cell) cell->SetValue(UpgradeLevel(cell->Value()));
  }
}

}  // namespace StaticData
