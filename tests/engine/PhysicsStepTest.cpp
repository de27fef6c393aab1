/*
 * Builds small scenes of colliders and bodies, runs one fixed physics step per frame, and checks
 * queries, motion, and contact and trigger messages. Listener components write each message they
 * get into one list owned by the fixture, so a test can compare who heard what and in which order.
 * Queries are driven by a table: each row builds its scene and names the expected ray hit and
 * overlaps. Trigger tests move a kinematic probe in and out of a fixed zone. The last test counts
 * allocations around the step and the queries, after a warm-up that lets their storage grow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "base/Failure.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/detail/Space.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {
namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::CharacterController;
using engine::Collider;
using engine::Collision;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::PlaneCollider;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Ref;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

constexpr float kStep = 0.02f;  // one fixed step per frame

// Writes the physics messages it gets into a shared list, as "<label>.<message>:<other>".
class Listener : public engine::MonoBehaviour {
 public:
  std::string label;
  // Not owned. Listen points it at the fixture's list after the component is added; until then
  // messages are dropped.
  std::vector<std::string>* log = nullptr;
  // Copies, so that a test can look at contacts after the callback has returned.
  std::vector<Collision> collisions;

 protected:
  void OnTriggerEnter(Collider& other) override { Write("enter", other.name()); }
  void OnTriggerExit(Collider& other) override { Write("exit", other.name()); }
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    Write("contact", c.collider ? c.collider->name() : "?");
  }

 private:
  void Write(const char* what, const std::string& other) {
    if (log) log->push_back(label + "." + what + ":" + other);
  }
};

// Shared scene helpers. They are public because the table's builder functions and the Spawner
// component call them from outside the class.
class PhysicsStep : public ::testing::Test {
 public:
  Ref<GameObject> Object(const std::string& name, Vector3 at, int layer = 0) {
    auto go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->SetLayer(layer);
    return go;
  }
  Ref<Listener> Listen(GameObject& go, const std::string& label) {
    auto l = go.AddComponent<Listener>();
    l->label = label;
    // The list lives in the fixture, so a listener may write to it only while the test's fixture
    // exists.
    l->log = &log;
    return l;
  }
  // A box of `size` (world units) centred at `at`.
  Ref<BoxCollider> Box(const std::string& name, Vector3 at, Vector3 size, int layer = 0) {
    auto c = Object(name, at, layer)->AddComponent<BoxCollider>();
    // The object keeps its scale of one, which is why the local size is also the size in world
    // units.
    c->SetSize(size);
    return c;
  }

  engine::testing::ManualLoop loop;
  std::vector<std::string> log;
};

// --- Queries ----------------------------------------------------------------------------------

struct QueryCase {
  const char* name;
  // Builds the scene; the query runs from the origin along +x (rays) or around the origin.
  std::function<void(PhysicsStep&)> build;
  int32_t mask;
  QueryTriggerInteraction triggers;
  const char* rayHit;                 // the nearest hit of Physics::Raycast ("" for none)
  // In these scenes that is the order in which the colliders were made.
  std::vector<std::string> overlaps;  // Physics::OverlapSphere(origin, 3), in order
};

class Queries : public PhysicsStep, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(Queries, RayAndOverlapSeeTheSameColliders) {
  const QueryCase& c = GetParam();
  c.build(*this);
  RaycastHit hit;
  bool any = Physics::Raycast(Vector3(), Vector3::right(), hit, 100.0f, c.mask, c.triggers);
  // A miss leaves no collider to ask for a name, so it is turned into the empty string that rows
  // use for none.
  EXPECT_EQ(any ? hit.collider->name() : std::string(), c.rayHit);
  std::vector<std::string> names;
  for (const Ref<Collider>& o : Physics::OverlapSphere(Vector3(), 3.0f, c.mask, c.triggers))
    names.push_back(o->name());
  EXPECT_EQ(names, c.overlaps);

  // The buffer form writes as many as fit, in the same order.
  Ref<Collider> two[2];
  int n = Physics::OverlapSphereNonAlloc(Vector3(), 3.0f, two, c.mask, c.triggers);
  ASSERT_EQ(n, static_cast<int>(std::min<size_t>(2, c.overlaps.size())));
  for (int i = 0; i < n; ++i) EXPECT_EQ(two[i]->name(), c.overlaps[static_cast<size_t>(i)]);
}

const auto kUse = QueryTriggerInteraction::UseGlobal;
const auto kIgnore = QueryTriggerInteraction::Ignore;

INSTANTIATE_TEST_SUITE_P(
    Table, Queries,
    ::testing::Values(
        QueryCase{
            "shapes",
            [](PhysicsStep& t) {
              // The near face is at x 2, in front of the sphere. The sphere at x 5 is on the ray
              // but too far for the overlap, while the capsule and the controller lie off the ray
              // and reach into the overlap from either side along z.
              t.Box("box", Vector3(2.5f, 0, 0), Vector3::one());
              t.Object("sphere", Vector3(5, 0, 0))->AddComponent<SphereCollider>();
              t.Object("capsule", Vector3(0, 0, 3.2f))->AddComponent<CapsuleCollider>();
              t.Object("controller", Vector3(0, 0, -3.4f))->AddComponent<CharacterController>();
            },
            Physics::AllLayers,
            kUse,
            "box",
            {"box", "capsule", "controller"}},
        QueryCase{"plane below and a far sphere",
                  [](PhysicsStep& t) {
                    // 2.9 below the origin is inside the overlap radius of 3, but the ray runs
                    // parallel to the plane and never meets it.
                    t.Object("ground", Vector3(0, -2.9f, 0))->AddComponent<PlaneCollider>();
                    t.Object("far", Vector3(0, 0, 4))->AddComponent<SphereCollider>();
                  },
                  Physics::AllLayers,
                  kUse,
                  "",
                  {"ground"}},
        QueryCase{"masks",
                  [](PhysicsStep& t) {
                    // Nearer than the static box, so the ray would stop here if the mask were not
                    // applied.
                    t.Box("water", Vector3(1, 0, 0), Vector3::one(), 4);
                    t.Box("static", Vector3(2, 0, 0), Vector3::one(), 10);
                  },
                  LayerMask::GetMask({"Static"}),
                  kUse,
                  "static",
                  {"static"}},
        QueryCase{"triggers seen unless ignored",
                  [](PhysicsStep& t) {
                    // The zone spans x 0.5 to 1.5 and stands before the wall, so the trigger
                    // setting alone decides which of the two the ray reports.
                    t.Box("zone", Vector3(1, 0, 0), Vector3::one())->SetIsTrigger(true);
                    t.Box("wall", Vector3(2, 0, 0), Vector3::one());
                  },
                  Physics::AllLayers,
                  kUse,
                  "zone",
                  {"zone", "wall"}},
        QueryCase{"triggers ignored",
                  [](PhysicsStep& t) {
                    t.Box("zone", Vector3(1, 0, 0), Vector3::one())->SetIsTrigger(true);
                    t.Box("wall", Vector3(2, 0, 0), Vector3::one());
                  },
                  Physics::AllLayers,
                  kIgnore,
                  "wall",
                  {"wall"}},
        QueryCase{
            "disabled and inactive colliders",
            [](PhysicsStep& t) {
              t.Box("off", Vector3(1, 0, 0), Vector3::one())->SetEnabled(false);
              // Two ways of not taking part: the box above has its collider disabled, this one its
              // object inactive. Both would be hit before the box at 2.5.
              t.Box("hidden", Vector3(1.5f, 0, 0), Vector3::one())->gameObject().SetActive(false);
              t.Box("seen", Vector3(2.5f, 0, 0), Vector3::one());
            },
            Physics::AllLayers,
            kUse,
            "seen",
            {"seen"}},
        QueryCase{"ties go to the first made",
                  [](PhysicsStep& t) {
                    t.Box("first", Vector3(2, 0, 0), Vector3::one());
                    // Larger only across the ray, so both near faces are at x 1.5 and the
                    // distances are equal.
                    t.Box("second", Vector3(2, 0, 0), Vector3(1, 2, 2));
                  },
                  Physics::AllLayers,
                  kUse,
                  "first",
                  {"first", "second"}},
        QueryCase{"the sphere's edge counts, one past it not",
                  [](PhysicsStep& t) {
                    // Its lower face is at y 3.0, exactly the radius away; the other box begins at
                    // z 3.1.
                    t.Box("touching", Vector3(0, 3.5f, 0), Vector3::one());
                    t.Box("apart", Vector3(0, 0, 3.6f), Vector3::one());
                  },
                  Physics::AllLayers,
                  kUse,
                  "",
                  {"touching"}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, and they must
      // differ, so row names have to stay distinct after the replacement. The cast is needed
      // because isalnum is undefined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(PhysicsStep, SingleColliderRaycastAndAttachedBody) {
  auto root = Object("tank", Vector3());
  Ref<Rigidbody> body = root->AddComponent<Rigidbody>();
  auto part = Object("hull", Vector3(3, 0, 0));
  // The body sits on the parent and the collider on the child; attachedRigidbody finds it by going
  // up the hierarchy.
  part->transform().SetParent(&root->transform());
  Ref<BoxCollider> hull = part->AddComponent<BoxCollider>();
  Ref<BoxCollider> blocker = Box("blocker", Vector3(1.5f, 0, 0), Vector3::one());
  auto loose = Box("loose", Vector3(0, 5, 0), Vector3::one());

  EXPECT_EQ(hull->attachedRigidbody(), body);
  EXPECT_FALSE(loose->attachedRigidbody());

  // Only that collider: the blocker in front does not hide it, and the ray ignores its layer.
  part->SetLayer(2);
  RaycastHit hit;
  // A value no hit can have, so a stale result would show.
  hit.distance = -1.0f;
  // The direction has length 2, yet the distance comes out as 2.5 world units to the face at x
  // 2.5: the direction is normalised and does not scale the result.
  ASSERT_TRUE(hull->Raycast(Vector3(), Vector3(2, 0, 0), hit, 10.0f));
  EXPECT_EQ(hit.collider, hull);
  EXPECT_FLOAT_EQ(hit.distance, 2.5f);
  EXPECT_EQ(hit.normal, Vector3::left());
  EXPECT_EQ(hit.lightmapCoord(), engine::Vector2(2.5f, 0.0f));
  // Out of reach, or not taking part: no hit, and the result stays as it was.
  RaycastHit untouched;
  untouched.distance = 42.0f;
  // The face is 2.5 away, past the limit of 2.
  EXPECT_FALSE(hull->Raycast(Vector3(), Vector3::right(), untouched, 2.0f));
  hull->SetEnabled(false);
  EXPECT_FALSE(hull->Raycast(Vector3(), Vector3::right(), untouched, 10.0f));
  EXPECT_EQ(untouched.distance, 42.0f);
  EXPECT_TRUE(blocker->Raycast(Vector3(), Vector3::right(), hit, 10.0f));
}

TEST_F(PhysicsStep, TheOtherPlayerLayerHasAFreeNumber) {
  int layer = LayerMask::NameToLayer("other player");
  // A negative number would mean that the name is not known, and the comparisons below would then
  // pass without proving anything.
  ASSERT_GE(layer, 0);
  for (const char* name : {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Static"})
    EXPECT_NE(LayerMask::NameToLayer(name), layer) << name;
  for (int used : {8, 9, 11, 18, 19, 30, 31}) EXPECT_NE(layer, used);
  EXPECT_EQ(LayerMask::LayerToName(layer), "other player");
}

// --- Bodies -----------------------------------------------------------------------------------

TEST_F(PhysicsStep, AFallingBodyFollowsFloatSumsAndLandsWithOneContact) {
  Box("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
  auto grenade = Object("grenade", Vector3(0, 3, 0));
  grenade->AddComponent<SphereCollider>()->SetRadius(0.25f);
  Ref<Rigidbody> body = grenade->AddComponent<Rigidbody>();
  Ref<Listener> seen = Listen(*grenade, "grenade");
  EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));

  // The test repeats the engine's integration: speed first, then position with the new speed. The
  // first step gives v -0.1962 and y 2.996076. Positions are compared for exact equality, so the
  // order of the float operations here must stay the same as in the step.
  float v = 0.0f, y = 3.0f;
  const float g = -9.81f, dt = engine::Time::fixedDeltaTime();
  int steps = 0;
  // 0.3 leaves a margin over the radius of 0.25, so the loop ends before any contact can change
  // the speed.
  while (y + (v + g * dt) * dt > 0.3f) {  // still clear of the ground after the next step
    loop.Frame(kStep);
    v = v + g * dt;
    y = y + v * dt;
    ++steps;
    ASSERT_EQ(grenade->transform().position().y, y) << "step " << steps;
    ASSERT_EQ(body->velocity().y, v);
  }
  EXPECT_GT(steps, 20);
  EXPECT_TRUE(log.empty());

  // Time to land and come to rest. The single log entry shows that a contact that goes on is not
  // reported again each step.
  loop.RunFrames(30, kStep);
  EXPECT_NEAR(grenade->transform().position().y, 0.25f, 2e-3f);
  EXPECT_EQ(body->velocity(), Vector3());
  ASSERT_EQ(log, std::vector<std::string>{"grenade.contact:ground"});
  const Collision& c = seen->collisions.front();
  ASSERT_EQ(c.contactCount(), 1);
  EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 2e-3f);
  EXPECT_EQ(c.GetContact(0).normal, Vector3::up());
  // The ground has no body, so the collision refers to none.
  EXPECT_FALSE(c.rigidbody);
  EXPECT_THROW(c.GetContact(1), base::IndexOutOfRange);
}

TEST_F(PhysicsStep, BothSidesOfAContactHearOfItAndTheBodyStopsWithoutBounce) {
  auto wall = Box("wall", Vector3(3, 0, 0), Vector3(1, 4, 4));
  Ref<Listener> wallEars = Listen(wall->gameObject(), "wall");
  auto shell = Object("shell", Vector3());
  shell->AddComponent<SphereCollider>()->SetRadius(0.5f);
  Ref<Rigidbody> body = shell->AddComponent<Rigidbody>();
  Listen(*shell, "shell");
  // Without gravity the shell flies straight along x, and the wall is all that can stop it.
  body->SetUseGravity(false);
  body->SetVelocity(Vector3(10, 0, 0));

  // At 10 units per second a step is 0.2, so the wall is reached after about 10 steps; the rest
  // would reveal a bounce or a push through.
  loop.RunFrames(20, kStep);
  // Stopped at the wall's face (x 2.5) less the radius, not past it and not bounced back.
  EXPECT_NEAR(shell->transform().position().x, 2.0f, 2e-3f);
  EXPECT_LE(shell->transform().position().x, 2.0f + 1e-4f);
  EXPECT_EQ(body->velocity(), Vector3());
  // The first made side first.
  EXPECT_EQ(log, (std::vector<std::string>{"wall.contact:shell", "shell.contact:wall"}));
  ASSERT_EQ(wallEars->collisions.size(), 1u);
  EXPECT_EQ(wallEars->collisions[0].rigidbody, body);
  // The normal points from the other object towards the one that hears of it. The shell is on the
  // wall's -x side, so the wall gets +x, just as the grenade on the ground got up.
  EXPECT_EQ(wallEars->collisions[0].GetContact(0).normal, Vector3::right());
}

TEST_F(PhysicsStep, ForcesKinematicSwitchAndSleep) {
  auto go = Object("crate", Vector3());
  go->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  Ref<Rigidbody> body = go->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetMass(2.0f);

  // A relative force along the body's forward (world +x after the turn), over one step.
  body->AddRelativeForce(Vector3(0, 0, 4));
  loop.Frame(kStep);
  // Force 4 on mass 2 is an acceleration of 2, which over 0.02 s adds 0.04.
  EXPECT_NEAR(body->velocity().x, 2.0f * kStep, 1e-6f);
  EXPECT_NEAR(body->velocity().z, 0.0f, 1e-6f);
  body->AddRelativeForce(Vector3(0, 0, 1), engine::ForceMode::VelocityChange);
  body->AddRelativeTorque(Vector3(0, 2, 0), engine::ForceMode::VelocityChange);
  loop.Frame(kStep);
  // A velocity change ignores mass and step length and adds the full 1. The earlier force lasted
  // for its one step only, or another 0.04 would show.
  EXPECT_NEAR(body->velocity().x, 2.0f * kStep + 1.0f, 1e-5f);
  EXPECT_NEAR(body->angularVelocity().y, 2.0f, 1e-6f);

  // Sleeping holds it still; a force wakes it.
  body->Sleep();
  Vector3 at = go->transform().position();
  loop.RunFrames(3, kStep);
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(go->transform().position(), at);
  body->AddRelativeForce(Vector3(0, 0, 1), engine::ForceMode::VelocityChange);
  // Checked before any frame runs: the call itself wakes the body, not the next step.
  EXPECT_FALSE(body->IsSleeping());
  loop.Frame(kStep);
  EXPECT_NE(go->transform().position(), at);

  // Switching to kinematic clears the motion; the body then stays where it is put.
  body->SetIsKinematic(true);
  EXPECT_EQ(body->velocity(), Vector3());
  EXPECT_EQ(body->angularVelocity(), Vector3());
  at = go->transform().position();
  // Gravity is switched on to show that a kinematic body is not moved by it.
  body->SetUseGravity(true);
  loop.RunFrames(3, kStep);
  EXPECT_EQ(go->transform().position(), at);
  {
    engine::testing::LogCapture capture;
    body->SetMass(0.0f);
    // A mass of zero is refused with a warning and the old mass stays.
    EXPECT_EQ(body->mass(), 2.0f);
    EXPECT_EQ(capture.Count(engine::LogType::Warning), 1);
  }
}

// --- Triggers ---------------------------------------------------------------------------------

class Triggers : public PhysicsStep {
 public:
  void SetUp() override {
    zone = Box("zone", Vector3(), Vector3(2, 2, 2));
    zone->SetIsTrigger(true);
    Listen(zone->gameObject(), "zone");
    probe = Object("probe", Vector3(-5, 0, 0));
    probeCollider = probe->AddComponent<SphereCollider>();
    // A trigger pair needs a body on one side. Kinematic, it does not fall, so the probe is only
    // where MoveProbe puts it.
    probe->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Listen(*probe, "probe");
  }
  // Jumps to x and runs one step, so messages depend on where the probe stands at each step, not
  // on what it passes between.
  void MoveProbe(float x) {
    probe->transform().SetPosition(Vector3(x, 0, 0));
    loop.Frame(kStep);
  }

  Ref<BoxCollider> zone;
  Ref<GameObject> probe;
  Ref<SphereCollider> probeCollider;
};

TEST_F(Triggers, EnteredAndLeftOnceReachingBothObjects) {
  // The probe is in the zone for several steps in a row and outside for the last two; neither
  // enter nor exit may be repeated.
  for (float x : {-5.0f, -1.2f, 0.0f, 0.5f, 1.2f, 5.0f, 6.0f}) MoveProbe(x);
  EXPECT_EQ(log, (std::vector<std::string>{"zone.enter:probe", "probe.enter:zone",
                                           "zone.exit:probe", "probe.exit:zone"}));
}

TEST_F(Triggers, TheBodysObjectHearsForItsChildCollider) {
  // Leaves the child's collider as the only one on the body. It starts at the probe's place and,
  // being parented, moves with it.
  probeCollider->SetEnabled(false);
  auto child = Object("tip", Vector3(-5, 0, 0));
  child->transform().SetParent(&probe->transform());
  child->AddComponent<SphereCollider>();
  Listen(*child, "tip");
  MoveProbe(0.0f);
  // The zone hears once, with the name of the collider's object. On the other side both the
  // collider's object and the body's object are told.
  EXPECT_EQ(log,
            (std::vector<std::string>{"zone.enter:tip", "tip.enter:zone", "probe.enter:zone"}));
}

TEST_F(Triggers, NoBodyNoCall) {
  auto still = Object("still", Vector3());
  still->AddComponent<SphereCollider>();
  Listen(*still, "still");
  // The probe has the only body, so with it gone neither the zone nor the still sphere has one,
  // though they overlap.
  probe->SetActive(false);
  loop.RunFrames(3, kStep);
  EXPECT_TRUE(log.empty());
  // A character controller counts as a body.
  auto walker = Object("walker", Vector3());
  walker->AddComponent<CharacterController>();
  loop.Frame(kStep);
  // The walker has no listener, so only the zone's side appears.
  EXPECT_EQ(log, std::vector<std::string>{"zone.enter:walker"});
}

TEST_F(Triggers, NothingBeforeStart) {
  // One full pass in and out first, so the listeners of the fixture are started and the probe is
  // outside again.
  MoveProbe(0.0f);
  log.clear();
  MoveProbe(5.0f);
  log.clear();
  // A listener added during the fixed step that enters is not started yet: it hears nothing.
  struct Spawner : engine::MonoBehaviour {
    // Must be set before the first frame, because FixedUpdate uses it without a check.
    PhysicsStep* test = nullptr;
    Ref<GameObject> where;
    bool done = false;
    void FixedUpdate() override {
      // Adds one listener only; later steps would otherwise put more on the zone.
      if (done) return;
      done = true;
      test->Listen(*where, "late");
    }
  };
  auto spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
  spawner->test = this;
  spawner->where = Ref<GameObject>(zone->gameObject());
  // The spawner starts and adds the listener in the fixed step where the probe enters.
  probe->transform().SetPosition(Vector3());
  loop.Frame(kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"zone.enter:probe", "probe.enter:zone"}));
  MoveProbe(5.0f);
  // The list is not cleared, so the first two entries are those checked above. Started by now, the
  // late listener hears the exit, after the older listener on the same object.
  EXPECT_EQ(log,
            (std::vector<std::string>{"zone.enter:probe", "probe.enter:zone", "zone.exit:probe",
                                      "late.exit:probe", "probe.exit:zone"}));
}

TEST_F(Triggers, AnEndByDeactivationHasNoExitAndReactivationEntersAgain) {
  struct Case {
    const char* name;
    // The first ends the overlap without moving the probe, the second undoes that, leaving the
    // scene as it was for the next case.
    std::function<void(Triggers&)> end, back;
  };
  const Case cases[] = {
      {"deactivate", [](Triggers& t) { t.probe->SetActive(false); },
       [](Triggers& t) { t.probe->SetActive(true); }},
      {"disable the collider", [](Triggers& t) { t.probeCollider->SetEnabled(false); },
       [](Triggers& t) { t.probeCollider->SetEnabled(true); }},
      {"disable the zone", [](Triggers& t) { t.zone->SetEnabled(false); },
       [](Triggers& t) { t.zone->SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    MoveProbe(0.0f);
    log.clear();
    c.end(*this);
    loop.RunFrames(2, kStep);
    EXPECT_TRUE(log.empty()) << c.name;
    c.back(*this);
    // The ended overlap was forgotten, so the step that finds the two together again counts as a
    // new entry for both sides.
    loop.Frame(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"zone.enter:probe", "probe.enter:zone"})) << c.name;
    // Puts the probe outside, so that the next case starts with a real entry.
    MoveProbe(5.0f);
    log.clear();
  }
  // Destroyed inside: no exit either.
  MoveProbe(0.0f);
  log.clear();
  // Kept for last, because MoveProbe cannot be used once the probe is gone.
  engine::Object::Destroy(probe);
  loop.RunFrames(2, kStep);
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsStep, TheStepAndTheQueriesAllocateNothingOnceWarm) {
  Box("ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
  // Five columns and four rows, 3 apart: crate 7 is in column 2, row 1, so it stands at x 0, z 7.
  for (int i = 0; i < 20; ++i)
    Box("crate" + std::to_string(i), Vector3(float(i % 5) * 3 - 6, 0.5f, float(i / 5) * 3 + 4),
        Vector3::one());
  auto zone = Box("zone", Vector3(0, 1, 0), Vector3(4, 2, 4));
  zone->SetIsTrigger(true);
  auto grenade = Object("grenade", Vector3(0, 2, 0));
  grenade->AddComponent<SphereCollider>()->SetRadius(0.25f);
  grenade->AddComponent<Rigidbody>();
  auto walker = Object("walker", Vector3(-10, 1, -10));
  Ref<CharacterController> cc = walker->AddComponent<CharacterController>();
  loop.RunFrames(100, kStep);  // the grenade lies in the zone, on the ground

  RaycastHit hit;
  Ref<Collider> found[8];
  cc->Move(Vector3(0, -0.1f, 0));  // its list of hits gets its storage
  int hits = 0, overlaps = 0;
  // Counting starts here, after the scene, the first Move and the 100 frames have made their
  // storage.
  AllocationCounter counter;
  for (int i = 0; i < 10; ++i) {
    // Called directly, so that the physics step is measured without the rest of a frame.
    engine::detail::RunPhysicsStep(engine::Time::fixedDeltaTime());
    // The ray along z 4 meets the first row of crates, so each pass adds one.
    hits += Physics::Raycast(Vector3(-8, 0.5f, 4), Vector3::right(), hit, 50.0f);
    // Ground and the three middle crates of the first row are within 2 units, so each pass finds
    // several, and the total must exceed 10.
    overlaps += Physics::OverlapSphereNonAlloc(Vector3(0, 0.5f, 4), 2.0f, found);
    cc->Move(Vector3(0.05f, -0.1f, 0));
  }
  EXPECT_EQ(counter.count(), 0u);
  // The counter sees allocations: the list form of the overlap makes its list.
  EXPECT_FALSE(Physics::OverlapSphere(Vector3(0, 0.5f, 4), 2.0f).empty());
  EXPECT_GT(counter.count(), 0u);
  // The sums are checked only after the counter has been read. They show that the queries really
  // found something and that the zero above was not earned by empty work.
  EXPECT_EQ(hits, 10);
  EXPECT_GT(overlaps, 10);
  EXPECT_TRUE(cc->isGrounded());
}

}  // namespace
}  // namespace enginetest
