// The move modes of destructible scenery over real frames: the random walk's steps, pauses,
// reversals and its restart from where it stands; trees by each break rule and just short of
// it; the water tower's fall; the local player's contact with each mode, with and without a
// death effect (the pooled effect shown, its body put to sleep).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/ObjectsPool.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/Find.h"
#include "engine/Quaternion.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "game/Factory.h"
#include "tests/world/SceneryFixture.h"

namespace worldtest {
namespace {

using engine::Vector3;
using MoveMode = LevelObjects::DestructibleEnv::MoveMode;

constexpr float kStep = 0.01f;

engine::Ref<engine::Template> DeathEffect() {
  return engine::Template::Create("Dust", [](engine::GameObject& root) {
    root.AddComponent<World::ObjectInPool>();
    root.AddComponent<engine::Rigidbody>();
  });
}

// The pooled copies of the effect that are in use.
std::vector<engine::Ref<World::ObjectInPool>> EffectsInUse() {
  std::vector<engine::Ref<World::ObjectInPool>> used;
  for (const auto& copy : engine::FindObjectsOfType<World::ObjectInPool>(true))
    if (copy->Used()) used.push_back(copy);
  return used;
}

class SceneryModesTest : public ::testing::Test {
 protected:
  SceneryModesTest() { w.PlacePlayer(Vector3(50, 0, 50)); }

  // Runs until the object is on (the first refresh after its start).
  void UntilOn(const engine::Ref<LevelObjects::DestructibleEnv>& env) {
    w.loop.Frame(kStep);  // it starts and goes off
    ASSERT_TRUE(w.loop.RunUntil([&] { return env->gameObject().activeSelf(); }, 100, kStep));
  }

  // One sample per frame of the object's x, z and time.
  struct Sample {
    float t;
    Vector3 pos;
    Vector3 forward;
  };
  std::vector<Sample> Track(const engine::Ref<LevelObjects::DestructibleEnv>& env, float seconds) {
    std::vector<Sample> samples;
    const float end = engine::Time::time() + seconds;
    while (engine::Time::time() < end) {
      w.loop.Frame(kStep);
      samples.push_back(
          {engine::Time::time(), env->transform().position(), env->transform().forward()});
    }
    return samples;
  }

  SceneryWorld w;
};

// ---- Random walk ----

TEST_F(SceneryModesTest, AWalkStepsPausesAtTheRangeReversesAndRestartsWhereItStands) {
  // Every integer draw is 3: no 3-in-100 pause, and a reversal pause of 3 s.
  for (int i = 0; i < 400; ++i) w.random->QueueInt(3);
  w.random->QueueFloat(0.3f);  // the walk of the switch-on when made (ended by the start)
  w.random->QueueFloat(0.3f);
  w.random->QueueFloat(1.0f);  // the grid's switch-on: along +x
  w.random->QueueFloat(0.0f);
  auto env = w.Env(Vector3(50, 0, 50), MoveMode::RANDOM_WALK);
  env->m_fSpeed = 0.25f;
  env->m_fMoveDist = 1.0f;
  UntilOn(env);

  const std::vector<Sample> run = Track(env, 5.0f);
  // Steps of exactly the speed along +x, at least 0.07 s apart, until the range is passed.
  std::vector<Sample> steps;
  Vector3 last(50, 0, 50);
  for (const Sample& s : run) {
    if (s.pos != last) steps.push_back(s);
    last = s.pos;
  }
  ASSERT_GE(steps.size(), 6u);
  EXPECT_NEAR(steps[0].pos.x, 50.25f, 1e-4f);
  EXPECT_NEAR(steps[0].forward.x, 1.0f, 1e-4f);
  for (size_t i = 1; i < steps.size(); ++i) {
    const float gap = steps[i].t - steps[i - 1].t;
    EXPECT_GE(gap, 0.07f - 1e-4f) << i;
    EXPECT_NEAR(std::fabs(steps[i].pos.x - steps[i - 1].pos.x), 0.25f, 1e-4f);
    EXPECT_EQ(steps[i].pos.z, 50.0f);
  }
  // The first step beyond 1 unit once half a second has passed is followed by a pause of 3 s,
  // then the walk goes back along -x, facing it.
  size_t turn = 0;
  for (size_t i = 1; i < steps.size(); ++i)
    if (steps[i].pos.x < steps[i - 1].pos.x) {
      turn = i;
      break;
    }
  ASSERT_GT(turn, 0u);
  const Sample& before = steps[turn - 1];
  EXPECT_GT(before.pos.x - 50.0f, 1.0f);
  EXPECT_GE(steps[turn].t - before.t, 3.0f);
  EXPECT_LT(steps[turn].t - before.t, 3.0f + 0.07f + 2 * kStep);
  EXPECT_NEAR(steps[turn].forward.x, -1.0f, 1e-4f);
  EXPECT_NEAR(steps[turn - 2].pos.x, 50.0f + 0.25f * static_cast<float>(turn - 1), 1e-3f);
  // The pause came only after the half second since the direction was picked.
  EXPECT_GT(before.t - (steps[0].t - 0.07f), 0.5f);

  // Off, moved 3 units out along +x and on again: the new walk, back along -x, measures its
  // range from where it stands: it pauses 2 units on (its eighth step, the first after half a
  // second), where the first start point would have let it walk on.
  env->m_fMoveDist = 1.9f;
  w.random->QueueFloat(-1.0f);
  w.random->QueueFloat(0.0f);
  env->gameObject().SetActive(false);
  env->transform().SetPosition(Vector3(53, 0, 50));
  UntilOn(env);
  const std::vector<Sample> again = Track(env, 2.0f);
  float minX = 53.0f;
  for (const Sample& s : again) {
    EXPECT_EQ(s.pos.z, 50.0f);
    minX = std::min(minX, s.pos.x);
  }
  EXPECT_NEAR(minX, 51.0f, 1e-3f);
  EXPECT_NEAR(again.back().forward.x, -1.0f, 1e-4f);
}

TEST_F(SceneryModesTest, TheChanceOfAPauseIsDrawnEveryStepAndRightAfterAReversal) {
  struct Case {
    const char* name;
    float moveDist;
  };
  for (const Case c : {Case{"free", 100.0f}, Case{"at the range", 0.2f}}) {
    SCOPED_TRACE(c.name);
    SceneryWorld local;
    local.PlacePlayer(Vector3(50, 0, 50));
    // Every integer draw is 2: the chance always comes up, a reversal pauses 2 s.
    for (int i = 0; i < 50; ++i) local.random->QueueInt(2);
    for (float v : {0.5f, 0.5f, 1.0f, 0.0f}) local.random->QueueFloat(v);
    local.random->QueueFloat(1.5f);  // the pause
    local.random->QueueFloat(0.0f);  // the new direction: -z
    local.random->QueueFloat(-1.0f);
    auto env = local.Env(Vector3(50, 0, 50), MoveMode::RANDOM_WALK);
    env->m_fSpeed = 0.1f;
    env->m_fMoveDist = c.moveDist;
    local.loop.Frame(kStep);
    ASSERT_TRUE(local.loop.RunUntil([&] { return env->gameObject().activeSelf(); }, 100, kStep));
    const float on = engine::Time::time();
    // Steps along +x until half a second has passed.
    std::vector<float> stepTimes;
    Vector3 last = env->transform().position();
    float pauseStart = 0.0f, pauseEnd = 0.0f;
    while (engine::Time::time() < on + 6.0f && pauseEnd == 0.0f) {
      local.loop.Frame(kStep);
      const Vector3 p = env->transform().position();
      if (p != last) {
        if (p.z < last.z - 0.05f) pauseEnd = engine::Time::time();
        stepTimes.push_back(engine::Time::time());
        if (pauseEnd == 0.0f) pauseStart = engine::Time::time();
      }
      last = p;
    }
    ASSERT_GT(pauseEnd, 0.0f) << "no turn to -z";
    const float pause = pauseEnd - pauseStart;
    if (c.moveDist > 10.0f) {
      // One 1.5 s pause, then the new direction.
      EXPECT_GE(pause, 1.5f);
      EXPECT_LT(pause, 1.5f + 0.07f + 2 * kStep);
      EXPECT_NEAR(env->transform().forward().z, -1.0f, 1e-4f);
    } else {
      // The reversal's 2 s, the reversal faced, then at once the 1.5 s pause and -z.
      EXPECT_GE(pause, 3.5f);
      EXPECT_LT(pause, 3.5f + 0.07f + 2 * kStep);
    }
    EXPECT_NEAR(env->transform().forward().z, -1.0f, 1e-4f);
  }
}

// ---- Trees and water towers ----

TEST_F(SceneryModesTest, ATreeBreaksWhenPushedOrTiltedBeyondItsLimits) {
  struct Case {
    const char* name;
    Vector3 shift;
    float tilt;  // degrees about z
    bool breaks;
  };
  const Case cases[] = {
      {"pushed 4.1 along x", Vector3(4.1f, 0, 0), 0, true},
      {"pushed 3.9 along x", Vector3(3.9f, 0, 0), 0, false},
      {"pushed 4.1 along z", Vector3(0, 0, -4.1f), 0, true},
      {"pushed 3.9 along x and z", Vector3(3.9f, 0, 3.9f), 0, false},
      {"lifted 10", Vector3(0, 10, 0), 0, false},
      {"tilted 46", Vector3(), 46, true},
      {"tilted 44", Vector3(), 44, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneryWorld local;
    local.PlacePlayer(Vector3(50, 0, 50));
    local.random->QueueFloat(0.45f);  // the delay of the switch-on when made
    local.random->QueueFloat(0.4f);   // the grid's switch-on
    const auto effect = DeathEffect();
    auto env = local.Env(Vector3(50, 0, 50), MoveMode::TREE, effect);
    auto body = env->gameObject().AddComponent<engine::Rigidbody>();
    local.loop.Frame(kStep);
    ASSERT_TRUE(local.loop.RunUntil([&] { return env->gameObject().activeSelf(); }, 100, kStep));
    local.loop.Frame(kStep);
    EXPECT_TRUE(body->IsSleeping());
    env->transform().SetPosition(Vector3(50, 0, 50) + c.shift);
    env->transform().SetRotation(engine::Quaternion::Euler(0, 0, c.tilt));
    local.loop.RunFor(0.45f, kStep);
    EXPECT_EQ(!env, c.breaks);
    const auto used = EffectsInUse();
    ASSERT_EQ(used.size(), c.breaks ? 1u : 0u);
    if (!c.breaks) continue;
    // Shown where the tree stood (its body then falls).
    EXPECT_EQ(used[0]->transform().position().x, 50.0f + c.shift.x);
    EXPECT_EQ(used[0]->transform().position().z, 50.0f + c.shift.z);
    // Shown for 5 s, then back in the pool.
    local.loop.RunFor(4.5f, kStep);
    EXPECT_TRUE(used[0]->Used());
    local.loop.RunFor(0.6f, kStep);
    EXPECT_FALSE(used[0]->Used());
  }
}

TEST_F(SceneryModesTest, ATreeLooksAtTheDrawnDelay) {
  w.random->QueueFloat(0.5f);
  w.random->QueueFloat(0.5f);
  auto env = w.Env(Vector3(50, 0, 50), MoveMode::TREE);
  UntilOn(env);
  const float on = engine::Time::time();
  env->transform().SetPosition(Vector3(60, 0, 50));
  // Not looked at before a frame and the half second have passed; no effect, still removed.
  while (engine::Time::time() < on + 0.5f) {
    ASSERT_TRUE(env);
    w.loop.Frame(kStep);
  }
  w.loop.RunFor(0.05f, kStep);
  EXPECT_FALSE(env);
  EXPECT_TRUE(EffectsInUse().empty());
}

TEST_F(SceneryModesTest, AWaterTowerBelowFourAndAHalfBreaksWithinAFifthOfASecond) {
  auto tower = w.Env(Vector3(50, 10, 50), MoveMode::WATER_TOWER, DeathEffect());
  UntilOn(tower);
  w.loop.RunFor(0.5f, kStep);
  tower->transform().SetPosition(Vector3(50, 4.5f, 50));
  w.loop.RunFor(0.5f, kStep);
  ASSERT_TRUE(tower);
  tower->transform().SetPosition(Vector3(50, 4.4f, 50));
  const float dropped = engine::Time::time();
  ASSERT_TRUE(w.loop.RunUntil([&] { return !tower; }, 100, kStep));
  EXPECT_LE(engine::Time::time() - dropped, 0.2f + kStep);
  const auto used = EffectsInUse();
  ASSERT_EQ(used.size(), 1u);
  w.loop.RunFor(7.8f, kStep);
  EXPECT_TRUE(used[0]->Used());
  w.loop.RunFor(0.4f, kStep);
  EXPECT_FALSE(used[0]->Used());
}

TEST_F(SceneryModesTest, RestingObjectsAndStillScenerySleep) {
  struct Case {
    MoveMode mode;
    bool rest;
    bool sleeps;
  };
  const Case cases[] = {{MoveMode::NONE, false, true},
                        {MoveMode::TRASH, false, false},
                        {MoveMode::TRASH, true, true},
                        {MoveMode::WATER_TOWER, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SceneryWorld local;
    local.PlacePlayer(Vector3(50, 0, 50));
    auto env = local.Env(Vector3(50, 10, 50), c.mode);
    env->m_bRest = c.rest;
    auto body = env->gameObject().AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    local.loop.Frame(kStep);
    ASSERT_TRUE(local.loop.RunUntil([&] { return env->gameObject().activeSelf(); }, 100, kStep));
    EXPECT_EQ(body->IsSleeping(), c.sleeps);
  }
}

// ---- Contact with the local player ----

TEST_F(SceneryModesTest, DrivingIntoSceneryBreaksItByItsMode) {
  struct Case {
    const char* name;
    MoveMode mode;
    bool effect;
    bool tagged;
    bool goneAtOnce;
    bool goneAfterTenSeconds;
  };
  const Case cases[] = {
      {"trash with an effect", MoveMode::TRASH, true, true, true, true},
      {"trash without an effect", MoveMode::TRASH, false, true, false, true},
      {"a rock with an effect", MoveMode::NONE, true, true, true, true},
      {"a rock without an effect", MoveMode::NONE, false, true, false, false},
      {"a tower with an effect", MoveMode::WATER_TOWER, true, true, true, true},
      {"trash and another collider", MoveMode::TRASH, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneryWorld local;
    local.PlacePlayer(Vector3(50, 0, 50));
    auto env = local.Env(Vector3(50, 10, 50), c.mode,
                         c.effect ? DeathEffect() : engine::Ref<engine::Template>());
    auto box = env->gameObject().AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(Vector3(2, 2, 2));
    local.loop.Frame(kStep);
    ASSERT_TRUE(local.loop.RunUntil([&] { return env->gameObject().activeSelf(); }, 100, kStep));

    auto driver = engine::GameObject::Create("Driver");
    if (c.tagged) driver->SetTag("Player");
    driver->transform().SetPosition(Vector3(60, 10, 50));
    auto capsule = driver->AddComponent<engine::CharacterController>();
    local.loop.Frame(0.02f);
    capsule->Move(Vector3(-10, 0, 0));
    local.loop.Frame(0.02f);
    local.loop.Frame(0.02f);
    EXPECT_EQ(!env, c.goneAtOnce);
    const auto used = EffectsInUse();
    ASSERT_EQ(used.size(), c.goneAtOnce ? 1u : 0u);
    if (c.goneAtOnce && c.mode == MoveMode::TRASH) {
      // The trash's effect lies still.
      auto body = used[0]->GetComponent<engine::Rigidbody>();
      EXPECT_TRUE(body->IsSleeping());
      EXPECT_EQ(body->velocity(), Vector3::zero());
      local.loop.RunFor(1.0f, 0.02f);
      EXPECT_EQ(used[0]->transform().position(), Vector3(50, 10, 50));
    }
    if (c.goneAtOnce) continue;
    local.loop.RunFor(9.8f, 0.02f);
    EXPECT_TRUE(env);
    local.loop.RunFor(0.3f, 0.02f);
    EXPECT_EQ(!env, c.goneAfterTenSeconds);
  }
}

}  // namespace
}  // namespace worldtest
