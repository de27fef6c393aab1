// The rule view base: registration and its release, the start order, the round timer with each
// value kind, what reaches the HUD root and the mini-map, and a view without either.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/objects/WorldObjects.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/testing/ManualLoop.h"
#include "game/Game.h"
#include "world/GameRules.h"

namespace worldtest {
namespace {

using MMO::Common::PropertyTable;
using MMO::Common::PropertyValue;

// Writes each call as text into a list owned by the fixture. The mini-map and the rule view can
// write to the same list, which makes the order between them testable. As a component it can be
// destroyed like a real HUD root, while the view knows it only by its interface.
class RecordingHud : public engine::MonoBehaviour, public UI::IBattleUi {
 public:
  std::vector<std::string>* trace = nullptr;
  void SetRoundTimer(int32_t t) override { Note("SetRoundTimer:" + std::to_string(t)); }
  void SetTeamScores(int32_t a, int32_t b) override {
    Note("SetTeamScores:" + std::to_string(a) + ":" + std::to_string(b));
  }
  // Either argument may be null; that is recorded as "none", so a test can see that the call was
  // still passed on.
  void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) override {
    Note(std::string("OnPlayerDamageInfo:") + (caster ? "caster" : "none") + ":" +
         (data ? "data" : "none"));
  }
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>&) override { Note("OnCreatePlayer"); }
  void OnLocalHit(int32_t chunk, const engine::RaycastHit& hit,
                  const engine::Vector3& dir) override {
    // std::to_string prints floats with six decimals, so a distance of 3 is recorded as 3.000000.
    Note("OnLocalHit:" + std::to_string(chunk) + ":" + std::to_string(hit.distance) + ":" +
         std::to_string(dir.x));
  }

 private:
  // Without a list the call is dropped, so a recorder that was never connected does no harm.
  void Note(const std::string& s) {
    if (trace) trace->push_back(s);
  }
};

class RecordingMiniMap : public engine::MonoBehaviour, public UI::MiniMap::IView {
 public:
  std::vector<std::string>* trace = nullptr;
  void SetTeam(int32_t team) override {
    if (trace) trace->push_back("SetTeam:" + std::to_string(team));
  }
};

// Records the per-mode hooks of the start.
class RecordingRules : public GameRules {
 public:
  // Left empty by MakeRules. A test that wants the start hooks sets it; in the others the list
  // stays free of an OnUpdate entry per frame.
  std::vector<std::string>* trace = nullptr;
  void Init() override {
    if (!trace) return;
    trace->push_back("Init");
    // Registered before Init runs; the activation list is switched on after it.
    trace->push_back(
        std::string("registered:") +
        (Core::Game::Instance()->Rules == engine::Ref<Core::IGameRules>(this) ? "yes" : "no"));
    // Writes down the state of the listed objects as Init sees it, which the test compares with
    // their state after the frame.
    for (const auto& obj : m_activationList)
      trace->push_back(obj->name() + (obj->activeSelf() ? ":on" : ":off"));
  }
  void OnUpdate() override {
    if (trace) trace->push_back("OnUpdate");
  }
};

class GameRulesTest : public ::testing::Test {
 protected:
  // Runs no frame, so the caller can still fill in fields before the view starts. A part that is
  // not asked for leaves its reference empty.
  engine::Ref<RecordingRules> MakeRules(bool withHud, bool withMiniMap) {
    auto node = engine::GameObject::Create("Rules");
    auto rules = node->AddComponent<RecordingRules>();
    if (withHud) {
      auto hud = engine::GameObject::Create("Canvas")->AddComponent<RecordingHud>();
      hud->trace = &trace;
      rules->m_canvas = engine::Ref<UI::IBattleUi>(hud.get());
    }
    if (withMiniMap) {
      auto map = engine::GameObject::Create("MiniMap")->AddComponent<RecordingMiniMap>();
      map->trace = &trace;
      rules->m_miniMap = engine::Ref<UI::MiniMap::IView>(map.get());
    }
    return rules;
  }

  engine::testing::ManualLoop loop;
  std::vector<std::string> trace;
};

TEST_F(GameRulesTest, StartRegistersRunsInitThenActivatesAndCollectsActiveTargets) {
  auto rules = MakeRules(false, false);
  rules->trace = &trace;
  auto first = engine::GameObject::Create("First");
  auto second = engine::GameObject::Create("Second");
  // Both start switched off, so that being active after the frame can only come from the view's
  // activation list.
  first->SetActive(false);
  second->SetActive(false);
  rules->m_activationList = {first, second};
  auto active = engine::GameObject::Create("Target")->AddComponent<World::Objects::NpcTarget>();
  auto hidden = engine::GameObject::Create("Hidden");
  hidden->AddComponent<World::Objects::NpcTarget>();
  // A target on an inactive object must not be collected, so one target is expected, not two.
  hidden->SetActive(false);

  // One frame covers the whole start and the first update; the trace therefore ends with a single
  // OnUpdate.
  loop.Frame();

  // The objects are still off inside Init and on after the frame, which places the activation
  // between Init and the end of the frame. A mode's Init may therefore not count on them being
  // active.
  EXPECT_EQ(trace, (std::vector<std::string>{"Init", "registered:yes", "First:off", "Second:off",
                                             "OnUpdate"}));
  EXPECT_TRUE(first->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  ASSERT_EQ(rules->NpcTargets().size(), 1u);
  EXPECT_TRUE(rules->NpcTargets()[0] == active);
  EXPECT_TRUE(Core::Game::Instance()->Rules == rules);
  EXPECT_FALSE(rules->HaveEnamyTeam());
  EXPECT_TRUE(rules->m_radarObjects.empty());
}

TEST_F(GameRulesTest, DestroyClearsOnlyItsOwnRegistration) {
  auto older = MakeRules(false, false);
  loop.Frame();
  // Starting a second view replaces the registration of the first, which stays alive.
  auto newer = MakeRules(false, false);
  loop.Frame();
  ASSERT_TRUE(Core::Game::Instance()->Rules == newer);

  // The older view is no longer registered: destroying it leaves the newer one.
  engine::Destroy(older->gameObject());
  loop.Frame();
  EXPECT_TRUE(Core::Game::Instance()->Rules == newer);

  // The registered view does clear the entry when it goes, leaving no reference to a destroyed
  // view.
  engine::Destroy(newer->gameObject());
  loop.Frame();
  EXPECT_FALSE(Core::Game::Instance()->Rules);
}

// A value is passed on only if the event is 1, the key is "timer" and the value is held as
// int32_t. An 8-bit 90 is not widened, a float or text 90 is not converted, and a 0 is still sent
// on, since it is a valid time.
TEST_F(GameRulesTest, RoundTimerReadsOnlyAThirtyTwoBitTimerOfEventOne) {
  struct Case {
    std::string name;
    int32_t eventId;
    PropertyTable param;
    std::vector<std::string> expected;
  };
  auto table = [](const std::string& key, PropertyValue value) {
    PropertyTable t;
    // An int32_t under another key comes first, so code that took the first integer instead of
    // looking up the key would report 7.
    t.Add("other", PropertyValue(int32_t(7)));
    t.Add(key, std::move(value));
    return t;
  };
  std::vector<Case> cases = {
      {"timer", 1, table("timer", int32_t(90)), {"SetRoundTimer:90"}},
      {"zero", 1, table("timer", int32_t(0)), {"SetRoundTimer:0"}},
      {"no timer", 1, table("time", int32_t(90)), {}},
      {"float", 1, table("timer", 90.0f), {}},
      {"text", 1, table("timer", base::NullableString("90")), {}},
      {"byte", 1, table("timer", uint8_t(90)), {}},
      {"bool", 1, table("timer", true), {}},
      {"kill", 0, table("timer", int32_t(90)), {}},
      {"start", 2, table("timer", int32_t(90)), {}},
      {"alive", 3, table("timer", int32_t(90)), {}},
      {"mode event", 4, table("timer", int32_t(90)), {}},
  };
  auto rules = MakeRules(true, true);
  loop.Frame();
  for (const Case& c : cases) {
    // One view serves all the cases, so entries of the previous case have to go first.
    trace.clear();
    rules->OnGameRulerEvent(c.eventId, c.param);
    EXPECT_EQ(trace, c.expected) << c.name;
  }
}

TEST_F(GameRulesTest, TryReadValueLeavesTheValueUntouchedOnAMiss) {
  PropertyTable t;
  t.Add("int", PropertyValue(int32_t(-5)));
  t.Add("float", PropertyValue(2.5f));
  // A start value found nowhere in the table, so any write on a miss would show. Callers can set a
  // default beforehand and ignore the result.
  int32_t value = 42;
  EXPECT_FALSE(GameRules::TryReadValue("float", t, value));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(GameRules::TryReadValue("missing", t, value));
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(GameRules::TryReadValue("int", t, value));
  EXPECT_EQ(value, -5);
}

// The calls come out in the order they were made, with their arguments unchanged. A null caster
// and a null player are passed on too, so a HUD root must cope with both.
TEST_F(GameRulesTest, HandsHitsDamageAndTheLocalPlayerToTheHudRoot) {
  auto rules = MakeRules(true, true);
  loop.Frame();
  engine::RaycastHit hit;
  hit.distance = 3.0f;
  rules->OnLocalHit(2, hit, engine::Vector3(1, 0, 0));
  rules->OnPlayerDamageInfo(nullptr, base::New<MMO::Common::Sv2Cl_DamageInfo>());
  rules->OnCreatePlayer(nullptr);
  // What the base ignores reaches nobody.
  rules->OnGameEnd(1, {});
  // Neither this nor the game end above appears in the expected list, so an entry from either
  // would fail the test.
  rules->OnPlayerGameResult(base::New<MMO::Common::PlayerGameResult>());
  EXPECT_EQ(trace, (std::vector<std::string>{"OnLocalHit:2:3.000000:1.000000",
                                             "OnPlayerDamageInfo:none:data", "OnCreatePlayer"}));
}

TEST_F(GameRulesTest, TeamChangeRaisesTheNotificationBeforeTheMiniMap) {
  // Each round builds a new view with its own notification, so the subscriber of the first round
  // is not called in the second.
  for (bool withMiniMap : {true, false}) {
    trace.clear();
    auto rules = MakeRules(true, withMiniMap);
    loop.Frame();
    rules->onChangeLocalPlayerTeam.Add([this] { trace.push_back("onChangeLocalPlayerTeam"); });
    // Subscribers run first and the mini-map is told afterwards. Without a mini-map the
    // notification must still be raised.
    rules->OnCangePlayerTeam(nullptr, 2);
    std::vector<std::string> expected = {"onChangeLocalPlayerTeam"};
    if (withMiniMap) expected.push_back("SetTeam:2");
    EXPECT_EQ(trace, expected) << withMiniMap;
  }
}

TEST_F(GameRulesTest, WithoutHudRootOrWithADeadOneNothingIsHandedOn) {
  auto bare = MakeRules(false, false);
  auto withDead = MakeRules(true, true);
  loop.Frame();
  // The view holds the HUD root by its interface, which has no game object; the cast crosses over
  // to the component side of the same object to reach it.
  engine::Destroy(dynamic_cast<engine::MonoBehaviour*>(withDead->m_canvas.get())->gameObject());
  engine::Destroy(dynamic_cast<engine::MonoBehaviour*>(withDead->m_miniMap.get())->gameObject());
  // Lets the destruction take effect, so the view's references now point to dead objects, a
  // different case from the bare view's empty ones.
  loop.Frame();
  PropertyTable t;
  t.Add("timer", PropertyValue(int32_t(30)));
  // Both views get the same calls and must survive them, including null arguments.
  for (GameRules* rules : std::vector<GameRules*>{bare.get(), withDead.get()}) {
    rules->OnGameRulerEvent(1, t);
    rules->OnLocalHit(1, engine::RaycastHit(), engine::Vector3());
    rules->OnPlayerDamageInfo(nullptr, nullptr);
    rules->OnCreatePlayer(nullptr);
    rules->OnCangePlayerTeam(nullptr, 1);
    EXPECT_FALSE(rules->LocalPlayer);
  }
  // The destroyed recorders were connected to this list, so a call that still reached one would
  // leave an entry.
  EXPECT_TRUE(trace.empty());
}

}  // namespace
}  // namespace worldtest
