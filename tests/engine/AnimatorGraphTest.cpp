/*
 * Drives small animator graphs frame by frame and compares the state hooks, animation events and
 * parameters with exact expectations. Most tests share one bot graph whose states carry a
 * recording behaviour; it writes text lines into the running fixture through a global pointer, and
 * each step returns the lines of its own frame. A table of single-condition graphs covers the
 * parameter kinds and comparison modes. The last tests cover an animator without a controller and
 * the legacy clip player.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Resources.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {
namespace {

using engine::AnimationEvent;
using engine::Animator;
using engine::AnimatorCondition;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorControllerParameterType;
using engine::AnimatorStateInfo;
using engine::AnimatorTransition;
using engine::GameObject;
using engine::Ref;

constexpr float kDt = 0.125f;  // exact in float

// The graph creates its behaviours by type, so a test cannot hand them a list; they find it here.
// It is set while an AnimatorGraph test runs and null otherwise.
std::vector<std::string>* g_hooks = nullptr;

// Writes its hooks as "<what> <state> <normalised time>"; counts per instance.
class Hooks : public engine::StateMachineBehaviour {
 public:
  int calls = 0;
  void OnStateEnter(Animator&, const AnimatorStateInfo& info, int layer) override {
    Write("enter", info, layer);
  }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int layer) override {
    Write("update", info, layer);
  }
  void OnStateExit(Animator&, const AnimatorStateInfo& info, int layer) override {
    Write("exit", info, layer);
  }

 private:
  void Write(const char* what, const AnimatorStateInfo& info, int layer) {
    ++calls;
    // The state info is asked by name, so the name is recovered by trying the graph's four states.
    // A state outside this list would be written as "?".
    const char* names[] = {"idle", "patrol", "attack", "death"};
    std::string state = "?";
    for (const char* n : names)
      if (info.IsName(n)) state = n;
    char time[16];
    // %g drops trailing zeros, so times appear as "0", "0.125" or "1". The expected lines can be
    // compared as text because the step and the state lengths give exact binary fractions.
    std::snprintf(time, sizeof time, "%g", info.normalizedTime);
    // Without a list the call is still counted. Layer 0 adds no suffix; a hook on layer 1 would
    // end in " L1".
    if (g_hooks)
      g_hooks->push_back(std::string(what) + " " + state + " " + time +
                         (layer ? " L" + std::to_string(layer) : ""));
  }
};

// Sits on the animator's object and keeps the events in order of arrival, as "Step:L" with a
// string parameter or plain "Fire" without. Unlike the hooks, the list is not emptied between
// steps.
class EventLog : public engine::MonoBehaviour, public engine::AnimationEventReceiver {
 public:
  std::vector<std::string> events;
  void OnAnimationEvent(const AnimationEvent& e) override {
    events.push_back(e.functionName + (e.stringParameter.empty() ? "" : ":" + e.stringParameter));
  }
};

// The threshold can be left out for If and IfNot, which test a bool or a trigger and compare with
// no number.
AnimatorCondition When(AnimatorConditionMode mode, std::string parameter, float threshold = 0) {
  return AnimatorCondition{mode, std::move(parameter), threshold};
}

// The walking bot's graph: idle, patrol, attack and death.
Ref<AnimatorController> BotGraph() {
  Ref<AnimatorController> c = engine::ScriptableObject::CreateInstance<AnimatorController>();
  c->AddParameter("Speed", AnimatorControllerParameterType::Float);
  c->AddParameter("Attack", AnimatorControllerParameterType::Bool);
  c->AddParameter("Death", AnimatorControllerParameterType::Trigger);
  // No transition uses this parameter. Its default of 2 differs from zero, so the tests can tell a
  // return to the default from a plain clearing.
  c->AddParameter("Kind", AnimatorControllerParameterType::Int, 2);
  int base = c->AddLayer("Base Layer");
  // The lengths turn a frame of 0.125 s into different normalised steps: 0.125 in idle and patrol,
  // 0.25 in attack and 0.0625 in death.
  c->AddState(base, "idle", 1.0f, true);
  c->AddState(base, "patrol", 1.0f, true);
  c->AddState(base, "attack", 0.5f, false);
  c->AddState(base, "death", 2.0f, false);
  // Both speed comparisons are strict, so at exactly the threshold neither holds and the bot stays
  // where it is. Attack can be reached only from patrol, not from idle.
  c->AddTransition(base, "idle", {"patrol", {When(AnimatorConditionMode::Greater, "Speed", 0.1f)}});
  c->AddTransition(base, "patrol", {"idle", {When(AnimatorConditionMode::Less, "Speed", 0.1f)}});
  c->AddTransition(base, "patrol", {"attack", {When(AnimatorConditionMode::If, "Attack")}});
  AnimatorTransition back{"patrol", {When(AnimatorConditionMode::IfNot, "Attack")}};
  // With the exit time at 1, clearing Attack early does not cut the attack short: it runs its full
  // 0.5 s, four frames, before going back.
  back.hasExitTime = true;
  back.exitTime = 1.0f;
  c->AddTransition(base, "attack", back);
  AnimatorTransition die{"death", {When(AnimatorConditionMode::If, "Death")}};
  // Without this, a trigger set during death would enter death again and be used up.
  die.canTransitionToSelf = false;
  c->AddAnyStateTransition(base, die);
  // One behaviour per state, so each animator using the graph ends up with four.
  for (const char* s : {"idle", "patrol", "attack", "death"}) c->AddBehaviour<Hooks>(base, s);
  c->AddEvent(base, "attack", AnimationEvent{0.5f, "Fire", "", 0, 0});
  // Two events per patrol cycle. The one at 0 belongs to the start of each cycle, so it comes
  // again whenever the state loops.
  c->AddEvent(base, "patrol", AnimationEvent{0.0f, "Step", "L", 0, 0});
  c->AddEvent(base, "patrol", AnimationEvent{0.5f, "Step", "R", 0, 0});
  return c;
}

class AnimatorGraph : public ::testing::Test {
 protected:
  // The list is connected before the graph is assigned, so no hook can run unrecorded. No state is
  // entered here; that waits for the first step.
  void SetUp() override {
    g_hooks = &hooks;
    go = GameObject::Create("bot");
    animator = go->AddComponent<Animator>();
    events = go->AddComponent<EventLog>();
    animator->SetRuntimeAnimatorController(BotGraph());
  }
  // The list dies with the fixture, so the global pointer must not outlive the test.
  void TearDown() override { g_hooks = nullptr; }
  // One frame; the hooks it called.
  std::vector<std::string> Step() {
    // Cleared before the frame, so the result holds that frame's hooks alone. Lines written
    // between two steps are lost here; a test that wants them must read the list itself.
    hooks.clear();
    loop.Frame(kDt);
    return hooks;
  }
  using Lines = std::vector<std::string>;

  // Declared first, so it is built before the object references and destroyed after them.
  engine::testing::ManualLoop loop;
  std::vector<std::string> hooks;
  Ref<GameObject> go;
  Ref<Animator> animator;
  Ref<EventLog> events;
};

TEST_F(AnimatorGraph, DefaultsEnterAtTheFirstStepAndHooksRunOnceEachInOrder) {
  // Assigning a controller sets the parameter defaults but enters nothing; the name stays empty
  // until the first step.
  EXPECT_EQ(animator->GetCurrentStateName(), "");
  EXPECT_EQ(animator->GetInteger("Kind"), 2);
  // The entering step does not advance the state: enter and update both see time 0.
  EXPECT_EQ(Step(), (Lines{"enter idle 0", "update idle 0"}));
  EXPECT_EQ(Step(), (Lines{"update idle 0.125"}));
  animator->SetFloat("Speed", 1.0f);
  // Idle first advances from 0.125 to 0.25, and only then is the transition taken. Patrol starts
  // at 0 and gets no time from this frame.
  EXPECT_EQ(Step(), (Lines{"exit idle 0.25", "enter patrol 0", "update patrol 0"}));
  EXPECT_EQ(animator->GetCurrentStateName(), "patrol");
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  // The state also answers to its name with the layer in front.
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.patrol"));
}

TEST_F(AnimatorGraph, AnyStateFirstAndATriggerIsConsumedOnce) {
  Step();
  animator->SetFloat("Speed", 1.0f);
  animator->SetBool("Attack", true);
  animator->SetTrigger("Death");
  // Both idle -> patrol and any -> death hold: the any-state one wins; one transition a step.
  EXPECT_EQ(Step(), (Lines{"exit idle 0.125", "enter death 0", "update death 0"}));
  // The transition used the trigger up.
  EXPECT_FALSE(animator->IsTriggerSet("Death"));
  // Death lasts 2 s, so one frame of 0.125 s is 0.0625 of it.
  EXPECT_EQ(Step(), (Lines{"update death 0.0625"}));
  // Set again while in death: no transition to itself, so it stays set.
  animator->SetTrigger("Death");
  EXPECT_EQ(Step(), (Lines{"update death 0.125"}));
  EXPECT_TRUE(animator->IsTriggerSet("Death"));
}

TEST_F(AnimatorGraph, ExitTimeHoldsATransitionUntilTheStateHasRun) {
  Step();
  animator->SetFloat("Speed", 1.0f);
  // Moves on to patrol, since attack cannot be reached from idle.
  Step();
  animator->SetBool("Attack", true);
  EXPECT_EQ(Step().at(1), "enter attack 0");
  // From here on the condition for going back holds, so the exit time alone keeps the bot in
  // attack.
  animator->SetBool("Attack", false);
  // attack lasts 0.5 s: normalised 0.25, 0.5, 0.75, then at 1 it goes back.
  EXPECT_EQ(Step(), (Lines{"update attack 0.25"}));
  EXPECT_EQ(Step(), (Lines{"update attack 0.5"}));
  EXPECT_EQ(Step(), (Lines{"update attack 0.75"}));
  EXPECT_EQ(Step(), (Lines{"exit attack 1", "enter patrol 0", "update patrol 0"}));
  // patrol's start event on its way out, then attack's at 0.5.
  EXPECT_EQ(events->events, (Lines{"Step:L", "Fire"}));
}

TEST_F(AnimatorGraph, EventsOnTimeEveryCycleAndByName) {
  Step();
  animator->SetFloat("Speed", 1.0f);
  Step();  // patrol entered
  // Starts the count after the entry. The first event is still expected in the next step, which
  // shows that the start event does not fire in the entering step itself.
  events->events.clear();
  std::vector<std::string> perStep;
  for (int i = 0; i < 12; ++i) {
    Step();
    perStep.push_back(std::to_string(events->events.size()));
  }
  // Normalised 0.125 (the start event), ... 0.5 (R), ... 1 (L of the next cycle), 1.5 (R).
  EXPECT_EQ(events->events, (Lines{"Step:L", "Step:R", "Step:L", "Step:R"}));
  // Running totals for normalised times 0.125 to 1.5. The total rises in steps 1, 4, 8 and 12,
  // that is at 0.125, 0.5, 1 and 1.5.
  EXPECT_EQ(perStep, (Lines{"1", "1", "1", "2", "2", "2", "2", "3", "3", "3", "3", "4"}));
  // Sends an event by name alone. No state of the graph has one called this, and without a
  // parameter it is logged with no colon.
  animator->FireEvent("Walk_OnLegLandingL");
  EXPECT_EQ(events->events.back(), "Walk_OnLegLandingL");
}

// One row of the table: a parameter kind, a comparison, the value written and whether the
// transition must follow.
struct ConditionCase {
  const char* name;
  AnimatorControllerParameterType type;
  AnimatorConditionMode mode;
  float threshold;
  float value;  // written with the parameter's kind
  bool taken;
};

// Needs no hooks or events: the outcome is read from the state name, so a loop is enough.
class Conditions : public ::testing::TestWithParam<ConditionCase> {
 protected:
  engine::testing::ManualLoop loop;
};

TEST_P(Conditions, EachKindDecidesTheTransition) {
  const ConditionCase& c = GetParam();
  Ref<AnimatorController> graph = engine::ScriptableObject::CreateInstance<AnimatorController>();
  graph->AddParameter("p", c.type);
  int layer = graph->AddLayer("Base Layer");
  graph->AddState(layer, "a", 1.0f);
  graph->AddState(layer, "b", 1.0f);
  graph->AddTransition(layer, "a", {"b", {When(c.mode, "p", c.threshold)}});
  auto animator = GameObject::Create("x")->AddComponent<Animator>();
  animator->SetRuntimeAnimatorController(graph);
  // Enters "a" before the value is written. The second frame below is then the one that decides on
  // the transition.
  loop.Frame(kDt);
  switch (c.type) {
    case AnimatorControllerParameterType::Float:
      animator->SetFloat("p", c.value);
      break;
    case AnimatorControllerParameterType::Int:
      animator->SetInteger("p", static_cast<int>(c.value));
      break;
    case AnimatorControllerParameterType::Bool:
      animator->SetBool("p", c.value != 0.0f);
      break;
    case AnimatorControllerParameterType::Trigger:
      // A trigger has no value to write, so a row with 0 simply leaves it unset.
      if (c.value != 0.0f) animator->SetTrigger("p");
      break;
  }
  loop.Frame(kDt);
  EXPECT_EQ(animator->GetCurrentStateName(), c.taken ? "b" : "a");
}

using T = AnimatorControllerParameterType;
using M = AnimatorConditionMode;
// The rows with equal value and threshold, 0.5 against 0.5 and 2 against 2, pin down that Greater
// and Less are strict. The row's name becomes part of the test name, so it must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Conditions,
    ::testing::Values(ConditionCase{"bool_if_true", T::Bool, M::If, 0, 1, true},
                      ConditionCase{"bool_if_false", T::Bool, M::If, 0, 0, false},
                      ConditionCase{"bool_ifnot_false", T::Bool, M::IfNot, 0, 0, true},
                      ConditionCase{"trigger_set", T::Trigger, M::If, 0, 1, true},
                      ConditionCase{"trigger_unset", T::Trigger, M::If, 0, 0, false},
                      ConditionCase{"float_greater", T::Float, M::Greater, 0.5f, 0.6f, true},
                      ConditionCase{"float_not_greater_when_equal", T::Float, M::Greater, 0.5f,
                                    0.5f, false},
                      ConditionCase{"float_less", T::Float, M::Less, 0.5f, 0.4f, true},
                      ConditionCase{"int_greater", T::Int, M::Greater, 2, 3, true},
                      ConditionCase{"int_less_no", T::Int, M::Less, 2, 2, false},
                      ConditionCase{"int_equals", T::Int, M::Equals, 2, 2, true},
                      ConditionCase{"int_equals_no", T::Int, M::Equals, 2, 3, false},
                      ConditionCase{"int_not_equal", T::Int, M::NotEqual, 2, 3, true},
                      ConditionCase{"int_not_equal_no", T::Int, M::NotEqual, 2, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorGraph, DeactivationAndRebindStartOverWithoutAnExitHook) {
  Step();
  animator->SetFloat("Speed", 1.0f);
  animator->SetInteger("Kind", 7);
  // Moved away from 1 so that the reset below has something to undo, like the speed and the kind
  // above.
  animator->SetLayerWeight(0, 0.5f);
  Step();
  go->SetActive(false);
  EXPECT_EQ(animator->GetCurrentStateName(), "");
  EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
  // Parameters return to their declared defaults, here 2 and not 0.
  EXPECT_EQ(animator->GetInteger("Kind"), 2);
  EXPECT_EQ(animator->GetLayerWeight(0), 1.0f);
  EXPECT_TRUE(Step().empty());  // inactive: no step
  go->SetActive(true);
  // Speed was reset too, so the bot enters idle afresh and does not resume patrol.
  EXPECT_EQ(Step(), (Lines{"enter idle 0", "update idle 0"}));

  animator->SetFloat("Speed", 1.0f);
  Step();
  // Drops the lines of the step just made, so that anything found afterwards would come from
  // Rebind itself.
  hooks.clear();
  animator->Rebind();
  EXPECT_TRUE(hooks.empty());
  EXPECT_EQ(animator->GetCurrentStateName(), "");
  EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
  EXPECT_EQ(Step(), (Lines{"enter idle 0", "update idle 0"}));
}

TEST_F(AnimatorGraph, PlaySwitchesAtTheNextStepAndBehavioursArePerAnimator) {
  Step();
  animator->Play("attack", 0, 0.5f);
  // Play only files the request; the current state is unchanged until the next step.
  EXPECT_EQ(animator->GetCurrentStateName(), "idle");
  // Idle still advances to 0.125 before it is left. Attack then begins at the requested 0.5 and
  // gets no time from this frame.
  EXPECT_EQ(Step(), (Lines{"exit idle 0.125", "enter attack 0.5", "update attack 0.5"}));
  {
    // An unknown state name costs one warning and leaves the current state alone. The capture ends
    // with this block.
    engine::testing::LogCapture log;
    animator->Play("nowhere");
    Step();
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
    EXPECT_EQ(animator->GetCurrentStateName(), "attack");
  }

  auto other = GameObject::Create("bot2")->AddComponent<Animator>();
  // Both animators use the same controller object, so the checks below show that the behaviours
  // are copied for each animator and not shared through the graph.
  other->SetRuntimeAnimatorController(animator->runtimeAnimatorController());
  other->SetCullingMode(engine::AnimatorCullingMode::CullCompletely);
  EXPECT_EQ(other->cullingMode(), engine::AnimatorCullingMode::CullCompletely);
  Step();
  ASSERT_EQ(animator->GetBehaviours<Hooks>().size(), 4u);
  ASSERT_NE(other->GetBehaviour<Hooks>(), nullptr);
  // GetBehaviour returns the one on idle, the first state; the counts below are therefore idle's
  // on each animator.
  EXPECT_NE(other->GetBehaviour<Hooks>(), animator->GetBehaviour<Hooks>());
  EXPECT_EQ(other->GetBehaviour<Hooks>()->calls, 2);     // its own idle: enter, update
  // This animator left idle earlier, so its later steps add nothing to the count.
  EXPECT_EQ(animator->GetBehaviour<Hooks>()->calls, 3);  // idle: enter, update, exit
}

TEST_F(AnimatorGraph, WithoutAControllerItOnlyRecords) {
  auto plain = GameObject::Create("plain")->AddComponent<Animator>();
  plain->Play("Run");
  // With no graph to look in, the name is taken over at once, without waiting for a step, and is
  // simply kept through the following frame.
  EXPECT_EQ(plain->GetCurrentStateName(), "Run");
  loop.Frame(kDt);
  EXPECT_EQ(plain->GetCurrentStateName(), "Run");
  EXPECT_EQ(plain->GetCurrentAnimatorStateInfo(0).length, 0.0f);
}

TEST(LegacyAnimation, PlaysForTheClipsLength) {
  engine::testing::ManualLoop loop;
  auto go = GameObject::Create("door");
  auto anim = go->AddComponent<engine::Animation>();
  anim->AddClip("open", 0.5f);
  anim->AddClip("hum", 0.25f, engine::WrapMode::Loop);
  EXPECT_FALSE(anim->isPlaying());
  // Play without a name starts the first clip added, "open".
  EXPECT_TRUE(anim->Play());
  EXPECT_TRUE(anim->IsPlaying("open"));
  // Three frames make 0.375 s, still short of the clip's 0.5 s.
  loop.RunFrames(3, kDt);
  EXPECT_TRUE(anim->isPlaying());
  loop.Frame(kDt);  // 0.5 s
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FALSE(anim->Play("missing"));
  anim->Play("hum");
  // Ten frames make 1.25 s, five times the length of "hum", so a clip that did not loop would have
  // ended long before.
  loop.RunFrames(10, kDt);
  EXPECT_TRUE(anim->IsPlaying("hum"));
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
  anim->Play("hum");
  // Deactivation stops the clip for good: "hum" was playing here, yet activation below starts the
  // default "open".
  go->SetActive(false);
  EXPECT_FALSE(anim->isPlaying());
  // The default clip plays again at activation.
  go->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("open"));
}

}  // namespace
}  // namespace enginetest
