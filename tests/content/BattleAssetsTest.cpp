// The battle assets the content registers: what the object factory and the battle context hold
// and what the templates they name carry.

#include <gtest/gtest.h>

#include "client/ObjectsPool.h"
#include "content/AssetCatalogues.h"
#include "content/BattleAssets.h"
#include "engine/AnimatorController.h"
#include "engine/testing/ManualLoop.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/HatView.h"
#include "game/InteractorView.h"
#include "game/ItemView.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "staticdb/StaticDb.h"

namespace {

using engine::Ref;
using LevelObjects::Factory;
using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

// Registers the catalogues and then the battle assets for each test, which then reads them through
// the Factory, the static data and the Game instance.
class BattleAssets : public ::testing::Test {
 protected:
  BattleAssets() {
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
  }
  engine::testing::ManualLoop loop;
};

TEST_F(BattleAssets, EveryBulletIdHasAPooledProjectileWithAView) {
  Ref<Factory> factory = Factory::Instance();
  for (const auto& [id, row] : *StaticDb::Instance().bullet) {
    // m_bullets is indexed by bullet id, so the range is checked before the access. A negative id
    // becomes a huge size_t and fails here as well.
    ASSERT_LT(static_cast<size_t>(id), factory->m_bullets.size());
    Ref<engine::Template> t = factory->m_bullets[static_cast<size_t>(id)];
    ASSERT_TRUE(t) << id;
    EXPECT_TRUE(t->GetComponent<World::ObjectInPool>()) << id;
    EXPECT_TRUE(t->GetComponent<LevelObjects::ItemView>()) << id;
  }
  EXPECT_TRUE(factory->m_weaponInLevelView->GetComponent<LevelObjects::ItemView>());
}

TEST_F(BattleAssets, TheMechHasASlotPerTypeAimBonesDefaultHatsAndTheTenParameters) {
  Ref<Factory> factory = Factory::Instance();
  // Index 0 is the mech and 1 to 3 are turrets, which are held to fewer demands at the end of the
  // test.
  ASSERT_EQ(factory->m_tanks.size(), 4u);
  auto mech = factory->m_tanks[0]->GetComponent<LevelObjects::TankView>();
  ASSERT_TRUE(mech);
  // A slot is looked up for each weapon slot type from 0 to 7, so a type without one fails with
  // its number.
  for (int32_t type = 0; type <= 7; ++type)
    EXPECT_TRUE(mech->GetWeaponSlot(static_cast<SlotType>(type))) << type;
  EXPECT_FALSE(mech->m_aimBones.empty());
  // The order counts: the hat comes first and the mask second.
  ASSERT_EQ(mech->m_defaultHats.size(), 2u);
  EXPECT_TRUE(mech->m_defaultHats[0]->m_isHat);
  EXPECT_TRUE(mech->m_defaultHats[1]->m_isMask);
  ASSERT_TRUE(mech->m_bodyRenderer);
  auto controller = mech->m_animator->runtimeAnimatorController();
  ASSERT_TRUE(controller);
  std::vector<std::string> names;
  for (const auto& p : controller->parameters()) names.push_back(p.name);
  // The vectors are compared in order, so moving a parameter fails just as a missing or renamed
  // one does.
  EXPECT_EQ(names, (std::vector<std::string>{"Speed_f", "MoveDirX", "MoveDirY", "Death", "Shoot_b",
                                             "Reload_b", "WeaponType_int", "Grounded_b",
                                             "BulletSpawn", "Fly_b"}));
  EXPECT_GE(controller->layers().size(), 2u) << "layer 1 is weighed by death";
  for (size_t i = 1; i < 4; ++i) {
    auto turret = factory->m_tanks[i]->GetComponent<LevelObjects::TankView>();
    ASSERT_TRUE(turret) << i;
    EXPECT_TRUE(turret->m_bodyRenderer) << i;
    EXPECT_FALSE(turret->m_aimBones.empty()) << i;
  }
}

TEST_F(BattleAssets, HatsAtTheirCustomItemIdsAndTheSmallCatalogues) {
  Ref<Factory> factory = Factory::Instance();
  size_t hats = 0;
  for (const auto& [id, row] : *StaticDb::Instance().custom_item) {
    // Type 1 marks the wearable items, hats and masks alike, and their custom item id is the index
    // into m_hats.
    if (row->type->Value() != 1) continue;
    ++hats;
    ASSERT_LT(static_cast<size_t>(id), factory->m_hats.size());
    auto hat = factory->m_hats[static_cast<size_t>(id)]->GetComponent<HatView>();
    ASSERT_TRUE(hat) << id;
    // Two flags that differ mean exactly one is set, so an item is either a hat or a mask, never
    // both or neither.
    EXPECT_NE(hat->m_isHat, hat->m_isMask) << id;
    EXPECT_TRUE(hat->m_icon) << id;
  }
  // Without this an empty custom_item table would pass, since the loop would check nothing.
  EXPECT_GT(hats, 0u);
  // Ids that are not hats leave an empty entry, which keeps the index equal to the id. The list
  // must reach past 63 for this access.
  EXPECT_FALSE(factory->m_hats[63]) << "an unused id";
  EXPECT_EQ(factory->m_priceSprites.size(), 2u);
  EXPECT_FALSE(factory->m_missingHitsSound.empty());
  EXPECT_EQ(factory->m_grades.size(), 3u) << "grades 0 to 2 of the cosmetics";
  // Here at() does the range check: an id beyond the list throws and fails the test.
  for (const auto& [id, row] : *StaticDb::Instance().levelup)
    EXPECT_TRUE(factory->m_levelIcons.at(static_cast<size_t>(id))) << id;
  for (const auto& [id, row] : *StaticDb::Instance().interactor)
    EXPECT_TRUE(factory->m_interactors.at(static_cast<size_t>(id))->GetComponent<InteractorView>());
}

TEST_F(BattleAssets, EveryWeaponEntryNamesAControllerTemplate) {
  Ref<Factory> factory = Factory::Instance();
  int controllers = 0;
  for (const auto& entry : factory->GetAllWeapons()) {
    // Gaps in the weapon list have a negative id and no controller to load.
    if (entry.id < 0) continue;
    Ref<engine::Template> t = factory->GetWeapon(entry.id);
    ASSERT_TRUE(t) << entry.controller;
    auto c = t->GetComponent<WeaponController>();
    ASSERT_TRUE(c) << entry.controller;
    // Icon and filter type are held both in the catalogue entry and on the controller, and the two
    // must agree.
    EXPECT_EQ(c->m_icon, entry.icon);
    EXPECT_EQ(c->m_weaponFilterType, entry.filterType);
    ++controllers;
  }
  // Guards against a list made up mostly of gaps, for which the loop would pass with little
  // checked.
  EXPECT_GT(controllers, 50);
}

TEST_F(BattleAssets, TheBattleContextsAsset) {
  auto game = Core::Game::Instance();
  // Instance() must give the very object registered under the name Game, not a second one with
  // equal content.
  EXPECT_EQ(game, engine::Resources::Load<Core::Game>("Game"));
  EXPECT_TRUE(game->m_destructablePoolPerf);
}

}  // namespace
