// The team-score event of team deathmatch, domination and capture the flag: the local team's
// order, the event before the local player exists (dropped, or kept by capture the flag until
// an avatar's first property set), and the keys that end the handling.

#include <functional>
#include <string>
#include <vector>

#include "tests/world/RuleViewsSupport.h"
#include "world/CTFView.h"
#include "world/Domination.h"
#include "world/TeamDeathmatch.h"

namespace worldtest {
namespace {

using MMO::Common::PropertyTable;
using MMO::Common::PropertyValue;

class TeamScoresTest : public RuleViewsTest {
 protected:
  struct Kind {
    std::string name;
    std::function<engine::Ref<GameRules>()> make;
    bool keepsEarlyScores;
  };

  std::vector<Kind> Kinds() {
    return {
        {"team deathmatch",
         [this] { return engine::Ref<GameRules>(MakeView<Rules::TeamDeathmatch>().get()); }, false},
        {"domination",
         [this] { return engine::Ref<GameRules>(MakeView<Rules::Domination>().get()); }, false},
        {"capture the flag",
         [this] { return engine::Ref<GameRules>(MakeView<Rules::CTFView>().get()); }, true},
    };
  }

  // A started view of `kind` with no avatar yet.
  engine::Ref<GameRules> Start(const Kind& kind) {
    if (current) engine::Destroy(current->gameObject());
    loop.Frame();
    current = kind.make();
    loop.Frame();
    trace.clear();
    return current;
  }

  engine::Ref<GameRules> current;
  int32_t nextId = 100;
};

PropertyTable Scores(int32_t score1, int32_t score2) {
  PropertyTable t;
  t.Add("score1", score1);
  t.Add("score2", score2);
  return t;
}

TEST_F(TeamScoresTest, EachViewOrdersTheScoresByTheLocalTeamAsTheStepRuns) {
  struct Case {
    int32_t team;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1, "SetTeamScores:3:5"}, {2, "SetTeamScores:5:3"}, {0, "SetTeamScores:5:3"}};
  for (const Kind& kind : Kinds()) {
    for (const Case& c : cases) {
      auto view = Start(kind);
      auto me = AddLocal(nextId++);
      SetProperties(*me, c.team);
      ASSERT_TRUE(view->LocalPlayer) << kind.name;
      trace.clear();
      view->OnGameRulerEvent(4, Scores(3, 5));
      EXPECT_EQ(trace, std::vector<std::string>{c.expected}) << kind.name << " team " << c.team;

      // The step reads the team when it runs, not when the event came.
      Change(*me, "team", c.team == 1 ? 2 : 1);
      trace.clear();
      view->OnGameRulerEvent(4, Scores(3, 5));
      EXPECT_EQ(trace,
                std::vector<std::string>{c.team == 1 ? "SetTeamScores:5:3" : "SetTeamScores:3:5"})
          << kind.name << " team " << c.team;
    }
  }
}

TEST_F(TeamScoresTest, BeforeTheLocalPlayerOnlyCaptureTheFlagKeepsTheScores) {
  for (const Kind& kind : Kinds()) {
    auto view = Start(kind);
    view->OnGameRulerEvent(4, Scores(7, 2));
    EXPECT_TRUE(trace.empty()) << kind.name;
    // The local player arrives and takes its first property set: the kept step runs then.
    auto me = AddLocal(nextId++);
    SetProperties(*me, 2);
    if (kind.keepsEarlyScores)
      EXPECT_EQ(trace, std::vector<std::string>{"SetTeamScores:2:7"}) << kind.name;
    else
      EXPECT_TRUE(trace.empty()) << kind.name;
    // Run once: later property sets run nothing more.
    trace.clear();
    SetProperties(*me, 2);
    EXPECT_TRUE(trace.empty()) << kind.name;
  }
}

TEST_F(TeamScoresTest, CaptureTheFlagShowsNothingWhenTheKeptStepFindsNoLocalPlayer) {
  auto view = Start(Kinds()[2]);
  view->OnGameRulerEvent(4, Scores(7, 2));
  // Another avatar's first property set runs the step while there is no local player.
  auto other = AddForeign(nextId++);
  SetProperties(*other, 1);
  EXPECT_TRUE(trace.empty());
  auto me = AddLocal(nextId++);
  SetProperties(*me, 1);
  EXPECT_TRUE(trace.empty()) << "the step ran and is gone";
  view->OnGameRulerEvent(4, Scores(7, 2));
  EXPECT_EQ(trace, std::vector<std::string>{"SetTeamScores:7:2"});
}

TEST_F(TeamScoresTest, AMissingOrMistypedScoreEndsTheHandlingBeforeTheBase) {
  auto table = [](std::vector<std::pair<std::string, PropertyValue>> values) {
    PropertyTable t;
    t.Add("timer", int32_t(30));
    for (auto& [key, value] : values) t.Add(key, value);
    return t;
  };
  const std::vector<std::pair<std::string, PropertyTable>> cases = {
      {"no score2", table({{"score1", int32_t(3)}})},
      {"no score1", table({{"score2", int32_t(3)}})},
      {"float score1", table({{"score1", 3.0f}, {"score2", int32_t(5)}})},
      {"bool score2", table({{"score1", int32_t(3)}, {"score2", true}})},
      {"text score2", table({{"score1", int32_t(3)}, {"score2", base::NullableString("5")}})},
      {"byte score1", table({{"score1", uint8_t(3)}, {"score2", int32_t(5)}})},
  };
  for (const Kind& kind : Kinds()) {
    auto view = Start(kind);
    auto me = AddLocal(nextId++);
    SetProperties(*me, 1);
    for (const auto& [name, param] : cases) {
      trace.clear();
      view->OnGameRulerEvent(4, param);
      EXPECT_TRUE(trace.empty()) << kind.name << ": " << name;
    }
    // A good event passes the base, which handles only the timer event.
    trace.clear();
    view->OnGameRulerEvent(1, table({}));
    EXPECT_EQ(trace, std::vector<std::string>{"SetRoundTimer:30"}) << kind.name;
    EXPECT_TRUE(view->HaveEnamyTeam()) << kind.name;
  }
}

}  // namespace
}  // namespace worldtest
