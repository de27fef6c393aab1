/*
 * Checks the order in which the engine calls component callbacks, from creation through frames to
 * destruction. Recorder components write "label.Callback" entries to a shared journal, and Take
 * returns the entries gathered so far and empties it, so each check covers only what happened
 * since the last one. Hooks set on a recorder make changes from inside a callback, which is where
 * the ordering rules matter. Time moves only when a test runs frames or advances the clock, so
 * step counts and times can be compared with worked-out values.
 */
#include <gtest/gtest.h>

#include "base/Event.h"
#include "base/Failure.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/testing/LogCapture.h"
#include "tests/engine/Recorder.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::Loop;
using engine::Ref;
using engine::Time;
using Strings = std::vector<std::string>;

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class Lifecycle : public EngineTest {};

TEST_F(Lifecycle, AwakeAndOnEnableRunInsideInstantiateAfterTheBuilder) {
  int fieldSeenInAwake = -1;
  auto r = Spawn("A", [&](Recorder& rec) {
    rec.updates = 42;  // a configured field, set before Awake
    rec.onAwake = [&](Recorder& self) { fieldSeenInAwake = self.updates; };
  });
  EXPECT_EQ(Take(), (Strings{"A.Awake", "A.OnEnable"}));
  EXPECT_EQ(fieldSeenInAwake, 42);
  EXPECT_EQ(r->name(), "A(Clone)");
  loop.Frame();
  // Start is put off until the first frame, unlike the two calls made inside Instantiate.
  EXPECT_EQ(Take(), (Strings{"A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, AddComponentOnAnActiveObjectAwakesAtOnce) {
  auto go = GameObject::Create("Plain");
  // Without a builder Awake has already run when AddComponent returns, so fields set afterwards
  // come too late for it.
  auto r = go->AddComponent<Recorder>();
  EXPECT_EQ(Take(), (Strings{"Plain.Awake", "Plain.OnEnable"}));
  EXPECT_EQ(r->gameObject().GetComponent<Recorder>(), r);
}

TEST_F(Lifecycle, InactiveObjectIsAwokenAtItsFirstActivation) {
  auto parent = GameObject::Create("Parent");
  parent->SetActive(false);
  // C is active itself but sits under an inactive parent, while S is switched off by its own flag.
  // Either is enough to hold back Awake.
  auto child = Spawn("C", {}, Ref<engine::Transform>(parent->transform()));
  auto inactiveSelf = Spawn("S", [](Recorder& r) { r.gameObject().SetActive(false); });
  EXPECT_TRUE(Take().empty());
  loop.RunFrames(3);
  EXPECT_TRUE(Take().empty());

  parent->SetActive(true);
  EXPECT_EQ(Take(), (Strings{"C.Awake", "C.OnEnable"}));
  inactiveSelf->gameObject().SetActive(true);
  EXPECT_EQ(Take(), (Strings{"S.Awake", "S.OnEnable"}));
  loop.Frame();
  // Each phase finishes for all objects before the next begins: both Starts, then both Updates,
  // then both LateUpdates.
  EXPECT_EQ(Take(), (Strings{"C.Start", "S.Start", "C.Update", "S.Update", "C.LateUpdate",
                             "S.LateUpdate"}));

  parent->SetActive(false);
  EXPECT_EQ(Take(), (Strings{"C.OnDisable"}));
  parent->SetActive(false);  // unchanged: nothing
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Strings{"C.OnEnable"}));  // Awake only once
  parent->SetActive(true);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, DisabledComponentIsAwokenButNotEnabledOrStarted) {
  // The builder disables the component before Awake. Awake depends on the object being active, not
  // on the component being enabled; OnEnable and Start need both.
  auto r = Spawn("D", [](Recorder& rec) { rec.SetEnabled(false); });
  EXPECT_EQ(Take(), (Strings{"D.Awake"}));
  loop.RunFrames(2);
  EXPECT_TRUE(Take().empty());
  r->SetEnabled(true);
  EXPECT_EQ(Take(), (Strings{"D.OnEnable"}));
  loop.Frame();
  EXPECT_EQ(Take(), (Strings{"D.Start", "D.Update", "D.LateUpdate"}));
}

TEST_F(Lifecycle, OneFrameRunsEveryStepInTheDesignedOrder) {
  // Registering only stores the builder function; S is made when the scene is loaded at the end of
  // the second frame.
  engine::SceneManager::Register("Next", 1,
                                 [] { Spawn("S", [](Recorder& r) { r.recordFrames = false; }); });
  auto b = Spawn("B", [](Recorder& r) { r.recordFrames = false; });
  // B starts first (made first) and then records only its end.
  auto routine = [](Recorder&) -> engine::Routine {
    Note("R.begin");
    // Resumes in the next frame after Update and due Invokes, but before LateUpdate.
    co_await engine::NextFrame();
    Note("R.next");
    // Resumes after LateUpdate and still ahead of deferred destruction, as "R.eof" before
    // "B.OnDisable" shows.
    co_await engine::EndOfFrame();
    Note("R.eof");
  };
  auto a = Spawn("A", [&](Recorder& r) {
    r.recordFixed = true;
    r.onStart = [&](Recorder& self) {
      // Without this the scene load in the second frame would take A along with the old scene, and
      // the third frame would have nothing of A to record.
      engine::Object::DontDestroyOnLoad(self.gameObject());
      // Runs the routine up to its first co_await at once, which puts "R.begin" right after
      // "A.Start".
      self.StartCoroutine(routine(self));
    };
    r.onUpdate = [&](Recorder& self) {
      // The invoke, the destroy and the scene load are all requested in this one Update. Their
      // places in the second journal therefore show when each is served: the invoke right after
      // Update, then the destroy, and the load last.
      if (Time::frameCount() != 2) return;
      self.Invoke(
          "x", [] { Note("invoke.x"); }, 0.0f);
      engine::Object::Destroy(b->gameObject());
      engine::SceneManager::LoadScene("Next");
    };
  });
  // Drops the entries from spawning, so the next check starts with the first frame.
  Take();
  loop.Frame(0.02f);
  EXPECT_EQ(Take(), (Strings{"B.Start", "A.Start", "R.begin", "A.FixedUpdate", "A.Update",
                             "A.LateUpdate"}));
  loop.Frame(0.02f);
  EXPECT_EQ(Take(), (Strings{"A.FixedUpdate", "A.Update", "invoke.x", "R.next", "A.LateUpdate",
                             "R.eof", "B.OnDisable", "B.OnDestroy", "S.Awake", "S.OnEnable"}));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Next");
  EXPECT_TRUE(a.alive());
  loop.Frame(0.02f);
  EXPECT_EQ(Take(), (Strings{"S.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, StartComesFirstForComponentsMadeDuringFixedStepOrUpdate) {
  Ref<Recorder> fixedChild, updateChild;
  auto a = Spawn("A", [&](Recorder& r) {
    r.recordFixed = true;
    r.onFixedUpdate = [&](Recorder&) {
      // The hook runs in each fixed step, so the check on the handle keeps it to one child.
      if (!fixedChild) fixedChild = Spawn("F", [](Recorder& f) { f.recordFixed = true; });
    };
    r.onUpdate = [&](Recorder&) {
      if (Time::frameCount() == 2 && !updateChild)
        updateChild = Spawn("U", [](Recorder& u) { u.recordFixed = true; });
    };
  });
  Take();
  loop.Frame(0.02f);
  // F is made in the fixed step and gets its Start before Update in the same frame, but no
  // FixedUpdate until the next one.
  EXPECT_EQ(Take(), (Strings{"A.Start", "A.FixedUpdate", "F.Awake", "F.OnEnable", "F.Start",
                             "A.Update", "F.Update", "A.LateUpdate", "F.LateUpdate"}));
  loop.Frame(0.02f);
  // U is made after this frame's Starts have run, so it is only awoken here. Its Start and first
  // Update come in the third frame.
  EXPECT_EQ(Take(), (Strings{"A.FixedUpdate", "F.FixedUpdate", "A.Update", "U.Awake", "U.OnEnable",
                             "F.Update", "A.LateUpdate", "F.LateUpdate"}));
  loop.Frame(0.02f);
  EXPECT_EQ(Take(),
            (Strings{"U.Start", "A.FixedUpdate", "F.FixedUpdate", "U.FixedUpdate", "A.Update",
                     "F.Update", "U.Update", "A.LateUpdate", "F.LateUpdate", "U.LateUpdate"}));
}

class EarlyRecorder : public Recorder {
 public:
  // Sorts ahead of Recorder's own order. The test spawns "Late" first, so creation order alone
  // would give the opposite result.
  int ExecutionOrder() const override { return -1; }
};

TEST_F(Lifecycle, AnEarlierExecutionOrderRunsFirst) {
  Spawn("Late");
  auto tpl = engine::Template::Create(
      "Early", [](GameObject& root) { root.AddComponent<EarlyRecorder>()->label = "Early"; });
  engine::Instantiate(tpl);
  Take();
  loop.Frame();
  EXPECT_EQ(Take(), (Strings{"Early.Start", "Late.Start", "Early.Update", "Late.Update",
                             "Early.LateUpdate", "Late.LateUpdate"}));
}

// Selects which callback makes the changes, so that one test body covers all three loops.
enum class Step { Fixed, Update, Late };

class ChangesInsideAStep : public EngineTest, public ::testing::WithParamInterface<Step> {};

TEST_P(ChangesInsideAStep, NeitherSkipNorRepeatTheOthers) {
  Step step = GetParam();
  std::vector<Ref<Recorder>> made;
  Ref<Recorder> x2, x3;
  auto act = [&](Recorder&) {
    // The first frame passes quietly so that all three have started. By the second, x2 and x3,
    // still empty when this lambda was written, have been filled in.
    if (Time::frameCount() != 2) return;
    // Removes an entry from the list the engine is walking at that moment, ahead of the current
    // position.
    engine::Object::DestroyImmediate(x2->gameObject());  // later in the order: gone at once
    engine::Object::Destroy(x3->gameObject());           // deferred: still runs this frame
    made.push_back(Spawn("X4"));
  };
  auto x1 = Spawn("X1", [&](Recorder& r) {
    r.recordFrames = false;
    if (step == Step::Fixed) r.onFixedUpdate = act;
    if (step == Step::Update) r.onUpdate = act;
    if (step == Step::Late) r.onLateUpdate = act;
  });
  x2 = Spawn("X2", [](Recorder& r) { r.recordFrames = false; });
  x3 = Spawn("X3", [](Recorder& r) { r.recordFrames = false; });
  loop.Frame(0.02f);
  // The handle reads as null once the object is destroyed, so the plain pointer is taken
  // beforehand. It may be used only until the next frame, when the memory is freed.
  Recorder* x3raw = x3.get();
  loop.Frame(0.02f);
  ASSERT_EQ(made.size(), 1u);
  // Picks the counter that belongs to the step under test.
  auto count = [&](Recorder& r) {
    return step == Step::Fixed ? r.fixedUpdates : step == Step::Update ? r.updates : r.lateUpdates;
  };
  EXPECT_EQ(count(*x1), 2);
  EXPECT_EQ(count(*made[0]), 0);  // made during the step: not called in it
  EXPECT_FALSE(x2.alive());
  EXPECT_EQ(x3raw->starts, 1);
  EXPECT_FALSE(x3.alive());
  Strings j = Take();
  // Gives the position of an entry in the journal, or the journal's length if the entry is not
  // there.
  auto at = [&](const std::string& e) { return std::find(j.begin(), j.end(), e) - j.begin(); };
  EXPECT_LT(at("X2.OnDisable"), at("X2.OnDestroy"));
  EXPECT_LT(at("X4.OnEnable"), at("X3.OnDisable"));  // deferred destroy at the end of the frame
  loop.Frame(0.02f);
  // X1 ran once in each of the three frames; X4 missed the frame it was made in and has run once.
  EXPECT_EQ(count(*x1), 3);
  EXPECT_EQ(count(*made[0]), 1);
  EXPECT_EQ(made[0]->starts, 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, ChangesInsideAStep,
                         ::testing::Values(Step::Fixed, Step::Update, Step::Late),
                         [](const auto& info) {
                           // Named cases make a failure readable, where the default would be a
                           // bare index.
                           return std::string(info.param == Step::Fixed    ? "FixedUpdate"
                                              : info.param == Step::Update ? "Update"
                                                                           : "LateUpdate");
                         });

TEST_F(Lifecycle, AThrowingUpdateIsLoggedAndTheOthersStillRun) {
  engine::testing::LogCapture log;
  Spawn("Bad", [](Recorder& r) { r.onUpdate = [](Recorder&) { throw base::KeyNotFound(); }; });
  auto good = Spawn("Good");
  loop.RunFrames(2);
  EXPECT_EQ(good->updates, 2);
  // One entry per frame: a component that throws is not switched off, and Good still gets both of
  // its updates.
  ASSERT_EQ(log.Count(engine::LogType::Exception), 2);
  const auto& e = log.Entries().front();
  EXPECT_EQ(e.message, "The given key was not present in the dictionary.");
  EXPECT_EQ(e.stackTrace, "base::KeyNotFound");
}

TEST_F(Lifecycle, DeactivatingAParentDisablesEverythingEnabledBelow) {
  auto parent = GameObject::Create("P");
  Ref<engine::Transform> pt(parent->transform());
  auto c1 = Spawn("C1", {}, pt);
  // Disabled by its own flag, so switching the parent off and on must give it neither OnDisable
  // nor OnEnable.
  auto c2 = Spawn(
      "C2", [](Recorder& r) { r.SetEnabled(false); }, pt);
  auto grandchild = Spawn("G", {}, Ref<engine::Transform>(c1->transform()));
  int ticks = 0;
  // The routine reaches ticks through this lambda's capture, so the lambda is kept in a local that
  // lives as long as the routine runs.
  auto ticker = [&ticks](Recorder&) -> engine::Routine {
    while (true) {
      ++ticks;
      co_await engine::NextFrame();
    }
  };
  c1->StartCoroutine(ticker(*c1));
  loop.RunFrames(2);
  Take();
  int ticksBefore = ticks;
  int updatesBefore = c1->updates;

  parent->SetActive(false);
  EXPECT_EQ(Take(), (Strings{"C1.OnDisable", "G.OnDisable"}));
  EXPECT_FALSE(c1->gameObject().activeInHierarchy());
  // The child's own flag is untouched; only its effective state follows the parent. That is how it
  // can come back when the parent does.
  EXPECT_TRUE(c1->gameObject().activeSelf());
  loop.RunFrames(3);
  EXPECT_EQ(c1->updates, updatesBefore);
  EXPECT_EQ(ticks, ticksBefore);

  parent->SetActive(true);
  EXPECT_EQ(Take(), (Strings{"C1.OnEnable", "G.OnEnable"}));
  loop.RunFrames(2);
  EXPECT_EQ(c1->updates, updatesBefore + 2);
  EXPECT_EQ(ticks, ticksBefore);  // the routine ended for good
  EXPECT_EQ(c2->updates, 0);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
  auto inactive = GameObject::Create("Off");
  inactive->SetActive(false);
  auto r = Spawn("R");
  loop.Frame();
  Take();
  r->transform().SetParent(&inactive->transform());
  EXPECT_EQ(Take(), (Strings{"R.OnDisable"}));
  // A null parent moves the object to the top level, where only its own flag counts, so it is
  // enabled again at once.
  r->transform().SetParent(nullptr);
  EXPECT_EQ(Take(), (Strings{"R.OnEnable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredChildrenFirstAndRefsTurnNull) {
  auto parent = Spawn("P");
  auto child = Spawn("C", {}, Ref<engine::Transform>(parent->transform()));
  Ref<GameObject> go(parent->gameObject());
  base::Event<> event;
  int calls = 0;
  // Ties the handler to the child's life, so destroying the child must also remove it from the
  // event.
  event.Add(child->Life(), [&] { ++calls; });
  loop.Frame();
  Take();

  engine::Object::Destroy(go);
  EXPECT_TRUE(go.alive());  // until the end of the frame
  EXPECT_TRUE(parent != nullptr);
  loop.Frame();
  // The objects still get a full frame. Then the whole child is finished, OnDisable and OnDestroy,
  // before its parent begins.
  EXPECT_EQ(Take(), (Strings{"P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate", "C.OnDisable",
                             "C.OnDestroy", "P.OnDisable", "P.OnDestroy"}));
  // The first round tests the handles just after destruction, the later ones after further frames
  // have run.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(go == nullptr);
    EXPECT_TRUE(parent == nullptr);
    EXPECT_FALSE(child.alive());
    EXPECT_EQ(child.get(), nullptr);
    EXPECT_THROW(child->Label(), base::NullReference);
    EXPECT_THROW((void)*go, base::NullReference);
    EXPECT_TRUE(parent == child);  // two dead handles are equal
    loop.Frame();                  // the memory is freed now; the handles must stay safe
  }
  event.Raise();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(event.Count(), 0u);
}

TEST_F(Lifecycle, TimedDestroyAndDestroyingAComponent) {
  auto r = Spawn("T");
  auto other = r->gameObject().AddComponent<Recorder>();
  other->label = "T2";
  // The frames add up to 0.05, 0.09 and 0.11 s, so the object outlives the second frame and goes
  // in the third.
  engine::Object::Destroy(r->gameObject(), 0.1f);
  // Destroying a component leaves its object and the other recorder on it alive.
  engine::Object::Destroy(other);
  loop.Frame(0.05f);
  EXPECT_FALSE(other.alive());
  EXPECT_TRUE(r.alive());
  EXPECT_FALSE(r->GetComponent<Recorder>() == other);
  loop.Frame(0.04f);
  EXPECT_TRUE(r.alive());
  loop.Frame(0.02f);
  EXPECT_FALSE(r.alive());
  engine::testing::LogCapture log;
  Ref<GameObject> g = GameObject::Create("G");
  // A Transform cannot be removed by itself: the request is refused with one error and the object
  // lives on.
  engine::Object::Destroy(g->transform());
  loop.Frame();
  EXPECT_TRUE(g.alive());
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

struct FixedCase {
  float dt;
  int frames;
  int fixedSteps;
  float time;
};

// Each case runs the given number of equal frames, then compares the fixed steps taken and the
// time reached.
class FixedSteps : public EngineTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedSteps, CountAndCap) {
  const FixedCase& c = GetParam();
  auto r = Spawn("F", [](Recorder& rec) { rec.recordFrames = false; });
  loop.RunFrames(c.frames, c.dt);
  EXPECT_EQ(r->fixedUpdates, c.fixedSteps);
  EXPECT_FLOAT_EQ(Time::time(), c.time);
}

// The step is 0.02 s and the remainder carries over. One frame of 5 s is cut to 0.333333 s, giving
// 16 steps; three give 0.999999 s, and so 49 steps, not 3 x 16 = 48. Three frames of 1/60 s are
// expected at 0.050001 s, which is 3 x 0.016667, so each frame counts as rounded to whole
// microseconds.
INSTANTIATE_TEST_SUITE_P(
    Steps, FixedSteps,
    ::testing::Values(FixedCase{0.02f, 1, 1, 0.02f},      // exactly one
                      FixedCase{0.02f, 500, 500, 10.0f},  // no drift over long runs
                      FixedCase{0.01f, 2, 1, 0.02f}, FixedCase{1.0f / 60, 3, 2, 0.050001f},
                      FixedCase{0.019999f, 1, 0, 0.019999f},
                      FixedCase{5.0f, 1, 16, 0.333333f},  // capped at 1/3 s
                      FixedCase{5.0f, 3, 49, 0.999999f}),
    [](const auto& info) {
      // Some cases share the same dt, so the frame count is needed to keep names unique, as in
      // "dt5000000us_x1" and "dt5000000us_x3".
      return "dt" + std::to_string(static_cast<int>(info.param.dt * 1e6f)) + "us_x" +
             std::to_string(info.param.frames);
    });

TEST_F(Lifecycle, TimeScaleAndRealtime) {
  engine::Time::SetTimeScale(0.5f);
  loop.Frame(0.2f);
  // Half of the 0.2 s frame; the real clock below takes it in full.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::time(), 0.1f);
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.2f);
  // Moves only the real clock, from 0.2 to 36.2 s, without counting a frame or adding game time.
  loop.AdvanceRealtime(36.0f);
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 36.2f);
  EXPECT_FLOAT_EQ(Time::time(), 0.1f);
  EXPECT_EQ(Time::frameCount(), 1);
  engine::Time::SetTimeScale(0.0f);
  loop.Frame(0.2f);
  EXPECT_FLOAT_EQ(Time::time(), 0.1f);
  engine::testing::LogCapture log;
  // Zero is accepted and freezes game time, but a negative scale is refused with an error and the
  // previous value stays.
  engine::Time::SetTimeScale(-1.0f);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(Lifecycle, ComponentLookupsFollowTheHierarchy) {
  auto root = Spawn("Root");
  auto child = Spawn("Child", {}, Ref<engine::Transform>(root->transform()));
  auto hidden = Spawn(
      "Hidden", [](Recorder& r) { r.gameObject().SetActive(false); },
      Ref<engine::Transform>(child->transform()));
  // Inactive objects are left out unless asked for, so Hidden appears only in the second count.
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 3u);
  EXPECT_EQ(root->gameObject().GetComponentInChildren<Recorder>(), root);
  // The search begins at the object itself. Starting from the inactive Hidden, it passes over that
  // one and finds Child.
  EXPECT_EQ(child->GetComponentInParent<Recorder>(), child);
  EXPECT_EQ(hidden->GetComponentInParent<Recorder>(), child);
  EXPECT_TRUE(root->GetComponent<EarlyRecorder>() == nullptr);
  EXPECT_EQ(root->gameObject().Components().size(), 2u);          // Transform and Recorder
  EXPECT_EQ(std::string(root->GetType().name), "MonoBehaviour");  // undeclared: its base's
  EXPECT_EQ(std::string(root->transform().GetType().name), "Transform");
  // The two are separate branches under Component, so neither may count as the other's base.
  EXPECT_TRUE(base::TypeOf<engine::MonoBehaviour>().IsBaseOf(base::TypeOf<engine::Transform>()) ==
              false);
  EXPECT_TRUE(base::TypeOf<engine::Component>().IsBaseOf(base::TypeOf<engine::Transform>()));
}

}  // namespace
}  // namespace enginetest
