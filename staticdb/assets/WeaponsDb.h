#pragma once
// The weapon catalogue: one entry per position, the entry at position p describing weapon id p;
// a position without a weapon holds an entry with a negative id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "staticdb/assets/EWeaponFilterType.h"

class WeaponsDb : public engine::ScriptableObject {
 public:
  struct WeaponInfoAsset {
    int32_t id = 0;          // the weapon id, equal to the position; negative: no weapon
    std::string controller;  // resource name of the weapon's controller template
    engine::Ref<engine::Sprite> icon;
    engine::Ref<engine::Sprite> iconHd;
    EWeaponFilterType filterType = EWeaponFilterType::PISTOL;
    bool haveFpsView = false;  // the hangar's weapon list shows only weapons with this flag
    float scatter = 0.0f;      // the scatter figure shown among the weapon's parameters
  };

  static constexpr std::string_view RESOURCE_NAME = "Export\\Weapons";
  static constexpr std::string_view BASE_PATH = "Assets\\Resources\\Export\\Weapons.asset";

  std::vector<WeaponInfoAsset> db;

  BASE_DERIVED_MEMBERS(WeaponsDb, engine::ScriptableObject, db)

  // The process-wide catalogue, loaded on first use and again after the engine destroyed it; an
  // empty Ref when its resource is missing.
  static engine::Ref<WeaponsDb> Instance();

  // The entry at the position equal to the weapon id; nothing for a negative id or one at or
  // past the end.
  std::optional<WeaponInfoAsset> GetWeapon(int32_t weaponId) const;
  // The entries of weapons, in order, passing over those with a negative id.
  std::vector<WeaponInfoAsset> GetWeapons() const;

 private:
  static engine::Ref<WeaponsDb> s_factory;
};
