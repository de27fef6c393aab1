// The movement controllers: the motion model case by case, the revision thresholds, jumps, the
// parachute's end, the local player's request rates with and without network trouble, the aim
// bones and the turn of other avatars.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "game/ItemUserData.h"
#include "game/PlayerMovement.h"
#include "game/TankView.h"
#include "tests/game/ArenaSupport.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using Core::BaseVehicleMovement;
using Core::PlayerMovement;
using engine::Vector3;

constexpr float kDt = 0.02f;

// Compares each axis on its own, so a failure shows which part of the motion is off. The default
// tolerance is far smaller than one frame's motion in the tables below.
void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Offers a local avatar in two ways: driven by the frame, as in the game, or with its drive off,
// so that a test can call CalcMotion itself and read a single result.
class MovementTest : public BattleViewsTest {
 protected:
  base::Ptr<RecordingItem> LocalItem(int32_t id = 1) { return base::New<RecordingItem>(id, net); }
  // A local avatar standing on the ground, not driven by the frame, and one frame of kDt run
  // (so the frame time reads kDt).
  Avatar Standing(const base::Ptr<BaseVehicleMovement>& movement, const Vector3& at) {
    Avatar a = MakeAvatar(at, movement, LocalItem());
    // With the drive on, the view would run the movement in each frame and use up the state the
    // test is about to set.
    a.view->drive = false;
    loop.Frame(kDt);
    // The character controller knows of ground contact from its last move, so a small push
    // downward is needed before it counts as grounded.
    a.controller->Move(Vector3(0, -0.05f, 0));
    return a;
  }
};

// ---- The motion model ----

struct MotionCase {
  const char* name;
  Vector3 at;     // where the avatar stands (y 1: on the ground)
  bool grounded;  // touched the ground once before
  // Runs after the requested speed was set to 0.6, so a case can replace that speed as well as
  // switch modes.
  std::function<void(BaseVehicleMovement&)> setUp;
  Vector3 motion;
};

// Forward motion is 0.6 x 10 x 0.02 = 0.12 and gravity is -9.81 x 0.02 = -0.1962. A jump speed of
// 17 adds 0.34 upward, leaving 0.1438. In the air without a parachute there is no forward motion.
// Hovering adds 0.3 upward at height 5, which gives 0.1038, half of that at height 12, and nothing
// at 15, where gravity alone remains.
TEST_F(MovementTest, CalcMotionCaseByCase) {
  Arena arena;
  // Move speed 10, frame 0.02 s, gravity -9.81, requested speed 0.6, heading +z.
  const std::vector<MotionCase> cases = {
      {"ground", Vector3(0, 1, 0), true, [](BaseVehicleMovement&) {}, Vector3(0, -0.1962f, 0.12f)},
      {"jump arc", Vector3(0, 1, 0), true, [](BaseVehicleMovement& m) { m.m_jumpSpeed = 17.0f; },
       Vector3(0, 0.1438f, 0.12f)},
      {"airborne", Vector3(0, 5, 0), false, [](BaseVehicleMovement&) {}, Vector3(0, -0.1962f, 0)},
      {"parachute", Vector3(0, 5, 0), false,
       [](BaseVehicleMovement& m) { m.SetParachuteMode(true); }, Vector3(0, -0.08829f, 0.24f)},
      {"parachute keeps the jump", Vector3(0, 5, 0), false,
       [](BaseVehicleMovement& m) {
         // The parachute doubles the forward motion to 0.24 and lets 0.45 of gravity through:
         // 0.1962 x 0.45 = 0.08829. The jump speed set here must not change the result, or a jump
         // would lift the falling avatar.
         m.SetParachuteMode(true);
         m.m_jumpSpeed = 17.0f;
       },
       Vector3(0, -0.08829f, 0.24f)},
      {"hover 5 above", Vector3(0, 5, 0), false, [](BaseVehicleMovement& m) { m.SetFlyMode(true); },
       Vector3(0, 0.1038f, 0)},
      {"hover 12 above", Vector3(0, 12, 0), false,
       [](BaseVehicleMovement& m) { m.SetFlyMode(true); }, Vector3(0, -0.0462f, 0)},
      {"hover out of reach", Vector3(0, 15, 0), false,
       [](BaseVehicleMovement& m) { m.SetFlyMode(true); }, Vector3(0, -0.1962f, 0)},
      {"stairs", Vector3(0, 5, 0), false, [](BaseVehicleMovement& m) { m.m_stayOnStair = true; },
       Vector3(0, 0.06f, 0.069f)},
      {"stairs, slow", Vector3(0, 5, 0), false,
       [](BaseVehicleMovement& m) {
         // On stairs gravity is left out and the speed is cut from 0.6 to 0.3. That gives 0.3 x 10
         // x 0.02 = 0.06 upward and 1.15 times as much forward, 0.069.
         m.m_stayOnStair = true;
         // Below the limit of 0.3 the speed is kept: 0.05 x 10 x 0.02 = 0.01 upward and 0.0115
         // forward.
         m.m_requestMove = 0.05f;
       },
       Vector3(0, 0.01f, 0.0115f)},
      {"cannot move", Vector3(0, 1, 0), true, [](BaseVehicleMovement& m) { m.SetIsCanMove(false); },
       Vector3(0, -0.1962f, 0)},
      {"no speed", Vector3(0, 1, 0), true, [](BaseVehicleMovement& m) { m.m_requestMove = 0.005f; },
       Vector3(0, -0.1962f, 0)},
  };
  // Each case gets a new movement and a new avatar, so no jump speed, mode or ground contact
  // carries over from the case before.
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto movement = base::New<PlayerMovement>();
    Avatar a = MakeAvatar(c.at, movement, LocalItem());
    a.view->drive = false;
    loop.Frame(kDt);
    if (c.grounded) {
      a.controller->Move(Vector3(0, -0.05f, 0));
      ASSERT_TRUE(a.controller->isGrounded());
    }
    movement->m_requestMove = 0.6f;
    c.setUp(*movement);
    ExpectNear(movement->CalcMotion(), c.motion);
    // Removed at once and not at the end of a frame, because the next avatar may be placed on the
    // same spot.
    engine::Object::DestroyImmediate(a.object.get());
  }
}

TEST_F(MovementTest, AJumpArcLosesItsPowerAndStairsClampTheSpeed) {
  Arena arena;
  auto movement = base::New<PlayerMovement>();
  Avatar a = Standing(movement, Vector3(0, 1, 0));
  movement->m_requestMove = 0.6f;
  movement->m_jumpSpeed = 17.0f;
  movement->CalcMotion();
  // The jump speed loses its own value times the frame time: 17 x 0.02 = 0.34.
  EXPECT_NEAR(movement->m_jumpSpeed, 16.66f, 1e-5f);

  // Cleared so that the rest of the jump plays no part in the stair case.
  movement->m_jumpSpeed = 0;
  movement->m_stayOnStair = true;
  movement->CalcMotion();
  EXPECT_EQ(movement->m_requestMove, 0.3f) << "the request itself becomes 0.3";
}

TEST_F(MovementTest, AFrameOverASecondStopsAtTheServerPosition) {
  Arena arena;
  auto movement = base::New<PlayerMovement>();
  Avatar a = Standing(movement, Vector3(0, 1, 0));
  // The frame time seen by the movement is the frame's length times the scale, so 0.3 s becomes
  // 1.2 s.
  engine::Time::SetTimeScale(4.0f);
  loop.Frame(0.3f);  // 1.2 s of game time
  ASSERT_NEAR(engine::Time::deltaTime(), 1.2f, 1e-6f);
  movement->m_requestMove = 0.6f;
  movement->m_serverPos = Vector3(3, 1, 4);
  // After such a long frame the requested speed is dropped and the avatar is put at the last
  // server position instead of being moved by one huge step. Gravity for the full 1.2 s remains in
  // the returned motion.
  ExpectNear(movement->CalcMotion(), Vector3(0, -9.81f * 1.2f, 0));
  EXPECT_EQ(movement->m_requestMove, 0.0f);
  ExpectNear(a.object->transform().position(), Vector3(3, 1, 4));
  // The scale is global and would speed up the tests that follow.
  engine::Time::SetTimeScale(1.0f);
}

// ---- Revisions, jumps, parachute ----

TEST_F(MovementTest, RevisionsCountOnlyChangesBeyondTheirThresholds) {
  struct Step {
    const char* name;
    std::function<void(BaseVehicleMovement&)> request;
    int moveRevisions;
    int lookRevisions;
  };
  // These angles in radians lie just on either side of the limit for a look change, 0.002.
  const float inside = 0.0019f, beyond = 0.0021f;
  const std::vector<Step> steps = {
      {"speed by 0.01", [](BaseVehicleMovement& m) { m.RequestMove(0.01f); }, 0, 0},
      {"speed by 0.0101", [](BaseVehicleMovement& m) { m.RequestMove(0.0101f); }, 1, 0},
      {"yaw by 0.002", [](BaseVehicleMovement& m) { m.RequestRotate(0.002f); }, 0, 0},
      {"yaw by 0.0021", [](BaseVehicleMovement& m) { m.RequestRotate(0.0021f); }, 1, 0},
      {"the same look, longer", [](BaseVehicleMovement& m) { m.RequestLoock(Vector3(0, 0, 5)); }, 0,
       0},
      {"look turned by 0.0019 rad",
       [inside](BaseVehicleMovement& m) {
         // The factor 3 changes the length of the vector but not its direction. Just the turn may
         // count, since looks are normalised before they are compared.
         m.RequestLoock(Vector3(std::sin(inside), 0, std::cos(inside)) * 3.0f);
       },
       0, 0},
      {"look turned by 0.0021 rad",
       [beyond](BaseVehicleMovement& m) {
         m.RequestLoock(Vector3(std::sin(beyond), 0, std::cos(beyond)) * 3.0f);
       },
       0, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // A fresh movement per step starts both revisions at 0, so the expected numbers are the effect
    // of one request. It needs no view or controller for this.
    BaseVehicleMovement m;
    s.request(m);
    EXPECT_EQ(m.m_requestRevisionId, s.moveRevisions);
    EXPECT_EQ(m.m_requestLoockRevisionId, s.lookRevisions);
  }
  BaseVehicleMovement m;
  // The vector has length 5, so it is stored as 0, 3/5, 4/5.
  m.RequestLoock(Vector3(0, 3, 4));
  ExpectNear(m.m_requestLook, Vector3(0, 0.6f, 0.8f));
}

TEST_F(MovementTest, AJumpNeedsGroundOrAParachute) {
  Arena arena;
  BaseVehicleMovement none;
  EXPECT_FALSE(none.RequestJump()) << "no character controller";

  auto movement = base::New<PlayerMovement>();
  Avatar a = MakeAvatar(Vector3(0, 5, 0), movement, LocalItem());
  a.view->drive = false;
  EXPECT_FALSE(movement->RequestJump()) << "airborne";
  EXPECT_FALSE(movement->m_requestJump);
  // Standing on stairs satisfies IsGrounded but not RequestJump, which looks at the controller's
  // own contact or the parachute. Anyone merging the two checks would allow jumping from stairs.
  movement->m_stayOnStair = true;
  EXPECT_TRUE(movement->IsGrounded());
  EXPECT_FALSE(movement->RequestJump()) << "stairs count as ground only for IsGrounded";
  movement->m_stayOnStair = false;
  movement->SetParachuteMode(true);
  EXPECT_TRUE(movement->RequestJump());
  EXPECT_TRUE(movement->m_requestJump);
  EXPECT_EQ(movement->m_jumpSpeed, 17.0f);
}

TEST_F(MovementTest, TheParachuteEndsHalfASecondOnTheGroundBelowHeight30) {
  for (float height : {0.0f, 40.0f}) {
    SCOPED_TRACE(height);
    // The box is 1 thick and its centre lies 0.5 below the given height, so its top is exactly at
    // that height.
    auto ground = Box("Ground", Vector3(0, height - 0.5f, 0), Vector3(50, 1, 50));
    auto movement = base::New<PlayerMovement>();
    Avatar a = MakeAvatar(Vector3(0, height + 1, 0), movement, LocalItem());
    movement->SetParachuteMode(true);
    // Frames of 1/8 s: the ground time reaches 0.5 exactly after four grounded frames.
    loop.Frame(0.125f);  // starts the view; its first move touches the ground
    ASSERT_TRUE(a.controller->isGrounded());
    // The frame that first touched the ground adds no time, so four more give 4 x 0.125 = 0.5. The
    // limit must be exceeded, so the parachute ends in the fifth, at 0.625 s, and at height 40 it
    // stays. Eighths are exact in binary, which allows the comparison for equality.
    loop.RunFrames(4, 0.125f);
    EXPECT_EQ(movement->m_inGroundTime, 0.5f);
    EXPECT_TRUE(movement->InParachuteMode()) << "0.5 s is not more than 0.5 s";
    loop.Frame(0.125f);
    EXPECT_EQ(movement->InParachuteMode(), height >= 30.0f);
    engine::Object::DestroyImmediate(a.object.get());
    // The ground goes too, or the box of the first height would still be there for the second.
    engine::Object::DestroyImmediate(&ground->gameObject());
  }
}

TEST_F(MovementTest, StairsCarryTheLocalAvatarUpThroughControllerHits) {
  Arena arena;
  auto movement = base::New<PlayerMovement>();
  Avatar a = MakeAvatar(Vector3(0, 1, 8), movement, LocalItem());
  // The drive is left on here, because the stair flag comes from the controller's hits during real
  // moves and not from the test.
  movement->RequestMove(1.0f);
  loop.RunFrames(20, kDt);
  ASSERT_GT(a.object->transform().position().z, 9.4f) << "walked up to the stairs";
  const float y = a.object->transform().position().y;
  loop.RunFrames(10, kDt);
  // At the stair speed of 0.3 a frame lifts the avatar by 0.06, so ten frames give about 0.6, a
  // little over the 0.5 asked for.
  EXPECT_GT(a.object->transform().position().y, y + 0.5f) << "climbing";
  EXPECT_EQ(movement->m_requestMove, 0.3f);
}

// ---- The local player's requests ----

class PlayerRequestsTest : public MovementTest {
 protected:
  // Frames of 1/32 s: every engine time is exact.
  static constexpr float kStep = 1.0f / 32.0f;

  // The avatar stays driven by the frame, so requests go out by themselves and the recording item
  // notes each with its engine time. Tests then compare those times exactly.
  void SetUp() override {
    item = LocalItem();
    movement = base::New<PlayerMovement>();
    avatar = MakeAvatar(Vector3(0, 1, 0), movement, item);
  }
  // Gives one gap fewer than there are requests, and none for zero or one. A loop over the result
  // would then check nothing, so the tests assert the number of requests first.
  static std::vector<float> Gaps(const std::vector<RecordingItem::Request>& rs) {
    std::vector<float> out;
    for (size_t i = 1; i < rs.size(); ++i) out.push_back(rs[i].time - rs[i - 1].time);
    return out;
  }

  Arena arena;
  base::Ptr<RecordingItem> item;
  base::Ptr<PlayerMovement> movement;
  Avatar avatar;
};

TEST_F(PlayerRequestsTest, MovesGoEveryTenthOfASecondWithTheFrameGapAndSprintFlag) {
  movement->RequestMove(0.6f);
  loop.RunFrames(16, kStep);  // 0.5 s
  auto moves = item->Of("Move");
  // Three frames are 0.09375 s, still under a tenth, and the fourth reaches 0.125 s. Sixteen
  // frames therefore hold four reports, at 0.125, 0.25, 0.375 and 0.5.
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[0].time, 0.125f);
  for (float gap : Gaps(moves)) EXPECT_EQ(gap, 0.125f);
  EXPECT_EQ(moves[1].dt, 0.125f);
  EXPECT_EQ(moves[1].flags, 0);
  // Once sent, the noted revision has caught up with the requested one.
  EXPECT_EQ(movement->m_oldSendingRevisionId, movement->m_requestRevisionId);
  // The reported position is where the avatar stood that frame, before it moved.
  EXPECT_LT(moves[0].value.z, avatar.object->transform().position().z);

  movement->SetInSprint(true);
  item->requests.clear();
  loop.RunFrames(4, kStep);
  ASSERT_EQ(item->Of("Move").size(), 1u);
  EXPECT_EQ(item->Of("Move")[0].flags, 1);
}

TEST_F(PlayerRequestsTest, NetworkTroubleStopsMotionAndSlowsReports) {
  struct Case {
    int lost;
    float sinceAnswer;
    bool trouble;
  };
  // Trouble takes both conditions: more than 20 lost moves and more than 2 s since the last
  // answer. The first two cases each miss one of them, exactly at its limit for the second.
  const std::vector<Case> cases = {{20, 10.0f, false}, {21, 2.0f, false}, {21, 2.5f, true}};
  // Hidden: no reports while there is no trouble, so the counter stays as set.
  item->SetState(MMO::Common::EItemStates::Hide);
  // Three seconds pass first, so that the longest wait that counts as trouble, 2.5 s, lies within
  // the time already run.
  loop.RunFrames(96, kStep);  // 3 s
  EXPECT_TRUE(item->Of("Move").empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lost) + " lost, answer " + std::to_string(c.sinceAnswer));
    net->LostMoveFrame = c.lost;
    // The check happens in the next frame, one step later than now, so that step is added to make
    // the age exactly what the case says.
    net->MoveSuccessTime = engine::Time::time() + kStep - c.sinceAnswer;
    loop.Frame(kStep);
    EXPECT_EQ(movement->NetworkProblems(), c.trouble);
    EXPECT_EQ(movement->IsCanMove(), !c.trouble);
  }
  // Under trouble: one report per 0.2 s, even while dead; no horizontal motion.
  movement->RequestMove(1.0f);
  item->SetState(MMO::Common::EItemStates::Death);
  item->requests.clear();
  loop.RunFrames(32, kStep);
  auto moves = item->Of("Move");
  ASSERT_GE(moves.size(), 3u);
  // Six frames are 0.1875 s and not yet enough for 0.2, so the seventh sends: 7/32 = 0.21875.
  for (float gap : Gaps(moves)) EXPECT_EQ(gap, 0.21875f);

  // Back alive, so that the standstill below is due to the trouble and not to being dead. The
  // speed request of 1.0 is still in force.
  item->SetState(MMO::Common::EItemStates::Idle);
  const float z = avatar.object->transform().position().z;
  loop.RunFrames(8, kStep);
  EXPECT_EQ(avatar.object->transform().position().z, z) << "the stick has no effect";

  // Clearing the counter is enough although the time of the last answer stays old. The avatar then
  // walks on by the request made earlier.
  net->LostMoveFrame = 0;  // an answer came
  loop.RunFrames(8, kStep);
  EXPECT_FALSE(movement->NetworkProblems());
  EXPECT_GT(avatar.object->transform().position().z, z);
}

TEST_F(PlayerRequestsTest, NoReportsWhileDeadOrAfterARespawnWithoutTrouble) {
  item->SetState(MMO::Common::EItemStates::Death);
  loop.RunFrames(16, kStep);
  EXPECT_TRUE(item->Of("Move").empty());
  item->SetState(MMO::Common::EItemStates::Idle);
  // The respawn restarts the send interval. Three frames later 0.09375 s have passed, and the
  // fourth, at 0.625 s, is the first beyond a tenth.
  movement->OnSpawn();  // at 0.5 s
  loop.RunFrames(3, kStep);
  EXPECT_TRUE(item->Of("Move").empty()) << "0.59375 is within 0.1 s of the respawn";
  loop.Frame(kStep);
  ASSERT_EQ(item->Of("Move").size(), 1u);
  EXPECT_EQ(item->Of("Move")[0].time, 0.625f);
}

TEST_F(PlayerRequestsTest, LooksGoOnlyOnChangeAndMoreThanTwoTenthsApart) {
  loop.RunFrames(16, kStep);
  // A second report would have been due at 0.4375 s, but the look did not change, so none goes.
  ASSERT_EQ(item->Of("LookToPoint").size(), 1u) << "the first look revision differs from none";
  EXPECT_EQ(item->Of("LookToPoint")[0].time, 0.21875f);
  item->requests.clear();
  for (int i = 1; i <= 32; ++i) {
    movement->RequestLoock(Vector3(std::sin(i * 0.1f), 0, std::cos(i * 0.1f)));
    loop.Frame(kStep);
  }
  auto looks = item->Of("LookToPoint");
  // The last report is long past, so the first change goes in its own frame, at 0.53125 s. Then
  // every seventh frame follows: four more up to 1.40625 s, with the next due at 1.625 s, after
  // this loop.
  ASSERT_EQ(looks.size(), 5u);
  EXPECT_EQ(looks[0].time, 0.53125f);
  for (float gap : Gaps(looks)) EXPECT_EQ(gap, 0.21875f);
  loop.RunFrames(16, kStep);
  looks = item->Of("LookToPoint");
  // Changes made between two reports are not queued. The one sent at 1.625 s carries the newest
  // look, and after it both revisions agree, so it stays the last.
  ASSERT_EQ(looks.size(), 6u) << "the last change still goes, once";
  ExpectNear(looks.back().value, movement->m_requestLook);
  EXPECT_EQ(movement->m_oldSendingLookRevisionId, movement->m_requestLoockRevisionId);
}

TEST_F(PlayerRequestsTest, OneJumpRequestPerAcceptedJump) {
  // The avatar needs to have touched the ground before a jump is accepted.
  loop.RunFrames(2, kStep);
  ASSERT_TRUE(movement->RequestJump());
  loop.RunFrames(4, kStep);
  EXPECT_EQ(item->Of("Jump").size(), 1u);
  // Sending clears the flag, so the following frames don't repeat the request.
  EXPECT_FALSE(movement->m_requestJump);
  loop.RunFrames(4, kStep);
  EXPECT_FALSE(movement->RequestJump()) << "in the air";
  loop.RunFrames(60, kStep);
  EXPECT_TRUE(movement->IsGrounded()) << "landed";
  // Neither the refused jump in the air nor the landing has sent another one.
  EXPECT_EQ(item->Of("Jump").size(), 1u);
}

// ---- Other avatars: look and aim bones ----

TEST_F(MovementTest, OtherAvatarsTurnTowardTheirLookAndAimBonesFollowItsHeight) {
  auto item = AvatarWithView(7, VehicleWithView([](int32_t v) { return v == 0; }));
  const Core::ItemUserData* root = Core::ItemUserData::From(item->UserData());
  ASSERT_TRUE(root);
  auto view = root->transform->GetComponent<LevelObjects::ItemView>();
  BaseVehicleMovement movement;
  // Without a character controller the movement can still turn its view, which is all this test
  // asks of it.
  movement.Init(view, nullptr);
  movement.RequestLoock(Vector3(1, 1, 0));  // right, 45 degrees up
  loop.Frame(0.05f);
  movement.OnUpdate();
  const float turned = view->transform().eulerAngles().y;
  // The look points 90 degrees to the right, and 0.05 s x 10 = 0.5 of the way is turned in one
  // update.
  EXPECT_NEAR(turned, 45.0f, 0.1f) << "halfway, with the frame time x 10";

  engine::Transform& bone = *view->View()->m_aimBones.at(0);
  // Taken before the late update, because the aim turn is laid on top of the pose the animation
  // left, not put in its place.
  const engine::Quaternion animated = bone.localRotation();
  movement.OnLateUpdate();
  // The normalised look has a height of about 0.707. Taken as radians, that is about 40.5 degrees,
  // so the bone's angle is not the 45 degrees of the look itself.
  const float angle = -(movement.m_requestLook.y * 57.29578f);
  // Multiplying from the right turns the bone about its own up axis; the other order would turn it
  // about its parent's.
  const engine::Quaternion expected =
      animated * engine::Quaternion::AngleAxis(angle, Vector3::up());
  EXPECT_NEAR(engine::Quaternion::Angle(bone.localRotation(), expected), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace game_test
