// The application entry with the account-client holder connected to the account stand-in on
// loopback: the entry's timer services the connection, a long pause disconnects it and the
// road ends in "Start", and the quit stops the account peer.

#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Loop.h"
#include "engine/SceneManager.h"
#include "game/AppEntry.h"
#include "game/Game.h"
#include "game/RcClient.h"
#include "platform/net/testing/Wait.h"
#include "tests/support/EntryTestSupport.h"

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

  // Runs frames of 0.05 s until `done` holds, within the wait bound of real time.
  bool Frames(const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      loop.Frame(0.05f);
      return done();
    });
  }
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

TEST_F(AppEntryStandinTest, QuitStopsTheAccountPeer) {
  StartAndConnect();
  const auto holder = RcClient::Instance();
  engine::Loop::Shutdown();
  EXPECT_TRUE(platform::net::testing::WaitUntil([&] {
    holder->OnUpdate();
    return standin->ConnectedClients() == 0;
  }));
  holder->OnUpdate();
  EXPECT_EQ(holder->ConnectState(), ERcConnectState::CONNECT);  // stopped: nothing more reported
  EXPECT_FALSE(log.Contains("Disconnect from reseption."));
}

}  // namespace
}  // namespace game_test
