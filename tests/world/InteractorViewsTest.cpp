// Interactor views on the local player's real avatar view (the content's templates): the start
// effect, the jump's flight with its parachute, animation flag and foot effects and their end on
// removal, the speed trail, the shield under the model's effect bone, and removals after the
// model was rebuilt under the interactor or with the avatar gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/NetGame.h"
#include "client/ObjectsPool.h"
#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "content/BattleScenery.h"
#include "engine/Animator.h"
#include "engine/Find.h"
#include "engine/testing/InputScope.h"
#include "game/GameSettings.h"
#include "game/TankView.h"
#include "staticdb/ItemEnums.h"
#include "staticdb/StaticDb.h"
#include "tests/world/SceneryFixture.h"
#include "world/InteractorViews.h"

namespace worldtest {
namespace {

using engine::Vector3;
using Interactor = MMO::DbProxy::StaticData::EInteractorTypes;
using MMO::Common::PropertyTable;

// One frame's length. A 32nd of a second is exact in binary, so adding up frames brings no
// rounding error.
constexpr float kStep = 1.0f / 32.0f;

// A vehicle whose model is the mech (with foot bones), or one that is not.
int32_t Vehicle(bool mech) {
  // A row counts as the mech when its view_id is 0. The first row that fits is taken, so the tests
  // depend on no particular vehicle id.
  for (const auto& [id, row] : *StaticDb::Instance().vehicle)
    if ((row->view_id->Value() == 0) == mech) return static_cast<int32_t>(id);
  ADD_FAILURE() << "no such vehicle";
  // ADD_FAILURE doesn't stop the test, so the caller goes on with -1 and the test is already
  // marked as failed.
  return -1;
}

PropertyTable Spawn(int32_t vehicleId) {
  PropertyTable t;
  t.Add("vehicleId", vehicleId);
  t.Add("team", 1);
  t.Add("hp", 100);
  t.Add("hp.max", 100);
  return t;
}

// Puts a local player with the mech model in the scene before each test. The item takes the net
// and the player is attached to the item, so they are made in that order. Members are destroyed in
// reverse order of declaration, which lets the player and item references go before the net and
// the loop.
class InteractorViewsTest : public ::testing::Test {
 protected:
  InteractorViewsTest() {
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
    content::RegisterAvatarViews();
    content::RegisterBattleScenery();
    net = NetGame::Create(Core::Game::Instance()->AsListener(), base::New<Core::GameSettings>());
    rules = engine::GameObject::Create("Rules")->AddComponent<QuietRules>();
    Core::Game::Instance()->Rules = engine::Ref<Core::IGameRules>(rules.get());
    item = base::New<MyItem>(5, MMO::Common::EItemType::Avatar, net);
    player = LevelObjects::Factory::Instance()
                 ->InstanceObject("Player_Module", Vector3(10, 0, 10))
                 ->GetComponent<LevelObjects::Player>();
    // The view is attached and runs one frame before the item has any properties. The first
    // property set then names the vehicle, and one more frame passes before the test body begins.
    player->AttachTo(item);
    loop.Frame(kStep);
    SetProperties(Spawn(Vehicle(true)));
    loop.Frame(kStep);
  }

  // Each set carries a higher revision than the one before, starting at 1.
  void SetProperties(const PropertyTable& table) { item->OnSetPropertiesFromSv(table, ++revision); }

  // Adds the interactor through the item and finds its view among the player's direct children by
  // instance id. No frame runs in between, so the caller gets the view before it has started. The
  // result is empty if no view was made.
  engine::Ref<LevelObjects::InteractorView> Add(Interactor id, int32_t instance) {
    item->AddInteractor(*item, static_cast<int32_t>(id), instance);
    for (int i = 0; i < player->transform().childCount(); ++i) {
      auto view = player->transform().GetChild(i).GetComponent<LevelObjects::InteractorView>();
      if (view && view->InstanceId() == instance) return view;
    }
    return {};
  }
  void Remove(int32_t instance) { item->RemoveInteractor(*item, instance); }

  bool Flying() const {
    return player->Movement()->FlyMode() && player->Movement()->InParachuteMode();
  }
  // Asks for the view on each call, because a new vehicle replaces the model and its animator.
  bool FlyFlag() const { return player->View()->m_animator->GetBool("Fly_b"); }
  // The start effects in use.
  int StartEffects() const {
    // Pooled copies can exist without being in use, so Used() decides what counts, not mere
    // existence.
    int n = 0;
    for (const auto& copy : engine::FindObjectsOfType<World::ObjectInPool>(true))
      if (copy->Used() && copy->gameObject().name().find("InteractorStart") != std::string::npos)
        ++n;
    return n;
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  engine::testing::InputScope input;
  base::Ptr<NetGame> net;
  engine::Ref<QuietRules> rules;
  base::Ptr<MyItem> item;
  engine::Ref<LevelObjects::Player> player;
  int32_t revision = 0;
};

// Times the effect from both sides for each kind: after one frame and 2.9 seconds (about 2.93) it
// must still show, and 0.2 seconds later (about 3.13) it must be gone.
TEST_F(InteractorViewsTest, EachKindShowsTheStartEffectForThreeSeconds) {
  using View = engine::Ref<LevelObjects::InteractorView>;
  struct Case {
    Interactor id;
    const char* kind;
    bool (*isKind)(const View&);
  };
  // Kinds with no class of their own must match none of the four special views.
  const auto plain = [](const View& v) {
    return !v.As<LevelObjects::InteractorJump>() && !v.As<LevelObjects::ShieldInteractorView>() &&
           !v.As<LevelObjects::InteractorModuleMoveSpeed>() &&
           !v.As<LevelObjects::InteractorModuleRepair>();
  };
  const Case cases[] = {
      {Interactor::JUMP, "jump",
       [](const View& v) { return bool(v.As<LevelObjects::InteractorJump>()); }},
      {Interactor::SPEED, "speed",
       [](const View& v) { return bool(v.As<LevelObjects::InteractorModuleMoveSpeed>()); }},
      {Interactor::SHIELD, "shield",
       [](const View& v) { return bool(v.As<LevelObjects::ShieldInteractorView>()); }},
      {Interactor::MODULE_REPAIR, "repair",
       [](const View& v) { return bool(v.As<LevelObjects::InteractorModuleRepair>()); }},
      {Interactor::BURNING, "burning", plain},
      {Interactor::MASS_HEAL, "mass heal", plain}};
  // Each case gets its own instance id, 101 to 106, so Add can't pick up another case's view.
  int32_t instance = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto view = Add(c.id, ++instance);
    ASSERT_TRUE(view);
    EXPECT_TRUE(c.isKind(view));
    EXPECT_EQ(view->InteractorId(), static_cast<int32_t>(c.id));
    EXPECT_EQ(StartEffects(), 0) << "shown when the view starts";
    loop.Frame(kStep);
    EXPECT_EQ(StartEffects(), 1);
    loop.RunFor(2.9f, kStep);
    EXPECT_EQ(StartEffects(), 1);
    loop.RunFor(0.2f, kStep);
    EXPECT_EQ(StartEffects(), 0);
    // The view is removed before the next case, which expects to start from zero effects.
    Remove(instance);
    loop.Frame(kStep);
  }
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0) << log.AllText();
}

TEST_F(InteractorViewsTest, AJumpFliesWithItsParachuteUntilRemoved) {
  auto jump = Add(Interactor::JUMP, 7).As<LevelObjects::InteractorJump>();
  ASSERT_TRUE(jump);
  // Adding alone doesn't start the flight; that happens in the view's first frame.
  EXPECT_FALSE(Flying());
  loop.Frame(kStep);
  EXPECT_TRUE(Flying());
  EXPECT_TRUE(FlyFlag());
  // A foot effect on each foot bone, placed by the template's local values.
  const auto& bones = player->View()->m_footBones;
  ASSERT_EQ(bones.size(), 2u);
  ASSERT_EQ(jump->m_effects.size(), 2u);
  for (size_t i = 0; i < bones.size(); ++i) {
    EXPECT_EQ(jump->m_effects[i]->transform().parent(), bones[i]);
    EXPECT_EQ(jump->m_effects[i]->transform().localPosition(), Vector3(0, -0.1f, 0));
  }
  // A copy, because the removal destroys the view that owns the list.
  const auto effects = jump->m_effects;

  Remove(7);
  // The view, the fly modes and the animation flag end within the Remove call itself. The foot
  // effects are checked only after the next frame.
  EXPECT_FALSE(jump);
  EXPECT_FALSE(player->Movement()->FlyMode());
  EXPECT_FALSE(player->Movement()->InParachuteMode());
  EXPECT_FALSE(FlyFlag());
  loop.Frame(kStep);
  for (const auto& effect : effects) EXPECT_FALSE(effect);
}

// The trail uses two foot effects as the jump does, but must not set the player flying.
TEST_F(InteractorViewsTest, SpeedTrailsOnTheFeetUntilRemoved) {
  auto speed = Add(Interactor::SPEED, 8).As<LevelObjects::InteractorModuleMoveSpeed>();
  loop.Frame(kStep);
  ASSERT_EQ(speed->m_effects.size(), 2u);
  EXPECT_FALSE(Flying());
  const auto effects = speed->m_effects;
  Remove(8);
  loop.Frame(kStep);
  for (const auto& effect : effects) EXPECT_FALSE(effect);
}

TEST_F(InteractorViewsTest, TheShieldHangsUnderTheEffectBoneAndGoesWithTheInteractor) {
  auto shield = Add(Interactor::SHIELD, 9).As<LevelObjects::ShieldInteractorView>();
  ASSERT_TRUE(shield);
  // The bubble exists as soon as the shield is added. This reference is kept apart from the view
  // so that it can still be tested after the view has gone.
  auto bubble = shield->m_effect2Bone;
  ASSERT_TRUE(bubble);
  loop.Frame(kStep);
  EXPECT_EQ(bubble->transform().parent(), player->View()->m_effectBone);
  EXPECT_EQ(bubble->transform().localPosition(), Vector3::zero());
  EXPECT_EQ(bubble->transform().localScale(), Vector3(2.5f, 2.5f, 2.5f));
  Remove(9);
  loop.Frame(kStep);
  EXPECT_FALSE(bubble);
}

TEST_F(InteractorViewsTest, RemovalAfterTheModelWasRebuiltSkipsWhatWentWithTheOldModel) {
  auto jump = Add(Interactor::JUMP, 11).As<LevelObjects::InteractorJump>();
  auto shield = Add(Interactor::SHIELD, 12).As<LevelObjects::ShieldInteractorView>();
  loop.Frame(kStep);
  ASSERT_EQ(jump->m_effects.size(), 2u);
  // Kept to prove that the rebuild took place; without that check the test could pass with the old
  // model still there.
  const auto oldModel = player->View();
  // A second property set with another vehicle rebuilds the model under the interactors.
  SetProperties(Spawn(Vehicle(false)));
  loop.Frame(kStep);
  ASSERT_FALSE(oldModel);
  // The effects hung on the old model's bones and went with it, while the interactor views,
  // children of the player, live on holding empty references.
  for (const auto& effect : jump->m_effects) EXPECT_FALSE(effect);
  EXPECT_FALSE(shield->m_effect2Bone);
  Remove(11);
  Remove(12);
  loop.Frame(kStep);
  // Though its effects are already gone, removing the jump must still end the flight, which
  // belongs to the player's movement and not to the model.
  EXPECT_FALSE(player->Movement()->FlyMode());
  EXPECT_FALSE(player->Movement()->InParachuteMode());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0) << log.AllText();
  EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.AllText();
}

// Here the player's object is destroyed with three interactors still on it and no Remove call, so
// their views must go with it and log no exception.
TEST_F(InteractorViewsTest, TheAvatarGoingWithItsInteractorsIsQuiet) {
  Add(Interactor::JUMP, 13);
  Add(Interactor::SHIELD, 14);
  Add(Interactor::SPEED, 15);
  loop.Frame(kStep);
  engine::Destroy(player->gameObject());
  loop.Frame(kStep);
  loop.Frame(kStep);
  EXPECT_FALSE(player);
  EXPECT_TRUE(engine::FindObjectsOfType<LevelObjects::InteractorView>(true).empty());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0) << log.AllText();
}

}  // namespace
}  // namespace worldtest
