// The walking bot's behaviour states over real frames of its state machine: the idle re-ask, a
// patrol over a path to its end, the attack on both sides of its aim angle with its turn cap,
// and the order of its exit.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "tests/world/BotFixture.h"
#include "world/AiSimplePlayer.h"
#include "world/AiStates.h"

namespace world_test {
namespace {

using engine::Quaternion;
using engine::Vector3;
using LevelObjects::AI::AiControll;
using LevelObjects::AI::AiSimplePlayer;
using MMO::Common::EAiType;
using MMO::Common::Sv2Cl_AiChangeState;

constexpr int32_t kBot = 10;
constexpr int32_t kTarget = 20;

base::Ptr<Mathv::Vec3> Vec(Vector3 v) {
  return base::New<Mathv::Vec3>(v.x, v.y, v.z);
}

// Each test starts with a bot of team 2 at the origin, armed in slots 0 to 7; EnemyAt makes its
// targets in team 1, so the two sides differ. Tests change the bot by pushed events, run frames,
// then read the state name and log_.
class AiStatesTest : public BotFixture {
 protected:
  void SetUp() override {
    bot = Subscribe(kBot, EAiType::SimplePlayer, Vector3(0, 0, 0), {0, 1, 2, 3, 4, 5, 6, 7});
    SetProperties(kBot, 2);
    // This frame runs before the components are looked up and before the responder is set, so
    // requests sent during it are not in log_.
    loop.Frame();
    view = ViewOf(kBot);
    ASSERT_TRUE(view);
    controll = view->GetComponent<AiSimplePlayer>();
    ASSERT_TRUE(controll);
    // Every request with the engine's time and whether slot 0 was firing when it left.
    peer->SetResponder(MMO::Common::EType::Cl2Sv_AiRequest, [this](const auto& sent) {
      // The callback runs while a request is being sent, so it sees the weapon as it is at that
      // moment; reading it after the frame could not show which came first. It returns an empty
      // optional, so no scripted reply is given.
      auto request = sent.template As<Operations::Cl2Sv_AiRequest::Request>();
      WeaponController* main = Weapon(0);
      log_.push_back({static_cast<EAiReqType>(request->m_type), engine::Time::time(),
                      main && main->IsInFire(), engine::Time::frameCount()});
      return std::optional<client::testing::ScriptedPeer::Reply>();
    });
  }
  engine::Animator& Machine() const { return *controll->m_controller; }
  std::string State() const { return Machine().GetCurrentStateName(0); }
  // Gives null for a slot past the end of the list; the tests that use the result unchecked rely
  // on the eight slots equipped in SetUp.
  WeaponController* Weapon(size_t slot) const {
    const auto controllers = view->WeaponControllers();
    return slot < controllers.size() ? controllers[slot].get() : nullptr;
  }
  void Event(const Sv2Cl_AiChangeState& event) { Push(event); }
  // Push also services the client, so the event is delivered before this returns; the callers
  // still run frames before they check the state.
  void Path(std::vector<Vector3> points) {
    Sv2Cl_AiChangeState event = AiEvent(kBot, 12);
    event.newPath = base::New<Sv2Cl_AiChangeState::NewPath>();
    event.newPath->path = MMO::Common::NewList<base::Ptr<Mathv::Vec3>>();
    for (Vector3 p : points) event.newPath->path->push_back(Vec(p));
    Push(event);
  }
  // The tests pass -1 to take the target away, which brings the machine back to Idle on the next
  // frame.
  void Target(int32_t id) {
    Sv2Cl_AiChangeState event = AiEvent(kBot, 13);
    event.newTarget = base::New<Sv2Cl_AiChangeState::NewTarget>();
    event.newTarget->targetItemId = id;
    Push(event);
  }
  // A human enemy 10 units from slot 0's spawn point, `degrees` to the right of the bot's
  // forward, at the height where the aim is level.
  void EnemyAt(float degrees, int32_t id = kTarget) {
    Subscribe(id, EAiType::None, Vector3());
    SetProperties(id, 1);
    const Vector3 spawn = Weapon(0)->BulletSpawnPoint()->position();
    const Vector3 at = spawn + Quaternion::Euler(0, degrees, 0) * Vector3(0, 0, 10) - Vector3::up();
    ViewOf(id)->transform().SetPosition(at);
  }
  struct Sent {
    EAiReqType type;
    float time;
    bool firing;
    int frame;
  };
  std::vector<Sent> Of(EAiReqType type) const {
    std::vector<Sent> out;
    for (const Sent& s : log_)
      if (s.type == type) out.push_back(s);
    return out;
  }

  base::Ptr<ForeignItem> bot;
  engine::Ref<LevelObjects::ForeignPlayer> view;
  engine::Ref<AiSimplePlayer> controll;
  std::vector<Sent> log_;
};

TEST_F(AiStatesTest, IdleAsksForTheNextPointWhenMoreThanASecondHasPassed) {
  ASSERT_EQ(State(), "Idle");
  // With gaps of at most 1.05 s, asks come no later than about 1.05, 2.1 and 3.15 s, so four
  // seconds must hold three of them.
  loop.RunFor(4.0f, 0.05f);
  const auto asks = Of(EAiReqType::eNEED_NEXT_NAV_POINT);
  ASSERT_GE(asks.size(), 3u);
  for (size_t i = 1; i < asks.size(); ++i) {
    EXPECT_GT(asks[i].time - asks[i - 1].time, 1.0f);
    // The ask goes on the first frame past one second, so a gap can overshoot by at most one 0.05
    // s frame; 1e-4 allows for float rounding.
    EXPECT_LE(asks[i].time - asks[i - 1].time, 1.0f + 0.05f + 1e-4f);
  }
}

TEST_F(AiStatesTest, APatrolWalksEachPointInTurnThenBreaksAndAsks) {
  const std::vector<Vector3> points{Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 4)};
  // A value other than -1 is set first, so that the later check for -1 proves a reset and not an
  // untouched default.
  controll->SetCurrentTargetPointId(6);
  Path(points);
  std::vector<Vector3> destinations;
  bool walked = false;
  const bool back = loop.RunUntil(
      [&] {
        if (State() == "Patrol") {
          const Vector3 d = controll->NavAgent()->destination();
          // A destination is stored when it differs from the last one stored, so many frames
          // toward one point give one entry and the list can be compared with the path itself.
          if (destinations.empty() || destinations.back() != d) destinations.push_back(d);
          walked = walked || view->View()->m_animator->GetFloat("Speed_f") > 0.0f;
        }
        // The bot is still in Idle before the patrol begins; without the check for a recorded
        // destination the run could end there.
        return !destinations.empty() && State() == "Idle";
      },
      600, 0.02f);
  ASSERT_TRUE(back);
  EXPECT_EQ(destinations, points);
  EXPECT_TRUE(walked) << "the agent's speed reaches the model's animation";
  EXPECT_LT(Vector3::Distance(view->transform().position(), points.back()), 0.6f);
  EXPECT_TRUE(controll->m_path.empty());
  EXPECT_EQ(controll->CurrentTargetPointId(), -1);
  EXPECT_TRUE(controll->NavAgent()->isStopped());
  const auto asks = Of(EAiReqType::eNEED_NEXT_NAV_POINT);
  ASSERT_FALSE(asks.empty());
  // The run stops on the first frame seen back in Idle, so the frame count still names the frame
  // in which the patrol was left.
  EXPECT_EQ(asks.back().frame, engine::Time::frameCount()) << "leaving the patrol asks at once";

  // An empty patrol breaks at once.
  Machine().Play("Patrol");
  // The path was checked to be empty above, so the forced state has nothing to walk. One frame
  // enters it and the next sees it gone.
  loop.Frame();
  loop.Frame();
  EXPECT_EQ(State(), "Idle");
}

TEST_F(AiStatesTest, TheAttackFiresBelowTenDegreesAndEndsAboveTurningAtMostNinetyPerSecond) {
  struct Case {
    float degrees;
    bool fires;
  };
  // The angles lie close to ten on both sides of forward. The one short frame cannot carry a case
  // across the limit: -11 turned by 0.09 is still 10.91 away.
  for (const Case& c :
       {Case{9.0f, true}, Case{12.0f, false}, Case{-9.5f, true}, Case{-11.0f, false}}) {
    SCOPED_TRACE(c.degrees);
    // The case before has turned the bot slightly, and EnemyAt counts its degrees from the
    // identity rotation.
    view->transform().SetRotation(Quaternion::identity());
    EnemyAt(c.degrees);
    Target(kTarget);
    log_.clear();
    loop.Frame(0.001f);  // the frame enters the attack; a turn of at most 0.09 degrees
    ASSERT_EQ(State(), "SimpleAttack");
    ASSERT_EQ(log_.size(), 1u) << "one request a frame";
    EXPECT_EQ(log_[0].type,
              c.fires ? EAiReqType::eATTACK_TARGET_BEGIN : EAiReqType::eATTACK_TARGET_END);
    EXPECT_EQ(Weapon(0)->IsInFire(), c.fires);
    EXPECT_EQ(Weapon(7)->IsInFire(), c.fires);
    // Dropping the target ends the attack, so the next case, which uses the same target id, enters
    // it anew.
    Target(-1);
    loop.Frame(0.001f);
    ASSERT_EQ(State(), "Idle");
    EXPECT_FALSE(Weapon(0)->IsInFire());
  }
}

TEST_F(AiStatesTest, TheTurnIsCappedAndEveryAttackFrameSendsOneRequest) {
  EnemyAt(90.0f);
  Target(kTarget);
  // The entering frame is left out of the measured steps and its request is cleared from the log.
  loop.Frame(0.1f);
  ASSERT_EQ(State(), "SimpleAttack");
  log_.clear();
  float turned = 0.0f;
  for (int i = 0; i < 5; ++i) {
    const Quaternion before = view->transform().rotation();
    loop.Frame(0.1f);
    const float step = Quaternion::Angle(before, view->transform().rotation());
    // Ninety degrees a second over 0.1 s gives 9 a frame. Five such steps make 45, and with the
    // entering frame about 36 of the 90 degrees remain, so the requests below are still of the end
    // type.
    EXPECT_NEAR(step, 9.0f, 0.01f);
    turned += step;
  }
  EXPECT_EQ(log_.size(), 5u);
  for (const Sent& s : log_) EXPECT_EQ(s.type, EAiReqType::eATTACK_TARGET_END);
  // Far enough turned: aimed, and the rest of the way is no more than the cap allows.
  ASSERT_TRUE(loop.RunUntil([&] { return Weapon(0)->IsInFire(); }, 20, 0.1f));
  EXPECT_EQ(log_.back().type, EAiReqType::eATTACK_TARGET_BEGIN);
  // The aim is worked out again because turning the bot has moved the spawn point; the added unit
  // matches the one EnemyAt takes away.
  const Vector3 aim = ViewOf(kTarget)->transform().position() + Vector3::up() -
                      Weapon(0)->BulletSpawnPoint()->position();
  EXPECT_LT(Vector3::Angle(Weapon(0)->BulletSpawnPoint()->forward(), aim), 10.0f);
  EXPECT_GT(turned, 40.0f);
}

TEST_F(AiStatesTest, LeavingTheAttackStopsBothWeaponsBeforeItsEndRequest) {
  EnemyAt(0.0f);
  Target(kTarget);
  loop.RunFrames(3, 0.05f);
  ASSERT_EQ(State(), "SimpleAttack");
  ASSERT_TRUE(Weapon(0)->IsInFire());
  loop.RunFor(1.0f, 0.05f);  // past the first shot and the shoot delay
  // Cleared while the weapons still have a target, so that what follows in the log belongs to the
  // exit alone.
  log_.clear();
  Target(-1);
  loop.Frame(0.05f);
  ASSERT_EQ(State(), "Idle");
  const auto ends = Of(EAiReqType::eATTACK_TARGET_END);
  ASSERT_EQ(ends.size(), 1u);
  // The flag was taken as the request left, so false here means slot 0 had stopped before it was
  // sent.
  EXPECT_FALSE(ends[0].firing) << "the weapons stop first";
  EXPECT_FALSE(Weapon(7)->IsInFire());
  EXPECT_TRUE(Of(EAiReqType::eATTACK_TARGET_BEGIN).empty());
}

}  // namespace
}  // namespace world_test
