/*
 * Builds a private static database and picks a new account's equipment from it. Both choices take
 * the first matching row in the table's iteration order, so the same rows give the same kit.
 */
#include "tools/standin/StandinData.h"

#include "base/Failure.h"
#include "staticdb/WeaponEnums.h"

namespace standin {

namespace {

// Treats a missing cell and a cell holding null alike, giving `otherwise` for both.
template <class C>
int32_t ValueOr(const C& cell, int32_t otherwise) {
  return cell && !cell->IsNull() ? cell->Value() : otherwise;
}

}  // namespace

std::shared_ptr<const StaticData::Data> MakeStandinData() {
  auto data = std::make_shared<StaticData::Data>();
  data->Init();
  return data;
}

StarterKit ChooseStarterKit(const StaticData::Data& data) {
  StarterKit kit;
  for (const auto& [id, row] : *data.vehicle) {
    if (ValueOr(row->show_in_game, 0) == 1 && ValueOr(row->enable, 0) == 1 &&
        ValueOr(row->can_buy, 0) == 1) {
      kit.vehicleId = static_cast<int32_t>(id);
      break;
    }
  }
  // Id 0 doubles as "none found", so a kit is not returned without a vehicle.
  if (kit.vehicleId == 0)
    throw base::InvalidOperation("The static database has no playable vehicle");
  using MMO::DbProxy::StaticData::EWeaponSlotType;
  for (const auto slot : {EWeaponSlotType::AUTO1, EWeaponSlotType::PISTOL, EWeaponSlotType::MELEE,
                          EWeaponSlotType::GRENADE}) {
    // A slot with no matching weapon is skipped without an error, so the kit may hold fewer than
    // four pairs.
    for (const auto& [id, row] : *data.weapon) {
      if (ValueOr(row->weapon_slot_type_id, -1) == static_cast<int32_t>(slot) &&
          ValueOr(row->show_in_game, 0) == 1) {
        kit.weapons.emplace_back(static_cast<uint8_t>(slot), static_cast<int32_t>(id));
        break;
      }
    }
  }
  return kit;
}

}  // namespace standin
