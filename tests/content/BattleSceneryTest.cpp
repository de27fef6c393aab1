// The battle scenery the content registers: the battle context's grid template, the dropped
// weapon's pivot, glow and pick-up trigger, the interactor view of each interactor id, the
// scenery templates by move mode, and what "Map_5" places.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "content/BattleScene.h"
#include "content/BattleScenery.h"
#include "engine/Collider.h"
#include "engine/Find.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "staticdb/ItemEnums.h"
#include "staticdb/StaticDb.h"
#include "world/DestructibleEnv.h"
#include "world/DestructibleEnvPoolObj.h"
#include "world/EnamyRadar.h"
#include "world/InteractorViews.h"
#include "world/LightingArea.h"
#include "world/Weapon.h"

namespace {

using engine::Ref;
using Interactor = MMO::DbProxy::StaticData::EInteractorTypes;
using MoveMode = LevelObjects::DestructibleEnv::MoveMode;

// Registers the content that both tests read. The loop and the log capture are members, so they
// exist before the constructor body runs and the registration happens with both in place. The
// battle scene is left out here; the test that needs it registers it itself.
class BattleSceneryContent : public ::testing::Test {
 protected:
  BattleSceneryContent() {
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
    content::RegisterAvatarViews();
    content::RegisterBattleScenery();
  }
  engine::testing::ManualLoop loop;
  // The scene's rule objects log that there is no battle client.
  engine::testing::LogCapture log;
};

TEST_F(BattleSceneryContent, TheGridTheDroppedWeaponAndTheInteractors) {
  // The pool template is asserted before its component is looked up, since the lookup goes through
  // the reference.
  ASSERT_TRUE(Core::Game::Instance()->m_destructablePoolPerf);
  EXPECT_TRUE(
      Core::Game::Instance()->m_destructablePoolPerf->GetComponent<DestructibleEnvPoolObj>());

  Ref<LevelObjects::Factory> factory = LevelObjects::Factory::Instance();
  auto weapon = factory->m_weaponInLevelView->GetComponent<LevelObjects::Weapon>();
  ASSERT_TRUE(weapon);
  EXPECT_TRUE(weapon->m_pivot);
  ASSERT_TRUE(weapon->m_effect);
  // The reach sphere sits on the same object as the weapon component and must be a trigger.
  auto reach = factory->m_weaponInLevelView->GetComponent<engine::SphereCollider>();
  ASSERT_TRUE(reach);
  EXPECT_TRUE(reach->isTrigger());

  // The loop goes over the rows of the static data, not over a list kept here, so a new interactor
  // row is checked without a change to this test. The row's id is also its index in the factory's
  // list.
  for (const auto& [id, row] : *StaticDb::Instance().interactor) {
    // Adds the id to the message of a failure inside the loop body, which would otherwise not tell
    // which row failed.
    SCOPED_TRACE(id);
    auto t = factory->m_interactors.at(static_cast<size_t>(id));
    ASSERT_TRUE(t);
    // The view is fetched by its base type, and the switch then narrows it with As to the kind
    // that the id calls for.
    auto view = t->GetComponent<LevelObjects::InteractorView>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->m_effect) << "every kind shows a start effect";
    switch (static_cast<Interactor>(id)) {
      case Interactor::JUMP:
        // As gives an empty reference for another kind, so it is asserted before the member behind
        // it is read.
        ASSERT_TRUE(view.As<LevelObjects::InteractorJump>());
        EXPECT_TRUE(view.As<LevelObjects::InteractorJump>()->m_footEffectPref);
        break;
      case Interactor::SPEED:
        ASSERT_TRUE(view.As<LevelObjects::InteractorModuleMoveSpeed>());
        EXPECT_TRUE(view.As<LevelObjects::InteractorModuleMoveSpeed>()->m_footEffectPref);
        break;
      case Interactor::SHIELD:
        ASSERT_TRUE(view.As<LevelObjects::ShieldInteractorView>());
        EXPECT_TRUE(view.As<LevelObjects::ShieldInteractorView>()->m_effect2Bone);
        break;
      case Interactor::MODULE_REPAIR:
        EXPECT_TRUE(view.As<LevelObjects::InteractorModuleRepair>());
        break;
      // Ids without a case of their own must not carry a jump or a shield view, which would point
      // to a template stored under the wrong id.
      default:
        EXPECT_FALSE(view.As<LevelObjects::InteractorJump>());
        EXPECT_FALSE(view.As<LevelObjects::ShieldInteractorView>());
        break;
    }
  }
}

TEST_F(BattleSceneryContent, Map5PlacesSceneryOfEachModeALightingAreaAndAHideZone) {
  content::RegisterBattleScene();
  engine::SceneManager::LoadScene(content::kBattleSceneName);
  // One frame is enough here: the scene's objects are built in it, and the checks below read only
  // what was placed.
  loop.Frame();
  // Counts the scenery by move mode. Reading a mode that was never counted gives 0, so a missing
  // mode fails the comparison below and does not throw.
  std::map<MoveMode, int> modes;
  for (const auto& env : engine::FindObjectsOfType<LevelObjects::DestructibleEnv>(true)) {
    ++modes[env->m_eMoveMode];
    auto box = env->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isTrigger());
  }
  // At least one of each listed mode is required, so the map can gain more scenery without
  // breaking the test.
  for (MoveMode mode : {MoveMode::NONE, MoveMode::RANDOM_WALK, MoveMode::TREE, MoveMode::TRASH,
                        MoveMode::WATER_TOWER})
    EXPECT_GE(modes[mode], 1) << static_cast<int>(mode);
  // These two are exact counts: a second lighting area or hide zone fails as well as a missing
  // one.
  EXPECT_EQ(engine::FindObjectsOfType<LevelObjects::LightingArea>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<LevelObjects::EnamyRadarHideZone>().size(), 1u);
}

}  // namespace
