// What the weapon controller templates carry: views, fire effects, shoot type, recoil and
// targeting, and the impact effects the factory hands out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/AssetCatalogues.h"
#include "content/BattleAssets.h"
#include "engine/Template.h"
#include "engine/testing/ManualLoop.h"
#include "game/Factory.h"
#include "game/ScatterController.h"
#include "game/TargeringModule.h"
#include "game/WeaponController.h"
#include "game/WeaponFPSView.h"
#include "game/WeaponView.h"
#include "game/WeaponViewEffect.h"
#include "staticdb/StaticDb.h"
#include "staticdb/assets/WeaponSkinInfoView.h"
#include "staticdb/assets/WeaponSkinsDb.h"

namespace {

using engine::Ref;
using LevelObjects::Factory;

// Registers the catalogues and battle assets for both tests. The loop is a member, so it already
// exists when the constructor body registers them.
class WeaponTemplates : public ::testing::Test {
 protected:
  WeaponTemplates() {
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
  }
  engine::testing::ManualLoop loop;
};

// Every look of a weapon with a first-person view dresses that view's parts: each part the look
// names is a renderer of the view.
TEST_F(WeaponTemplates, WeaponLooksDressTheFirstPersonViewsParts) {
  Ref<Factory> factory = Factory::Instance();
  // Counts the looks that were really checked. The loop skips a lot, and without the final check
  // on this count it could pass having compared nothing.
  int dressed = 0;
  for (const auto& weapon : WeaponSkinsDb::Instance()->db) {
    auto controller = factory->GetWeapon(weapon.id);
    // A missing controller becomes an empty reference, so the next line can skip a missing weapon,
    // a missing component and a missing first-person view in one condition.
    auto c = controller ? controller->GetComponent<WeaponController>() : Ref<WeaponController>();
    if (!c || !c->m_viewFPSPref) continue;
    for (const auto& look : weapon.skins) {
      if (look.id <= 0) continue;
      SCOPED_TRACE(look.id);
      const auto skin = factory->GetWeaponSkin(look.id);
      ASSERT_TRUE(skin && skin->viewPrefab);
      auto skinView = skin->viewPrefab->GetComponent<Core::Weapon::WeaponSkinInfoView>();
      ASSERT_TRUE(skinView && skinView->m_material);
      // Each look gets a fresh copy, so materials set by one look cannot satisfy the check of the
      // next, and the template stays unchanged.
      auto copy = engine::Instantiate(c->m_viewFPSPref);
      auto view = copy->GetComponent<WeaponFPSView>();
      view->SetWeaponSkinId(look.id);
      for (const auto& part : skinView->m_skinComponents) {
        const std::string name = part->gameObject().name();
        // The look's part and the view's renderer belong to different objects, so they are matched
        // by object name. Empty entries in the view's list are passed over.
        auto worn = std::find_if(view->m_view.begin(), view->m_view.end(), [&](const auto& r) {
          return r && r->gameObject().name() == name;
        });
        // The iterator is dereferenced next, so a part without a matching renderer has to stop the
        // test here.
        ASSERT_NE(worn, view->m_view.end()) << name;
        ASSERT_TRUE((*worn)->sharedMaterial()) << name;
        // A prefix test: rfind from position 0 can match only at the start. With a look material
        // called "Camo", a worn "Camo" or "Camo (Instance)" gives 0, while "OldCamo" gives npos
        // and fails.
        EXPECT_EQ((*worn)->sharedMaterial()->name().rfind(skinView->m_material->name(), 0), 0u)
            << name;
      }
      engine::Object::DestroyImmediate(copy.get());
      ++dressed;
    }
  }
  EXPECT_GT(dressed, 0) << "no weapon with a first-person view has a look";
}

TEST_F(WeaponTemplates, EveryControllerCarriesItsViewsEffectsAndTargeting) {
  Ref<Factory> factory = Factory::Instance();
  StaticData::Data& db = StaticDb::Instance();
  int snipers = 0, rays = 0, recoil = 0;
  for (const auto& entry : factory->GetAllWeapons()) {
    // Entries with a negative id or without a weapon row are skipped, because the lookups below
    // need that row to reach the bullet.
    if (entry.id < 0 || !db.weapon->ContainsKey(entry.id)) continue;
    SCOPED_TRACE(entry.id);
    auto c = factory->GetWeapon(entry.id)->GetComponent<WeaponController>();
    ASSERT_TRUE(c);
    // The bullet row is reached through the weapon row's bullet_id. Its type decides the expected
    // shoot type here and the mine targeting further down.
    const auto& bullet = db.bullet->at(db.weapon->at(entry.id)->bullet_id->Value());
    const bool ray = bullet->bullet_type_id->Value() == 3;
    EXPECT_EQ(c->m_shootType, ray ? EWeaponShootType::RAY : EWeaponShootType::BULLET);
    ASSERT_TRUE(c->m_viewPref);
    auto view = c->m_viewPref->GetComponent<WeaponView>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->m_bulletSpawnPoint);
    // Compares presence with the flag, so it fails both for a promised view that is missing and
    // for a view that the entry does not announce.
    EXPECT_EQ(static_cast<bool>(c->m_viewFPSPref), entry.haveFpsView);
    if (c->m_viewFPSPref) {
      auto fps = c->m_viewFPSPref->GetComponent<WeaponFPSView>();
      ASSERT_TRUE(fps);
      EXPECT_TRUE(fps->m_animator->runtimeAnimatorController());
    }
    if (ray) {
      ++rays;
      // A fire effect is demanded of ray weapons alone; other weapons may have none as far as this
      // test goes.
      ASSERT_TRUE(c->m_fireEffect);
      auto effect = c->m_fireEffect->GetComponent<WeaponViewEffect>();
      ASSERT_TRUE(effect);
      EXPECT_TRUE(effect->m_groundExplosion);  // impacts show
    }
    // Targeting is optional. Where it exists, the equalities below bind its kind both ways: sniper
    // targeting goes with the SNIPER filter, and mine placing with bullet type 2.
    if (c->m_targetingPref) {
      auto module = c->m_targetingPref->GetComponent<TargeringModule>();
      ASSERT_TRUE(module);
      // No weapon carries the base kind, which never lets it fire.
      const bool sniper = static_cast<bool>(module.As<SniperTargeting>());
      const bool mine = static_cast<bool>(module.As<MinePlaceTargeting>());
      EXPECT_TRUE(sniper || mine);
      EXPECT_EQ(sniper, entry.filterType == EWeaponFilterType::SNIPER);
      EXPECT_EQ(mine, bullet->bullet_type_id->Value() == 2);
    }
    if (entry.filterType == EWeaponFilterType::SNIPER) {
      ++snipers;
      // Closes the gap left by the optional block above: a sniper without any targeting would skip
      // it unnoticed.
      EXPECT_TRUE(c->m_targetingPref);
    }
    if (c->m_scatter) {
      ++recoil;
      EXPECT_FALSE(c->m_scatter->m_points.empty());
    }
  }
  // The ray and recoil checks are conditional, so at least one weapon must have reached each of
  // them.
  EXPECT_GT(rays, 0);
  EXPECT_GT(recoil, 0);
  (void)snipers;
  EXPECT_TRUE(factory->m_hitEffectBody);
  EXPECT_TRUE(factory->m_hitEffectHead);
}

}  // namespace
