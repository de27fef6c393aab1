// The ejected shell: its push and spin when made, its move to the casings' layer, its end, and
// the clink on every contact.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Template.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/ManualLoop.h"
#include "game/CasingScript.h"

namespace game_test {
namespace {

using engine::Vector3;

// Steps a shell through a hand-driven loop and compares its behaviour with numbers queued in a
// scripted random source. Make builds a template with known limits and returns the script of a
// fresh copy; the tests then advance the loop and read the body, layer, scale or audio source.
// Draws come out in queue order, so a value has to be queued before the code that draws it runs.
// The step is a power of two, so the times used here add up without rounding.
constexpr float kStep = 1.0f / 64.0f;

class CasingScriptTest : public ::testing::Test {
 protected:
  CasingScriptTest() {
    random = std::make_shared<engine::testing::ScriptedRandom>();
    engine::Random::Install(random);
    clips = {engine::AudioClip::Create("clink0", 0.1f), engine::AudioClip::Create("clink1", 0.1f),
             engine::AudioClip::Create("clink2", 0.1f)};
  }
  // Takes the scripted source out of the engine before the fixture's members are destroyed, so
  // later tests don't draw from it.
  ~CasingScriptTest() override { engine::Random::Install(nullptr); }

  engine::Ref<CasingScript> Make(bool sawnOff, bool gravity, const Vector3& at = Vector3()) {
    // The builder captures Make's arguments by reference, so it must not run once Make has
    // returned.
    auto pref = engine::Template::Create("Casing", [&](engine::GameObject& root) {
      root.transform().SetPosition(at);
      auto body = root.AddComponent<engine::Rigidbody>();
      body->SetUseGravity(gravity);
      root.AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.1f, 0.1f, 0.1f));
      auto casing = root.AddComponent<CasingScript>();
      casing->SawnOffShotgunCasing = sawnOff;
      casing->minimumXForce = 1.0f;
      casing->maximumXForce = 4.0f;
      casing->minimumYForce = 2.0f;
      casing->maximumYForce = 6.0f;
      casing->minimumRotation = 5.0f;
      casing->maximumRotation = 50.0f;
      casing->despawnTime = 1.5f;
      for (const auto& clip : clips) casing->casingSounds.emplace_back(clip.get());
      casing->audioSource = root.AddComponent<engine::AudioSource>();
    });
    templates.push_back(pref);
    return engine::Instantiate(pref)->GetComponent<CasingScript>();
  }

  engine::testing::ManualLoop loop;
  std::shared_ptr<engine::testing::ScriptedRandom> random;
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  std::vector<engine::Ref<engine::Template>> templates;
};

// The spin's third axis is scaled by the frame time, the push's z is a whole number in
// [-80, -40) only for a sawn-off shotgun's casing.
TEST_F(CasingScriptTest, TheShellIsPushedAndSpunWhenMade) {
  struct Row {
    const char* name;
    bool sawnOff;
  };
  for (const Row& row : {Row{"plain", false}, Row{"sawn-off", true}}) {
    SCOPED_TRACE(row.name);
    loop.Frame(kStep);  // a known frame time
    // Draw order: the three spin axes, then push x and push y. The numbers lie within the limits
    // set in Make, such as 40 in 5 to 50.
    for (float v : {10.0f, 20.0f, 40.0f, 3.0f, 5.0f}) random->QueueFloat(v);
    if (row.sawnOff) random->QueueInt(-60);
    auto casing = Make(row.sawnOff, false);
    auto body = casing->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(loop.RunUntil([&] { return body->velocity() != Vector3(); }, 10, kStep));
    const Vector3 v = body->velocity();
    const Vector3 w = body->angularVelocity();
    // Ratios cancel a common factor between drawn force and velocity: 3/5 gives 0.6, and -60/5
    // gives -12 for the sawn-off row.
    EXPECT_NEAR(v.x / v.y, 3.0f / 5.0f, 1e-5f);
    EXPECT_NEAR(v.z / v.y, row.sawnOff ? -60.0f / 5.0f : 0.0f, 1e-5f);
    EXPECT_NEAR(w.x / w.y, 10.0f / 20.0f, 1e-5f);
    EXPECT_NEAR(w.z / w.y, 40.0f * kStep / 20.0f, 1e-5f);
    // The next row's shell starts at the same origin, where the two boxes would overlap.
    engine::Object::DestroyImmediate(&casing->gameObject());
  }
}

TEST_F(CasingScriptTest, AfterSevenTenthsTheShellSettlesAndAtItsDespawnTimeItIsGone) {
  auto casing = Make(false, false);
  engine::GameObject& object = casing->gameObject();
  const int layer = object.layer();
  loop.Frame(kStep);  // the routines start
  // With the first frame taken off, the checks fall at 0.6875 s and, two steps later, at 0.71875
  // s, on either side of 0.7 s.
  loop.RunFor(0.6875f - kStep, kStep);
  EXPECT_EQ(object.layer(), layer);
  EXPECT_EQ(object.transform().localScale(), Vector3(1, 1, 1));
  loop.RunFor(0.03125f, kStep);
  EXPECT_EQ(object.layer(), 30);
  EXPECT_EQ(object.transform().localScale(), Vector3(2, 2, 2));
  // The Ref turns false when the object is destroyed; the plain reference must not be read after
  // that.
  const engine::Ref<engine::GameObject> ref(&object);
  loop.RunFor(0.75f, kStep);  // 1.46875 s
  EXPECT_TRUE(ref);
  loop.RunFor(0.0625f, kStep);
  EXPECT_FALSE(ref);
}

TEST_F(CasingScriptTest, EveryContactPlaysARandomClip) {
  auto floor = engine::GameObject::Create("Floor");
  floor->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10, 0.2f, 10));
  auto casing = Make(false, true, Vector3(0, 0.3f, 0));
  engine::AudioSource& source = *casing->audioSource;
  // The queued number is the clip's index. A plain shell draws no whole number for its push, so
  // this one is left for the first contact.
  random->QueueInt(2);
  ASSERT_TRUE(loop.RunUntil([&] { return source.isPlaying(); }, 200, kStep));
  EXPECT_EQ(source.clip().get(), clips[2].get());
  // Lifted and dropped again: the next contact plays the next draw.
  source.Stop();
  casing->transform().SetPosition(Vector3(0, 0.6f, 0));
  casing->GetComponent<engine::Rigidbody>()->SetVelocity(Vector3());
  random->QueueInt(0);
  // The source was stopped above, so playing again can only come from a new contact.
  ASSERT_TRUE(loop.RunUntil([&] { return source.isPlaying(); }, 200, kStep));
  EXPECT_EQ(source.clip().get(), clips[0].get());
}

}  // namespace
}  // namespace game_test
