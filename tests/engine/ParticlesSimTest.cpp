/*
 * Steps particle systems through hand-run frames and checks counts, ages, positions and seeded
 * randomness. The fixture makes a system that is silent by default, so that a test's own rate,
 * burst or Emit call accounts for the particles it counts. Tests set the modules, run frames, and
 * then copy the particles out with GetParticles, since the buffer is a snapshot that later frames
 * do not update. Frame times and rates are chosen so that many sums come out exact and can be
 * compared with plain equality.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;
using engine::Vector3;
using Particle = engine::ParticleSystem::Particle;

constexpr float kDt = 0.125f;  // exact in float

class ParticlesSim : public ::testing::Test {
 protected:
  // A system that emits nothing by itself unless told.
  Ref<ParticleSystem> System(float rate = 0.0f, bool play = true) {
    // The object is inactive while the component is added and set up, because playOnAwake is acted
    // on when the object becomes active. Set after that, the flag would come too late.
    auto go = GameObject::Create("fx");
    go->SetActive(false);
    auto ps = go->AddComponent<ParticleSystem>();
    ps->main().playOnAwake = play;
    ps->emission().rateOverTime = rate;
    go->SetActive(true);
    return ps;
  }

  engine::testing::ManualLoop loop;
};

TEST_F(ParticlesSim, ParticlesAgeMoveAndDieAtTheirLifetime) {
  Ref<ParticleSystem> ps = System();
  ps->main().startLifetime = 0.25f;
  ps->main().startLifetimeMultiplier = 2.0f;  // 0.5 s
  ps->main().startSpeed = 4.0f;
  ps->shape().enabled = false;  // straight forward from the system
  ps->Emit(3);
  ASSERT_EQ(ps->particleCount(), 3);
  // Larger than the three particles, so the returned count is the number of particles and not the
  // size of the buffer.
  std::array<Particle, 8> buf{};
  ASSERT_EQ(ps->GetParticles(buf), 3);
  EXPECT_EQ(buf[0].startLifetime, 0.5f);
  EXPECT_EQ(buf[0].velocity, Vector3(0, 0, 4));

  loop.Frame(kDt);
  ps->GetParticles(buf);
  EXPECT_EQ(buf[0].remainingLifetime, 0.375f);
  EXPECT_EQ(buf[0].position, Vector3(0, 0, 0.5f));
  // After three frames 0.125 s of life is left; the fourth brings it to zero and removes all
  // three.
  loop.RunFrames(2, kDt);
  EXPECT_EQ(ps->particleCount(), 3);
  loop.Frame(kDt);  // 0.5 s old
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesSim, SetParticlesNeverReadsPastTheBufferAndZeroLifetimeDiesNextPass) {
  Ref<ParticleSystem> ps = System();
  std::array<Particle, 3> in{};
  for (Particle& p : in) p.remainingLifetime = p.startLifetime = 1.0f;
  // Still counted after SetParticles; it is the next simulation pass that removes it.
  in[1].remainingLifetime = 0.0f;
  ps->SetParticles(in, 10);  // more than the buffer holds: only 3
  EXPECT_EQ(ps->particleCount(), 3);
  std::array<Particle, 2> out{};
  // With three particles and room for two, GetParticles fills the buffer and returns 2.
  EXPECT_EQ(ps->GetParticles(out), 2);
  // A frame of no length ages nothing, so the one particle that goes is the one whose life was
  // already zero.
  loop.Frame(0.0f);
  EXPECT_EQ(ps->particleCount(), 2);
  ps->SetParticles(in, 1);
  EXPECT_EQ(ps->particleCount(), 1);
  // A negative count is taken as zero and empties the system.
  ps->SetParticles(in, -4);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesSim, RatesAndBurstsGiveExactCounts) {
  Ref<ParticleSystem> ps = System(8.0f);  // one per frame of 1/8 s
  ps->main().startLifetime = 100.0f;
  ps->main().duration = 1.0f;
  // Sixteen frames are two cycles of 1 s, so the count also shows that nothing is lost or doubled
  // where the cycle wraps.
  for (int i = 1; i <= 16; ++i) {
    loop.Frame(kDt);
    ASSERT_EQ(ps->particleCount(), i) << "frame " << i;
  }
  // A rate that leaves fractions: 3 per s over 2 s of frames is 6.
  Ref<ParticleSystem> slow = System(3.0f);
  slow->main().startLifetime = 100.0f;
  loop.RunFrames(16, kDt);
  EXPECT_EQ(slow->particleCount(), 6);

  // Bursts at 0 (exactly 3) and at 0.5 (2 to 5), each cycle of 1 s.
  Ref<ParticleSystem> bursts = System(0.0f, false);
  bursts->main().startLifetime = 100.0f;
  bursts->main().duration = 1.0f;
  bursts->emission().bursts = {{0.0f, 3, 3}, {0.5f, 2, 5}};
  bursts->Play();
  loop.RunFrames(4, kDt);  // 0 .. 0.5 (not yet)
  EXPECT_EQ(bursts->particleCount(), 3);
  // A frame covers its start but not its end, so the burst at 0.5 belongs to this fifth frame. 3
  // plus 2 to 5 gives 5 to 8.
  loop.Frame(kDt);
  int afterFirst = bursts->particleCount();
  EXPECT_GE(afterFirst, 5);
  EXPECT_LE(afterFirst, 8);
  loop.RunFrames(4, kDt);  // the second cycle's burst at 0
  EXPECT_EQ(bursts->particleCount(), afterFirst + 3);

  // Not looping: one cycle, then no more; the system stops once its particles are gone.
  Ref<ParticleSystem> once = System(8.0f);
  once->main().loop = false;
  once->main().duration = 0.5f;
  once->main().startLifetime = 0.25f;
  // Four frames use up the 0.5 s cycle. Particles live for two frames, so the latest are still in
  // flight: the system plays but no longer emits.
  loop.RunFrames(4, kDt);
  EXPECT_TRUE(once->isPlaying());
  EXPECT_FALSE(once->isEmitting());
  loop.RunFrames(4, kDt);
  EXPECT_EQ(once->particleCount(), 0);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(once->isStopped());
}

TEST_F(ParticlesSim, MaxParticlesAndEmitParams) {
  Ref<ParticleSystem> ps = System(1000.0f);
  ps->main().maxParticles = 5;
  ps->main().startLifetime = 100.0f;
  // The rate asks for 125 particles in this frame; the limit lets 5 through, and the Emit after it
  // adds none.
  loop.Frame(kDt);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Emit(3);
  EXPECT_EQ(ps->particleCount(), 5);

  ps->Clear();
  ParticleSystem::EmitParams params;
  params.position = Vector3(1, 2, 3);
  params.velocity = Vector3(0, 0, 8);
  params.startLifetime = 0.5f;
  params.startColor = engine::Color(1, 0, 0, 1);
  // Stopping ends the rate of 1000 per second, which would otherwise add particles in the frame
  // below. An explicit Emit still works on a stopped system.
  ps->Stop();
  ps->Emit(params, 2);
  std::array<Particle, 4> buf{};
  ASSERT_EQ(ps->GetParticles(buf), 2);
  EXPECT_EQ(buf[1].position, Vector3(1, 2, 3));
  EXPECT_EQ(buf[1].remainingLifetime, 0.5f);
  EXPECT_EQ(buf[1].startColor, engine::Color(1, 0, 0, 1));
  // A stopped system's particles fly on.
  loop.Frame(kDt);
  ps->GetParticles(buf);
  EXPECT_EQ(buf[0].position, Vector3(1, 2, 4));
}

TEST_F(ParticlesSim, VelocityOverLifetimeInWorldOrLocalAxes) {
  Ref<ParticleSystem> ps = System();
  ps->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // local z is world x
  ParticleSystem::EmitParams still;
  still.position = Vector3();
  // No speed of their own, so any movement comes from the velocity module.
  still.velocity = Vector3();
  auto& vol = ps->velocityOverLifetime();
  vol.enabled = true;
  vol.z = 8.0f;
  vol.space = engine::ParticleSystemSimulationSpace::Local;
  ps->Emit(still, 1);
  loop.Frame(kDt);
  std::array<Particle, 1> buf{};
  ps->GetParticles(buf);
  EXPECT_NEAR(buf[0].position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(buf[0].position.z, 0.0f, 1e-5f);

  vol.space = engine::ParticleSystemSimulationSpace::World;
  loop.Frame(kDt);
  ps->GetParticles(buf);
  // x stays at 1: the module's velocity acts for the frame only and is not added to the particle's
  // own, or the earlier push would carry on.
  EXPECT_NEAR(buf[0].position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(buf[0].position.z, 1.0f, 1e-5f);
  // The 3-D rotation is the game's to set and is kept.
  buf[0].rotation3D = Vector3(0, 45, 0);
  ps->SetParticles(buf);
  loop.Frame(kDt);
  ps->GetParticles(buf);
  EXPECT_EQ(buf[0].rotation3D, Vector3(0, 45, 0));
}

TEST_F(ParticlesSim, OwnSeededRandomnessLeavesTheScriptedDrawsAlone) {
  auto draws = [] {
    std::vector<float> v;
    for (int i = 0; i < 4; ++i) v.push_back(engine::Random::value());
    return v;
  };
  engine::Random::Install(std::make_shared<engine::SeededRandom>(7));
  std::vector<float> expected = draws();
  // The same seed again, so the draws at the end can match only if the particle systems took none
  // from this source in between.
  engine::Random::Install(std::make_shared<engine::SeededRandom>(7));

  auto positions = [this](uint32_t seed) {
    Ref<ParticleSystem> ps = System();
    ps->SetRandomSeed(seed);
    ps->shape().shapeType = engine::ParticleSystemShapeType::Sphere;
    ps->main().startSpeed = 1.0f;
    ps->main().startSpeedMax = 3.0f;
    // At most 9 particles, which the buffer of 16 holds, and at least 2, so front() is valid on
    // the results.
    ps->emission().bursts = {{0.0f, 2, 9}};
    loop.Frame(kDt);
    std::array<Particle, 16> buf{};
    int n = ps->GetParticles(buf);
    std::vector<Vector3> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(buf[static_cast<size_t>(i)].position);
      float speed = buf[static_cast<size_t>(i)].velocity.magnitude();
      EXPECT_GE(speed, 1.0f - 1e-5f);
      EXPECT_LE(speed, 3.0f + 1e-5f);
    }
    return out;
  };
  std::vector<Vector3> a = positions(42), b = positions(42), c = positions(43);
  EXPECT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].Equals(b[i]));
  // Different seeds may still give equal counts, so the first positions are compared as well.
  EXPECT_FALSE(a.size() == c.size() && a.front().Equals(c.front()));
  EXPECT_EQ(draws(), expected);
  EXPECT_EQ(System()->main().startSpeedConstantMax(), 5.0f);
  // The source is shared through Random, so the seeded one is taken out before other tests run.
  engine::Random::Install(nullptr);
}

}  // namespace
}  // namespace enginetest
