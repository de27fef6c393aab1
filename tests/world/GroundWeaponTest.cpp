// The view of a weapon lying in the level (the content's template): its model under the pivot,
// the glow colour by slot type in the glow's own material, an unknown weapon's warning, the
// local player's pick-up reach through the real trigger, the item going away and the view's end.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/NetGame.h"
#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "content/BattleScenery.h"
#include "engine/Material.h"
#include "engine/testing/InputScope.h"
#include "game/Factory.h"
#include "game/GameSettings.h"
#include "game/WeaponController.h"
#include "game/WeaponView.h"
#include "staticdb/StaticDb.h"
#include "staticdb/WeaponEnums.h"
#include "staticdb/assets/WeaponsDb.h"
#include "tests/world/SceneryFixture.h"
#include "world/Weapon.h"

namespace worldtest {
namespace {

using engine::Color;
using engine::Vector3;
using Slot = MMO::DbProxy::StaticData::EWeaponSlotType;

constexpr float kStep = 0.02f;

TEST(GroundWeaponGlow, OneColourPerSlotTypeAndGreenForTheRest) {
  const Color red(1, 0, 0, 1), magenta(1, 0, 1, 1), yellow(1, 235.0f / 255, 4.0f / 255, 1),
      blue(0, 0, 1, 1), green(0, 1, 0, 1);
  // Types 0, 1 and 7 share red, and 4 and 5 share blue. The values 6, 8 and -1 have no colour of
  // their own and check the green fallback, including for a negative number.
  const std::pair<int32_t, Color> cases[] = {{0, red},    {1, red},   {7, red},  {2, magenta},
                                             {3, yellow}, {4, blue},  {5, blue}, {6, green},
                                             {8, green},  {-1, green}};
  for (const auto& [slot, colour] : cases) {
    const Color c = LevelObjects::Weapon::GlowColor(slot);
    EXPECT_EQ(c.r, colour.r) << slot;
    EXPECT_EQ(c.g, colour.g) << slot;
    EXPECT_EQ(c.b, colour.b) << slot;
    EXPECT_EQ(c.a, 1.0f) << slot;
  }
}

// Each test lays weapons with Lying, which goes through the same template and attach step as a
// real item, and then looks at the view's pivot, glow or reach. WeaponPerSlot picks the ids from
// the catalogue, so no test depends on a fixed weapon id.
class GroundWeaponTest : public ::testing::Test {
 protected:
  GroundWeaponTest() {
    // The registrations come before anything in the fixture or the tests loads an asset by name.
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
    content::RegisterAvatarViews();
    content::RegisterBattleScenery();
    net = NetGame::Create(Core::Game::Instance()->AsListener(), base::New<Core::GameSettings>());
    rules = engine::GameObject::Create("Rules")->AddComponent<QuietRules>();
    // The rules are set on the one shared game instance. The player test later reads LocalPlayer
    // from them.
    Core::Game::Instance()->Rules = engine::Ref<Core::IGameRules>(rules.get());
  }

  // A weapon item of that weapon id and its view at `at`.
  engine::Ref<LevelObjects::Weapon> Lying(int32_t weaponId, const Vector3& at) {
    // The snapshot and the item get the same new id. `items` keeps a pointer to the item while the
    // view is attached to it.
    auto snapshot = base::New<MMO::Common::ItemReplicationSnapshot>();
    snapshot->m_id = ++nextId;
    snapshot->m_weaponId = weaponId;
    items.push_back(
        base::New<Items::Weapon>(nextId, MMO::Common::EItemType::Weapon, net, nextId, snapshot));
    auto copy = engine::Instantiate(LevelObjects::Factory::Instance()->m_weaponInLevelView, at,
                                    engine::Quaternion::identity());
    auto view = copy->GetComponent<LevelObjects::Weapon>();
    // The model and the glow colour depend on the item's weapon id, so they appear with this call
    // and not with the instantiation. A test that changes a weapon's template has to do so before
    // calling Lying.
    view->AttachTo(items.back());
    return view;
  }

  // One weapon id of the catalogue per slot type.
  std::map<int32_t, int32_t> WeaponPerSlot() const {
    std::map<int32_t, int32_t> found;
    auto db = engine::Resources::Load<WeaponsDb>(std::string(WeaponsDb::RESOURCE_NAME));
    for (const auto& entry : db->db) {
      // Negative ids and ids without a static record are skipped, because the next line looks the
      // record up to learn its slot type.
      if (entry.id < 0 || !StaticDb::Instance().weapon->ContainsKey(entry.id)) continue;
      const int32_t slot = StaticDb::Instance().weapon->at(entry.id)->weapon_slot_type_id->Value();
      // emplace leaves an existing entry alone, so the first weapon found for a slot type stays.
      // The map is sorted by slot type, so begin() gives the weapon of the lowest one.
      found.emplace(slot, entry.id);
    }
    return found;
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  engine::testing::InputScope input;
  base::Ptr<NetGame> net;
  engine::Ref<QuietRules> rules;
  std::vector<base::Ptr<Items::Weapon>> items;
  // Raised before use, so the first item gets 501. That keeps clear of the id 5 given to the
  // player's avatar below.
  int32_t nextId = 500;
};

TEST_F(GroundWeaponTest, TheModelHangsUnderThePivotAndTheGlowShowsTheSlotType) {
  const auto perSlot = WeaponPerSlot();
  // With a nearly empty catalogue the loop below would pass after checking next to nothing, so at
  // least three slot types are required.
  ASSERT_GE(perSlot.size(), 3u);
  auto glowMaterial = engine::Resources::Load<engine::Material>("Battle/Materials/WeaponGlow");
  float x = 0;
  for (const auto& [slot, weaponId] : perSlot) {
    SCOPED_TRACE(weaponId);
    // The step of 10 places the weapons at x = 10, 20 and so on, so the views do not lie on top of
    // each other.
    auto view = Lying(weaponId, Vector3(x += 10, 0, 0));
    ASSERT_EQ(view->m_pivot->childCount(), 1);
    const engine::Transform& model = view->m_pivot->GetChild(0);
    EXPECT_TRUE(model.GetComponent<WeaponView>());
    EXPECT_EQ(model.localPosition(), Vector3::zero());
    EXPECT_EQ(model.localRotation(), engine::Quaternion::identity());
    EXPECT_EQ(model.localScale(), Vector3::one());
    const Color glow = view->m_effect->material()->GetColor("_TintColor");
    const Color expected = LevelObjects::Weapon::GlowColor(slot);
    EXPECT_EQ(glow.r, expected.r);
    EXPECT_EQ(glow.g, expected.g);
    EXPECT_EQ(glow.b, expected.b);
    EXPECT_EQ(view->Record()->id->Value(), weaponId);
  }
  // Each glow has its own material; the template's keeps its colour.
  EXPECT_EQ(glowMaterial->GetColor("_TintColor"), Color(1, 1, 1, 1));
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0) << log.AllText();
}

TEST_F(GroundWeaponTest, AWeaponWithoutAViewTemplateWarnsAndShowsNothing) {
  const auto perSlot = WeaponPerSlot();
  const int32_t weaponId = perSlot.begin()->second;
  auto controller = LevelObjects::Factory::Instance()->GetWeapon(weaponId);
  ASSERT_TRUE(controller);
  // This clears the view on the controller the factory hands out, so the weapon id is still in the
  // catalogue and only its view is missing. The warning calls the id unknown all the same.
  controller->GetComponent<WeaponController>()->m_viewPref = {};
  auto view = Lying(weaponId, Vector3(0, 0, 0));
  EXPECT_EQ(log.Messages(engine::LogType::Warning),
            (std::vector<std::string>{"Unknown weapon ID:" + std::to_string(weaponId)}));
  EXPECT_EQ(view->m_pivot->childCount(), 0);
  // The glow still has the template's white: without a model the colour is not set either.
  EXPECT_EQ(view->m_effect->sharedMaterial()->GetColor("_TintColor"), Color(1, 1, 1, 1));
}

// The weapons lie 8 units apart in z, and the player starts at x = 20, away from both. Each move
// sets the position and runs a frame, so the list changes through real trigger events.
TEST_F(GroundWeaponTest, TheLocalPlayerDrivingOverItHasItInReachUntilItLeavesOrTheWeaponGoes) {
  auto item = base::New<MyItem>(5, MMO::Common::EItemType::Avatar, net);
  auto player = LevelObjects::Factory::Instance()
                    ->InstanceObject("Player_Module", Vector3(20, 0, 0))
                    ->GetComponent<LevelObjects::Player>();
  player->AttachTo(item);
  const int32_t weaponId = WeaponPerSlot().begin()->second;
  auto a = Lying(weaponId, Vector3(0, 0, 0));
  auto b = Lying(weaponId, Vector3(0, 0, 8));
  loop.Frame(kStep);
  EXPECT_TRUE(rules->LocalPlayer == player);
  EXPECT_TRUE(player->ActivePickUpBonuses.empty());

  // Builds a new list from the player's current one on each call, so a result must not be kept
  // across a move.
  const auto inReach = [&] {
    std::vector<engine::Ref<LevelObjects::ItemView>> alive;
    for (const auto& v : player->ActivePickUpBonuses) alive.push_back(v);
    return alive;
  };
  player->transform().SetPosition(Vector3(0.5f, 0, 0));
  loop.Frame(kStep);
  ASSERT_EQ(inReach().size(), 1u);
  EXPECT_TRUE(inReach()[0] == a);
  // One step goes from weapon a straight to weapon b, so the exit from one and the enter to the
  // other must both be handled in the same frame.
  player->transform().SetPosition(Vector3(0, 0, 8));
  loop.Frame(kStep);
  ASSERT_EQ(inReach().size(), 1u);
  EXPECT_TRUE(inReach()[0] == b);
  // The midpoint is 4 units from each weapon and must be out of reach of both.
  player->transform().SetPosition(Vector3(0, 0, 4));
  loop.Frame(kStep);
  EXPECT_TRUE(inReach().empty());

  // The item going away takes it out of reach and puts the glow off.
  player->transform().SetPosition(Vector3(0, 0, 0));
  loop.Frame(kStep);
  ASSERT_EQ(inReach().size(), 1u);
  // No frame runs between this call and the checks: detaching the item has to clear the reach and
  // the glow at once, without waiting for a trigger exit.
  a->AttachTo(nullptr);
  EXPECT_TRUE(inReach().empty());
  EXPECT_FALSE(a->m_effect->enabled());

  // So does the view's end while the player stands on it.
  player->transform().SetPosition(Vector3(0, 0, 8));
  loop.Frame(kStep);
  ASSERT_EQ(inReach().size(), 1u);
  // Destruction gets a frame to take effect before the check. The player does not move, so the
  // entry has to go because the view ends, not because the player leaves. A dead entry left behind
  // would still count in the list.
  engine::Destroy(b->gameObject());
  loop.Frame(kStep);
  EXPECT_TRUE(player->ActivePickUpBonuses.empty());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0) << log.AllText();
}

}  // namespace
}  // namespace worldtest
