/*
 * Answers look queries by scanning weapons and their looks in order, returning copies of catalogue
 * entries. An entry names its view template and material as resources; Load turns it into a handle
 * with both loaded.
 */
#include "staticdb/assets/WeaponSkinsDb.h"

#include "engine/Material.h"
#include "engine/Template.h"
#include "staticdb/assets/Catalogue.h"

engine::Ref<WeaponSkinsDb> WeaponSkinsDb::s_factory;

engine::Ref<WeaponSkinsDb> WeaponSkinsDb::Instance() {
  return StaticAssets::HeldOrLoaded(s_factory, RESOURCE_NAME);
}

base::Ptr<WeaponSkinInfo> WeaponSkinsDb::WeaponSkinInfoAsset::Load() const {
  auto info = base::New<WeaponSkinInfo>();
  info->id = id;
  info->viewPrefab = engine::Resources::Load<engine::Template>(viewPrefab);
  info->overrideMaterial = engine::Resources::Load<engine::Material>(overrideMaterial);
  info->icon = icon;
  return info;
}

std::vector<WeaponSkinsDb::WeaponSkinInfoAsset> WeaponSkinsDb::GetSkins(int32_t weaponId) const {
  for (const WeaponSkinsAsset& weapon : db)
    if (weapon.id == weaponId) return weapon.skins;
  return {};
}

std::optional<WeaponSkinsDb::WeaponSkinInfoAsset> WeaponSkinsDb::GetSkin(
    int32_t customItemId) const {
  for (const WeaponSkinsAsset& weapon : db)
    for (const WeaponSkinInfoAsset& skin : weapon.skins)
      if (skin.id == customItemId) return skin;
  return std::nullopt;
}

std::optional<WeaponSkinsDb::WeaponSkinInfoAsset> WeaponSkinsDb::GetDefaultSkin(
    int32_t weaponId) const {
  for (const WeaponSkinsAsset& weapon : db) {
    // The scan goes on past an element of the weapon without a look of id -1, so a later element
    // with the same weapon id can still supply one, whereas GetSkins stops at the first.
    if (weapon.id != weaponId) continue;
    for (const WeaponSkinInfoAsset& skin : weapon.skins)
      if (skin.id == -1) return skin;
  }
  return std::nullopt;
}
