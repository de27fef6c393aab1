#pragma once
// The weapon look catalogue: per weapon, the looks offered for it (its default look, id -1, and
// its weapon skins, ids of custom items). A custom item id occurs in one look only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Ptr.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "staticdb/assets/BaseResource.h"

class WeaponSkinsDb : public engine::ScriptableObject {
 public:
  struct WeaponSkinInfoAsset {
    int32_t id = -1;               // custom item id of the weapon skin; -1: the default look
    std::string viewPrefab;        // resource name of the view template (a WeaponSkinInfoView)
    std::string overrideMaterial;  // resource name of the look's material
    engine::Ref<engine::Sprite> icon;

    // A new handle of the look, its view template and material loaded from their resource
    // names (none for a name that finds nothing), with no owner.
    base::Ptr<WeaponSkinInfo> Load() const;
  };

  struct WeaponSkinsAsset {
    int32_t id = 0;  // weapon id
    std::vector<WeaponSkinInfoAsset> skins;
  };

  static constexpr std::string_view RESOURCE_NAME = "Export\\WeaponSkins";
  static constexpr std::string_view BASE_PATH = "Assets\\Resources\\Export\\WeaponSkins.asset";

  std::vector<WeaponSkinsAsset> db;

  BASE_DERIVED_MEMBERS(WeaponSkinsDb, engine::ScriptableObject, db)

  // The process-wide catalogue, loaded on first use and again after the engine destroyed it; an
  // empty Ref when its resource is missing.
  static engine::Ref<WeaponSkinsDb> Instance();

  // The looks of the first element of the weapon; empty when it has none.
  std::vector<WeaponSkinInfoAsset> GetSkins(int32_t weaponId) const;
  // The first look with that custom item id, over the elements in order and their looks in
  // order; nothing when no look has it.
  std::optional<WeaponSkinInfoAsset> GetSkin(int32_t customItemId) const;
  // The first look with id -1 in the elements of the weapon, in order; nothing when none.
  std::optional<WeaponSkinInfoAsset> GetDefaultSkin(int32_t weaponId) const;

 private:
  static engine::Ref<WeaponSkinsDb> s_factory;
};
