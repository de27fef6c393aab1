// The recoil pattern with its random error and camera kick, and the targeting kinds.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/ManualLoop.h"
#include "game/Camera3d.h"
#include "game/Player.h"
#include "game/ScatterController.h"
#include "game/TargeringModule.h"
#include "game/WeaponController.h"
#include "tests/game/WeaponSupport.h"

namespace game_test {
namespace {

using engine::Vector2;
using engine::Vector3;

// Binary step: frame times add up exactly.
constexpr float kStep = 1.0f / 64.0f;

// Builds one weapon with an owner and a scatter controller wired by hand, so a test can call the
// controller directly or let the loop update it. The three points are easy to tell apart, and the
// values of 2 keep the expected results exact in binary.
class ScatterTest : public ::testing::Test {
 protected:
  ScatterTest() {
    random = std::make_shared<engine::testing::ScriptedRandom>();
    // The random source is installed globally, so draws come from the values a test queues and can
    // be counted through calls().
    engine::Random::Install(random);
    auto owner = engine::GameObject::Create("Avatar")->AddComponent<WeaponOwnerView>();
    view = owner;
    weapon = engine::GameObject::Create("Weapon")->AddComponent<WeaponController>();
    weapon->Owner = engine::Ref<LevelObjects::ItemView>(owner.get());
    scatter = weapon->gameObject().AddComponent<ScatterController>();
    scatter->Owner = weapon;
    scatter->m_points = {Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)};
    scatter->m_pointsZ = 2.0f;
    scatter->m_cameraRecoil = 2.0f;
    // Long enough that the pattern does not step back by itself during the few frames a test runs;
    // the test of stepping back sets a short time instead.
    scatter->m_pointsProgressReturnTime = 1000.0f;
  }
  // The active camera and the random source are global and would outlive the fixture. Without
  // this, the next test would start with this test's camera and script.
  ~ScatterTest() override {
    LevelObjects::Player::ActiveCamera3D.reset();
    engine::Random::Install(nullptr);
  }
  engine::Ref<Camera3d> MakeActiveCamera() {
    auto camera = engine::GameObject::Create("Cam")->AddComponent<Camera3d>();
    LevelObjects::Player::ActiveCamera3D = camera;
    return camera;
  }

  // Declared first, so the loop exists before the constructor makes game objects and is destroyed
  // after the references below.
  engine::testing::ManualLoop loop;
  std::shared_ptr<engine::testing::ScriptedRandom> random;
  engine::Ref<WeaponOwnerView> view;
  engine::Ref<WeaponController> weapon;
  engine::Ref<ScatterController> scatter;
};

TEST_F(ScatterTest, ThePatternAdvancesOnlyWhenAskedAndStopsAtItsLastPoint) {
  // The point is read first and the progress raised afterwards. Progress 0 with increase gives
  // point (1, 2), halved and then quartered to (0.125, 0.25), and leaves progress 1.
  struct Row {
    bool increase;
    Vector2 result;
    int progressAfter;
  };
  // The points over the divisor, a quarter of each.
  const std::vector<Row> rows = {
      {true, Vector2(0.125f, 0.25f), 1}, {false, Vector2(0.375f, 0.5f), 1},
      {true, Vector2(0.375f, 0.5f), 2},  {true, Vector2(0.625f, 0.75f), 3},
      {true, Vector2(0.625f, 0.75f), 3}, {false, Vector2(0.625f, 0.75f), 2},
  };
  // Rows run on the same controller, so each starts from the progress the previous one left. After
  // row four the progress is 3, one past the last index; the next read clamps it to 2 before
  // picking (5, 6). Row five raises it to 3 again, while row six leaves it at 2.
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(scatter->GetNextBulletScatter(rows[i].increase, false), rows[i].result);
    EXPECT_EQ(scatter->m_currPointsProgress, rows[i].progressAfter);
  }
  EXPECT_EQ(random->calls(), 0);  // no random error yet, so no draws

  scatter->m_currPointsProgress = 7;
  EXPECT_EQ(scatter->GetCurrPoint(), Vector2(5, 6));
  EXPECT_EQ(scatter->m_currPointsProgress, 2);  // the clamp is kept
  scatter->m_currPointsProgress = 0;
  EXPECT_EQ(scatter->GetCurrPoint(), Vector2(1, 2));
}

TEST_F(ScatterTest, AnEmptyPatternDeflectsAndKicksNothing) {
  auto camera = MakeActiveCamera();
  scatter->m_points.clear();
  // An error of 1 and a shot by the local player would both show up if they were applied, yet the
  // expected deflection and kick stay exactly zero.
  scatter->m_currentRandomError = 1.0f;
  EXPECT_EQ(scatter->GetCurrPoint(), Vector2::zero());
  EXPECT_EQ(scatter->GetNextBulletScatter(true, true), Vector2::zero());
  EXPECT_EQ(camera->Recoil, Vector2::zero());
  EXPECT_EQ(camera->RecoilZ, 0.0f);
}

TEST_F(ScatterTest, OnlyTheLocalPlayersShotsKickTheActiveCamera) {
  auto camera = MakeActiveCamera();
  // The second argument marks a shot of the local player. This call does not kick, but it still
  // moves the pattern on, so the next call uses (3, 4), which halves to (1.5, 2).
  scatter->GetNextBulletScatter(true, false);
  EXPECT_EQ(camera->Recoil, Vector2::zero());
  scatter->GetNextBulletScatter(true, true);
  EXPECT_EQ(camera->Recoil, Vector2(1.5f, 2.0f));  // the second point over the divisor
  EXPECT_EQ(camera->RecoilZ, 0.5f);
  // Without an active camera nothing is kicked and nothing fails.
  LevelObjects::Player::ActiveCamera3D.reset();
  // The third call reaches (5, 6), so the missing camera changes neither the pattern's advance nor
  // the returned deflection.
  EXPECT_EQ(scatter->GetNextBulletScatter(true, true), Vector2(0.625f, 0.75f));
}

TEST_F(ScatterTest, TheRandomErrorIsTheMeanOfSixDrawsPerAxisXFirst) {
  // A nonzero error is what makes the controller draw at all; with 0 the pattern test counts no
  // draws.
  scatter->m_currentRandomError = 0.5f;
  for (float v : {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.25f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f})
    random->QueueFloat(v);
  // The first six values belong to x and sum to 2, the other six to y and sum to -0.75. If the
  // axes took turns, x would sum to 1.25 and y to 0, so the uneven script also checks the order.
  const Vector2 r = scatter->GetRandomScatter();
  EXPECT_EQ(r.x, (0.5f + 0.5f + 0.5f + 0.5f + 0.5f - 0.5f) / 6.0f);
  EXPECT_EQ(r.y, (-0.25f - 0.5f) / 6.0f);
  EXPECT_EQ(random->calls(), 12);
  // The pattern's share is a quarter of the point; the error adds on top.
  for (int i = 0; i < 12; ++i) random->QueueFloat(0.25f);
  // Twelve equal draws give a mean of 0.25 on both axes. The pattern is still at its first point
  // because nothing has increased it, so the sum is (0.375, 0.5).
  EXPECT_EQ(scatter->GetNextBulletScatter(false, false), Vector2(0.125f + 0.25f, 0.25f + 0.25f));
}

TEST_F(ScatterTest, EveryControllerEasesTheCameraKickOncePerFrame) {
  // It has neither an owner nor points and still takes part in the easing, so the decay depends on
  // how many controllers are alive.
  auto second = engine::GameObject::Create("Other")->AddComponent<ScatterController>();
  auto camera = MakeActiveCamera();
  loop.Frame(kStep);  // both start
  // Set after the starting frame, so exactly one eased frame follows. Two controllers each keep
  // 31/32 of the recoil, leaving 961/1024, and each keep 17/32 of RecoilZ, leaving 289/1024.
  camera->Recoil = Vector2(1, -1);
  camera->RecoilZ = 1.0f;
  loop.Frame(kStep);
  // Each: lerp by 2 x dt = 1/32 and by 30 x dt = 15/32.
  EXPECT_EQ(camera->Recoil, Vector2(961.0f / 1024.0f, -961.0f / 1024.0f));
  EXPECT_EQ(camera->RecoilZ, (17.0f / 32.0f) * (17.0f / 32.0f));
}

TEST_F(ScatterTest, ThePatternStepsBackWhileNotFiring) {
  scatter->m_pointsProgressReturnTime = 0.25f;
  scatter->m_currPointsProgress = 2;
  scatter->m_inFire = true;
  // One second covers four return intervals, so a step back that ignored the firing flag would
  // show here.
  loop.RunFor(1.0f, kStep);
  EXPECT_EQ(scatter->m_currPointsProgress, 2);  // no step back while firing

  scatter->m_inFire = false;
  const float start = engine::Time::time();
  // Restarts the interval at the current time. Otherwise the second spent firing would count as
  // elapsed and the first step back would come at once.
  scatter->m_oldPointsDegrassTime = start;
  std::vector<int> seen;
  for (int frame = 1; frame <= 64; ++frame) {
    loop.Frame(kStep);
    // Records only changes of the progress, so the list shows the order of the steps without
    // depending on how many frames lie between them.
    if (seen.empty() || seen.back() != scatter->m_currPointsProgress)
      seen.push_back(scatter->m_currPointsProgress);
    // A step back only strictly after the interval.
    if (frame == 16) {
      // Sixteen frames of 1/64 are exactly 0.25, equal to the interval and so not yet enough.
      // Frame 17 is the first one past it.
      EXPECT_EQ(scatter->m_currPointsProgress, 2);
    }
    if (frame == 17) {
      EXPECT_EQ(scatter->m_currPointsProgress, 1);
    }
  }
  // The 64 frames leave room for a third interval after the two steps, so the list would end in -1
  // if the progress were not held at 0.
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));  // never below 0
}

TEST_F(ScatterTest, TheErrorGlidesTowardsTheTargetOfTheStance) {
  scatter->m_randomError = 0.25f;
  scatter->m_randomErrorNotAIM = 1.0f;
  scatter->m_moveRandomError = 4.0f;
  // Spends the starting frame before the rows, so each measured frame below is a plain update.
  loop.Frame(kStep);  // starts
  struct Row {
    EAnimState anim;
    Vector3 speed;
    float target;
  };
  // Movement outranks the stance: from a speed of 0.1 on, the target is 4 whether aiming or not.
  // Below that, AIM selects 0.25 and IDLE selects 1. The last row moves along z, so the speed is
  // not taken from x alone.
  const std::vector<Row> rows = {
      {EAnimState::IDLE, Vector3(0, 0, 0), 1.0f},
      {EAnimState::AIM, Vector3(0, 0, 0), 0.25f},
      {EAnimState::AIM, Vector3(0.0999f, 0, 0), 0.25f},
      {EAnimState::AIM, Vector3(0.1f, 0, 0), 4.0f},
      {EAnimState::IDLE, Vector3(0, 0, 3), 4.0f},
  };
  for (const Row& row : rows) {
    weapon->SetAnimState(row.anim);
    view->movement->speed = row.speed;
    // Starting each row from 0 makes the result of one frame simply the target times the factor.
    scatter->m_currentRandomError = 0.0f;
    loop.Frame(kStep);
    // The factor is 5 x dt, here 5/64, so a target of 4 gives 0.3125 after one frame.
    EXPECT_EQ(scatter->m_currentRandomError, row.target * (5.0f / 64.0f));
    // Here 5 x 0.25 is 1.25. Without the limit at 1 the error would overshoot the target by a
    // quarter.
    loop.Frame(0.25f);  // a factor above 1 gives the target
    EXPECT_EQ(scatter->CurrentRandomErrorMult(), row.target);
  }
}

// Places the owner away from the origin, so a spawn point taken from it differs from a default
// zero vector.
class TargetingTest : public ::testing::Test {
 protected:
  TargetingTest() {
    auto owner = engine::GameObject::Create("Avatar")->AddComponent<WeaponOwnerView>();
    owner->transform().SetPosition(Vector3(3, 1, -2));
    weapon = engine::GameObject::Create("Weapon")->AddComponent<WeaponController>();
    weapon->Owner = engine::Ref<LevelObjects::ItemView>(owner.get());
  }
  // Adds the module to the weapon's own object and hands it the weapon through Init, which has to
  // come before any question that depends on the weapon.
  template <class T>
  engine::Ref<T> Module() {
    auto module = weapon->gameObject().AddComponent<T>();
    module->Init(weapon);
    return module;
  }

  engine::testing::ManualLoop loop;
  engine::Ref<WeaponController> weapon;
};

TEST_F(TargetingTest, TheBaseAndTheMissileKindNeverLetTheWeaponBeginFire) {
  auto base = Module<TargeringModule>();
  auto missile = Module<SelfTargetMissile>();
  // The list needs one pointer type, hence the cast of the missile module. The calls then go
  // through the base type, as they would from code that does not know the kind.
  for (TargeringModule* module : {base.get(), static_cast<TargeringModule*>(missile.get())}) {
    EXPECT_FALSE(module->IsCanBeginFire());
    EXPECT_FALSE(module->IsCanAutoAttack());
    EXPECT_FALSE(module->IsInTargeting());
    EXPECT_TRUE(module->UseTarget());
    EXPECT_EQ(module->GetProgress(), 0.0f);
    EXPECT_FALSE(module->GetBulletSpawnPoint().has_value());
  }
}

TEST_F(TargetingTest, MinesStartAtTheOwnerAndCarryNoTarget) {
  auto mine = Module<MinePlaceTargeting>();
  EXPECT_FALSE(mine->UseTarget());
  EXPECT_TRUE(mine->IsCanBeginFire());
  EXPECT_TRUE(mine->IsCanAutoAttack());
  EXPECT_EQ(mine->GetProgress(), 1.0f);
  // Stops the test before the dereference below, since reading an empty optional is undefined.
  ASSERT_TRUE(mine->GetBulletSpawnPoint().has_value());
  EXPECT_EQ(*mine->GetBulletSpawnPoint(), Vector3(3, 1, -2));
}

TEST_F(TargetingTest, SniperAimTimeGrowsInTenthsAndMustExceedTheDelay) {
  // Each frame is longer than a tenth, so each frame makes one check.
  constexpr float kFrame = 0.125f;
  auto sniper = Module<SniperTargeting>();
  sniper->m_delayTime = 0.3f;
  weapon->IsEquipped = true;
  // In this test the auto attack mode flag plays the part of an enemy in the sights.
  weapon->IsInAutoAttackMode = true;
  std::vector<bool> allowed;
  for (int i = 0; i < 4; ++i) {
    loop.Frame(kFrame);
    // The frame moves the clock on and the test then updates the module by hand, so the number of
    // checks is known exactly.
    sniper->OnUpdate();
    allowed.push_back(sniper->IsCanAutoAttack());
  }
  // Three tenths added in float equal 0.3f, which is not above it.
  EXPECT_EQ(allowed, (std::vector<bool>{false, false, false, true}));
  // After the fourth check the time is four tenths against a delay of 0.3. The progress is not cut
  // at 1, so code that displays it must expect larger values.
  EXPECT_GT(sniper->GetProgress(), 1.0f);  // may pass 1
  EXPECT_TRUE(sniper->IsCanBeginFire());

  // Two updates within one tenth check once.
  loop.Frame(kFrame);
  sniper->OnUpdate();
  const float accum = sniper->m_timeAccum;
  // No frame runs between the two updates, so the clock stands still and the second one must add
  // nothing.
  sniper->OnUpdate();
  EXPECT_EQ(sniper->m_timeAccum, accum);

  // One check without an enemy resets it; so does a shot.
  weapon->IsInAutoAttackMode = false;
  loop.Frame(kFrame);
  sniper->OnUpdate();
  EXPECT_EQ(sniper->m_timeAccum, 0.0f);
  weapon->IsInAutoAttackMode = true;
  loop.Frame(kFrame);
  sniper->OnUpdate();
  // Makes sure there is time to lose; otherwise the zero after the shot would prove nothing.
  EXPECT_GT(sniper->m_timeAccum, 0.0f);
  sniper->OnShoot();
  EXPECT_EQ(sniper->m_timeAccum, 0.0f);

  // An unequipped weapon counts nothing.
  weapon->IsEquipped = false;
  // The auto attack mode is still on, so only the equipped flag can keep the time at 0 here.
  loop.Frame(kFrame);
  sniper->OnUpdate();
  EXPECT_EQ(sniper->m_timeAccum, 0.0f);
}

}  // namespace
}  // namespace game_test
