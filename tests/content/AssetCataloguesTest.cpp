/*
 * Checks the registered asset catalogues in two ways. The first tests look at the catalogues
 * alone: ids are unique or match their positions, and the assets they name load and work together.
 * The later ones compare their ids with the rows of the compiled static data, so that neither side
 * has an entry the other lacks. The fixture registers the catalogues before each test, and the
 * tests reach them through each catalogue's Instance().
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/AssetCatalogues.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "engine/Texture.h"
#include "engine/testing/ManualLoop.h"
#include "staticdb/Data.h"
#include "staticdb/assets/BoxInfoDb.h"
#include "staticdb/assets/VehicleDb.h"
#include "staticdb/assets/WeaponSkinInfoView.h"
#include "staticdb/assets/WeaponSkinsDb.h"
#include "staticdb/assets/WeaponsDb.h"

namespace {

using engine::Ref;
using engine::Resources;

class DefaultCatalogues : public ::testing::Test {
 protected:
  DefaultCatalogues() { content::RegisterAssetCatalogues(); }

  // The compiled database, filled once for the whole test program.
  static const StaticData::Data& Db() {
    // Init runs on the first call only, and the object is never deleted, so rows stay valid for
    // every later test in the program.
    static StaticData::Data* db = [] {
      auto* d = new StaticData::Data();
      d->Init();
      return d;
    }();
    return *db;
  }

  // As a member it is built before the constructor body, so registration already runs with a loop
  // in place.
  engine::testing::ManualLoop loop;
};

TEST_F(DefaultCatalogues, WeaponPositionsAreTheirIdsAndGapsAreNegative) {
  auto weapons = WeaponsDb::Instance();
  ASSERT_TRUE(weapons);
  ASSERT_FALSE(weapons->db.empty());
  for (size_t p = 0; p < weapons->db.size(); ++p) {
    const auto& e = weapons->db[p];
    SCOPED_TRACE(p);
    // A gap keeps the later weapons at their own index. If id 5 were unused, position 5 would hold
    // a negative id and weapon 6 would still be at position 6.
    if (e.id < 0) {
      EXPECT_FALSE(e.icon);
      continue;
    }
    EXPECT_EQ(e.id, static_cast<int32_t>(p));
    EXPECT_TRUE(e.icon);
    EXPECT_TRUE(e.iconHd);
    // The path is derived from the position, so weapon 7 must name Weapons/Controllers/7.
    EXPECT_EQ(e.controller, "Weapons/Controllers/" + std::to_string(p));
  }
  // The last position is a weapon: the array ends with the highest id.
  EXPECT_GE(weapons->db.back().id, 0);
}

TEST_F(DefaultCatalogues, EveryLookLoadsItsViewAndMaterialAndDressesTheView) {
  auto skins = WeaponSkinsDb::Instance();
  ASSERT_TRUE(skins);
  // Both sets live across all weapons, and insert().second turns false on the first repeated id.
  std::set<int32_t> weaponIds, lookIds;
  for (const auto& element : skins->db) {
    SCOPED_TRACE(element.id);
    EXPECT_TRUE(weaponIds.insert(element.id).second);
    ASSERT_FALSE(element.skins.empty());
    EXPECT_EQ(element.skins.front().id, -1);  // the default look first
    for (const auto& look : element.skins) {
      SCOPED_TRACE(look.id);
      // The default look has id -1 under every weapon, so only custom looks can be required to be
      // unique.
      if (look.id >= 0) {
        EXPECT_TRUE(lookIds.insert(look.id).second) << "a custom item id in two looks";
      }
      EXPECT_TRUE(look.icon);
      base::Ptr<WeaponSkinInfo> info = look.Load();
      ASSERT_TRUE(info->viewPrefab);
      // A custom look must bring its own material and the default look must not, as it keeps the
      // one on the view.
      EXPECT_EQ(static_cast<bool>(info->overrideMaterial), look.id >= 0);
      auto view = engine::Instantiate<Core::Weapon::WeaponSkinInfoView>(info->viewPrefab);
      ASSERT_TRUE(view);
      ASSERT_FALSE(view->m_skinComponents.empty());
      // The material has to be set before Init, which passes m_material on to the skin components
      // checked below.
      if (info->overrideMaterial) view->m_material = info->overrideMaterial;
      view->Init();
      for (const auto& r : view->m_skinComponents)
        EXPECT_EQ(r->sharedMaterial().get(), view->m_material.get());
      // Each look makes a new instance and no frame runs in this loop, so it is removed at once.
      engine::Object::DestroyImmediate(&view->gameObject());
    }
  }
  // Every weapon with a first-person view has its looks.
  for (const auto& e : WeaponsDb::Instance()->GetWeapons())
    EXPECT_EQ(weaponIds.count(e.id), e.haveFpsView ? 1u : 0u) << e.id;
}

TEST_F(DefaultCatalogues, VehicleAndBoxEntriesNameAssetsThatLoad) {
  auto vehicles = VehicleDb::Instance();
  ASSERT_TRUE(vehicles);
  ASSERT_FALSE(vehicles->db.empty());
  std::set<int32_t> ids;
  for (const auto& v : vehicles->db) {
    SCOPED_TRACE(v.id);
    EXPECT_TRUE(ids.insert(v.id).second);
    EXPECT_TRUE(v.sprite);
    // The sprite above is held directly, but the textures are only names, so a wrong one shows up
    // only when it is loaded.
    EXPECT_TRUE(Resources::Load<engine::Texture2D>(v.texture));
    EXPECT_TRUE(Resources::Load<engine::Texture2D>(v.textureHands));
  }
  auto boxes = BoxInfoDb::Instance();
  ASSERT_TRUE(boxes);
  ASSERT_FALSE(boxes->db.empty());
  // Vehicles and boxes number their ids separately, so a box may share an id with a vehicle.
  ids.clear();
  for (const auto& b : boxes->db) {
    SCOPED_TRACE(b.id);
    EXPECT_TRUE(ids.insert(b.id).second);
    EXPECT_TRUE(Resources::Load<engine::Sprite>(b.sprite));
    EXPECT_TRUE(Resources::Load<engine::Sprite>(b.openSprite));
  }
}

// ---- Against the compiled tables (each skipped while its table has no compiled rows) ----------

TEST_F(DefaultCatalogues, OneWeaponEntryPerWeaponRow) {
  if (Db().weapon->empty()) GTEST_SKIP() << "the weapon table has no compiled rows";
  std::set<int32_t> rows, entries;
  for (const auto& [id, row] : *Db().weapon) rows.insert(row->id->Value());
  for (const auto& e : WeaponsDb::Instance()->GetWeapons()) entries.insert(e.id);
  // Comparing whole sets finds a row without an entry as well as an entry without a row. A
  // negative gap id would break the equality too, so GetWeapons has to leave gaps out.
  EXPECT_EQ(entries, rows);
}

TEST_F(DefaultCatalogues, EveryWeaponSkinIsALookOfItsWeapon) {
  if (Db().custom_item->empty()) GTEST_SKIP() << "the custom_item table has no compiled rows";
  auto skins = WeaponSkinsDb::Instance();
  std::set<int32_t> skinRows;
  for (const auto& [id, row] : *Db().custom_item) {
    // Type 2 marks the weapon skins; other custom items have no look to search for.
    if (row->type->Value() != 2) continue;
    skinRows.insert(row->id->Value());
    SCOPED_TRACE(row->id->Value());
    bool found = false;
    // The look must sit under the weapon named by the row. Being listed under another weapon does
    // not count.
    for (const auto& look : skins->GetSkins(row->weapon_id->Value()))
      found = found || look.id == row->id->Value();
    EXPECT_TRUE(found) << "not among the looks of weapon " << row->weapon_id->Value();
  }
  // No look names a custom item that is not a weapon skin.
  for (const auto& element : skins->db)
    for (const auto& look : element.skins)
      if (look.id >= 0) {
        // The reverse direction: skinRows was filled above, so a look with an unknown id or one of
        // another type counts 0.
        EXPECT_EQ(skinRows.count(look.id), 1u) << look.id;
      }
}

TEST_F(DefaultCatalogues, OneVehicleAndOneBoxEntryPerRow) {
  // One empty table skips both comparisons.
  if (Db().vehicle->empty() || Db().box->empty())
    GTEST_SKIP() << "the vehicle or box table has no compiled rows";
  std::set<int32_t> rows, entries;
  for (const auto& [id, row] : *Db().vehicle) rows.insert(row->id->Value());
  for (const auto& e : VehicleDb::Instance()->db) entries.insert(e.id);
  EXPECT_EQ(entries, rows);
  // Cleared so that vehicle ids do not mix with the box ids.
  rows.clear();
  entries.clear();
  for (const auto& [id, row] : *Db().box) rows.insert(row->id->Value());
  for (const auto& e : BoxInfoDb::Instance()->db) entries.insert(e.id);
  EXPECT_EQ(entries, rows);
}

}  // namespace
