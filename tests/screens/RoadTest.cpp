// The main road through the content's scenes against both stand-ins on loopback: "Start", the
// login, the hangar, the battle button, the lobby's requests, the join and "Map_5" with the rule
// view registered and the world entered; the stand-ins got the requests in order and no log
// line holds the access token or the connection key. Also the account lost in the hangar, and
// the road script without network until it returns, with a closed gate, refused logins and a
// refused battle connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/NetGame.h"
#include "content/Content.h"
#include "content/RoadActions.h"
#include "engine/Application.h"
#include "engine/InputScript.h"
#include "engine/SceneManager.h"
#include "game/Game.h"
#include "game/LocalStorage.h"
#include "game/Player.h"
#include "game/RcClient.h"
#include "screens/AngarRoot.h"
#include "screens/StartScreen.h"
#include "tests/screens/ScreensTestSupport.h"
#include "world/GameRules.h"

namespace screens_test {
namespace {

using Reseption::ERcConnectState;
using Reseption::RcClient;

class RoadTest : public ScreensFixture {
 protected:
  RoadTest() { content::Register(); }

  // The operations the account stand-in answered, in order (first occurrence of each).
  std::vector<std::string> AccountOperations() {
    std::vector<std::string> ops;
    for (const auto& line : standinLog->Lines()) {
      const auto at = line.text.find(" id:");
      if (at == std::string::npos) continue;
      const auto begin = line.text.rfind(' ', at - 1);
      const std::string op = line.text.substr(begin == std::string::npos ? 0 : begin + 1,
                                              at - (begin == std::string::npos ? 0 : begin + 1));
      if (std::find(ops.begin(), ops.end(), op) == ops.end()) ops.push_back(op);
    }
    return ops;
  }
};

TEST_F(RoadTest, FromStartToTheBattleScene) {
  StartBattle();
  EnterHangar();
  ASSERT_TRUE(ui.Tap("Canvas/Screens/Main/Battle"));
  const bool entered = StepUntil([] {
    auto game = Core::Game::Instance();
    return game->Rules && game->GetNetGame() && game->GetNetGame()->Avatar();
  });
  ASSERT_TRUE(entered);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Start", "ZareDevid", "Map_5"}));
  auto rules = Core::Game::Instance()->Rules.As<GameRules>();
  ASSERT_TRUE(rules);
  // The local player's view announced itself to the registered rule view, and like every avatar
  // view it is placed under it.
  ASSERT_TRUE(StepUntil([&] { return rules->LocalPlayer.alive(); }));
  EXPECT_EQ(rules->LocalPlayer->Item(), Core::Game::Instance()->GetNetGame()->Avatar());
  EXPECT_TRUE(rules->LocalPlayer->transform().IsChildOf(rules->transform()));
  const auto ops = AccountOperations();
  const std::vector<std::string> expected = {"Login", "Cl2Rc_GetGameServersList",
                                             "Cl2Rc_UpdateGameServersInfo", "GameRequest"};
  for (size_t i = 0, at = 0; i < expected.size(); ++i) {
    auto found = std::find(ops.begin() + static_cast<long>(at), ops.end(), expected[i]);
    ASSERT_NE(found, ops.end()) << expected[i];
    at = static_cast<size_t>(found - ops.begin());
  }
  const auto names = EventNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "map_load_success"), names.end());
  ExpectNoSecretLogged(Core::LocalStorage::Instance().m_accessToken);
}

TEST_F(RoadTest, AccountLostInTheHangarLeadsBackToStart) {
  EnterHangar();
  standin->Stop();
  ASSERT_TRUE(StepUntil([&] { return scenes.size() >= 3 && scenes.back() == "Start"; }));
  EXPECT_EQ(RcClient::Instance()->ConnectState(), ERcConnectState::DISCONNECT);
}

// The road script of `make run`, played by the same input-script player and road actions from the
// first scene on (the application entry services both connections), against in-process stand-ins.
class RoadScriptTest : public RoadTest {
 protected:
  // Plays the script, running `eachFrame` after every frame; true when it finished without
  // failing.
  bool Play(const std::function<void()>& eachFrame = {}) {
    engine::InputScript script;
    content::RegisterRoadActions(script);
    std::string error;
    if (!script.LoadFile(std::string(FERRO_CONTENT_DIR) + "/road.txt", error)) {
      ADD_FAILURE() << error;
      return false;
    }
    engine::SceneManager::LoadScene(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!script.finished() && std::chrono::steady_clock::now() < deadline) {
      script.Step();
      loop.Frame(0.05f);
      const std::string active = ActiveScene();
      if (!active.empty() && (scenes.empty() || scenes.back() != active)) scenes.push_back(active);
      if (eachFrame) eachFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(script.finished()) << "the script ran out of real time";
    return script.finished() && !script.failed();
  }
};

TEST_F(RoadScriptTest, PlaysTheRoadToTheBattleAndQuits) {
  StartBattle();
  UseStandin(MMO::Common::ELoginType::eNORMAL);
  StartStandinRemote();
  remote->Set(UI::StartScreen::GateKey(), true);
  ASSERT_TRUE(Play());
  EXPECT_EQ(scenes, (std::vector<std::string>{"Loader", "ConnectToServer", "ZareDevid", "Map_5"}));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
  EXPECT_EQ(content::CurrentRoadStep(), "quit");
  const auto m = log.Messages(engine::LogType::Log);
  EXPECT_NE(std::find(m.begin(), m.end(), "Road step: local avatar"), m.end());
  // The local avatar's view is the registered rule view's local player.
  auto game = Core::Game::Instance();
  ASSERT_TRUE(game->Rules && game->Rules->LocalPlayer.alive());
  ASSERT_TRUE(game->GetNetGame());
  EXPECT_EQ(game->Rules->LocalPlayer->Item(), game->GetNetGame()->Avatar());
  EXPECT_NE(std::find(m.begin(), m.end(), "Login: try login with a new access token"), m.end());
  ExpectNoSecretLogged(Core::LocalStorage::Instance().m_accessToken);
}

TEST_F(RoadScriptTest, ARefusedBattleConnectionFailsTheJoinStep) {
  // The battle stand-in keeps its address (so no other test's can take it) and refuses the key:
  // the lobby goes back to "Start" and closes the account connection.
  StartBattle(true);
  UseStandin(MMO::Common::ELoginType::eNORMAL);
  StartStandinRemote();
  remote->Set(UI::StartScreen::GateKey(), true);
  EXPECT_FALSE(Play());
  EXPECT_EQ(content::CurrentRoadStep(), "join");
  EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Map_5"), 0);
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Start"), scenes.end());
}

TEST_F(RoadScriptTest, WaitsWithoutNetworkUntilItReturns) {
  // No network for the first 2 s: the start screen shows its dialog and connects nothing.
  device->SetReachabilityAt(0.0f, engine::NetworkReachability::NotReachable);
  device->SetReachabilityAt(2.0f, engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  StartBattle();
  UseStandin(MMO::Common::ELoginType::eNORMAL);
  StartStandinRemote();
  remote->Set(UI::StartScreen::GateKey(), true);
  bool dialogShown = false;
  int connectedOffline = 0;
  ASSERT_TRUE(Play([&] {
    if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
      return;
    dialogShown = dialogShown || ui.IsShown("Canvas/WifiErrorDlg");
    connectedOffline += standin->ConnectedClients();
  }));
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(connectedOffline, 0);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Loader", "ConnectToServer", "ZareDevid", "Map_5"}));
  EXPECT_EQ(content::CurrentRoadStep(), "quit");
}

// Roads that end on the start screen: the login step runs out and the screen shows why.
struct StopCase {
  std::string name;
  bool gate;
  MMO::Common::ELoginType login;
  bool failLogins;
  std::string shown;  // the control left shown ("" for none)
  int connected;      // the account connection at the end: 1 kept, 0 none, -1 either (retrying)
  bool reloaded;      // "Start" was loaded again
};

class RoadScriptStopTest : public RoadScriptTest, public ::testing::WithParamInterface<StopCase> {};

INSTANTIATE_TEST_SUITE_P(
    Login, RoadScriptStopTest,
    ::testing::Values(StopCase{"gateFalse", false, MMO::Common::ELoginType::eNORMAL, false,
                               "Canvas/VersionErrorDlg", 0, false},
                      StopCase{"protocolError", true, MMO::Common::ELoginType::ePROTOCOL_ERROR,
                               false, "Canvas/VersionErrorDlg", 1, false},
                      StopCase{"invalidDb", true, MMO::Common::ELoginType::eINVALID_DB_VERSION,
                               false, "Canvas/DownloadDb", 1, false},
                      StopCase{"refused", true, MMO::Common::ELoginType::eFAULED, false, "", -1,
                               true}),
    [](const auto& info) { return info.param.name; });

TEST_P(RoadScriptStopTest, FailsTheLoginStepOnTheStartScreen) {
  const StopCase& c = GetParam();
  StartBattle();
  UseStandin(c.login, c.failLogins);
  StartStandinRemote();
  remote->Set(UI::StartScreen::GateKey(), c.gate);
  EXPECT_FALSE(Play());
  EXPECT_EQ(content::CurrentRoadStep(), "login");
  EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "ZareDevid"), 0);
  EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Start") > 0, c.reloaded);
  if (!c.shown.empty()) {
    EXPECT_TRUE(ui.IsShown(c.shown)) << c.shown;
  }
  if (c.connected >= 0) {
    EXPECT_EQ(RcClient::Instance()->ConnectState() == ERcConnectState::CONNECT, c.connected == 1);
  }
  const auto ops = AccountOperations();
  if (c.gate) {
    EXPECT_NE(std::find(ops.begin(), ops.end(), "Login"), ops.end());
    ExpectNoSecretLogged(Core::LocalStorage::Instance().m_accessToken);
  } else {
    // A closed gate connects nothing, so no token is even made.
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(standin->ConnectedClients(), 0);
    EXPECT_TRUE(Core::LocalStorage::Instance().m_accessToken.empty());
    EXPECT_EQ(LastParam("protocol_error", "type"), "RemoteSettings");
  }
}

}  // namespace
}  // namespace screens_test
