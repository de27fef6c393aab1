// The battle scene carries the HUD parts around the local player, and the other players' views
// carry the name-plate template.

#include "content/BattleHudParts.h"

#include <gtest/gtest.h>

#include "content/BattleScene.h"
#include "engine/Find.h"
#include "engine/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "hud/ActivePickUpView.h"
#include "hud/BattleUi.h"
#include "hud/LocalPlayerPanels.h"
#include "hud/MiniMapView.h"
#include "hud/ObjectLable.h"
#include "hud/Radar.h"
#include "hud/RadarObjects.h"
#include "hud/RadarView.h"
#include "hud/Reticle.h"
#include "world/GameRules.h"

namespace {

TEST(BattleHudPartsTest, TheBattleSceneCarriesThePartsAndTheRuleViewItsMiniMap) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  content::RegisterBattleScene();
  engine::SceneManager::LoadScene(content::kBattleSceneName);
  // Two frames are needed: the scene is built in the first and its components start in the second.
  loop.RunFrames(2);

  // The rule view is looked up first because its mini-map reference is compared with the view
  // found in the scene.
  const auto rules = engine::FindObjectOfType<GameRules>();
  ASSERT_TRUE(rules);
  const auto miniMap = engine::FindObjectOfType<UI::MiniMap::View>(true);
  ASSERT_TRUE(miniMap);
  // The cast to the interface gives both sides one pointer type, so the comparison asks whether
  // the rules hold this very view and not merely some mini-map.
  EXPECT_EQ(rules->MiniMap().get(), static_cast<UI::MiniMap::IView*>(miniMap.get()));
  EXPECT_EQ(miniMap->m_arPrefabs.size(), 8u);

  const auto hp = engine::FindObjectOfType<UI::LocalPlayerHpBar>(true);
  ASSERT_TRUE(hp);
  EXPECT_TRUE(hp->m_hpValue->supportRichText());
  EXPECT_EQ(engine::FindObjectsOfType<UI::ControlsPanel>(true).size(), 2u);
  EXPECT_TRUE(engine::FindObjectOfType<UI::SniperAutoAttackIndicator>(true));
  const auto reticle = engine::FindObjectOfType<UI::Battle::Reticle>(true);
  ASSERT_TRUE(reticle);
  EXPECT_TRUE(reticle->m_reticle);
  EXPECT_TRUE(reticle->m_shootDelay);
  EXPECT_TRUE(engine::FindObjectOfType<UI::MiniMap::RadarView>(true));
  const auto radars = engine::FindObjectsOfType<UI::Radar>(true);
  // This has to be an ASSERT: the next line indexes both entries, and a shorter list must end the
  // test before that.
  ASSERT_EQ(radars.size(), 2u);
  // The two radars must differ in mode. Comparing them with each other leaves the test independent
  // of the order in which the search returns them.
  EXPECT_NE(radars[0]->m_bigMapMode, radars[1]->m_bigMapMode);
  EXPECT_TRUE(engine::FindObjectOfType<UI::RadarCamera>(true));
  const auto pickUps = engine::FindObjectOfType<UI::ActivePickUpView>(true);
  ASSERT_TRUE(pickUps);
  // The size is asserted before slots 2 and 0 are read below.
  ASSERT_EQ(pickUps->m_slots.size(), 3u);
  EXPECT_EQ(pickUps->m_slots[2]->m_slotId, UI::ActivePickUpViewSlot::EWeaponSlotType::GRENADE);
  EXPECT_FALSE(pickUps->m_slots[0]->gameObject().activeSelf());  // no weapon in reach
}

TEST(BattleHudPartsTest, TheNamePlateTemplateCarriesEveryElement) {
  engine::testing::ManualLoop loop;
  // The checks run on a copy, so the shared template itself is left as it was registered.
  auto copy = engine::Instantiate(content::NamePlateTemplate());
  auto plate = copy->GetComponent<UI::ObjectLable>();
  ASSERT_TRUE(plate);
  EXPECT_TRUE(plate->m_canvasGroup);
  EXPECT_TRUE(plate->m_name && plate->m_higthDistViewEnamyName);
  EXPECT_TRUE(plate->m_hpProgress && plate->m_OldHpProgress && plate->m_higthDistViewEnamyHp);
  EXPECT_TRUE(plate->m_lowDistView && plate->m_higthDistView && plate->m_higthDistViewEnamy);
  EXPECT_TRUE(plate->m_emojiCloud && plate->m_emojiView && plate->m_targetMask);
  // No frame has run since the copy was made, so this is the state the template gives a new plate:
  // the cloud is present but hidden.
  EXPECT_FALSE(plate->m_emojiCloud->gameObject().activeSelf());
  EXPECT_EQ(plate->m_squadColor.size(), 1u);
  // Nothing has been assigned to the plate yet, so this is the answer of a fresh copy.
  EXPECT_TRUE(plate->IsEnemy());
}

}  // namespace
