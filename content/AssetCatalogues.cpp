#include "content/AssetCatalogues.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "engine/Texture.h"
#include "staticdb/assets/BoxInfoDb.h"
#include "staticdb/assets/VehicleDb.h"
#include "staticdb/assets/WeaponSkinInfoView.h"
#include "staticdb/assets/WeaponSkinsDb.h"
#include "staticdb/assets/WeaponsDb.h"

namespace content {

namespace {

using engine::Ref;
using engine::Resources;
using F = EWeaponFilterType;

// One row of the weapon list. haveFpsView is copied to the weapon table and also decides whether
// the weapon gets a skin view and a row in the skin table.
struct WeaponLook {
  int32_t id;
  EWeaponFilterType filterType;
  bool haveFpsView;
  float scatter;
};

// Every weapon id, ascending. Armour, heals, battle items and the turrets' weapons have no
// first-person view.
constexpr WeaponLook kWeapons[] = {
    {1, F::MELEE, true, 0},    {2, F::MELEE, true, 0},    {3, F::MELEE, true, 0},
    {4, F::MELEE, true, 0},    {5, F::MELEE, true, 0},    {14, F::RIFLE, true, 3},
    {15, F::RIFLE, true, 3},   {17, F::PISTOL, true, 0},  {18, F::SHOTGUN, true, 0},
    {19, F::SHOTGUN, true, 0}, {20, F::SHOTGUN, true, 0}, {21, F::SHOTGUN, true, 0},
    {22, F::UMP, true, 3},     {23, F::PISTOL, true, 0},  {24, F::PISTOL, true, 0},
    {25, F::PISTOL, true, 0},  {32, F::PISTOL, false, 0}, {33, F::PISTOL, false, 0},
    {34, F::PISTOL, false, 0}, {35, F::SNIPER, true, 5},  {36, F::PISTOL, false, 0},
    {37, F::PISTOL, false, 0}, {38, F::PISTOL, false, 0}, {39, F::UMP, true, 3},
    {40, F::SNIPER, true, 5},  {41, F::RIFLE, true, 3},   {42, F::RIFLE, true, 3},
    {44, F::PISTOL, false, 0}, {45, F::RIFLE, true, 3},   {46, F::PISTOL, false, 0},
    {47, F::PISTOL, false, 0}, {48, F::UMP, true, 3},     {49, F::SNIPER, true, 5},
    {50, F::UMP, true, 3},     {51, F::RIFLE, true, 3},   {52, F::GRENADE, true, 0},
    {53, F::PISTOL, false, 0}, {54, F::PISTOL, true, 0},  {55, F::UMP, true, 3},
    {56, F::UMP, true, 3},     {57, F::RIFLE, true, 3},   {58, F::SNIPER, true, 5},
    {59, F::UMP, true, 5},     {60, F::RIFLE, true, 5},   {61, F::PISTOL, false, 0},
    {62, F::PISTOL, false, 0}, {63, F::GRENADE, true, 0}, {64, F::GRENADE, true, 0},
    {65, F::GRENADE, true, 0}, {66, F::RIFLE, true, 0},   {67, F::RIFLE, true, 0},
    {68, F::RIFLE, true, 0},   {69, F::PISTOL, false, 0}, {70, F::PISTOL, false, 0},
    {71, F::RIFLE, true, 5},   {72, F::PISTOL, false, 0}, {73, F::PISTOL, false, 0},
    {74, F::SNIPER, true, 5},  {75, F::SHOTGUN, true, 0}, {76, F::SHOTGUN, true, 0},
    {77, F::RIFLE, true, 0},   {78, F::RIFLE, true, 0},   {79, F::RIFLE, true, 0},
    {80, F::RIFLE, true, 3},   {81, F::PISTOL, false, 0}, {82, F::PISTOL, false, 0},
    {83, F::PISTOL, false, 0}, {84, F::PISTOL, false, 0}, {85, F::PISTOL, false, 0},
    {86, F::PISTOL, false, 0}, {87, F::PISTOL, false, 0}, {88, F::PISTOL, false, 0},
    {89, F::PISTOL, false, 0}, {90, F::PISTOL, false, 0}, {91, F::PISTOL, false, 0},
    {92, F::PISTOL, false, 0}, {93, F::PISTOL, false, 0}, {94, F::PISTOL, false, 0},
    {95, F::PISTOL, false, 0}, {96, F::PISTOL, false, 0}, {97, F::PISTOL, false, 0},
    {98, F::PISTOL, false, 0}, {99, F::GRENADE, true, 0}, {100, F::PISTOL, false, 0},
    {101, F::RIFLE, true, 3},  {102, F::SNIPER, true, 5},
};

// The weapon must also be in kWeapons with a first-person view. Otherwise its skins' materials and
// icons are registered, but no row of the skin table refers to them.
struct WeaponSkins {
  int32_t weaponId;
  std::vector<int32_t> skinIds;  // custom item ids of the weapon's skins
};

// Builds a new list on each call. The order of skinIds becomes the order in the skin table, and a
// skin id may belong to one weapon only, because the paths of its material and icon are made from
// the skin id alone.
std::vector<WeaponSkins> SkinsByWeapon() {
  return {
      {14, {85, 86, 105, 106, 107}},
      {15, {87, 88, 89, 113}},
      {18, {95, 118}},
      {19, {122}},
      {20, {103, 104, 108}},
      {21, {100, 119, 130}},
      {22, {93, 94, 125}},
      {23, {111, 112}},
      {24, {109, 110}},
      {25, {116, 117, 124}},
      {41, {96, 97, 98}},
      {48, {101, 102, 132}},
      {49, {99, 128, 129}},
      {50, {92, 115, 123}},
      {56, {121, 131}},
      {74, {90, 91, 114}},
      {102, {120, 126, 127}},
  };
}

// Every body id, in the stored order of the vehicle table.
constexpr int32_t kVehicles[] = {18, 19, 20, 21, 22, 23, 24, 25, 37, 38, 39, 40, 41, 42, 43,
                                 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58};

// Every box id, in the stored order of the box table.
constexpr int32_t kBoxes[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,
                              101, 102, 103, 201, 202, 203, 301, 302, 303, 401, 402, 403, 404};

// Plain decimal without padding, so weapon 5 has its icon at "Icons/Weapons/5".
std::string Id(int32_t id) {
  return std::to_string(id);
}

// This and the path helpers below are used both to register a resource and to refer to it, so a
// path changed here stays the same on both sides.
std::string WeaponIcon(int32_t id) {
  return "Icons/Weapons/" + Id(id);
}
std::string WeaponIconHd(int32_t id) {
  return "Icons/Weapons/HD/" + Id(id);
}
std::string WeaponMaterial(int32_t id) {
  return "Weapons/Materials/" + Id(id);
}
// Takes the weapon's id, unlike SkinMaterial and SkinIcon, which take the skin's. Weapon 14 has a
// single view at "Weapons/Skins/Views/14", shared by its skins, while skin 85 has its own material
// at "Weapons/Skins/Materials/85".
std::string SkinView(int32_t weaponId) {
  return "Weapons/Skins/Views/" + Id(weaponId);
}
std::string SkinMaterial(int32_t skinId) {
  return "Weapons/Skins/Materials/" + Id(skinId);
}
std::string SkinIcon(int32_t skinId) {
  return "Icons/WeaponSkins/" + Id(skinId);
}

// Registers a factory, not a finished sprite. The size is captured by value because the factory
// can run after this function has returned. The sprite gets no texture, only a square rectangle
// with its pivot in the middle.
void RegisterSprite(const std::string& path, float size) {
  Resources::Register(path, [size] {
    return engine::Sprite::Create({}, engine::Rect(0, 0, size, size), engine::Vector2(0.5f, 0.5f));
  });
}

void RegisterTexture(const std::string& path, int size) {
  Resources::Register(path, [size] { return engine::Texture2D::Create("", size, size); });
}

// The path is the key for loading, while name is what the material itself is called; the two
// differ, as in "Weapons/Materials/14" and "Weapon 14".
void RegisterMaterial(const std::string& path, std::string name) {
  Resources::Register(path, [name] { return engine::Material::Create(name, "Mobile/Diffuse"); });
}

// A weapon look's view: the weapon's model, whose body and details wear the look's material.
void RegisterSkinView(int32_t weaponId) {
  std::string material = WeaponMaterial(weaponId);
  RegisterMaterial(material, "Weapon " + Id(weaponId));
  // The outer function makes the template and the inner one fills its root. Both capture by value,
  // since they can run long after weaponId and material have gone out of scope.
  Resources::Register(SkinView(weaponId), [weaponId, material] {
    return engine::Template::Make(Id(weaponId), [material](engine::GameObject& root) {
      auto view = root.AddComponent<Core::Weapon::WeaponSkinInfoView>();
      // Loaded by path when the view is built, so the view gets the material registered for this
      // weapon a few lines above.
      view->m_material = Resources::Load<engine::Material>(material);
      for (const char* part : {"body", "details"}) {
        auto child = engine::GameObject::Create(part);
        child->transform().SetParent(&root.transform(), false);
        auto renderer = child->AddComponent<engine::SkinnedMeshRenderer>();
        // Both parts get the very material the view holds, and both renderers are listed in the
        // view, so code that has the view can reach them without looking up children by name.
        renderer->SetSharedMaterial(view->m_material);
        view->m_skinComponents.push_back(renderer);
      }
    });
  });
}

// The sprites are registered first because the table's builder loads them by path.
void RegisterWeapons() {
  for (const WeaponLook& w : kWeapons) {
    RegisterSprite(WeaponIcon(w.id), 128);
    RegisterSprite(WeaponIconHd(w.id), 256);
  }
  Resources::RegisterAsset<WeaponsDb>(std::string(WeaponsDb::RESOURCE_NAME), [](WeaponsDb& db) {
    // Relies on kWeapons being in ascending order: the last id sets the size of the table, and a
    // larger id further up would be written outside it.
    const int32_t last = kWeapons[std::size(kWeapons) - 1].id;
    // The table is indexed by weapon id. With 102 as the last id it gets 103 slots, so weapon 57
    // is found at index 57.
    db.db.assign(static_cast<size_t>(last) + 1, WeaponsDb::WeaponInfoAsset{});
    // Ids are not contiguous (0, 6 to 13 and 16 are among those unused), so every slot is first
    // marked with -1 and the loop below overwrites those that have a weapon.
    for (auto& gap : db.db) gap.id = -1;
    for (const WeaponLook& w : kWeapons) {
      WeaponsDb::WeaponInfoAsset& e = db.db[static_cast<size_t>(w.id)];
      e.id = w.id;
      // Kept as a path, unlike the two icons, which are loaded while the table is built.
      e.controller = "Weapons/Controllers/" + Id(w.id);
      e.icon = Resources::Load<engine::Sprite>(WeaponIcon(w.id));
      e.iconHd = Resources::Load<engine::Sprite>(WeaponIconHd(w.id));
      e.filterType = w.filterType;
      e.haveFpsView = w.haveFpsView;
      e.scatter = w.scatter;
    }
  });
}

// Every weapon with a first-person view has its default look; the weapons with skins follow it
// with their skins.
void RegisterWeaponSkins() {
  for (const WeaponLook& w : kWeapons)
    if (w.haveFpsView) RegisterSkinView(w.id);
  for (const WeaponSkins& weapon : SkinsByWeapon()) {
    for (int32_t skin : weapon.skinIds) {
      RegisterMaterial(SkinMaterial(skin), "Skin " + Id(skin));
      RegisterSprite(SkinIcon(skin), 128);
    }
  }
  Resources::RegisterAsset<WeaponSkinsDb>(
      std::string(WeaponSkinsDb::RESOURCE_NAME), [](WeaponSkinsDb& db) {
        // Fetched once before the loop, because each call would build the whole list again.
        const std::vector<WeaponSkins> skins = SkinsByWeapon();
        for (const WeaponLook& w : kWeapons) {
          if (!w.haveFpsView) continue;
          WeaponSkinsDb::WeaponSkinsAsset element;
          element.id = w.id;
          WeaponSkinsDb::WeaponSkinInfoAsset look;
          // The first entry of each weapon is its default look, marked by id -1. It uses the
          // weapon's own icon and is given no override material.
          look.id = -1;
          look.viewPrefab = SkinView(w.id);
          look.icon = Resources::Load<engine::Sprite>(WeaponIcon(w.id));
          element.skins.push_back(look);
          for (const WeaponSkins& weapon : skins) {
            if (weapon.weaponId != w.id) continue;
            for (int32_t skin : weapon.skinIds) {
              // The same variable is reused on purpose of the view path: id, material and icon are
              // replaced while viewPrefab stays. Weapon 25 thus gets the entries -1, 116, 117 and
              // 124, all with one view.
              look.id = skin;
              look.overrideMaterial = SkinMaterial(skin);
              look.icon = Resources::Load<engine::Sprite>(SkinIcon(skin));
              element.skins.push_back(look);
            }
          }
          // Rows are appended without gaps, so here the index is not the weapon id: weapon 14
          // follows weapons 1 to 5 and lands at index 5. Look a row up by its id.
          db.db.push_back(std::move(element));
        }
      });
}

// The icon goes into the table as a loaded sprite, but the skin and hands textures only as paths.
// Those paths are spelled out again in the table's builder, so change them in both places.
void RegisterVehicles() {
  for (int32_t id : kVehicles) {
    RegisterSprite("Icons/Vehicles/" + Id(id), 128);
    RegisterTexture("Vehicles/Skins/" + Id(id), 512);
    RegisterTexture("Vehicles/Hands/" + Id(id), 256);
  }
  Resources::RegisterAsset<VehicleDb>(std::string(VehicleDb::RESOURCE_NAME), [](VehicleDb& db) {
    for (int32_t id : kVehicles)
      db.db.push_back({id, Resources::Load<engine::Sprite>("Icons/Vehicles/" + Id(id)),
                       "Vehicles/Skins/" + Id(id), "Vehicles/Hands/" + Id(id)});
  });
}

// Each box has a closed and an open picture, such as "Boxes/101" and "Boxes/101_open". The table
// keeps both as paths and loads neither; its rows follow the order of kBoxes.
void RegisterBoxes() {
  for (int32_t id : kBoxes) {
    RegisterSprite("Boxes/" + Id(id), 256);
    RegisterSprite("Boxes/" + Id(id) + "_open", 256);
  }
  Resources::RegisterAsset<BoxInfoDb>(std::string(BoxInfoDb::RESOURCE_NAME), [](BoxInfoDb& db) {
    for (int32_t id : kBoxes) db.db.push_back({id, "Boxes/" + Id(id), "Boxes/" + Id(id) + "_open"});
  });
}

}  // namespace

// The skin table depends on RegisterWeapons, which registers the weapon icons that the default
// looks load, so keep the two together and in this order.
void RegisterAssetCatalogues() {
  RegisterWeapons();
  RegisterWeaponSkins();
  RegisterVehicles();
  RegisterBoxes();
}

}  // namespace content
