// The application entry with the account-client holder connected to the account stand-in on
// loopback (and the battle context to the battle stand-in on its own loopback address): the
// entry's timers service the connections, a long pause reloads the first scene and disconnects
// both and the road ends in "Start", and the quit stops both peers.

#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Loop.h"
#include "engine/SceneManager.h"
#include "game/AppEntry.h"
#include "game/Game.h"
#include "game/RcClient.h"
#include "platform/net/testing/Wait.h"
#include "tests/support/EntryTestSupport.h"
#include "tests/support/Loopback.h"
#include "tools/standin/BattleStandin.h"

namespace game_test {
namespace {

using Reseption::ERcConnectState;
using Reseption::RcClient;

class AppEntryStandinTest : public support::AccountStandinFixture {
 protected:
  AppEntryStandinTest() {
    RegisterScene("Start");
    RegisterFirstScene();
  }

  // Starts the entry, then connects the holder; the entry's 0.25 s timer services it.
  void StartAndConnect() {
    StartStandin();
    engine::SceneManager::LoadScene(0);
    loop.RunFrames(2, 0.05f);
    ASSERT_TRUE(AppEntry::Instance());
    ASSERT_TRUE(RcClient::Instance()->Connect());
    ASSERT_TRUE(
        Frames([] { return RcClient::Instance()->ConnectState() == ERcConnectState::CONNECT; }));
    ASSERT_TRUE(Frames([&] { return standin->ConnectedClients() == 1; }));
  }

  // Starts the battle stand-in on 5140 of a free loopback address and connects the battle
  // context to it; the entry's 0.03 s timer services it.
  void ConnectBattle() {
    standin::BattleSettings b;
    b.connectionKey = key;
    b.logger = standinLog;
    battleAddress = support::BindFirstFreeLoopback([&](const std::string& address) {
      b.address = address;
      battle = std::make_unique<standin::BattleStandin>(b);
      return battle->Start();
    });
    auto settings = base::New<Core::GameSettings>();
    settings->SetServerAddress(battleAddress);
    results.clear();
    Core::Game::Instance()->OnConnectingResult.Add([this](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(Core::Game::Instance()->Init(settings));
    ASSERT_TRUE(Frames([&] { return !results.empty(); }));
    ASSERT_EQ(results, std::vector<bool>{true});
    ASSERT_TRUE(Frames([&] { return battle->ConnectedClients() == 1; }));
  }

  ~AppEntryStandinTest() override {
    if (Core::Game::Exists()) Core::Game::Instance()->EndGame();
    battle.reset();
  }

  // Runs frames of 0.05 s until `done` holds, within the wait bound of real time.
  bool Frames(const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      loop.Frame(0.05f);
      return done();
    });
  }

  std::string battleAddress;
  std::unique_ptr<standin::BattleStandin> battle;
  std::vector<bool> results;
};

TEST_F(AppEntryStandinTest, ALongPauseReloadsTheFirstSceneAndDisconnectsTheAccount) {
  StartAndConnect();
  engine::Application::RaisePause(true);
  loop.AdvanceRealtime(36.0f);
  engine::Application::RaisePause(false);
  EXPECT_TRUE(engine::SceneManager::IsLoadPending());
  ASSERT_TRUE(Frames([&] { return log.Contains("Disconnect from reseption. Code:Disconnect"); }));
  EXPECT_EQ(RcClient::Instance()->ConnectState(), ERcConnectState::DISCONNECT);
  loop.Frame(0.05f);
  EXPECT_EQ(Builds("Start"), 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Start");
  EXPECT_TRUE(AppEntry::Instance());
  EXPECT_TRUE(Frames([&] { return standin->ConnectedClients() == 0; }));
}

TEST_F(AppEntryStandinTest, ALongPauseAlsoDisconnectsTheBattleClient) {
  StartAndConnect();
  ConnectBattle();
  const auto net = Core::Game::Instance()->GetNetGame();
  ASSERT_TRUE(net);
  engine::Application::RaisePause(true);
  loop.AdvanceRealtime(40.0f);
  engine::Application::RaisePause(false);
  // The first scene is asked for first, then the battle client drops its connection at once;
  // the account's disconnect is reported at its next servicing.
  EXPECT_TRUE(engine::SceneManager::IsLoadPending());
  EXPECT_EQ(net->State(), GameState::Disconnected);
  EXPECT_TRUE(log.Contains("NET_DEBUG:Disconnect"));
  EXPECT_EQ(RcClient::Instance()->ConnectState(), ERcConnectState::CONNECT);
  ASSERT_TRUE(Frames([&] { return log.Contains("Disconnect from reseption. Code:Disconnect"); }));
  EXPECT_TRUE(Frames([&] { return battle->ConnectedClients() == 0; }));
}

TEST_F(AppEntryStandinTest, AShortPauseKeepsTheConnection) {
  StartAndConnect();
  engine::Application::RaisePause(true);
  loop.AdvanceRealtime(5.0f);
  engine::Application::RaisePause(false);
  EXPECT_FALSE(engine::SceneManager::IsLoadPending());
  loop.RunFrames(10, 0.05f);  // two account ticks
  EXPECT_EQ(RcClient::Instance()->ConnectState(), ERcConnectState::CONNECT);
  EXPECT_FALSE(log.Contains("Disconnect from reseption."));
}

TEST_F(AppEntryStandinTest, QuitStopsTheAccountAndTheBattlePeers) {
  StartAndConnect();
  ConnectBattle();
  const auto holder = RcClient::Instance();
  const auto net = Core::Game::Instance()->GetNetGame();
  engine::Loop::Shutdown();
  EXPECT_TRUE(platform::net::testing::WaitUntil([&] {
    holder->OnUpdate();
    net->OnUpdate();
    return standin->ConnectedClients() == 0 && battle->ConnectedClients() == 0;
  }));
  holder->OnUpdate();
  net->OnUpdate();
  // Stopped peers report nothing more.
  EXPECT_EQ(holder->ConnectState(), ERcConnectState::CONNECT);
  EXPECT_FALSE(log.Contains("Disconnect from reseption."));
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(AppEntryStandinTest, QuitWithoutABattleStopsTheAccountPeer) {
  StartAndConnect();
  const auto holder = RcClient::Instance();
  engine::Loop::Shutdown();
  EXPECT_TRUE(platform::net::testing::WaitUntil([&] {
    holder->OnUpdate();
    return standin->ConnectedClients() == 0;
  }));
  EXPECT_FALSE(log.Contains("Disconnect from reseption."));
}

}  // namespace
}  // namespace game_test
