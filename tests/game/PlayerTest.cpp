// The local player's view: its model, speed, team and health from the properties, the controls
// turned into movement requests, its states, teleports and sounds.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/AvatarViews.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Vector4.h"
#include "engine/testing/InputScope.h"
#include "foundation/Achievements.h"
#include "foundation/Joystick.h"
#include "game/Camera3d.h"
#include "game/GameSettings.h"
#include "game/GsInventory.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "staticdb/StaticDb.h"
#include "tests/game/ArenaSupport.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using engine::Vector3;
using engine::Vector4;
using LevelObjects::Player;
using MMO::Common::EItemStates;
using MMO::Common::PropertyTable;
using Utils::Joystick::Joystick;

// Drives the player view from outside through three inputs: property tables and state changes sent
// through a recording item, values written to the static joystick store, and frames run by a loop.
// Results are read back from the view, its movement component, the requests the item recorded and
// the calls the rule view recorded. Order matters: the view is attached and started first, a
// property set then builds its model, and controls are read once a model exists. The frame step is
// a power of two, so frame times add up exactly and seconds are frames divided by 32.
constexpr float kStep = 1.0f / 32.0f;

// Appends each signal to a vector owned by the test, ignoring its parameters. The vector must
// outlive the achievement manager's hold on this object.
class SignalLog : public Achievements::IAchievement {
 public:
  explicit SignalLog(std::vector<Achievements::ESignal>* log) : m_log(log) {}
  void Init() override {}
  void OnSignal(Achievements::ESignal signal,
                const base::Ptr<Achievements::SignalParams>&) override {
    m_log->push_back(signal);
  }

 private:
  std::vector<Achievements::ESignal>* m_log;
};

class PlayerTest : public BattleViewsTest {
 protected:
  // The joystick store is static, so it is emptied here and again in the destructor to keep
  // control values from leaking between tests. The rules exist before the player attaches, because
  // attaching already notifies the rule view. No properties are sent yet, so each test begins
  // without a model.
  PlayerTest() {
    content::RegisterAvatarViews();
    Joystick::ClearAll();
    rules = MakeRules();
    item = base::New<RecordingItem>(5, net);
    auto copy =
        LevelObjects::Factory::Instance()->InstanceObject("Player_Module", Vector3(0, 0, 0));
    player = copy->GetComponent<Player>();
    player->AttachTo(item);
    loop.Frame(kStep);  // the rule view and the player start
  }
  ~PlayerTest() override { Joystick::ClearAll(); }

  // Sends a full property set. The revision is raised before each send and shared with Change, so
  // the item sees strictly increasing numbers whichever helper a test calls.
  void SetProperties(const PropertyTable& table) {
    revision += 1;
    item->OnSetPropertiesFromSv(table, revision);
  }
  // Sends one property as a change. The argument's type becomes the type of the stored value, so 2
  // and 2.0f are different inputs; the type error tests depend on this.
  void Change(const std::string& name, const MMO::Common::PropertyValue& value) {
    PropertyTable table;
    table.Add(name, value);
    revision += 1;
    item->OnChangePropertiesFromSv(table, revision);
  }
  // The true argument includes inactive children, so an old model that was merely hidden instead
  // of removed would still be counted.
  int ModelCount() const {
    return static_cast<int>(player->GetComponentsInChildren<LevelObjects::TankView>(true).size());
  }
  bool PainPlaying() const { return player->m_painSounds->Audio()->isPlaying(); }

  engine::testing::InputScope input;
  engine::Ref<RecordingRules> rules;
  base::Ptr<RecordingItem> item;
  // Declared after the item and the rules, so this reference is released before theirs.
  engine::Ref<Player> player;
  int32_t revision = 0;
};

// A complete first set for team 1 at full health: hp 100 of 100 gives a progress of 1. The vehicle
// id decides which model is built and the base speed.
PropertyTable Spawn(int32_t vehicleId) {
  PropertyTable t;
  t.Add("vehicleId", vehicleId);
  t.Add("team", 1);
  t.Add("hp", 100);
  t.Add("hp.max", 100);
  return t;
}

TEST_F(PlayerTest, AttachingTellsTheRuleViewAndClearsTheAttackValue) {
  // A nonzero value is planted so that the reset on attach can be seen.
  Joystick::SetValue("attack", Vector4(1, 1, 1, 1));
  auto other = base::New<RecordingItem>(6, net);
  ruleCalls.clear();
  player->AttachTo(other);
  EXPECT_EQ(ruleCalls, (std::vector<std::string>{"OnCreatePlayer"}));
  EXPECT_EQ(Joystick::GetValue("attack"), Vector4::zero());
  // The first item's events no longer reach the view.
  item->OnChangeState(EItemStates::Hide, EItemStates::Idle);
  EXPECT_EQ(ruleCalls.size(), 1u);
}

TEST_F(PlayerTest, TheFirstPropertySetBuildsTheModelAndTheSecondReplacesIt) {
  ruleCalls.clear();
  SetProperties(Spawn(18));
  ASSERT_TRUE(player->View());
  EXPECT_EQ(player->View()->VehicleId(), 18);
  EXPECT_EQ(player->View()->gameObject().layer(), 11);
  EXPECT_EQ(player->View()->m_bodyRenderer->gameObject().layer(), 9);
  // Inactive children are searched too, so no collider of the model may stay enabled, hidden or
  // not.
  for (const auto& collider : player->View()->GetComponentsInChildren<engine::Collider>(true))
    EXPECT_FALSE(collider->enabled());
  EXPECT_EQ(player->MoveSpeed(), 10.0f);
  EXPECT_EQ(player->HpProgress, 1.0f);
  EXPECT_EQ(ruleCalls, (std::vector<std::string>{"OnRespawnItemView", "OnCangePlayerTeam:1"}));
  EXPECT_EQ(log.Messages(engine::LogType::Log).back(), "Player - ChangeView success:18");
  EXPECT_EQ(player->Movement()->ItemView(), engine::Ref<LevelObjects::ItemView>(player.get()));
  // The first model brings the battle camera, which the player looks through.
  ASSERT_TRUE(player->Camera3d());
  EXPECT_EQ(Player::ActiveCamera3D, player->Camera3d());
  EXPECT_EQ(Player::ActiveCamera, player->Camera3d()->Camera());

  // Vehicle 40 has speed 0 in the table yet moves at 1, the same result that speed 7 gives in the
  // next test, so a slow row does not yield a zero move speed.
  SetProperties(Spawn(40));
  EXPECT_EQ(ModelCount(), 1);
  EXPECT_EQ(player->View()->VehicleId(), 40);
  EXPECT_EQ(player->MoveSpeed(), 1.0f) << "a turret's speed 0";
}

TEST_F(PlayerTest, MoveSpeedIsTheWholePartOfTheRealQuotient) {
  // This reference points into the shared static table, so writing it affects whatever reads row
  // 19 later. The old value is put back below, and the loop uses EXPECT rather than ASSERT so that
  // a failed case still reaches that restore.
  auto& speed = *StaticDb::Instance().vehicle->at(19)->speed;
  const int32_t kept = speed.Value();
  struct Case {
    int32_t speed;
    float moveSpeed;
  };
  for (Case c : {Case{150, 14.0f}, Case{7, 1.0f}, Case{111, 10.0f}, Case{100, 10.0f}}) {
    // The row is edited before the vehicle id is sent, because the id change is what makes the
    // player derive its speed again.
    speed.SetValue(c.speed);
    Change("vehicleId", 19);
    EXPECT_EQ(player->MoveSpeed(), c.moveSpeed) << c.speed;
  }
  speed.SetValue(kept);
  // A move_speed property sets the speed directly, replacing the one derived from the vehicle.
  Change("move_speed", 7);
  EXPECT_EQ(player->MoveSpeed(), 7.0f);
  // The property is a whole percentage: 150 becomes 1.5 and 33 becomes 0.33.
  Change("damage_mult", 150);
  EXPECT_EQ(player->DamageMult(), 1.5f);
  Change("damage_mult", 33);
  EXPECT_EQ(player->DamageMult(), 0.33f);
}

TEST_F(PlayerTest, TeamKillsAndTypeErrors) {
  std::vector<Achievements::ESignal> signals;
  Achievements::Manager::Instance().SetTasks({std::make_shared<SignalLog>(&signals)});
  ruleCalls.clear();
  Change("team", 2);
  // A string for the team is refused with an error log and leaves the rule view uncalled, so the
  // recorded calls still hold just the change to team 2.
  Change("team", base::NullableString("blue"));
  EXPECT_EQ(ruleCalls, (std::vector<std::string>{"OnCangePlayerTeam:2"}));
  EXPECT_EQ(log.Messages(engine::LogType::Error), (std::vector<std::string>{"Invalid type"}));
  // Zero kills raise no signal and an integer 1 raises one. The float 2.0f adds none, although the
  // number is higher, because its type is wrong.
  Change("kills", 0);
  EXPECT_TRUE(signals.empty());
  Change("kills", 1);
  Change("kills", 2.0f);
  EXPECT_EQ(signals, (std::vector<Achievements::ESignal>{Achievements::ESignal::KILL}));
  // The manager holds a SignalLog that points at the local vector, so it is dropped before that
  // vector goes out of scope.
  Achievements::Manager::DropInstance();
}

TEST_F(PlayerTest, APainSoundAtMostEveryOneAndAHalfSeconds) {
  SetProperties(Spawn(18));
  // Moves the clock beyond the 1.5 s limit before the first hit.
  loop.RunFrames(64, kStep);  // 2 s
  Change("hp", 80);
  EXPECT_EQ(player->HpProgress, 0.8f);
  EXPECT_TRUE(PainPlaying());
  // Stopped by hand so that a later playing state can only come from a new sound, not from the
  // rest of this one.
  player->m_painSounds->Audio()->Stop();
  loop.RunFrames(40, kStep);  // 1.25 s
  Change("hp", 60);
  EXPECT_FALSE(PainPlaying()) << "within 1.5 s of the last";
  // 40 + 10 frames are 50/32 = 1.5625 s since the sound that played, but just 10/32 = 0.3125 s
  // since the refused hit. The sound at hp 50 therefore also shows that a refused hit does not
  // restart the wait.
  loop.RunFrames(10, kStep);  // 1.5625 s after it
  Change("hp", 70);
  EXPECT_FALSE(PainPlaying()) << "health rose";
  Change("hp", 50);
  EXPECT_TRUE(PainPlaying());
  // Progress stays at 50/100 = 0.5 instead of becoming 0.1, since this set gives no maximum to
  // divide by.
  PropertyTable noMax;
  noMax.Add("hp", 10);
  SetProperties(noMax);
  EXPECT_EQ(player->HpProgress, 0.5f) << "without hp.max the view keeps its value";
}

TEST_F(PlayerTest, TheAutoAttackOptionFollowsItsSetting) {
  EXPECT_FALSE(player->m_autoAttackEnable) << "read at the start: absent reads off";
  // A stored 0 switches the option on, while a missing key reads as off, so the stored number
  // can't be treated as an ordinary boolean. The view picks up the new value when the event is
  // raised.
  engine::PlayerPrefs::SetInt(Core::GameSettings::KEY_AUTO_ATTACK, 0);
  Core::GameSettings::onChangeAutoAttack.Raise();
  EXPECT_TRUE(player->m_autoAttackEnable);
  player->AttachTo(nullptr);
  engine::PlayerPrefs::SetInt(Core::GameSettings::KEY_AUTO_ATTACK, 1);
  Core::GameSettings::onChangeAutoAttack.Raise();
  EXPECT_TRUE(player->m_autoAttackEnable) << "no longer followed once detached";
}

TEST_F(PlayerTest, ANewControllerOfTheActiveSlotAnnouncesTheActiveWeapon) {
  item->SetInventory(Core::Game::Instance()->CreateInventory(*item));
  auto inventory = player->Inventory();
  ASSERT_TRUE(inventory);
  int changes = 0;
  player->onChangeActiveWeapon.Add([&changes] { ++changes; });
  inventory->onInstantiateController.Raise(0);
  EXPECT_EQ(changes, 0) << "not followed before the equipment is ready";
  // The equipment event is what makes the player start following the inventory's controllers; the
  // same raise for slot 0 had no effect before it.
  item->onEquipInited.Raise();
  player->ActiveWeaponSlot = base::As<Core::Inventory::GsInventorySlot>(inventory->CreateSlot(0));
  ASSERT_TRUE(player->ActiveWeaponSlot);
  // Slot 1 is not the active one, so its new controller is not announced.
  inventory->onInstantiateController.Raise(1);
  EXPECT_EQ(changes, 0);
  inventory->onInstantiateController.Raise(0);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(player->IsValidActiveWeapon()) << "the slot holds no controller";
}

TEST_F(PlayerTest, ThePickUpListAndTheViewMode) {
  auto a = engine::GameObject::Create("WeaponA")->AddComponent<LevelObjects::ItemView>();
  auto b = engine::GameObject::Create("WeaponB")->AddComponent<LevelObjects::ItemView>();
  player->OnEnterToPickUpArea(engine::Ref<LevelObjects::ItemView>(a.get()));
  player->OnEnterToPickUpArea(engine::Ref<LevelObjects::ItemView>(b.get()));
  player->OnExitFromPickUpArea(engine::Ref<LevelObjects::ItemView>(a.get()));
  ASSERT_EQ(player->ActivePickUpBonuses.size(), 1u);
  EXPECT_EQ(player->ActivePickUpBonuses[0], engine::Ref<LevelObjects::ItemView>(b.get()));
  // Each call flips the aim state, so the second one returns to the normal view.
  EXPECT_TRUE(player->OnChangeViewMode());
  EXPECT_TRUE(player->InAim);
  player->OnChangeViewMode();
  EXPECT_FALSE(player->InAim);
  // 2 + (4 - 2) x 0.25 = 2.5.
  EXPECT_EQ(Player::Lerp(2, 4, 0.25f), 2.5f);
}

// ---- Controls ----

class PlayerControlsTest : public PlayerTest {
 protected:
  // The slab is 1 thick and centred at -0.5, so its top lies at height 0, where the player was
  // created. The model must exist before the landing frames run. If the grounded check fails,
  // gtest skips the test body.
  void SetUp() override {
    ground = Box("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    SetProperties(Spawn(18));
    loop.RunFrames(4, kStep);  // lands
    ASSERT_TRUE(player->Movement()->IsGrounded());
  }
  // One frame with the controls written just before it.
  void FrameWith(Vector4 move, float sprint = 0, float jump = 0) {
    Joystick::SetValue("move", move);
    if (sprint > 0) Joystick::SetValue("sprint", Vector4(sprint, 0, 0, 0));
    if (jump > 0) Joystick::SetValue("jump", Vector4(jump, 0, 0, 0));
    loop.Frame(kStep);
  }
  engine::Ref<engine::BoxCollider> ground;
};

// The request is a fraction of the full speed: 0.6 for walking, whether the stick is at 0.5 or 1,
// and 1.0 for sprinting, which needs no stick deflection.
TEST_F(PlayerControlsTest, AnyDeflectionAsksForTheSameSpeedAndSprintForFull) {
  struct Case {
    const char* name;
    Vector4 move;
    float sprint;
    float speed;
  };
  const std::vector<Case> cases = {
      {"half deflection", Vector4(0.5f, 0, 0, 0), 0, 0.6f},
      {"full deflection", Vector4(0, 1, 0, 0), 0, 0.6f},
      {"released", Vector4::zero(), 0, 0.0f},
      {"sprint on the ground", Vector4::zero(), 1, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWith(c.move, c.sprint);
    EXPECT_NEAR(player->Movement()->m_requestMove, c.speed, 1e-6f);
    EXPECT_EQ(player->Movement()->InSprint(), c.sprint > 0);
    EXPECT_EQ(Joystick::GetValue("sprint"), Vector4::zero()) << "cleared after reading";
  }
  EXPECT_EQ(Joystick::GetValue("move"), Vector4::zero()) << "the stick keeps its own value";
}

// Being in the air lowers the request to 0.6 even though the sprint flag is set, so the flag alone
// does not tell the requested speed.
TEST_F(PlayerControlsTest, SprintInTheAirAsksForTheWalkingSpeed) {
  FrameWith(Vector4::zero(), 0, 1);  // jump
  ASSERT_EQ(item->Of("Jump").size(), 1u);
  EXPECT_TRUE(player->m_jumpSounds->Audio()->isPlaying());
  // Gives the jump time to lift the mech off the ground; the checks below need it airborne.
  loop.RunFrames(3, kStep);
  ASSERT_FALSE(player->Movement()->IsGrounded());
  FrameWith(Vector4::zero(), 1);
  EXPECT_NEAR(player->Movement()->m_requestMove, 0.6f, 1e-6f);
  EXPECT_TRUE(player->Movement()->InSprint());
  FrameWith(Vector4::zero(), 0, 1);
  EXPECT_EQ(item->Of("Jump").size(), 1u) << "no jump from the air";
}

TEST_F(PlayerControlsTest, TheYawIsTheStickTurnedByTheObjectsRotation) {
  // Stick forward is yaw 0, and the object's 90 degrees are added, giving pi/2 = 1.5707964
  // radians. With the axis at -1 the stick part is -90 degrees, and -90 + 90 = 0.
  player->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  FrameWith(Vector4(0, 1, 0, 0));
  EXPECT_NEAR(player->Movement()->m_requestRotate, 1.5707964f, 1e-5f);
  input.input().SetAxis("Horizontal", -1.0f);
  FrameWith(Vector4::zero());  // the axis applies from this frame
  EXPECT_NEAR(player->Movement()->m_requestRotate, 0.0f, 1e-5f) << "left of east is north";
  // Stick and axis are summed: 1 + (-1) = 0, so no movement is requested.
  FrameWith(Vector4(1, 0, 0, 0));  // the stick cancels the axis
  EXPECT_EQ(player->Movement()->m_requestMove, 0.0f);
}

TEST_F(PlayerControlsTest, TheStickMovesTheMechAndItsReportsFollowIt) {
  // Drops requests recorded while landing, so the Move entries below come from this walk.
  item->requests.clear();
  // 32 frames make one second, so 0.6 x 10 gives about 6 units at most. The lower bound of 4
  // leaves room for a slower start.
  for (int i = 0; i < 32; ++i) FrameWith(Vector4(0, 1, 0, 0));
  const Vector3 at = player->transform().position();
  EXPECT_GT(at.z, 4.0f);
  EXPECT_LT(at.z, 6.5f) << "0.6 x 10 units per second";
  auto moves = item->Of("Move");
  ASSERT_FALSE(moves.empty());
  // The last report may trail the view but not lead it. At 6 units per second, the allowed gap of
  // 1 unit is about a sixth of a second.
  EXPECT_LE(moves.back().value.z, at.z);
  EXPECT_GT(moves.back().value.z, at.z - 1.0f);
  EXPECT_TRUE(player->m_soundWalk->isPlaying());
  EXPECT_FALSE(player->m_soundRun->isPlaying());
  EXPECT_GT(player->View()->m_animator->GetFloat("Speed_f"), 1.0f);
  EXPECT_EQ(player->View()->m_animator->GetFloat("MoveDirY"), 1.0f);
}

// ---- States and teleports ----

TEST_F(PlayerTest, StatesShowHideAndRespawnTheMech) {
  SetProperties(Spawn(18));
  int deaths = 0;
  Core::Game::Instance()->OnLocalPlayerDeath.Add([&deaths] { ++deaths; });
  auto capsule = player->GetComponent<engine::CharacterController>();

  // The first argument is the new state and the second the one being left.
  item->OnChangeState(EItemStates::Death, EItemStates::Idle);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(player->View()->m_animator->GetBool("Death"));

  // Written before hiding to show that a frame in the hidden state still discards the press, so it
  // can't fire as a jump after the respawn.
  Joystick::SetValue("jump", Vector4(1, 0, 0, 0));
  item->OnChangeState(EItemStates::Hide, EItemStates::Death);
  EXPECT_FALSE(player->View()->gameObject().activeSelf());
  EXPECT_FALSE(capsule->enabled());
  loop.Frame(kStep);
  EXPECT_EQ(Joystick::GetValue("jump"), Vector4::zero());

  ruleCalls.clear();
  // The item's position is set before the state changes, because leaving Hide places the view at
  // the position the item holds then.
  item->SetPosition(Vector3(5, 0, 5));
  item->OnChangeState(EItemStates::Idle, EItemStates::Hide);
  EXPECT_TRUE(player->View()->gameObject().activeSelf());
  EXPECT_TRUE(capsule->enabled());
  EXPECT_FALSE(player->View()->m_animator->GetBool("Death"));
  EXPECT_EQ(player->transform().position(), Vector3(5, 0, 5));
  EXPECT_EQ(ruleCalls, (std::vector<std::string>{"OnRespawnItemView"}));
  // No frame runs between the state change and this check, so equality means the request time was
  // reset during the respawn itself.
  EXPECT_EQ(player->Movement()->m_oldRequestTime, engine::Time::time());
}

TEST_F(PlayerTest, ATeleportPlacesAndTurnsTheViewAndLooksAhead) {
  SetProperties(Spawn(18));
  // The angle is a yaw in degrees. At 90 the look direction is (sin 90, 0, cos 90), so its x is 1.
  // The log prints the angle without padding zeros, as 90 and 12.5.
  item->Teleport(Vector3(3, 2, 1), 90.0f);
  EXPECT_EQ(log.Messages(engine::LogType::Log).back(), "90");
  EXPECT_EQ(player->transform().position(), Vector3(3, 2, 1));
  EXPECT_NEAR(player->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(player->Movement()->m_requestLook.x, 1.0f, 1e-5f);
  item->Teleport(Vector3(3, 2, 1), 12.5f);
  EXPECT_EQ(log.Messages(engine::LogType::Log).back(), "12.5");
}

TEST_F(PlayerTest, NothingRunsWithoutAModelOrAfterTheMatch) {
  // Sprint serves as a probe: reading the controls clears it, so a value that survives a frame
  // proves they were not read.
  Joystick::SetValue("sprint", Vector4(1, 0, 0, 0));
  loop.Frame(kStep);
  EXPECT_EQ(Joystick::GetValue("sprint"), Vector4(1, 0, 0, 0)) << "no model yet";
  SetProperties(Spawn(18));
  Core::Game::Instance()->IsEnd = true;
  loop.Frame(kStep);
  EXPECT_EQ(Joystick::GetValue("sprint"), Vector4(1, 0, 0, 0)) << "the match ended";
  // The end flag sits on the shared game object, so it is lowered again. The same pending sprint
  // is then consumed, which shows that the flag was what held it back.
  Core::Game::Instance()->IsEnd = false;
  loop.Frame(kStep);
  EXPECT_EQ(Joystick::GetValue("sprint"), Vector4::zero());
}

}  // namespace
}  // namespace game_test
