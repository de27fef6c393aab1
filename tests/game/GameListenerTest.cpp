// The battle context as the battle client's listener, called directly: the instance, the rule
// events' order, the kill feed, a view template without an item view, the release of views and
// the culling pool.

#include <gtest/gtest.h>

#include "client/ObjectsPool.h"
#include "client/PlayerInfo.h"
#include "game/GameSettings.h"
#include "game/GsInventory.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using Core::Game;

// Calls the battle context directly in the place of a battle client and watches what it passes on.
// Added items get a view from the factory, kept in the item's user data until the item is removed;
// rule events go to the rule view, if there is one, and to the subscribers. The tests share the
// fixture's loop, log and battle client, and a rule view needs a frame after MakeRules before the
// context knows it. The list ruleCalls is filled by the rule view and by the tests' own handlers,
// which makes their order visible.
class GameListenerTest : public BattleViewsTest {};

TEST_F(GameListenerTest, TheInstanceComesFromItsResourceAndAgainOnceDestroyed) {
  engine::Ref<Game> game = Game::Instance();
  EXPECT_EQ(game, engine::Resources::Load<Game>("Game"));
  EXPECT_EQ(Game::Instance(), game);
  EXPECT_TRUE(game->m_destructablePoolPerf);
  // Unloading ends the instance, and Exists reports that without making a new one. The next
  // Instance call loads the resource again, hence a different object.
  engine::Resources::UnloadAsset(game);
  EXPECT_FALSE(Game::Exists());
  engine::Ref<Game> again = Game::Instance();
  EXPECT_TRUE(again);
  EXPECT_NE(again, game);

  // Clears the registered resources, so Instance has to make a bare context. Having no pool
  // template, it returns an empty pool and reports the pool as released.
  engine::testing::ResetEngine();
  engine::Ref<Game> empty = Game::Instance();  // no resource now
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->m_destructablePoolPerf);
  EXPECT_FALSE(empty->GetNetGame());
  EXPECT_FALSE(empty->DestructibleEnvPool());
  EXPECT_TRUE(empty->DestructibleEnvPoolObjReleased());
}

TEST_F(GameListenerTest, RuleCallsAndEventsInOrder) {
  engine::Ref<Game> game = Game::Instance();
  auto rules = MakeRules();
  loop.Frame();
  // Writes to the same list as the rule view, so a single comparison shows which of the two was
  // called first.
  game->OnGameRulesEvent.Add([&](int32_t id, const MMO::Common::PropertyTable&) {
    ruleCalls.push_back("event:" + std::to_string(id));
  });
  game->onPlayerGameResult.Add(
      [&](const base::Ptr<MMO::Common::PlayerGameResult>&) { ruleCalls.push_back("result"); });
  game->OnGameEndResult.Add([&](int32_t team, const Game::PlayerInfoList&) {
    ruleCalls.push_back("end:" + std::to_string(team));
  });
  std::vector<std::string> kills;
  game->GameRules_OnKill.Add(
      [&](const base::NullableString& killer, const base::NullableString& target, int32_t weapon) {
        kills.push_back(killer.ValueOrEmpty() + ">" + target.ValueOrEmpty() + ":" +
                        std::to_string(weapon));
      });
  std::vector<std::pair<std::string, int>> properties;
  game->onGameRulesPropertyChanged.Add([&](const std::string& name, const std::any& value) {
    // The cast needs the exact type held: the test passes a plain int below, and another number
    // type would throw.
    properties.emplace_back(name, std::any_cast<int>(value));
  });

  game->OnGameRulerEvent(*net, 3, MMO::Common::PropertyTable());
  game->OnPlayerGameResult(*net, base::New<MMO::Common::PlayerGameResult>());
  game->OnPlayerDamageInfo(nullptr, base::New<MMO::Common::Sv2Cl_DamageInfo>());
  game->OnGameEnd(1, {});
  game->ShowKillInfo(*net, base::NullableString("A"), base::NullableString("B"), 14);
  game->OnGameRulesPropertyChanged(*net, "score", std::any(7));
  // The rule view hears of an event or a result before the subscribers do, but at the end of a
  // game the subscribers come first.
  EXPECT_EQ(ruleCalls, (std::vector<std::string>{
                           "OnGameRulerEvent:3", "event:3", "OnPlayerGameResult", "result",
                           "OnPlayerDamageInfo:none", "end:1", "OnGameEnd:1:0"}));
  EXPECT_TRUE(game->IsEnd);
  EXPECT_EQ(kills, std::vector<std::string>{"A>B:14"});
  EXPECT_EQ(properties, (std::vector<std::pair<std::string, int>>{{"score", 7}}));

  // Without a rule view only the events are raised.
  engine::Object::Destroy(rules->gameObject());
  // Destroy takes effect with the frame, and only then does Rules read as empty.
  loop.Frame();
  EXPECT_FALSE(game->Rules);
  ruleCalls.clear();
  game->OnGameRulerEvent(*net, 4, MMO::Common::PropertyTable());
  game->OnGameEnd(2, {});
  EXPECT_EQ(ruleCalls, (std::vector<std::string>{"event:4", "end:2"}));

  game->OnConnect(*net);
  // A new connection clears the end mark that OnGameEnd set, so the context can serve another
  // match.
  EXPECT_FALSE(game->IsEnd);
  EXPECT_FALSE(game->IsDebugLogEnabled());
  game->LogDebug(*net, "line");
  game->LogError(*net, "bad");
  // The line is written although debug logging reports itself as off: LogDebug doesn't look at
  // that flag, so checking it is left to the caller.
  EXPECT_TRUE(log.Contains("NET_DEBUG:line"));
  EXPECT_EQ(log.Messages(engine::LogType::Error), std::vector<std::string>{"NET_ERROR:bad"});
}

TEST_F(GameListenerTest, AViewWithoutAnItemViewIsReportedAndKeepsNoView) {
  engine::Ref<Game> game = Game::Instance();
  auto factory = LevelObjects::Factory::Instance();
  // Replaces the weapon view by a template with no components, so the copy can be made but has no
  // item view to bind to the weapon.
  factory->m_weaponInLevelView = engine::Template::Create("Bare", [](engine::GameObject&) {});
  auto snapshot = base::New<MMO::Common::ItemReplicationSnapshot>();
  snapshot->m_weaponId = 14;
  auto weapon = base::New<Items::Weapon>(30, MMO::Common::EItemType::Weapon, net, 30, snapshot);
  weapon->SetRotation(90);
  game->OnItemAdded(*net, weapon);
  EXPECT_TRUE(log.Contains("OMG: ForeignPlayer"));
  EXPECT_TRUE(log.Contains("Count:0"));
  const Core::ItemUserData* data = Core::ItemUserData::From(weapon->UserData());
  ASSERT_NE(data, nullptr) << "the object is kept in the user data";
  // Copied out before the removal, because data is reached through the user data that
  // OnItemRemoved clears.
  engine::Ref<engine::Transform> copy = data->transform;
  EXPECT_EQ(copy->eulerAngles(), engine::Vector3(0, 90, 0));

  game->OnItemRemoved(*net, weapon);
  EXPECT_FALSE(weapon->UserData().has_value());
  loop.Frame();
  EXPECT_FALSE(copy) << "destroyed at once";
}

TEST_F(GameListenerTest, AnAvatarViewGoesAfterItsDelay) {
  engine::Ref<Game> game = Game::Instance();
  struct LateView : LevelObjects::ItemView {
    // Asks for one second between the item's removal and the end of its view.
    float DestroyDelay() const override { return 1.0f; }
  };
  auto factory = LevelObjects::Factory::Instance();
  auto& entry = factory->m_arObjects[1];
  ASSERT_EQ(entry.m_strName, "ForeignPlayer");
  factory->Cleanup();
  engine::Ref<engine::Template> late = engine::Template::Create(
      "Late", [](engine::GameObject& root) { root.AddComponent<LateView>(); });
  engine::Resources::RegisterAsset<LevelObjects::Factory>(
      "ObjectsFactory", [late](LevelObjects::Factory& f) {
        f.m_arObjects = {{"ForeignPlayer", late}};
      });
  // The changed asset is registered first and the old factory unloaded after it, so the next
  // Instance call builds a factory that knows just the late view.
  engine::Resources::UnloadAsset(factory);
  auto avatar =
      base::New<ForeignItem>(40, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net,
                             40, base::New<MMO::Common::ItemReplicationSnapshot>());
  game->OnItemAdded(*net, avatar);
  engine::Ref<engine::Transform> view = Core::ItemUserData::From(avatar->UserData())->transform;
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetComponent<LevelObjects::ItemView>()->Item(), base::Ptr<Item>(avatar));
  game->OnItemRemoved(*net, avatar);
  // The view lets go of its item at once, though its object lives on for the delay: still there
  // after 0.9 s, gone after 1.1 s.
  EXPECT_FALSE(view->GetComponent<LevelObjects::ItemView>()->Item());
  loop.RunFor(0.9f, 0.05f);
  EXPECT_TRUE(view);
  loop.RunFor(0.2f, 0.05f);
  EXPECT_FALSE(view);
}

TEST_F(GameListenerTest, TheCullingPoolIsMadeOnFirstReadAndEndsWithEndGame) {
  engine::Ref<Game> game = Game::Instance();
  // Asking whether the pool is released must not make one, so this check comes before the first
  // read.
  EXPECT_TRUE(game->DestructibleEnvPoolObjReleased());
  auto pool = game->DestructibleEnvPool();
  ASSERT_TRUE(pool);
  EXPECT_EQ(game->DestructibleEnvPool(), pool);
  EXPECT_FALSE(game->DestructibleEnvPoolObjReleased());
  game->EndGame();  // no match: only the pool goes
  EXPECT_FALSE(pool);
  EXPECT_TRUE(game->DestructibleEnvPoolObjReleased());
}

TEST_F(GameListenerTest, WaitingWorkRunsOncePerQueueAtTheFirstPropertySet) {
  engine::Ref<Game> game = Game::Instance();
  MakeRules();
  loop.Frame();
  std::vector<int32_t> ran;
  // The inner work adds 100 to the id to mark itself. It runs as 151 for avatar 51, not as 150,
  // which would mean that the queue had also taken work added while it ran.
  game->WaitPlayerConnected([&](const base::Ptr<Item>& item) {
    ran.push_back(item->Id());
    // Queued while the queue runs: waits for the next avatar.
    game->WaitPlayerConnected(
        [&](const base::Ptr<Item>& next) { ran.push_back(100 + next->Id()); });
  });
  auto first =
      base::New<ForeignItem>(50, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net,
                             50, base::New<MMO::Common::ItemReplicationSnapshot>());
  auto second =
      base::New<ForeignItem>(51, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::SimplePlayer,
                             net, 51, base::New<MMO::Common::ItemReplicationSnapshot>());
  game->OnItemAdded(*net, first);
  game->OnItemAdded(*net, second);
  EXPECT_EQ(Core::ItemUserData::From(second->UserData())->transform->gameObject().name(),
            "AiForeignPlayer(Clone)");
  std::vector<int32_t> connected;
  game->OnConnectPlayer.Add([&](const base::Ptr<Item>& item) { connected.push_back(item->Id()); });
  // Adding the avatars has run nothing yet; their first property set does. The repeat for the
  // first avatar must neither run the inner work nor report the player as connected again.
  first->SetProperty.Raise(*first);
  first->SetProperty.Raise(*first);  // once per avatar
  EXPECT_EQ(ran, std::vector<int32_t>{50});
  second->SetProperty.Raise(*second);
  EXPECT_EQ(ran, (std::vector<int32_t>{50, 151}));
  EXPECT_EQ(connected, (std::vector<int32_t>{50, 51}));
}

}  // namespace
TEST_F(GameListenerTest, ALocalPlayerLeftWithoutItsBattleClientMakesTheWorkWait) {
  engine::Ref<Game> game = Game::Instance();
  auto rules = MakeRules();
  loop.Frame();
  // A local player would normally suggest that a player is connected. With the battle client gone,
  // that isn't enough to run the work at once, so it has to be queued.
  rules->LocalPlayer = engine::GameObject::Create("Local")->AddComponent<LevelObjects::Player>();
  net.reset();
  ASSERT_FALSE(NetGame::Instance());
  std::vector<int32_t> ran;
  game->WaitPlayerConnected([&](const base::Ptr<Item>& item) { ran.push_back(item->Id()); });
  EXPECT_TRUE(ran.empty());
  // The next battle client's avatar runs it.
  net = NetGame::Create(game->AsListener(), base::New<Core::GameSettings>());
  auto avatar =
      base::New<ForeignItem>(60, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net,
                             60, base::New<MMO::Common::ItemReplicationSnapshot>());
  game->OnItemAdded(*net, avatar);
  avatar->SetProperty.Raise(*avatar);
  EXPECT_EQ(ran, std::vector<int32_t>{60});
}

}  // namespace game_test
