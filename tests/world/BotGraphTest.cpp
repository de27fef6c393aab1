// The walking bot's state machine as the content builds it: which parameters lead from which
// state to which (the behaviour states find no bot controller here and do nothing).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/BotAssets.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/testing/ManualLoop.h"

namespace world_test {
namespace {

// The machine runs alone on a bare object, so the tests move it by setting parameters by hand, one
// frame a step.
class BotGraphTest : public ::testing::Test {
 protected:
  BotGraphTest() {
    // The controller is loaded by name below, so the content must be registered first.
    content::RegisterBotAssets();
    animator = engine::GameObject::Create("Bot")->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(
        engine::Resources::Load<engine::AnimatorController>(content::kBotAnimator));
    // The first frame brings the machine into its start state, which the test reads before any
    // parameter is set.
    loop.Frame();
  }
  std::string State() const { return animator->GetCurrentStateName(0); }
  // Puts the machine into `state` with no target, then applies `set` and steps once.
  std::string After(const std::string& state, const std::function<void(engine::Animator&)>& set) {
    // Puts the parameters back to their defaults, so a Death or HaveTarget set by one case cannot
    // decide the next.
    animator->Rebind();
    animator->Play(state);
    loop.Frame();
    // The frame that enters the state must not leave it yet. MoveToTarget and SimpleAttack have no
    // target at this point and still hold for this one frame.
    EXPECT_EQ(State(), state);
    set(*animator);
    loop.Frame();
    return State();
  }
  static std::function<void(engine::Animator&)> Target(float distance) {
    // The distance is captured by value because the returned function runs after this call has
    // ended.
    return [distance](engine::Animator& a) {
      a.SetBool("HaveTarget", true);
      a.SetFloat("Distance2Target", distance);
    };
  }

  engine::testing::ManualLoop loop;
  engine::Ref<engine::Animator> animator;
};

TEST_F(BotGraphTest, TheTransitionsFollowTheDocumentedGraph) {
  EXPECT_EQ(State(), "Idle");
  EXPECT_EQ(animator->GetFloat("Distance2Target"), 99999.0f) << "no target at start";
  struct Case {
    const char* from;
    const char* name;
    std::function<void(engine::Animator&)> set;
    const char* to;
  };
  auto trigger = [](const char* name) {
    return [name](engine::Animator& a) { a.SetTrigger(name); };
  };
  auto flag = [](const char* name, bool value) {
    return [name, value](engine::Animator& a) { a.SetBool(name, value); };
  };
  // The distances show a margin. From Idle 14.5 attacks and 15.5 moves closer, but a running
  // attack holds at 17 and is left at 18.5, so a target near the border does not flip the bot
  // between the two states. In the cases with the target gone the flag is already false after
  // Rebind; setting it spells out the cause.
  const Case cases[] = {
      {"Idle", "a path", trigger("OnNextNavPoint"), "Patrol"},
      {"Idle", "a stray break", trigger("Break"), "Idle"},
      {"Patrol", "the end", trigger("Break"), "Idle"},
      {"Patrol", "a far target", Target(25), "MoveToTarget"},
      {"Patrol", "a near target", Target(10), "SimpleAttack"},
      {"Idle", "a far target", Target(15.5f), "MoveToTarget"},
      {"Idle", "a near target", Target(14.5f), "SimpleAttack"},
      {"Idle", "a distance without a target",
       [](engine::Animator& a) { a.SetFloat("Distance2Target", 5); }, "Idle"},
      {"MoveToTarget", "closing in", Target(14), "SimpleAttack"},
      {"MoveToTarget", "still far", Target(20), "MoveToTarget"},
      {"MoveToTarget", "the target gone", flag("HaveTarget", false), "Idle"},
      {"SimpleAttack", "inside the margin", Target(17), "SimpleAttack"},
      {"SimpleAttack", "beyond the margin", Target(18.5f), "MoveToTarget"},
      {"SimpleAttack", "the target gone", flag("HaveTarget", false), "Idle"},
      {"Patrol", "death", flag("Death", true), "Death"},
      {"SimpleAttack", "death", flag("Death", true), "Death"},
      {"Idle", "death", flag("Death", true), "Death"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ": " + c.name);
    EXPECT_EQ(After(c.from, c.set), c.to);
  }
  // Death holds while the flag is set, whatever else happens; back to Idle once it clears.
  After("Idle", flag("Death", true));
  animator->SetTrigger("OnNextNavPoint");
  // Together with the trigger this offers both ways out of Idle, a path and a target near enough
  // to attack.
  Target(5)(*animator);
  loop.Frame();
  EXPECT_EQ(State(), "Death");
  animator->SetBool("Death", false);
  // The target is taken away as well, since one at 5 units would lead on from Idle into
  // SimpleAttack.
  animator->SetBool("HaveTarget", false);
  loop.Frame();
  EXPECT_EQ(State(), "Idle");
}

}  // namespace
}  // namespace world_test
