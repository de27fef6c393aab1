/*
 * Drives a scene's rule object with replicated properties, scene events and match results, and
 * compares what it reports to its listener. The first fixture records the reports in a fake host;
 * the second puts a real NetGame between the scene and a recording listener. In both, the host or
 * game has to exist before the map is loaded, and two frames have to run before a test touches the
 * scene. The tests then hand protocol records straight to the scene or its rule object. The
 * recorded lists keep growing until a test clears them, so expected counts build up within a test.
 */
#include "client/SceneRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/Item.h"
#include "client/NetGame.h"
#include "client/NetSettings.h"
#include "client/RuleObjects.h"
#include "client/testing/SceneFixture.h"
#include "engine/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "protocol/events/BattleEvents.h"

namespace {

using MMO::Common::EGameRules;
using MMO::Common::PropertyTable;
using World::testing::FakeSceneHost;
using World::testing::FixtureMap;
using World::testing::Props;

// Rule ids are looked up by enum value, not by position in this list, so its order is free.
const EGameRules kModes[] = {EGameRules::TEAM_DEATHMATCH, EGameRules::CTF, EGameRules::DEATHMATCH,
                             EGameRules::DOMINATION, EGameRules::TEAM_BATTLE_ROYALE};

// Packs the table into a property bag, so the scene sees the bag's order and not the order written
// in the test. The id must not be -1: the scene then reads the compound and ignores these
// properties.
MMO::Common::SceneObjectReplication Replication(int32_t id, const PropertyTable& table) {
  MMO::Common::SceneObjectReplication r;
  r.m_id = id;
  r.m_properties = base::New<MMO::Common::ItemCustomProperties>(table);
  return r;
}

// Event id 0 is the kill event, which needs an integer "wid" in the table; the other ids used here
// have no such requirement.
MMO::Common::SceneObjectEvent Event(int32_t id, int32_t eventId, const PropertyTable& table) {
  MMO::Common::SceneObjectEvent e;
  e.m_id = id;
  e.m_eventId = eventId;
  e.m_params = base::New<MMO::Common::ItemCustomProperties>(table);
  return e;
}

// Numbers the results so that a row can be traced back to its place in the list. With accounts
// {100, 200, 400}, account 400 has n = 2 and gets 12 kills, 22 deaths, 32 golds and 42 xp.
base::Ptr<MMO::Common::GameEnd> GameEnd(int32_t winner, std::initializer_list<int32_t> accounts) {
  auto end = base::New<MMO::Common::GameEnd>();
  end->m_winnerTeamId = winner;
  // The list is created even when there are no accounts, because OnGameEnd throws NullReference on
  // a record without one.
  end->m_results = MMO::Common::NewList<base::Ptr<MMO::Common::GameEndPlayerResult>>();
  int32_t n = 0;
  for (int32_t acc : accounts) {
    auto r = base::New<MMO::Common::GameEndPlayerResult>();
    r->m_accountId = acc;
    r->m_kills = 10 + n;
    r->m_death = 20 + n;
    r->m_golds = 30 + n;
    r->m_xp = 40 + n;
    r->m_money = 50 + n;
    end->m_results->push_back(r);
    ++n;
  }
  return end;
}

// There is no SetUp: each test picks its mode by calling Load first, and host and map.scene are
// not usable before that.
class SceneRulesTest : public ::testing::Test {
 protected:
  // May be called repeatedly in one test. The engine is reset and the map replaced first, so
  // nothing from the previous mode is left over.
  void Load(EGameRules mode) {
    engine::testing::ResetEngine();
    map = FixtureMap();
    // Has to come before the scene is loaded, as the scene's start asks the host which mode is
    // played.
    host = FakeSceneHost::Install(mode);
    map.Register();
    engine::SceneManager::LoadScene("Map_5");
    // The scene starts in the first frame and its objects in the second, so both are needed before
    // the rule object can be used.
    loop.Frame();
    loop.Frame();
  }
  World::Scene& scene() { return *map.scene; }
  // The enum value is the index into kRulesIds, so only modes with a slot in that table may be
  // passed.
  int32_t RulesId(EGameRules mode) { return FixtureMap::kRulesIds[static_cast<int>(mode)]; }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  base::Ptr<FakeSceneHost> host;
  FixtureMap map;
};

TEST_F(SceneRulesTest, ReplicatedRulePropertiesReachTheListenerInEveryMode) {
  for (EGameRules mode : kModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    Load(mode);
    // Fetched anew after each Load, since the rule object of the previous mode went with its
    // scene.
    World::SceneRules& rules = *scene().RulesImpl();
    EXPECT_EQ(rules.GameRules(), mode);
    EXPECT_EQ(rules.State(), 0);
    // The state starts at 0 and the event carries 1, so the later check of State() can only pass
    // if the event wrote it.
    scene().OnReplicationEvent(Replication(RulesId(mode), Props({{"spawnDelay", 3.5f},
                                                                 {"roundTime", int32_t{300}},
                                                                 {"state", int32_t{1}},
                                                                 {"score1", int32_t{9}}})));
    // The bag's order: floats, then ints in their order; "score1" is not a field and is dropped.
    ASSERT_EQ(host->rulesProperties.size(), 3u);
    EXPECT_EQ(host->rulesProperties[0].first, "spawnDelay");
    // any_cast throws when the stored type differs, so this also proves that the value reached the
    // listener as a float.
    EXPECT_EQ(std::any_cast<float>(host->rulesProperties[0].second), 3.5f);
    EXPECT_EQ(host->rulesProperties[1].first, "roundTime");
    EXPECT_EQ(std::any_cast<int32_t>(host->rulesProperties[1].second), 300);
    EXPECT_EQ(host->rulesProperties[2].first, "state");
    EXPECT_EQ(std::any_cast<int32_t>(host->rulesProperties[2].second), 1);
    EXPECT_EQ(rules.State(), 1);
    EXPECT_EQ(rules.GetSpawnDelay(), 3.5f);
    EXPECT_FALSE(rules.GetProperty("score1").has_value());

    // "$enabled" switches the rule object without a report.
    scene().OnReplicationEvent(Replication(RulesId(mode), Props({{"$enabled", false}})));
    EXPECT_FALSE(rules.Enabled());
    // Nothing was cleared since the first event, so a count still at 3 means that "$enabled" added
    // no report.
    EXPECT_EQ(host->rulesProperties.size(), 3u);
  }
}

// A kill reaches the listener twice, first as a kill and then as a general ruler event; the other
// event ids give only the ruler event.
TEST_F(SceneRulesTest, RuleEvents) {
  // calls is the complete list of listener calls in order. The last three fields are compared only
  // for event id 0, so the other rows leave them null and 0.
  struct Case {
    const char* what;
    int32_t eventId;
    PropertyTable params;
    std::vector<std::string> calls;
    base::NullableString killer, target;
    int32_t wid;
  };
  // Names are optional in a kill: a missing or non-text killer or target arrives as null while the
  // weapon id still comes through, as 5 in the third row.
  const Case cases[] = {
      {"kill",
       0,
       Props({{"killer", base::NullableString("Ann")},
              {"target", base::NullableString("Bob")},
              {"wid", int32_t{12}}}),
       {"kill", "ruler:0"},
       "Ann",
       "Bob",
       12},
      {"kill without a killer",
       0,
       Props({{"target", base::NullableString("Bob")}, {"wid", int32_t{5}}}),
       {"kill", "ruler:0"},
       nullptr,
       "Bob",
       5},
      {"kill whose names are not texts",
       0,
       Props({{"killer", int32_t{3}}, {"target", true}, {"wid", int32_t{5}}}),
       {"kill", "ruler:0"},
       nullptr,
       nullptr,
       5},
      {"mode event", 4, Props({{"score", int32_t{2}}}), {"ruler:4"}, nullptr, nullptr, 0},
      {"timer", 1, Props({{"timer", int32_t{30}}}), {"ruler:1"}, nullptr, nullptr, 0},
  };
  Load(EGameRules::DOMINATION);
  const int32_t id = RulesId(EGameRules::DOMINATION);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one loaded scene, so the records of the previous case must go before the
    // next event.
    host->calls.clear();
    host->kills.clear();
    host->rulerEvents.clear();
    scene().OnSceneObjectEvent(Event(id, c.eventId, c.params));
    EXPECT_EQ(host->calls, c.calls);
    ASSERT_EQ(host->rulerEvents.size(), 1u);
    EXPECT_EQ(host->rulerEvents[0].first, c.eventId);
    // The ruler event gets the whole table, including the names and "wid" that the kill call has
    // already used.
    EXPECT_EQ(host->rulerEvents[0].second.size(), c.params.size());
    if (c.eventId == 0) {
      ASSERT_EQ(host->kills.size(), 1u);
      EXPECT_EQ(host->kills[0].killer, c.killer);
      EXPECT_EQ(host->kills[0].target, c.target);
      EXPECT_EQ(host->kills[0].weaponId, c.wid);
    }
  }

  // A kill without an integer "wid" fails before anything reaches the listener.
  host->calls.clear();
  EXPECT_THROW(
      scene().OnSceneObjectEvent(Event(id, 0, Props({{"killer", base::NullableString("Ann")}}))),
      base::KeyNotFound);
  // A float is not converted: 12.0f under "wid" fails with InvalidCast, whereas a missing key
  // gives KeyNotFound.
  EXPECT_THROW(scene().OnSceneObjectEvent(Event(id, 0, Props({{"wid", 12.0f}}))),
               base::InvalidCast);
  EXPECT_TRUE(host->calls.empty());
}

TEST_F(SceneRulesTest, MatchEndGivesOneRowPerKnownPlayerInResultOrder) {
  Load(EGameRules::TEAM_DEATHMATCH);
  // Keyed by account id, with avatar id, name and team as the value. Account 300 has an avatar but
  // no result, so it must not produce a row.
  host->avatars = {{300, {33, base::NullableString("Cid"), 2}},
                   {100, {31, base::NullableString("Ann"), 1}},
                   {400, {34, base::NullableString(), 1}}};
  World::SceneRules& rules = *scene().RulesImpl();
  rules.OnGameEnd(*GameEnd(2, {100, 200, 400}));
  ASSERT_EQ(host->ends.size(), 1u);
  EXPECT_EQ(host->ends[0].winnerTeam, 2);
  const auto& rows = host->ends[0].players;
  ASSERT_EQ(rows.size(), 2u);
  // The id, name and team come from the avatar, the remaining numbers from the match result.
  struct Row {
    int32_t avatarId;
    base::NullableString name;
    int32_t kills, deads, golds, team, xp;
  };
  // Results 0 and 2 (account 200 has no avatar).
  const Row expected[] = {{31, "Ann", 10, 20, 30, 1, 40}, {34, nullptr, 12, 22, 32, 1, 42}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->AvatarId(), expected[i].avatarId);
    EXPECT_EQ(rows[i]->Name(), expected[i].name);
    EXPECT_EQ(rows[i]->Kills(), expected[i].kills);
    EXPECT_EQ(rows[i]->Deads(), expected[i].deads);
    EXPECT_EQ(rows[i]->Golds(), expected[i].golds);
    EXPECT_EQ(rows[i]->Team(), expected[i].team);
    EXPECT_EQ(rows[i]->Xp(), expected[i].xp);
    // The place stays 0 on both rows; it is not derived from the position in the list.
    EXPECT_EQ(rows[i]->Place(), 0);
  }

  // An empty result list is still a match end: the listener is called, with no rows.
  rules.OnGameEnd(*GameEnd(0, {}));
  ASSERT_EQ(host->ends.size(), 2u);
  EXPECT_TRUE(host->ends[1].players.empty());

  MMO::Common::GameEnd absent;  // decoded without its result list
  EXPECT_THROW(rules.OnGameEnd(absent), base::NullReference);
  // The missing list is noticed before the listener is called, so the count stays at 2.
  EXPECT_EQ(host->ends.size(), 2u);
}

// The scene, its rule object and the interactors against the real battle client.
class SceneWithBattleClientTest : public ::testing::Test {
 protected:
  // The game is created before the map loads, because the scene makes itself known to it when it
  // starts. CTF decides which rule object survives, the one with id 2.
  void SetUp() override {
    listener = base::New<World::testing::SceneListener>();
    auto settings = base::New<NetSettings>();
    settings->SetGameRules(EGameRules::CTF);
    game = NetGame::Create(listener, settings);
    map.Register();
    engine::SceneManager::LoadScene("Map_5");
    loop.Frame();
    loop.Frame();
  }
  // Match results find an avatar by accId, interactors by the item id, so the two numbers are kept
  // different in the tests.
  base::Ptr<Item> Avatar(int32_t id, int32_t accId, const char* name, int32_t team) {
    auto item = base::New<ForeignItem>(id, MMO::Common::EItemType::Avatar,
                                       MMO::Common::EAiType::None, game, -1, nullptr);
    item->OnSetPropertiesFromSv(
        Props({{"accId", accId}, {"name", base::NullableString(name)}, {"team", team}}), 0);
    game->AddItem(item);
    return item;
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  base::Ptr<World::testing::SceneListener> listener;
  base::Ptr<NetGame> game;
  FixtureMap map;
};

TEST_F(SceneWithBattleClientTest, TheSceneBecomesActiveAndItsRuleObjectReportsToTheListener) {
  EXPECT_TRUE(game->Scene() == map.scene);
  EXPECT_EQ(map.scene->RulesImpl()->GameRules(), EGameRules::CTF);
  EXPECT_FALSE(listener->added.empty());
  // A pointer to a destroyed object tests false, so this shows that no rule object removed at the
  // start was reported.
  for (const auto& so : listener->added) EXPECT_TRUE(so);

  map.scene->OnReplicationEvent(Replication(2, Props({{"state", int32_t{1}}})));
  ASSERT_EQ(listener->rulesProperties.size(), 1u);
  EXPECT_EQ(listener->rulesProperties[0].first, "state");

  // Loading already caused listener calls; without this they would be compared as well.
  listener->calls.clear();
  map.scene->OnSceneObjectEvent(
      Event(2, 0, Props({{"killer", base::NullableString("Ann")}, {"wid", int32_t{7}}})));
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"ShowKillInfo", "OnGameRulerEvent"}));
  ASSERT_EQ(listener->kills.size(), 1u);
  EXPECT_EQ(listener->kills[0].killer, base::NullableString("Ann"));

  Avatar(31, 100, "Ann", 1);
  Avatar(32, 200, "Bob", 2);
  // The rows follow the results, not the order in which avatars were added: account 200 gives
  // avatar 32 first, 999 has no avatar and is skipped, and 100 gives avatar 31.
  map.scene->RulesImpl()->OnGameEnd(*GameEnd(1, {200, 999, 100}));
  ASSERT_EQ(listener->ends.size(), 1u);
  const auto& rows = listener->ends[0].players;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->AvatarId(), 32);
  EXPECT_EQ(rows[0]->Name(), base::NullableString("Bob"));
  EXPECT_EQ(rows[0]->Team(), 2);
  EXPECT_EQ(rows[1]->AvatarId(), 31);
  EXPECT_EQ(listener->ends[0].winnerTeam, 1);
}

TEST_F(SceneWithBattleClientTest, AnInteractorInstanceGoesToTheFirstKnownAvatarOnce) {
  base::Ptr<Item> ann = Avatar(31, 100, "Ann", 1);
  base::Ptr<Item> bob = Avatar(32, 200, "Bob", 2);
  std::vector<std::string> seen;
  // Both avatars write into one list, so an instance attached to the wrong one, or to both, would
  // show up.
  for (const base::Ptr<Item>& item : {ann, bob}) {
    item->AddInteractor.Add([&seen](Item& it, int32_t interactor, int32_t instance) {
      seen.push_back("add " + std::to_string(it.Id()) + " " + std::to_string(interactor) + " " +
                     std::to_string(instance));
    });
    item->RemoveInteractor.Add([&seen](Item& it, int32_t instance) {
      seen.push_back("remove " + std::to_string(it.Id()) + " " + std::to_string(instance));
    });
  }
  auto create = [](int32_t interactor, int32_t instance, std::vector<int32_t> objects) {
    MMO::Common::CreateInteractor c;
    c.m_interactorId = interactor;
    c.m_instanceId = instance;
    *c.m_objects = std::move(objects);
    return c;
  };
  auto destroy = [](int32_t instance) {
    MMO::Common::DestroyInteractor d;
    d.m_instanceId = instance;
    return d;
  };
  // The objects are tried in list order: 999 is skipped, 32 is the first one found, and 31 gets
  // nothing.
  map.scene->OnCreateInteractor(create(7, 70, {999, 32, 31}));  // 999 is unknown
  map.scene->OnCreateInteractor(create(8, 70, {31}));           // instance 70 was attached once
  map.scene->OnCreateInteractor(create(9, 71, {998}));          // nobody known
  // Instance 71 was never attached to an avatar, so destroying it raises no event.
  map.scene->OnDestroyInteractor(destroy(71));
  map.scene->OnDestroyInteractor(destroy(70));
  EXPECT_EQ(seen, (std::vector<std::string>{"add 32 7 70", "remove 32 70"}));
}

}  // namespace
