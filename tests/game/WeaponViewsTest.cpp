// Weapon views and effects: the third-person fire animations as routines, the first-person
// flash, tracers and aim, and the fire effect's bursts, hit distance and end.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mathf.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Vector4.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/ManualLoop.h"
#include "game/WeaponFPSView.h"
#include "game/WeaponView.h"
#include "game/WeaponViewEffect.h"

namespace game_test {
namespace {

using engine::Vector3;

// Runs the weapon view components on a hand-driven frame loop and checks the state they leave on
// transforms, renderers, particle systems and a camera. Each test builds its objects in code, sets
// the view's fields directly, calls a fire or aim method and then, where time matters, advances
// the loop. The fixture installs a scripted random source, so a number that decides a tracer or a
// burst is queued just before the shot that uses it. The step of 1/64 s is exact in binary, so a
// quarter of a second is 16 frames with no rounding drift.
constexpr float kStep = 1.0f / 64.0f;

class WeaponViewsTest : public ::testing::Test {
 protected:
  WeaponViewsTest() {
    random = std::make_shared<engine::testing::ScriptedRandom>();
    engine::Random::Install(random);
  }
  // Random::Install is static and outlives the fixture, so the script is taken out again here;
  // otherwise the next test would draw from this one's queue.
  ~WeaponViewsTest() override { engine::Random::Install(nullptr); }

  // The element is a child of the view because the animations act on different transforms: HIDE
  // and ROTATE change the element, MOVE_BACK shifts the view itself. The meaning of `time` also
  // depends on the type: seconds hidden for HIDE, degrees per second for ROTATE, and half a period
  // for MOVE_BACK.
  engine::Ref<WeaponView> ThirdPerson(EWeaponAnimationType type, float time, float power = 0.0f) {
    auto view = engine::GameObject::Create("View")->AddComponent<WeaponView>();
    auto element = engine::GameObject::Create("Element");
    element->transform().SetParent(engine::Ref<engine::Transform>(view->transform()), false);
    view->m_animationElement = engine::Ref<engine::Transform>(element->transform());
    view->m_animType = type;
    view->m_animationTime = time;
    view->m_animationPower = power;
    return view;
  }

  engine::testing::ManualLoop loop;
  std::shared_ptr<engine::testing::ScriptedRandom> random;
};

TEST_F(WeaponViewsTest, AStoppedHideLeavesThePartHiddenUntilTheNextRunShowsIt) {
  auto view = ThirdPerson(EWeaponAnimationType::HIDE, 0.25f);
  engine::GameObject& element = view->m_animationElement->gameObject();
  view->BeginFire();
  EXPECT_TRUE(element.activeSelf());  // the routine waits one frame first
  loop.Frame(kStep);
  EXPECT_FALSE(element.activeSelf());
  view->EndFire();
  // One second is four times the hide time, so a routine that survived EndFire would have shown
  // the part again by now.
  loop.RunFor(1.0f, kStep);
  EXPECT_FALSE(element.activeSelf());
  view->PlayFireAnimation();
  // One frame for the routine's initial wait, 16 for the 0.25 s hide and one to spare.
  loop.RunFor(0.25f + 2 * kStep, kStep);
  EXPECT_TRUE(element.activeSelf());
}

TEST_F(WeaponViewsTest, RotateSpinsOnlyWhileLoopingAndStaysWhereStopped) {
  auto view = ThirdPerson(EWeaponAnimationType::ROTATE, 90.0f);
  engine::Transform& element = *view->m_animationElement;
  view->PlayFireAnimation();  // a single cast does not spin
  loop.RunFor(0.5f, kStep);
  EXPECT_EQ(element.localRotation(), engine::Quaternion::identity());
  view->BeginFire();
  loop.RunFor(0.25f, kStep);
  // The angle follows the absolute clock, not the time since BeginFire: at 0.75 s it is 67.5
  // degrees, and at 5 s the 450 degrees wrap to 90. A spin that starts late therefore jumps to the
  // clock's angle.
  const float expected = std::fmod(engine::Time::time() * 90.0f, 360.0f);
  EXPECT_NEAR(element.localEulerAngles().z, expected, 1e-2f);
  view->EndFire();
  // EndFire ends the spin without restoring the rotation, so the angle reached here must still
  // hold 16 frames later.
  const auto stopped = element.localRotation();
  loop.RunFor(0.25f, kStep);
  EXPECT_EQ(element.localRotation(), stopped);

  // NONE starts nothing.
  auto still = ThirdPerson(EWeaponAnimationType::NONE, 90.0f);
  still->BeginFire();
  loop.RunFor(0.25f, kStep);
  EXPECT_EQ(still->m_animationElement->localRotation(), engine::Quaternion::identity());
}

TEST_F(WeaponViewsTest, MoveBackPingPongsAndACastEndsAfterTwoHalfPeriods) {
  auto view = ThirdPerson(EWeaponAnimationType::MOVE_BACK, 0.25f, 0.5f);
  view->PlayFireAnimation();
  float largest = 0.0f;
  // 64 frames are one second, twice the 0.5 s that a single cast lasts, so the loop covers the
  // movement and its end.
  for (int i = 0; i < 64; ++i) {
    loop.Frame(kStep);
    const float x = view->transform().localPosition().x;
    largest = std::max(largest, x);
    // lerp(0, power, pingpong(t, L)) with the factor clamped to [0, 1]
    if (i < 30) {
      // The check covers 30 of the cast's 32 frames, which leaves the exact frame of its end open.
      EXPECT_NEAR(x, 0.5f * engine::Mathf::PingPong(engine::Time::time(), 0.25f), 1e-5f);
    }
  }
  // The ping-pong value is itself the lerp factor and peaks at 0.25, so the view moves at most 0.5
  // * 0.25 = 0.125 and not the full power of 0.5.
  EXPECT_LE(largest, 0.5f * 0.25f + 1e-6f);
  const Vector3 rest = view->transform().localPosition();
  loop.RunFor(0.5f, kStep);
  EXPECT_EQ(view->transform().localPosition(), rest);  // ended
}

TEST_F(WeaponViewsTest, TheFlashShowsForTwoHundredthsAndTracersFlyOnThirtyInAHundred) {
  auto view = engine::GameObject::Create("FPS")->AddComponent<WeaponFPSView>();
  auto front = engine::GameObject::Create("Front")->AddComponent<engine::SpriteRenderer>();
  front->SetEnabled(false);
  auto tracers = engine::GameObject::Create("Tracers")->AddComponent<engine::ParticleSystem>();
  view->m_effectComponents.useMuzzleflash = true;
  view->m_effectComponents.frontMuzzle = front;
  view->m_effectComponents.playTracers = true;
  view->m_effectComponents.bulletTracerParticles = tracers;
  loop.Frame(kStep);

  // The tracer depends on an integer draw compared with 30: 29 is the highest value that still
  // fires one, and 30 below is the first that does not.
  random->QueueInt(29);
  view->OnShoot(Vector3(0, 0, 12));
  EXPECT_TRUE(front->enabled());
  EXPECT_EQ(view->ShootlightColor(), engine::Color::white());
  ASSERT_EQ(tracers->particleCount(), 1);
  std::vector<engine::ParticleSystem::Particle> particles(1);
  tracers->GetParticles(particles);
  EXPECT_EQ(particles[0].startLifetime, 0.04f);  // 12 m at 300 m/s
  EXPECT_NEAR(particles[0].velocity.z, 300.0f, 1e-3f);
  loop.Frame(kStep);  // 1/64 s: still shown
  EXPECT_TRUE(front->enabled());
  // Two frames make 0.03125 s, past the flash's 0.02 s, whereas one frame made only 0.0156 s.
  loop.Frame(kStep);
  EXPECT_FALSE(front->enabled());
  // A time of -1 marks that no flash is running.
  EXPECT_EQ(view->m_showMazzleTime, -1.0f);

  random->QueueInt(30);
  view->OnShoot(Vector3(0, 0, 600));
  // The first tracer lives 0.04 s and only about 0.031 s have passed, so it may still be counted;
  // the bound is one rather than zero.
  EXPECT_EQ(tracers->particleCount() <= 1, true);  // no new tracer
  random->QueueInt(0);
  view->OnShoot(Vector3(0, 0, 600));
  std::vector<engine::ParticleSystem::Particle> all(4);
  // The buffer has room for four, but only the first n entries are filled; the last of those is
  // read as the newest tracer.
  const int n = tracers->GetParticles(all);
  // At 300 m/s the 600 m would take 2 s, so the 0.1 s shows the upper limit on a tracer's life.
  EXPECT_EQ(all[static_cast<size_t>(n - 1)].startLifetime, 0.1f);  // capped
}

TEST_F(WeaponViewsTest, AimZoomsUnlessHiddenAndMarksMaterialsOnlyOnAChange) {
  auto view = engine::GameObject::Create("FPS")->AddComponent<WeaponFPSView>();
  auto animator = view->gameObject().AddComponent<engine::Animator>();
  view->m_animator = animator;
  auto node = engine::GameObject::Create("Node");
  view->m_weaponView = engine::Ref<engine::Transform>(node->transform());
  view->m_aimOffset = Vector3(0, -0.1f, 0.2f);
  auto renderer = engine::GameObject::Create("Scope")->AddComponent<engine::MeshRenderer>();
  auto material = engine::Material::Create("m", "Standard");
  renderer->SetMaterial(engine::Ref<engine::Material>(material.get()));
  view->m_aimingRenderers = {renderer};
  auto camera = engine::GameObject::Create("Cam")->AddComponent<engine::Camera>();

  // While the aim is hidden, OnAim(true) must leave the camera at the passed 70 degrees, the
  // animator flag off and the material vector at zero.
  view->SetAimHide(true);
  view->OnAim(true, camera, 70.0f);
  EXPECT_EQ(camera->fieldOfView(), 70.0f);
  EXPECT_FALSE(animator->GetBool("isAiming"));
  EXPECT_EQ(renderer->material()->GetVector("_Aim"), engine::Vector4(0, 0, 0, 0));

  view->SetAimHide(false);
  // No frame runs in this test, so the zoom, the animator flag, the node's offset and the material
  // vector must all change inside the OnAim call itself.
  view->OnAim(true, camera, 70.0f);
  EXPECT_EQ(camera->fieldOfView(), 50.0f);
  EXPECT_TRUE(animator->GetBool("isAiming"));
  EXPECT_EQ(node->transform().localPosition(), view->m_aimOffset);
  EXPECT_EQ(renderer->material()->GetVector("_Aim"), engine::Vector4(1, 1, 1, 1));
  // A marker value that differs from both the ones of aiming and the zeros of not aiming, so a
  // repeated write by the next call would show.
  renderer->material()->SetVector("_Aim", engine::Vector4(0.5f, 0, 0, 0));
  view->OnAim(true, camera, 70.0f);  // no change: not written again
  EXPECT_EQ(renderer->material()->GetVector("_Aim"), engine::Vector4(0.5f, 0, 0, 0));
  view->OnAim(false, camera, 70.0f);
  EXPECT_EQ(camera->fieldOfView(), 70.0f);
  EXPECT_EQ(renderer->material()->GetVector("_Aim"), engine::Vector4(0, 0, 0, 0));
  EXPECT_EQ(node->transform().localPosition(), view->m_aimOffset);  // eased back by OnMove
}

TEST_F(WeaponViewsTest, TheFireEffectBurstsReachesTheHitAndEndsInTwoSeconds) {
  auto effect = engine::GameObject::Create("Effect")->AddComponent<WeaponViewEffect>();
  // Continuous emission is switched off so that the particle counts below change by the shots'
  // bursts alone.
  auto make = [](const char* name) {
    auto system = engine::GameObject::Create(name)->AddComponent<engine::ParticleSystem>();
    system->emission().rateOverTime = 0.0f;
    return system;
  };
  auto flash = make("Flash");
  // A burst is given as time, minimum and maximum: this one emits two to five particles, while
  // `single` has equal bounds and emits exactly one.
  flash->emission().bursts = {{0.0f, 2, 5}};
  auto single = make("Single");
  single->emission().bursts = {{0.0f, 1, 1}};
  auto plain = make("Plain");
  auto bullets = make("Bullets");
  bullets->emission().bursts = {{0.0f, 1, 1}};
  bullets->main().startSpeed = 50.0f;
  auto line = engine::GameObject::Create("Laser")->AddComponent<engine::LineRenderer>();
  line->SetPositionCount(2);
  auto tip = engine::GameObject::Create("Tip");
  tip->transform().SetParent(engine::Ref<engine::Transform>(line->transform()), false);
  effect->m_particles = {flash, single, plain};
  effect->m_bullets = {bullets};
  effect->m_lines = {line};
  // All are stopped first, so that the first OnShoot has to start them itself.
  for (auto& s : {flash, single, plain, bullets}) s->Stop(true);

  effect->OnShoot();  // not playing: they start
  EXPECT_TRUE(flash->isPlaying());
  // A system without bursts is not started by a shot.
  EXPECT_FALSE(plain->isPlaying());
  const int flashBefore = flash->particleCount();
  const int singleBefore = single->particleCount();
  // Picks the size of the flash's burst from its range of two to five. On systems already playing,
  // the second shot adds particles to those present: three for the flash, one for `single`.
  random->QueueInt(3);
  effect->OnShoot();
  EXPECT_EQ(flash->particleCount(), flashBefore + 3);
  EXPECT_EQ(single->particleCount(), singleBefore + 1);

  effect->SetMaxDist(20.0f);
  // Lifetime is distance over speed, 20 / 50 = 0.4 s, so a bullet particle expires where the hit
  // is.
  EXPECT_EQ(bullets->main().startLifetimeMultiplier, 20.0f / 50.0f);
  // The laser's second point lies at the hit distance along local z, and the line's child is moved
  // to the same place.
  EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 20));
  EXPECT_EQ(tip->transform().localPosition(), Vector3(0, 0, 20));

  effect->BeginFire();
  EXPECT_TRUE(effect->InFire());
  // The returned 2.0 is the length of the ending; emission stops at once, and the laser is already
  // closed half a second in.
  EXPECT_EQ(effect->EndFire(), 2.0f);
  EXPECT_FALSE(effect->InFire());
  EXPECT_FALSE(flash->isEmitting());
  loop.RunFor(0.5f, kStep);
  EXPECT_EQ(line->GetPosition(1), Vector3::zero());  // the end routine closed the laser
}

}  // namespace
}  // namespace game_test
