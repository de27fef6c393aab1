// What the weapon controller templates carry: views, fire effects, shoot type, recoil and
// targeting, and the impact effects the factory hands out.

#include <gtest/gtest.h>

#include "content/AssetCatalogues.h"
#include "content/BattleAssets.h"
#include "engine/testing/ManualLoop.h"
#include "game/Factory.h"
#include "game/ScatterController.h"
#include "game/TargeringModule.h"
#include "game/WeaponController.h"
#include "game/WeaponFPSView.h"
#include "game/WeaponView.h"
#include "game/WeaponViewEffect.h"
#include "staticdb/StaticDb.h"

namespace {

using engine::Ref;
using LevelObjects::Factory;

class WeaponTemplates : public ::testing::Test {
 protected:
  WeaponTemplates() {
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
  }
  engine::testing::ManualLoop loop;
};

TEST_F(WeaponTemplates, EveryControllerCarriesItsViewsEffectsAndTargeting) {
  Ref<Factory> factory = Factory::Instance();
  StaticData::Data& db = StaticDb::Instance();
  int snipers = 0, rays = 0, recoil = 0;
  for (const auto& entry : factory->GetAllWeapons()) {
    if (entry.id < 0 || !db.weapon->ContainsKey(entry.id)) continue;
    SCOPED_TRACE(entry.id);
    auto c = factory->GetWeapon(entry.id)->GetComponent<WeaponController>();
    ASSERT_TRUE(c);
    const auto& bullet = db.bullet->at(db.weapon->at(entry.id)->bullet_id->Value());
    const bool ray = bullet->bullet_type_id->Value() == 3;
    EXPECT_EQ(c->m_shootType, ray ? EWeaponShootType::RAY : EWeaponShootType::BULLET);
    ASSERT_TRUE(c->m_viewPref);
    auto view = c->m_viewPref->GetComponent<WeaponView>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->m_bulletSpawnPoint);
    EXPECT_EQ(static_cast<bool>(c->m_viewFPSPref), entry.haveFpsView);
    if (c->m_viewFPSPref) {
      auto fps = c->m_viewFPSPref->GetComponent<WeaponFPSView>();
      ASSERT_TRUE(fps);
      EXPECT_TRUE(fps->m_animator->runtimeAnimatorController());
    }
    if (ray) {
      ++rays;
      ASSERT_TRUE(c->m_fireEffect);
      auto effect = c->m_fireEffect->GetComponent<WeaponViewEffect>();
      ASSERT_TRUE(effect);
      EXPECT_TRUE(effect->m_groundExplosion);  // impacts show
    }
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
      EXPECT_TRUE(c->m_targetingPref);
    }
    if (c->m_scatter) {
      ++recoil;
      EXPECT_FALSE(c->m_scatter->m_points.empty());
    }
  }
  EXPECT_GT(rays, 0);
  EXPECT_GT(recoil, 0);
  (void)snipers;
  EXPECT_TRUE(factory->m_hitEffectBody);
  EXPECT_TRUE(factory->m_hitEffectHead);
}

}  // namespace
