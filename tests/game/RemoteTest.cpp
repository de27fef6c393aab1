// Other players and bots: the replay of the server's moves, the models from the properties, the
// squad plates, the view range, the states, the leg-landing effects and the spawn capsule.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Format.h"
#include "client/ClientInventory.h"
#include "client/Rc.h"
#include "content/AvatarViews.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/Find.h"
#include "engine/Lighting.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/testing/Fakes.h"
#include "game/FinalPos.h"
#include "game/ForeignPlayer.h"
#include "game/GsInventory.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "game/RoboAnimationEffects.h"
#include "game/SpawnCell.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "game/WeaponSlot.h"
#include "game/WeaponView.h"
#include "staticdb/assets/VehicleDb.h"
#include "tests/game/ArenaSupport.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using Core::ForeignMovement;
using engine::Vector3;
using LevelObjects::ForeignPlayer;
using MMO::Common::EAiType;
using MMO::Common::EItemStates;
using MMO::Common::PropertyTable;

// Length of a frame in seconds, and also the time one OnFixedUpdate adds to a replay step. The
// frame counts below are derived from it: 250 frames are 5 s.
constexpr float kFixed = 0.02f;

// A name plate that writes every call into `calls`.
class TestPlate : public IObjectLable {
 public:
  BASE_DERIVED_MEMBERS(TestPlate, IObjectLable)
  std::vector<std::string> calls;
  void InitForSquad(const std::string& name) override { calls.push_back("InitForSquad:" + name); }
  void SetLevel(int32_t level) override { calls.push_back("Level:" + std::to_string(level)); }
  // The side is kept in a field and left out of `calls`, so the exact call lists expected below do
  // not have to account for it.
  void SetIsEnemy(bool enemy) override { isEnemy = enemy; }
  void SetHpProgress(float f) override { calls.push_back("Hp:" + base::ToText(f)); }
  void OnDeath() override { calls.push_back("OnDeath"); }
  void OnIdle() override { calls.push_back("OnIdle"); }
  void OnShowEmoji(const base::NullableString& tag) override {
    calls.push_back("Emoji:" + tag.ValueOrEmpty());
  }
  bool isEnemy = false;
};

// A bot controller that takes every look and records what reaches it.
class TestBot : public LevelObjects::AI::IAiControll {
 public:
  BASE_DERIVED_MEMBERS(TestBot, LevelObjects::AI::IAiControll)
  std::vector<std::string> calls;
  bool RequestLoock(const Vector3&) override {
    calls.push_back("RequestLoock");
    // Returning true tells the view that the bot has taken the look, and the view then does not
    // pass it on to its movement.
    return true;
  }
  void OnItemSetProperty() override { calls.push_back("OnItemSetProperty"); }
  void OnItemPropertyChanged(const std::string& name, const MMO::Common::PropertyValue&) override {
    calls.push_back("OnItemPropertyChanged:" + name);
  }
};

base::Ptr<MMO::Common::ItemMoved> Moved(Vector3 to, float dt) {
  auto moved = base::New<MMO::Common::ItemMoved>();
  moved->m_position = base::New<Mathv::Vec3>(to.x, to.y, to.z);
  // The time given here becomes the length of the replay step, in seconds: with 0.1, a physics
  // step of 0.02 s is a fifth of the way through it.
  moved->m_dt = dt;
  return moved;
}

// Sets the stage for remote avatars: the local player has id 1, stands at the origin and is on
// team 1. Distances below are measured from there, team 1 means a mate and team 2 an enemy. The
// usual order is Foreign for the item, View to attach a view to it, then a property set that
// initialises the view and builds its model.
class RemoteTest : public BattleViewsTest {
 protected:
  RemoteTest() {
    content::RegisterAvatarViews();
    rules = MakeRules();
    localItem = base::New<RecordingItem>(1, net);
    PropertyTable team;
    team.Add("team", 1);
    // The team is on the item before the player attaches to it, so it is already known when the
    // player and the rules start to use it.
    localItem->OnSetPropertiesFromSv(team, 1);
    local = LevelObjects::Factory::Instance()
                ->InstanceObject("Player_Module", Vector3())
                ->GetComponent<LevelObjects::Player>();
    local->AttachTo(localItem);
    rules->LocalPlayer = local;
    loop.Frame(kFixed);
  }

  base::Ptr<ForeignItem> Foreign(int32_t id, EAiType ai = EAiType::None,
                                 EItemStates state = EItemStates::Idle) {
    auto snapshot = base::New<MMO::Common::ItemReplicationSnapshot>();
    snapshot->m_state = static_cast<uint8_t>(state);
    snapshot->m_aiType = static_cast<uint8_t>(ai);
    auto item = base::New<ForeignItem>(id, MMO::Common::EItemType::Avatar, ai, net, id, snapshot);
    // The state is given twice, in the snapshot and on the item itself, so both agree when a view
    // attaches. Foreign does not call AddItem; a test that needs the battle context to make the
    // view does that itself.
    item->SetState(state);
    return item;
  }
  engine::Ref<ForeignPlayer> View(const base::Ptr<ForeignItem>& item, Vector3 at = Vector3(),
                                  const char* name = "ForeignPlayer") {
    auto view =
        LevelObjects::Factory::Instance()->InstanceObject(name, at)->GetComponent<ForeignPlayer>();
    // The view comes back attached but not initialised. Looks and weapon slot events are ignored
    // until the first property set arrives, and tests rely on this gap.
    view->AttachTo(item);
    return view;
  }
  static PropertyTable Props(int32_t vehicleId, int32_t team) {
    PropertyTable t;
    t.Add("vehicleId", vehicleId);
    t.Add("team", team);
    t.Add("name", base::NullableString("Wolf"));
    // Half of the maximum, which a plate shows as "Hp:0.5".
    t.Add("hp", 50);
    t.Add("hp.max", 100);
    return t;
  }
  // The vehicle whose skin the model wears.
  static engine::Ref<engine::Texture> Skin(const LevelObjects::TankView& model) {
    // A model is recognised by its body texture, so this tells two vehicles apart only if their
    // database entries name different textures.
    return model.m_bodyRenderer->material()->GetTexture("_MainTex");
  }
  static engine::Ref<engine::Texture> SkinOf(int32_t vehicleId) {
    for (const auto& entry : VehicleDb::Instance()->db)
      if (entry.id == vehicleId) return engine::Resources::Load<engine::Texture>(entry.texture);
    return {};
  }

  engine::Ref<RecordingRules> rules;
  base::Ptr<RecordingItem> localItem;
  engine::Ref<LevelObjects::Player> local;
};

// ---- The replay ----

class ReplayTest : public RemoteTest {
 protected:
  void SetUp() override {
    item = Foreign(20);
    movement = base::New<ForeignMovement>();
    avatar = MakeAvatar(Vector3(), movement, item);
    // The replay tests call OnFixedUpdate themselves, one call for one physics step. Their exact
    // step counts and times hold only if nothing else advances the queue.
    avatar.view->drive = false;
    loop.Frame(kFixed);
  }
  void Queue(int count, float length, Vector3 to = Vector3(1, 0, 0)) {
    // Moves enter through the same handler as the server's. They are queued only while there is a
    // local player and the item is alive; otherwise the handler places the avatar directly and
    // empties the queue.
    for (int i = 0; i < count; ++i) movement->OnItemMoved(*Moved(to, length));
  }
  Vector3 Where() const { return avatar.object->transform().position(); }

  base::Ptr<ForeignItem> item;
  base::Ptr<ForeignMovement> movement;
  Avatar avatar;
};

TEST_F(ReplayTest, OneStepMovesAFractionTowardItsTarget) {
  Queue(1, 0.1f, Vector3(1, 0, 0));
  movement->OnFixedUpdate();
  // A step of 0.02 s in a move of 0.1 s is a ratio of 0.2, but the avatar covers only 0.16 of the
  // unit, which is 0.8 of that share. The speed of 8.4 matches the remaining 0.84 units divided by
  // the 0.1 s length.
  EXPECT_NEAR(Where().x, 0.16f, 1e-6f);
  EXPECT_NEAR(movement->CurrSpeed().x, 8.4f, 1e-4f);
  EXPECT_EQ(movement->m_requestMove, 0.5f);
  EXPECT_EQ(movement->m_arSteps.front().m_timeInStep, kFixed);
  EXPECT_EQ(movement->m_moveReqTime, engine::Time::time());

  movement->m_arSteps.clear();
  avatar.object->transform().SetPosition(Vector3());
  // A tenth of a unit over a whole second stays well under the speed limit of 1, although the
  // avatar does have a target. The queue and position are reset first because the same movement
  // object is used again.
  Queue(1, 1.0f, Vector3(0.1f, 0, 0));
  movement->OnFixedUpdate();
  EXPECT_EQ(movement->CurrSpeed(), Vector3::zero()) << "below 1 unit per second counts as still";
  movement->OnFixedUpdate();
  EXPECT_EQ(movement->m_arSteps.size(), 1u) << "the last step stays, finished or not";
}

TEST_F(ReplayTest, ARatioOfExactlyOneIsNotFinished) {
  Queue(1, 0.04f, Vector3(1, 0, 0));
  Queue(1, 0.04f, Vector3(2, 0, 0));
  movement->OnFixedUpdate();
  movement->OnFixedUpdate();
  // Exact comparison works here because 0.02f + 0.02f is a doubling and gives 0.04f without
  // rounding. After two calls the ratio is 1 and the step stays; the third call takes it past 1,
  // removes it and spends its own 0.02 s on the next step.
  ASSERT_EQ(movement->m_arSteps.front().m_timeInStep, 0.04f);
  EXPECT_EQ(movement->m_arSteps.size(), 2u);
  movement->OnFixedUpdate();
  ASSERT_EQ(movement->m_arSteps.size(), 1u);
  EXPECT_EQ(movement->m_arSteps.front().m_timeInStep, kFixed) << "the next step advanced too";
  EXPECT_EQ(movement->m_arSteps.front().m_targetPos, Vector3(2, 0, 0));
}

TEST_F(ReplayTest, LongQueuesCatchUpAndTooLongOnesSnap) {
  struct Case {
    int queued;
    float advance;  // of the head step, -1 for a snap
  };
  // The cases sit on both edges: up to 20 queued steps advance by the normal 0.02 s, 21 to 100 by
  // 0.03 s, one and a half times as fast, and 101 gives up the replay.
  for (Case c :
       {Case{20, 0.02f}, Case{21, 0.03f}, Case{25, 0.03f}, Case{100, 0.03f}, Case{101, -1}}) {
    SCOPED_TRACE(c.queued);
    movement->m_arSteps.clear();
    avatar.object->transform().SetPosition(Vector3());
    Queue(c.queued - 1, 1.0f, Vector3(1, 0, 0));
    // The last step has a target of its own, so a snap shows that it goes to the newest position
    // and not to the head's. Lengths of 1 s keep the head from finishing, which is why the queue
    // size is unchanged in the other cases.
    Queue(1, 1.0f, Vector3(7, 0, 7));
    movement->OnFixedUpdate();
    if (c.advance < 0) {
      EXPECT_TRUE(movement->m_arSteps.empty());
      EXPECT_EQ(Where(), Vector3(7, 0, 7));
    } else {
      ASSERT_EQ(movement->m_arSteps.size(), static_cast<size_t>(c.queued));
      EXPECT_NEAR(movement->m_arSteps.front().m_timeInStep, c.advance, 1e-7f);
    }
  }
}

TEST_F(ReplayTest, AtMostTenFinishedStepsGoInOnePhysicsStep) {
  // Steps of zero length are finished as soon as they are looked at. The first call drops 10 of
  // the 16 and stops without moving; the second drops the other 5 and has the long step left to
  // move along.
  Queue(15, 0.0f, Vector3(1, 0, 0));
  Queue(1, 1.0f, Vector3(3, 0, 0));
  movement->OnFixedUpdate();
  EXPECT_EQ(movement->m_arSteps.size(), 6u);
  EXPECT_EQ(Where(), Vector3()) << "no move in a step that dropped ten";
  movement->OnFixedUpdate();
  EXPECT_EQ(movement->m_arSteps.size(), 1u);
  EXPECT_GT(Where().x, 0.0f);
}

TEST_F(ReplayTest, WithoutALocalPlayerOrWhileNotAliveMovesArePlacedDirectly) {
  // The queued steps are there to be thrown away. In each of the three situations the queue must
  // end up empty, otherwise old moves would pull the avatar back from its new place.
  Queue(3, 0.1f);
  rules->LocalPlayer = nullptr;
  movement->OnItemMoved(*Moved(Vector3(4, 0, 4), 0.1f));
  EXPECT_EQ(Where(), Vector3(4, 0, 4));
  EXPECT_TRUE(movement->m_arSteps.empty());

  rules->LocalPlayer = local;
  Queue(3, 0.1f);
  // Death itself is not expected to empty the queue; the next physics step does it. OnSpawn,
  // further down, empties it at once with the item alive.
  item->SetState(EItemStates::Death);
  movement->OnFixedUpdate();
  EXPECT_TRUE(movement->m_arSteps.empty());
  movement->OnItemMoved(*Moved(Vector3(5, 0, 5), 0.1f));
  EXPECT_EQ(Where(), Vector3(5, 0, 5));

  item->SetState(EItemStates::Idle);
  Queue(3, 0.1f);
  movement->OnSpawn();
  EXPECT_TRUE(movement->m_arSteps.empty());
}

// ---- Models and plates ----

TEST_F(RemoteTest, PlayersWearTheirVehicleAndBotsDrawOne) {
  auto player = Foreign(30);
  auto view = View(player);
  player->OnSetPropertiesFromSv(Props(19, 2), 1);
  ASSERT_TRUE(view->View());
  EXPECT_EQ(Skin(*view->View()), SkinOf(19));
  EXPECT_TRUE(view->m_bInited);
  player->OnSetPropertiesFromSv(Props(20, 2), 2);
  EXPECT_EQ(view->GetComponentsInChildren<LevelObjects::TankView>(true).size(), 1u)
      << "a second set replaces the model";
  EXPECT_EQ(Skin(*view->View()), SkinOf(20));
  EXPECT_FALSE(std::dynamic_pointer_cast<Core::AiForeignMovement>(view->Movement().shared()));

  auto random = std::make_shared<engine::testing::ScriptedRandom>();
  engine::Random::Install(random);
  struct Draw {
    std::vector<int> queued;
    int32_t model;
  };
  // The first draw decides the kind of model. Below 25 a second draw names the vehicle: 24 then 18
  // gives 18, and 0 then 24 gives 24. From 25 up the model is 49 and no second value is queued.
  // The vehicle 19 in the properties is ignored for bots.
  for (const Draw& d : {Draw{{24, 18}, 18}, Draw{{0, 24}, 24}, Draw{{25}, 49}, Draw{{99}, 49}}) {
    for (int v : d.queued) random->QueueInt(v);
    auto bot = Foreign(40 + d.model, EAiType::SimplePlayer);
    auto botView = View(bot, Vector3(), "AiForeignPlayer");
    bot->OnSetPropertiesFromSv(Props(19, 2), 1);
    EXPECT_EQ(Skin(*botView->View()), SkinOf(d.model)) << d.model;
    EXPECT_TRUE(std::dynamic_pointer_cast<Core::AiForeignMovement>(botView->Movement().shared()));
    EXPECT_EQ(botView->Movement()->ItemView(), engine::Ref<LevelObjects::ItemView>(botView.get()));
  }
  // The generator is global, so the scripted one is taken out before other tests draw from it.
  engine::Random::Install(nullptr);
}

TEST_F(RemoteTest, OnlySquadMatesGetAPlate) {
  auto plateTemplate = engine::Template::Create("Plate", [](engine::GameObject& root) {
    auto plate = root.AddComponent<TestPlate>();
    auto name = engine::GameObject::Create("Name");
    name->transform().SetParent(&root.transform(), false);
    plate->m_name = name->AddComponent<engine::Text>();
    plate->m_higthDistViewEnamyName = name->AddComponent<engine::Text>();
  });
  auto labels = engine::GameObject::Create("Labels");
  rules->m_lablesRoot = engine::Ref<engine::Transform>(labels->transform());
  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  rc->Group = base::New<Reseption::Group>(7, base::NullableString("Me"));
  // The member's id is 8, while the avatars below get ids 51 and 52, so a squad mate can only be
  // recognised by name. Both avatars are on team 1, which shows that sharing a team is not enough
  // for a plate.
  rc->Group->Members()[1] =
      base::New<Reseption::Group::MemberInfo>(8, base::NullableString("Wolf"));

  struct Case {
    const char* name;
    EAiType ai;
    bool plate;
    std::string shown;
  };
  int id = 50;
  for (const Case& c :
       {Case{"Wolf", EAiType::None, true, "Wolf"}, Case{"Stranger", EAiType::None, false, ""}}) {
    SCOPED_TRACE(c.name);
    auto item = Foreign(++id, c.ai);
    auto view = View(item);
    // The template must be set before the properties arrive, because the plate is made while they
    // are being applied.
    view->m_lablePref = plateTemplate;
    PropertyTable props = Props(19, 1);
    props.at("name") = base::NullableString(c.name);
    // No experience is shown as level 1, the "Level:1" in the call lists.
    props.Add("xp", 0);
    item->OnSetPropertiesFromSv(props, 1);
    ASSERT_EQ(static_cast<bool>(view->m_lable), c.plate);
    if (!c.plate) continue;
    auto* plate = dynamic_cast<TestPlate*>(view->m_lable.get());
    EXPECT_EQ(plate->transform().parentRaw(), &labels->transform());
    EXPECT_EQ(plate->Anchore, view->m_lableAnchore);
    EXPECT_EQ(plate->m_name->text(), c.shown);
    EXPECT_EQ(plate->m_higthDistViewEnamyName->text(), c.shown);
    // The health shows once with the state and once at the end of the set.
    EXPECT_EQ(plate->calls, (std::vector<std::string>{"InitForSquad:Wolf", "Level:1", "OnIdle",
                                                      "Hp:0.5", "Hp:0.5"}));
    plate->calls.clear();
    // Hiding switches the plate off without calling it, so it leaves no entry. Coming back to idle
    // repeats the level, the idle call and the health. The health appears once here, not twice,
    // because no property set follows.
    item->OnChangeState(EItemStates::Death, EItemStates::Idle);
    item->OnChangeState(EItemStates::Hide, EItemStates::Death);
    EXPECT_FALSE(plate->gameObject().activeSelf());
    item->OnChangeState(EItemStates::Idle, EItemStates::Hide);
    EXPECT_TRUE(plate->gameObject().activeSelf());
    item->OnShowEmoji.Raise(base::NullableString("smile"));
    EXPECT_EQ(plate->calls, (std::vector<std::string>{"OnDeath", "Level:1", "OnIdle", "Hp:0.5"}))
        << "no emoji without the battle client's own avatar";
  }
  // Clears the shared client so that its group does not make squad mates in later tests.
  Reseption::Rc::SetInstance(nullptr);
}

// ---- View range ----

TEST_F(RemoteTest, EnemiesBeyond150AreOutOfRangeAndTeamMatesNever) {
  struct Case {
    float distance;
    int32_t team;
    bool out;
  };
  int id = 60;
  // The limit is inclusive: an enemy at exactly 150 is still in range, at 150.5 no longer. The
  // same 150.5 with team 1 shows that the team decides, not the distance alone.
  for (Case c : {Case{150.0f, 2, false}, Case{150.5f, 2, true}, Case{150.5f, 1, false},
                 Case{1000.0f, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.distance) + " team " + std::to_string(c.team));
    auto item = Foreign(++id);
    auto view = View(item, Vector3(c.distance, 0, 0));
    item->OnSetPropertiesFromSv(Props(19, c.team), 1);
    // The range flag is worked out during a frame, not when the properties arrive. The move below
    // depends on it: out of range the avatar is placed and nothing is queued.
    loop.Frame(kFixed);
    EXPECT_EQ(view->IsOutOfViewRange, c.out);
    const Vector3 before = view->transform().position();
    item->Move(Moved(before + Vector3(0, 0, 3), 0.1f));
    if (c.out) {
      EXPECT_EQ(view->transform().position(), before + Vector3(0, 0, 3)) << "placed at once";
      EXPECT_TRUE(view->Movement()->m_arSteps.empty());
    } else {
      EXPECT_EQ(view->Movement()->m_arSteps.size(), 1u) << "replayed";
    }
  }
}

TEST_F(RemoteTest, AFarEnemyTurnedTeamMateComesBackInRange) {
  auto item = Foreign(70);
  auto view = View(item, Vector3(500, 0, 0));
  item->OnSetPropertiesFromSv(Props(19, 2), 1);
  loop.Frame(kFixed);
  ASSERT_TRUE(view->IsOutOfViewRange);
  PropertyTable team;
  team.Add("team", 1);
  // Only the team changes and the view stays 500 units away. The flag must therefore be worked out
  // again from the current team each time; a check made once at the first property set would leave
  // the mate out of range.
  item->OnChangePropertiesFromSv(team, 2);
  loop.Frame(kFixed);
  EXPECT_FALSE(view->IsOutOfViewRange);
}

// ---- States, teleports, looks ----

TEST_F(RemoteTest, TheSnapshotsStateAppliesAtAttachAndLaterStatesSwitchTheView) {
  auto item = Foreign(80, EAiType::None, EItemStates::Hide);
  auto view = View(item);
  auto capsule = view->GetComponent<engine::CharacterController>();
  EXPECT_FALSE(capsule->enabled()) << "hidden from the snapshot";
  item->SetState(EItemStates::Idle);
  item->OnSetPropertiesFromSv(Props(19, 2), 1);
  EXPECT_TRUE(capsule->enabled());
  // Without this frame the animator would not yet be driven, and the death flag checked below
  // would not be set by the state change.
  loop.Frame(kFixed);  // the view starts its animator driver
  ruleCalls.clear();

  item->OnChangeState(EItemStates::Death, EItemStates::Idle);
  EXPECT_TRUE(view->View()->m_animator->GetBool("Death"));
  item->OnChangeState(EItemStates::Hide, EItemStates::Death);
  EXPECT_FALSE(view->View()->gameObject().activeSelf());
  EXPECT_FALSE(capsule->enabled());
  // This step is planted to show that returning from Hide empties the replay queue. A leftover
  // step would drag the respawned avatar toward a position from its previous life.
  view->Movement()->m_arSteps.push_back({Vector3(1, 0, 0), 0, 1});
  item->OnChangeState(EItemStates::Idle, EItemStates::Hide);
  EXPECT_TRUE(view->View()->gameObject().activeSelf());
  EXPECT_TRUE(capsule->enabled());
  EXPECT_FALSE(view->View()->m_animator->GetBool("Death"));
  EXPECT_TRUE(view->Movement()->m_arSteps.empty());
  EXPECT_EQ(ruleCalls, (std::vector<std::string>{"OnRespawnItemView"}));

  // Visibility switches the whole object off, whereas the Hide state above switches off only the
  // model and the capsule and leaves the view's own object active.
  item->VisibilityChanged.Raise(*item, false);
  EXPECT_FALSE(view->gameObject().activeSelf());
  item->VisibilityChanged.Raise(*item, true);
  EXPECT_TRUE(view->gameObject().activeSelf());
}

TEST_F(RemoteTest, TeleportsRiseByTheFlyHeightAndLooksGoToTheBotFirst) {
  auto item = Foreign(90, EAiType::SimplePlayer);
  auto view = View(item, Vector3(), "AiForeignPlayer");
  item->LookTo(Vector3(1, 0, 0));
  EXPECT_EQ(view->Movement()->m_requestLoockRevisionId, 0) << "not initialised";
  item->OnSetPropertiesFromSv(Props(19, 2), 1);

  item->Teleport(Vector3(1, 2, 3), 180.0f);
  // The height of 2 becomes 2.25, so the fly height added on a teleport is 0.25; x and z are taken
  // as sent.
  EXPECT_EQ(view->transform().position(), Vector3(1, 2.25f, 3));
  EXPECT_NEAR(view->transform().eulerAngles().y, 180.0f, 1e-3f);

  item->LookTo(Vector3(1, 0, 0));
  EXPECT_EQ(view->Movement()->m_requestLoockRevisionId, 1);
  auto bot = view->gameObject().AddComponent<TestBot>();
  // The bot is connected after the first property set, so that set is missing from its calls. From
  // here on a single change reaches it with the property's name, and a whole set as one call
  // without names.
  view->AiControll = bot;
  item->LookTo(Vector3(0, 0, -1));
  EXPECT_EQ(view->Movement()->m_requestLoockRevisionId, 1) << "the bot took it";
  PropertyTable hp;
  hp.Add("hp", 10);
  item->OnChangePropertiesFromSv(hp, 2);
  item->OnSetPropertiesFromSv(Props(19, 2), 3);
  EXPECT_EQ(bot->calls, (std::vector<std::string>{"RequestLoock", "OnItemPropertyChanged:hp",
                                                  "OnItemSetProperty"}));
}

// ---- Leg-landing effects and the spawn capsule ----

TEST_F(RemoteTest, LegsRaiseDustOnlyWhileTheBodyIsSeen) {
  auto item = Foreign(95);
  auto view = View(item, Vector3(2, 0, 0));
  item->OnSetPropertiesFromSv(Props(19, 1), 1);
  loop.Frame(kFixed);  // the effects start
  auto effects = view->GetComponentInChildren<LevelObjects::Visual::RoboAnimationEffects>();
  ASSERT_TRUE(effects);
  ASSERT_TRUE(effects->m_Leg_L && effects->m_Leg_R);
  auto count = [] {
    int n = 0;
    for (const auto& go : engine::FindObjectsOfType<engine::ParticleSystem>())
      n += go->gameObject().name() == "LegLanding(Clone)";
    return n;
  };
  view->View()->m_animator->FireEvent("Walk_OnLegLandingL");
  ASSERT_EQ(count(), 1);
  view->View()->m_animator->FireEvent("Walk_OnLegLandingR");
  EXPECT_EQ(count(), 2);
  loop.RunFrames(60, kFixed);  // 1.2 s
  EXPECT_EQ(count(), 0) << "each copy lives a second";

  // With the body's renderer reported as unseen, the same event that raised dust above must leave
  // the count at 0.
  view->View()->m_bodyRenderer->SetIsVisibleForTest(false);
  view->View()->m_animator->FireEvent("Walk_OnLegLandingL");
  EXPECT_EQ(count(), 0);

  // The walk cycle fires both legs' events (a bot's: nothing else writes its speed).
  auto bot = Foreign(96, EAiType::SimplePlayer);
  auto botView = View(bot, Vector3(6, 0, 0), "AiForeignPlayer");
  bot->OnSetPropertiesFromSv(Props(19, 1), 1);
  loop.Frame(kFixed);
  botView->View()->m_animator->SetFloat("Speed_f", 1.0f);
  loop.RunFrames(40, kFixed);  // 0.8 s: into the walk and through one cycle
  // Each copy lives 1 s and only 0.8 s have passed, so dust from both legs is still there to be
  // counted together.
  EXPECT_GE(count(), 2);
}

TEST_F(RemoteTest, TheSpawnCapsuleOpensAfterFiveSecondsAndEndsTenLater) {
  auto capsule =
      engine::Instantiate(engine::Resources::Load<engine::Template>("Battle/SpawnCapsule"));
  auto cell = capsule->GetComponent<LevelObjects::SpawnCell>();
  const float start = cell->m_startTime;
  // The capsule is still closed after 250 frames, exactly 5 s, and opens on frame 251.
  loop.RunFrames(250, kFixed);  // 5 s
  EXPECT_FALSE(cell->m_animator->GetBool("open"));
  loop.Frame(kFixed);
  EXPECT_TRUE(cell->m_animator->GetBool("open"));
  // Together with the 251 frames before, this makes 750, or 15 s from the start: the cell still
  // runs. One more frame disables it, so both limits must be passed and not just reached.
  loop.RunFrames(499, kFixed);
  EXPECT_TRUE(cell->enabled());
  loop.Frame(kFixed);
  EXPECT_FALSE(cell->enabled());
  EXPECT_EQ(cell->m_startTime, start);
  cell->SetEnabled(true);  // again, from now
  EXPECT_GT(cell->m_startTime, start);
  loop.RunFrames(251, kFixed);
  EXPECT_TRUE(cell->m_animator->GetBool("open"));
}

TEST_F(RemoteTest, ThePodiumPlacesWinnersAndLosersOnTheirSides) {
  auto podium = engine::GameObject::Create("Podium")->AddComponent<LevelObjects::FinalPos>();
  for (int i = 0; i < 4; ++i) {
    auto place = engine::GameObject::Create("Place" + std::to_string(i));
    place->transform().SetPosition(Vector3(static_cast<float>(i) * 10, 0, 0));
    podium->m_positions.push_back(engine::Ref<engine::Transform>(place->transform()));
  }
  podium->SetTeamMove(true);
  // Four places are split in half: winners use places 0 and 1, losers start at place 2.
  EXPECT_EQ(podium->m_startTeamLoosersIndex, 2);
  // An index beyond the list falls back to the podium's own transform, so callers always get a
  // pivot.
  EXPECT_EQ(&podium->GetPivot(9), &podium->transform());

  std::vector<engine::Ref<ForeignPlayer>> views;
  for (int32_t id : {101, 102}) {
    auto item = Foreign(id);
    net->AddItem(item);  // the battle context makes the view
    item->OnSetPropertiesFromSv(Props(19, 2), 1);
    const Core::ItemUserData* data = Core::ItemUserData::From(item->UserData());
    ASSERT_TRUE(data);
    // The view was made by the battle context and is found through the item's user data. The
    // podium takes this link away when it adds the avatar, so the views have to be collected
    // before that.
    views.push_back(data->transform->GetComponent<ForeignPlayer>());
    ASSERT_TRUE(views.back()->View());
  }
  loop.Frame(kFixed);
  podium->Add(101, true);
  podium->Add(102, false);
  podium->Add(999, true);  // no such avatar: only the place is used
  EXPECT_EQ(views[0]->transform().parentRaw(), podium->m_positions[0].get());
  EXPECT_EQ(views[1]->transform().parentRaw(), podium->m_positions[2].get());
  // The model is moved to the place as well as the view, so it no longer hangs under the view it
  // belonged to.
  EXPECT_EQ(views[1]->View()->transform().parentRaw(), podium->m_positions[2].get());
  EXPECT_EQ(views[1]->transform().position(), Vector3(20, 0, 0));
  EXPECT_FALSE(views[0]->View()->m_animator->GetBool("Death"));
  EXPECT_TRUE(views[1]->View()->m_animator->GetBool("Death")) << "losers lie down";
  base::Ptr<Item> item;
  ASSERT_TRUE(net->TryGetItem(MMO::Common::EItemType::Avatar, 101, item));
  EXPECT_FALSE(item->UserData().has_value()) << "the battle context no longer releases it";
  // Winner 101 took place 0 and the unknown 999 used up place 1, which makes 2. The losers' index
  // counts from their own start: one loser gives 1, and that loser stands on place 2 + 0.
  EXPECT_EQ(podium->m_indexTeamWinner, 2);
  EXPECT_EQ(podium->m_indexTeamLoosers, 1);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// ---- The active weapon ----

// A remote enemy named by its item's user data, as the battle context does, so that its battle
// inventory makes controllers on its model.
class RemoteWeaponTest : public RemoteTest {
 protected:
  // Slot ids, which double as the values sent in "$wpn_atv".
  static constexpr int32_t kAuto1 = 0;
  static constexpr int32_t kPistol = 1;

  void Make(int32_t id) {
    item = Foreign(id);
    view = View(item, Vector3(0, 0, 5));
    // This link has to exist before Equip runs, because the inventory finds the model for its
    // weapon controllers through it.
    item->SetUserData(Core::ItemUserData{engine::Ref<engine::Transform>(view->transform())});
  }
  void Equip() {
    auto equip = base::New<AvatarItem::EquipMap::element_type>();
    for (auto [slot, weaponId] : {std::pair{kAuto1, 14}, std::pair{kPistol, 15}}) {
      auto info = base::New<MMO::Common::ItemEquipmentSlotInfo>();
      info->m_weaponId = weaponId;
      info->m_params = base::New<MMO::Common::ItemEquipmentWeaponParams>();
      info->m_params->m_armoredBullets = 5;
      info->m_params->m_storageBullets = 20;
      info->m_upgrades = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
      equip->Add(slot, info);
    }
    item->InitEquip(*net, equip);
  }
  engine::Ref<WeaponController> ControllerOf(int32_t slotId) const {
    auto slot = base::As<Core::Inventory::GsInventorySlot>(item->Inventory()->GetSlot(slotId));
    // Gives an empty reference when the slot is absent or is not a battle slot, so tests can also
    // ask before the equipment exists.
    return slot ? slot->Controller() : engine::Ref<WeaponController>();
  }
  bool OnTheModelsActiveSlot(const WeaponController& weapon) const {
    // The flag alone is not enough: the weapon's view must exist and hang directly under the
    // model's active slot, so a weapon marked as equipped but left on its own slot fails.
    return weapon.IsEquipped && weapon.View() &&
           weapon.View()->transform().parentRaw() == &view->View()->m_activeWeapon->transform();
  }
  engine::Animator& Animator() const { return *view->View()->m_animator; }

  base::Ptr<ForeignItem> item;
  engine::Ref<ForeignPlayer> view;
};

TEST_F(RemoteWeaponTest, TheActiveSlotFollowsWpnAtvAndTheSlotEventOnceInitialised) {
  Make(90);
  Equip();
  // The equipment is already there, so the only reason to ignore this event is that no property
  // set has come yet.
  item->onChangeActiveWeaponSlot.Raise(kAuto1);
  EXPECT_FALSE(view->ActiveWeapon) << "not initialised yet";

  PropertyTable props = Props(19, 2);
  props.Add("$wpn_atv", kPistol);
  item->OnSetPropertiesFromSv(props, 1);
  const engine::Ref<WeaponController> pistol = ControllerOf(kPistol);
  const engine::Ref<WeaponController> auto1 = ControllerOf(kAuto1);
  ASSERT_TRUE(pistol && auto1);
  EXPECT_EQ(view->ActiveWeapon, pistol);
  EXPECT_TRUE(OnTheModelsActiveSlot(*pistol));

  // The replicated property raises the slot event: the old weapon goes back to its slot.
  PropertyTable change;
  // Only the property is changed here and no event is raised by hand, so the switch shows that the
  // item turns the new value into a slot event.
  change.Add("$wpn_atv", kAuto1);
  item->OnChangePropertiesFromSv(change, 2);
  EXPECT_EQ(view->ActiveWeapon, auto1);
  EXPECT_TRUE(OnTheModelsActiveSlot(*auto1));
  EXPECT_FALSE(pistol->IsEquipped);

  // A slot that is not in the inventory changes nothing.
  item->onChangeActiveWeaponSlot.Raise(5);
  EXPECT_EQ(view->ActiveWeapon, auto1);
  EXPECT_TRUE(auto1->IsEquipped);
}

TEST_F(RemoteWeaponTest, OnlyAnIntegerWpnAtvChoosesAWeaponAndTheFramePicksItUpLater) {
  struct Case {
    const char* name;
    MMO::Common::PropertyValue value;
    bool chosen;
  };
  int32_t id = 100;
  // The text "1" and the float 1.0 stand for the same number as the pistol's slot. They are
  // refused for their type alone and are not converted.
  for (const Case& c :
       {Case{"integer", int32_t{kPistol}, true}, Case{"text", base::NullableString("1"), false},
        Case{"float", 1.0f, false}}) {
    SCOPED_TRACE(c.name);
    Make(++id);
    PropertyTable props = Props(19, 2);
    props.Add("$wpn_atv", c.value);
    // The properties come before the equipment: no battle slot yet.
    item->OnSetPropertiesFromSv(props, 1);
    EXPECT_FALSE(view->ActiveWeapon);
    Equip();
    // The choice could not be made when the properties came, since the slot had no controller. The
    // frame tries again, so the two messages may arrive in either order.
    loop.Frame(kFixed);
    if (c.chosen) {
      EXPECT_EQ(view->ActiveWeapon, ControllerOf(kPistol)) << "the frame takes it";
      EXPECT_TRUE(OnTheModelsActiveSlot(*ControllerOf(kPistol)));
    } else {
      EXPECT_FALSE(view->ActiveWeapon);
    }
  }
}

TEST_F(RemoteWeaponTest, TheAnimatorShowsTheWeaponAndRunningPutsItAway) {
  Make(110);
  Equip();
  PropertyTable props = Props(19, 2);
  props.Add("$wpn_atv", kPistol);
  item->OnSetPropertiesFromSv(props, 1);
  loop.Frame(kFixed);
  WeaponController& weapon = *view->ActiveWeapon;
  // The value only has to differ from 0, which the animator gets while the avatar runs, so the two
  // cases can be told apart.
  weapon.m_animationItemId = 3;
  weapon.BaseWeapon()->ChangeState(Weapon::BaseWeapon::EWeaponState::FIRE, 5, 20);
  loop.Frame(kFixed);
  EXPECT_EQ(Animator().GetInteger("WeaponType_int"), 3);
  ASSERT_TRUE(weapon.IsInFire()) << "the server's fire state";
  EXPECT_TRUE(Animator().GetBool("Shoot_b"));
  EXPECT_FALSE(Animator().GetBool("Reload_b"));
  weapon.BaseWeapon()->ChangeState(Weapon::BaseWeapon::EWeaponState::RELOAD, 0, 20);
  loop.Frame(kFixed);
  EXPECT_FALSE(Animator().GetBool("Shoot_b"));
  EXPECT_TRUE(Animator().GetBool("Reload_b")) << "reloading with bullets in storage";
  // The state is still RELOAD and only the storage has gone from 20 to 0. The animator flag
  // therefore depends on both the state and the stored bullets.
  weapon.BaseWeapon()->ChangeState(Weapon::BaseWeapon::EWeaponState::RELOAD, 0, 0);
  loop.Frame(kFixed);
  EXPECT_FALSE(Animator().GetBool("Reload_b")) << "nothing left to reload";

  weapon.BaseWeapon()->ChangeState(Weapon::BaseWeapon::EWeaponState::IDLE, 5, 20);
  weapon.BaseWeapon()->ChangeState(Weapon::BaseWeapon::EWeaponState::FIRE, 5, 20);
  // Firing is confirmed right before the run starts, so the later false can only come from putting
  // the weapon away.
  ASSERT_TRUE(weapon.IsInFire());
  // A request of 1 counts as running and hides the weapon. The 0.5 used further down is a walk,
  // the same value the replay requests, and lets the weapon come back.
  view->Movement()->RequestMove(1.0f);
  loop.Frame(kFixed);
  EXPECT_EQ(Animator().GetInteger("WeaponType_int"), 0) << "running";
  EXPECT_FALSE(weapon.IsEquipped);
  EXPECT_FALSE(weapon.IsInFire()) << "put away, it stops firing";
  EXPECT_EQ(weapon.View()->transform().parentRaw(), &weapon.Slot->transform())
      << "back on its own slot";

  view->Movement()->RequestMove(0.5f);
  loop.Frame(kFixed);
  EXPECT_EQ(Animator().GetInteger("WeaponType_int"), 3);
  EXPECT_TRUE(OnTheModelsActiveSlot(weapon)) << "equipped again";
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The ground's lightmap reaches the body, the hat and the weapon views at the probe's interval:
// 0.3 s below quality level 2, else 2 s.
TEST_F(RemoteWeaponTest, TheLightmapProbeLightsBodyHatAndWeaponsAtItsInterval) {
  // The quality level is global and both passes of the loop change it, so the starting value is
  // kept and put back at the end.
  const int startQuality = engine::QualitySettings::GetQualityLevel();
  auto first = engine::Texture2D::Create("Lightmap-0", 4, 4);
  auto second = engine::Texture2D::Create("Lightmap-1", 4, 4);
  engine::LightmapSettings::lightmaps = {{engine::Ref<engine::Texture2D>(first.get()), {}}};
  auto ground = Box("Ground", Vector3(0, -1, 5), Vector3(20, 1, 20));
  // Index 0 points at the only entry in the lightmap list, which is how the probe gets from the
  // ground under the avatar to a texture.
  ground->gameObject().AddComponent<engine::MeshRenderer>()->SetLightmapIndex(0);
  Make(120);
  Equip();
  PropertyTable props = Props(19, 2);
  props.Add("$wpn_atv", kAuto1);
  props.Add("hatId", 36);
  item->OnSetPropertiesFromSv(props, 1);
  // The lightmap coordinates expected below are this position's x and z, 1.5 and 5.
  view->transform().SetPosition(Vector3(1.5f, 0, 5));
  ASSERT_TRUE(view->View()->Hat());
  // The hat's and the weapon views' renderers take a material of their own.
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::vector<engine::Ref<engine::Renderer>> bare = {
      view->View()->Hat()->GetComponent<engine::Renderer>()};
  for (int32_t slot : {kAuto1, kPistol})
    for (const auto& r :
         ControllerOf(slot)->View()->GetComponentsInChildren<engine::Renderer>(true))
      bare.push_back(r);
  for (const auto& r : bare) {
    if (r->sharedMaterial()) continue;
    // The renderer is given only a reference, so the `materials` list has to own these for as long
    // as the test uses them.
    materials.push_back(engine::Material::Create(r->name(), "Mobile/Diffuse"));
    r->SetSharedMaterial(engine::Ref<engine::Material>(materials.back().get()));
  }

  auto lit = [&](const engine::Texture2D& texture) {
    std::vector<engine::Renderer*> renderers = {
        view->View()->m_bodyRenderer.get(),
        view->View()->Hat()->GetComponent<engine::Renderer>().get()};
    for (int32_t slot : {kAuto1, kPistol})
      for (const auto& r :
           ControllerOf(slot)->View()->GetComponentsInChildren<engine::Renderer>(true))
        renderers.push_back(r.get());
    for (engine::Renderer* r : renderers) {
      if (!r->material()) {
        ADD_FAILURE() << r->name() << " has no material";
        return false;
      }
      if (r->material()->GetTexture("_LightmapSample").get() != &texture) return false;
      if (r->material()->GetVector("_LightmapUV") != engine::Vector4(1.5f, 5, 0, 0)) return false;
    }
    // The body and the hat make two. Asking for more than three means that at least two weapon
    // renderers were checked, so the test cannot pass on models without any.
    return renderers.size() > 3;
  };
  for (auto [quality, interval] : {std::pair{0, 0.3f}, std::pair{2, 2.0f}}) {
    SCOPED_TRACE(quality);
    engine::QualitySettings::SetQualityLevel(quality);
    engine::LightmapSettings::lightmaps[0].lightmapColor =
        engine::Ref<engine::Texture2D>(first.get());
    const float before = view->m_oldLightmapsUpdateTime;
    // Waits for a probe to happen, so that the measurement starts at the beginning of an interval.
    // 200 frames are 4 s, twice the longer interval, and the loop cannot hang if no probe comes.
    for (int i = 0; i < 200 && view->m_oldLightmapsUpdateTime == before; ++i) loop.Frame(kFixed);
    ASSERT_TRUE(lit(*first));
    const float stamp = view->m_oldLightmapsUpdateTime;
    // Swapping the texture right after a probe makes the next one visible: until it runs, the
    // renderers must keep the first texture.
    engine::LightmapSettings::lightmaps[0].lightmapColor =
        engine::Ref<engine::Texture2D>(second.get());
    // The condition looks one frame ahead and stops before the frame in which the probe may fall
    // due. The margin of 0.001 s absorbs rounding in the summed frame times, which could otherwise
    // let that frame run inside the loop.
    while (engine::Time::time() + kFixed - stamp < interval - 1e-3f) {
      loop.Frame(kFixed);
      ASSERT_TRUE(lit(*first)) << "not yet due";
    }
    for (int i = 0; i < 3 && view->m_oldLightmapsUpdateTime == stamp; ++i) loop.Frame(kFixed);
    EXPECT_TRUE(lit(*second));
    EXPECT_GE(view->m_oldLightmapsUpdateTime - stamp, interval);
    // A probe can only happen on a frame, so it may come up to one frame after the interval ends.
    // The extra half frame leaves room for rounding: at 0.3 s the measured gap must stay below
    // 0.33 s.
    EXPECT_LT(view->m_oldLightmapsUpdateTime - stamp, interval + kFixed * 1.5f);
  }
  engine::QualitySettings::SetQualityLevel(startQuality);
}

}  // namespace
}  // namespace game_test
