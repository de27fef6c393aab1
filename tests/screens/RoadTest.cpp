// The main road through the content's scenes against both stand-ins on loopback: "Start", the
// login, the hangar, the battle button, the lobby's requests, the join and "Map_5" with the rule
// view registered and the world entered; the stand-ins got the requests in order and no log
// line holds the access token or the connection key. Also the account lost in the hangar.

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

  void ToHangar() {
    UseStandin(MMO::Common::ELoginType::eNORMAL);
    StartStandinRemote();
    remote->Set(UI::StartScreen::GateKey(), true);
    engine::SceneManager::LoadScene("Start");
    ASSERT_TRUE(StepUntil([] {
      return UI2::Angar::AngarRoot::Instance() &&
             !UI2::Angar::AngarRoot::Instance()->m_navigationHistory.empty();
    }));
  }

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
  ToHangar();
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
  ToHangar();
  standin->Stop();
  ASSERT_TRUE(StepUntil([&] { return scenes.size() >= 3 && scenes.back() == "Start"; }));
  EXPECT_EQ(RcClient::Instance()->ConnectState(), ERcConnectState::DISCONNECT);
}

// The road script of `make run`, played by the same input-script player and road actions from the
// first scene on (the application entry services both connections), against in-process stand-ins.
class RoadScriptTest : public RoadTest {
 protected:
  // Plays the script; true when it finished without failing.
  bool Play() {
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
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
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

}  // namespace
}  // namespace screens_test
