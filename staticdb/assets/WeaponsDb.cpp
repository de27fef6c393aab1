/*
 * Serves weapons from one shared catalogue, indexing directly by id for one and filtering out
 * placeholder entries for the whole list.
 */
#include "staticdb/assets/WeaponsDb.h"

#include "staticdb/assets/Catalogue.h"

engine::Ref<WeaponsDb> WeaponsDb::s_factory;

engine::Ref<WeaponsDb> WeaponsDb::Instance() {
  return StaticAssets::HeldOrLoaded(s_factory, RESOURCE_NAME);
}

std::optional<WeaponsDb::WeaponInfoAsset> WeaponsDb::GetWeapon(int32_t weaponId) const {
  // With three entries, ids 0 to 2 succeed, even where the entry's own id is negative.
  if (weaponId < 0 || static_cast<size_t>(weaponId) >= db.size()) return std::nullopt;
  return db[static_cast<size_t>(weaponId)];
}

std::vector<WeaponsDb::WeaponInfoAsset> WeaponsDb::GetWeapons() const {
  std::vector<WeaponInfoAsset> out;
  for (const WeaponInfoAsset& entry : db)
    if (entry.id >= 0) out.push_back(entry);
  return out;
}
