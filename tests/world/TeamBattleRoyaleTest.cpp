// Team battle royale: the spawn screen through every state (the cross-fade and its onDelay),
// capsules at respawns only in state 2, a spawn cell chosen twice, the players-alive and kills
// labels at their times, and the result hiding the in-battle panel.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Find.h"
#include "engine/Time.h"
#include "game/SpawnCell.h"
#include "tests/world/RuleViewsSupport.h"
#include "world/TeamBattleRoyale.h"

namespace worldtest {
namespace {

using MMO::Common::EItemStates;
using MMO::Common::PropertyTable;

class TeamBattleRoyaleTest : public RuleViewsTest {
 protected:
  // The view gets its references before the first frame runs, so its start-up already finds them.
  // The screen begins inactive, so a later true from activeSelf() shows that a state turned it on.
  // The start time is read after that frame and is the zero point for the kills label.
  TeamBattleRoyaleTest() {
    view = MakeView<Rules::TeamBattleRoyale>();
    screen = engine::GameObject::Create("SelectSpawn");
    screen->SetActive(false);
    panel = engine::GameObject::Create("InGame");
    fade = engine::GameObject::Create("Fade")->AddComponent<RecordingFade>();
    view->m_selectSpawnCanvas = screen;
    view->m_inGameUI = panel;
    view->m_fade = engine::Ref<Rules::IFadeCanvas>(fade.get());
    view->m_aliveView = engine::GameObject::Create("Alive")->AddComponent<engine::Text>();
    view->m_killsView = engine::GameObject::Create("Kills")->AddComponent<engine::Text>();
    view->m_spawnCellPref = TemplateWith<LevelObjects::SpawnCell>("Capsule");
    loop.Frame();
    started = engine::Time::time();
  }
  void Event(int32_t id, const PropertyTable& param) { view->OnGameRulerEvent(id, param); }
  void State(int32_t state) { Event(6, Props({{"state", state}})); }
  // Counts whatever cells the scene holds, so callers compare with a count taken beforehand and
  // not with zero.
  static size_t Capsules() {
    return engine::FindObjectsOfType<LevelObjects::SpawnCell>(true).size();
  }

  engine::Ref<Rules::TeamBattleRoyale> view;
  engine::Ref<engine::GameObject> screen, panel;
  engine::Ref<RecordingFade> fade;
  float started = 0.0f;
};

TEST_F(TeamBattleRoyaleTest, TheSpawnScreenThroughEveryState) {
  State(1);
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_TRUE(fade->calls.empty());

  // State 2 covers the screen, hides the spawn screen while covered and uncovers it.
  State(2);
  // Stops the test here when no fade was recorded, since the lines below index calls[0].
  ASSERT_EQ(fade->calls.size(), 1u);
  EXPECT_EQ(fade->calls[0].inTime, 1.5f);
  EXPECT_EQ(fade->calls[0].delay, 1.0f);
  EXPECT_EQ(fade->calls[0].outTime, 2.0f);
  EXPECT_TRUE(screen->activeSelf()) << "still shown until the screen is covered";
  EXPECT_EQ(view->CurrentGameState(), 2);
  // Runs the recorded step by hand, as the fade would once the screen is covered. Until this line
  // the screen has to stay visible.
  fade->calls[0].onDelay();
  EXPECT_FALSE(screen->activeSelf());

  State(1);
  EXPECT_TRUE(screen->activeSelf());
  State(3);
  EXPECT_FALSE(screen->activeSelf()) << "any other state hides it at once";
  State(1);
  State(0);
  EXPECT_FALSE(screen->activeSelf());
  // Still the single call from state 2: states 1, 3 and 0 switch the screen directly, without a
  // fade.
  EXPECT_EQ(fade->calls.size(), 1u);

  // A missing or mistyped state ends the handling: nothing changes.
  State(1);
  // The float 2.0f is not accepted as the integer state 2. If it were, a second fade would be
  // recorded and CurrentGameState() would leave 1.
  Event(6, Props({{"state", 2.0f}, {"timer", int32_t(9)}}));
  Event(6, Props({{"timer", int32_t(9)}}));
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_EQ(view->CurrentGameState(), 1);
  EXPECT_EQ(fade->calls.size(), 1u);
  EXPECT_TRUE(trace.empty()) << "no base call";
  // The onDelay step of a view that is gone does nothing.
  State(2);
  // The view goes between the fade request and its callback, so the callback must cope with a dead
  // view. The screen is still active from State(1), and staying so shows that the step was
  // skipped.
  engine::DestroyImmediate(view->gameObject());
  fade->calls.back().onDelay();
  EXPECT_TRUE(screen->activeSelf());
}

TEST_F(TeamBattleRoyaleTest, CapsulesOnlyAtRespawnsInStateTwo) {
  auto me = AddLocal(40);
  auto other = AddForeign(41);
  SetProperties(*me, 1);
  SetProperties(*other, 2);
  const size_t before = Capsules();
  // The capsule goes where the view stands when it comes back to life.
  auto respawn = [&](Item& item, const engine::Vector3& at) {
    // Item and view are moved together, because the capsule is expected at the position of the
    // view.
    item.SetPosition(at);
    ViewOf(item)->transform().SetPosition(at);
    // The pair of calls passes through both directions between Death and Idle. Two respawns in
    // state 2 add exactly two capsules, so only one direction of the pair drops one.
    item.OnChangeState(EItemStates::Death, EItemStates::Idle);
    item.OnChangeState(EItemStates::Idle, EItemStates::Death);
  };
  for (int32_t state : {0, 1, 3}) {
    State(state);
    respawn(*me, engine::Vector3(1, 0, 1));
    EXPECT_EQ(Capsules(), before) << "state " << state;
  }
  State(2);
  respawn(*me, engine::Vector3(3, 0, 4));
  respawn(*other, engine::Vector3(-6, 0, 2));
  auto capsules = engine::FindObjectsOfType<LevelObjects::SpawnCell>(true);
  ASSERT_EQ(capsules.size(), before + 2);
  std::vector<engine::Vector3> at;
  // Positions are gathered first and searched afterwards, so the test does not depend on the order
  // in which the scene search returns the capsules.
  for (const auto& capsule : capsules) at.push_back(capsule->transform().position());
  for (const engine::Vector3& where : {engine::Vector3(3, 0, 4), engine::Vector3(-6, 0, 2)})
    EXPECT_NE(std::find(at.begin(), at.end(), where), at.end()) << where.x << "," << where.z;
}

TEST_F(TeamBattleRoyaleTest, ASpawnCellKeepsItsFirstAccountAndTheMessageGoesOn) {
  auto game = Core::Game::Instance();
  int raised = 0;
  game->OnGameRulesEvent.Add([&](int32_t, const PropertyTable&) { ++raised; });
  // These events enter through the game and not through Event(), because the test also counts how
  // often the game raises OnGameRulesEvent afterwards.
  game->OnGameRulerEvent(*net, 5, Props({{"spawnId", int32_t(7)}, {"accId", int32_t(100)}}));
  game->OnGameRulerEvent(*net, 5, Props({{"spawnId", int32_t(8)}, {"accId", int32_t(300)}}));
  // Cell 7 already belongs to account 100. The second claim by account 200 leaves the entry alone
  // and logs one warning naming both the cell and the refused account.
  game->OnGameRulerEvent(*net, 5, Props({{"spawnId", int32_t(7)}, {"accId", int32_t(200)}}));
  EXPECT_EQ(raised, 3) << "the repeated cell ends as a handled event";
  const auto& table = view->Spawn2ItemId();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(*table.find(7), 100);
  EXPECT_EQ(*table.find(8), 300);
  const auto warnings = log.Messages(engine::LogType::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("spawn cell 7"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("account 200"), std::string::npos) << warnings[0];

  // A missing or mistyped key records nothing.
  Event(5, Props({{"spawnId", int32_t(9)}}));
  Event(5, Props({{"spawnId", int32_t(9)}, {"accId", 1.0f}}));
  Event(5, Props({{"accId", int32_t(9)}}));
  EXPECT_EQ(table.size(), 2u);
}

TEST_F(TeamBattleRoyaleTest, TheAliveLabelNeedsTheLocalPlayerAndItsKey) {
  // The same event is sent before and after the local player exists. The first leaves the label
  // empty and the second writes 9, so the player makes the difference.
  Event(4, Props({{"alive", int32_t(9)}}));
  EXPECT_EQ(view->m_aliveView->text(), "");
  auto me = AddLocal(50);
  SetProperties(*me, 1);
  Event(4, Props({{"alive", int32_t(9)}}));
  EXPECT_EQ(view->m_aliveView->text(), "9");
  Event(4, Props({{"alive", 6.0f}, {"timer", int32_t(6)}}));
  Event(4, Props({{"timer", int32_t(6)}}));
  EXPECT_EQ(view->m_aliveView->text(), "9");
  EXPECT_TRUE(trace.empty()) << "no base call";
}

TEST_F(TeamBattleRoyaleTest, TheKillsLabelFromTenSecondsEveryTwo) {
  auto me = AddLocal(51);
  SetProperties(*me, 1, Props({{"kills", int32_t(3)}}));
  std::vector<std::pair<float, std::string>> writes;
  // The limit of 14.5 seconds lies past the write at 14 and before a next one at 16, so exactly
  // three writes fit.
  while (engine::Time::time() < started + 14.5f) {
    loop.Frame(0.1f);
    const std::string text = view->m_killsView->text();
    if (text.empty()) continue;
    writes.emplace_back(engine::Time::time() - started, text);
    // Clearing the label makes the next write visible even if its text were the same. The kills
    // then rise to 3 + writes.size(), so the first write shows 3, the second 4 and the third 5,
    // which proves that the property is read anew at each write.
    view->m_killsView->SetText("");
    Change(*me, "kills", static_cast<int32_t>(3 + writes.size()));
  }
  ASSERT_EQ(writes.size(), 3u);
  const std::vector<std::pair<float, std::string>> expected = {
      {10.0f, "3"}, {12.0f, "4"}, {14.0f, "5"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    // The tolerance is just over one frame of 0.1 seconds, since a write can only be noticed on a
    // frame boundary.
    EXPECT_NEAR(writes[i].first, expected[i].first, 0.11f) << i;
    EXPECT_EQ(writes[i].second, expected[i].second) << i;
  }
}

TEST_F(TeamBattleRoyaleTest, WithoutALocalPlayerTheKillsLabelIsNotWritten) {
  while (engine::Time::time() < started + 12.5f) loop.Frame(0.1f);
  // By 12.5 seconds the writes due at 10 and 12 would both have happened, so an empty label means
  // they were skipped.
  EXPECT_EQ(view->m_killsView->text(), "");
}

TEST_F(TeamBattleRoyaleTest, TheResultHidesTheInBattlePanel) {
  view->OnPlayerGameResult(base::New<MMO::Common::PlayerGameResult>());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(view->HaveEnamyTeam());
}

}  // namespace
}  // namespace worldtest
