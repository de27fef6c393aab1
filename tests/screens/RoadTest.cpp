// The main road through the content's scenes against both stand-ins on loopback: "Start", the
// login, the hangar, the battle button, the lobby's requests, the join and "Map_5" with the rule
// view registered and the world entered; the stand-ins got the requests in order and no log
// line holds the access token or the connection key. Also the account lost in the hangar. The
// road script of `make run` played whole (the match to its end, the hangar, the exit
// confirmation), with the battle connection lost midway, left from the pause menu, without
// network until it returns, with a closed gate, refused logins and a refused battle connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/GameStates.h"
#include "client/NetGame.h"
#include "content/BattleHud.h"
#include "content/BattleScenery.h"
#include "content/Content.h"
#include "content/RoadActions.h"
#include "engine/Application.h"
#include "engine/Find.h"
#include "engine/InputScript.h"
#include "engine/SceneManager.h"
#include "engine/UiQuery.h"
#include "engine/Vector4.h"
#include "foundation/Joystick.h"
#include "game/Game.h"
#include "game/GsInventory.h"
#include "game/LocalStorage.h"
#include "game/Player.h"
#include "game/RcClient.h"
#include "game/WeaponController.h"
#include "hud/BattleUi.h"
#include "screens/AngarRoot.h"
#include "screens/StartScreen.h"
#include "tests/screens/ScreensTestSupport.h"
#include "world/DestructibleEnv.h"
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
  // The avatar views are placed under the rule view.
  ASSERT_TRUE(StepUntil([&] { return rules->transform().childCount() > 0; }));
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
// first scene on (the application entry services both connections), against in-process stand-ins
// with the match of `make run`: 12 s, clocked from the world entry.
class RoadScriptTest : public RoadTest {
 protected:
  RoadScriptTest() {
    battleMatchSeconds = 12;
    battleClockAtEntry = true;
  }

  // Plays the script, running `eachFrame` after every frame; true when it finished without
  // failing.
  bool Play(const std::function<void()>& eachFrame = {}) { return Run(eachFrame, {}); }
  // Plays the script until it finishes or `stop` holds; true when it finished without failing.
  bool PlayUntil(const std::function<bool()>& stop) { return Run({}, stop); }
  bool Run(const std::function<void()>& eachFrame, const std::function<bool()>& stop) {
    script = std::make_unique<engine::InputScript>();
    content::RegisterRoadActions(*script);
    std::string error;
    if (!script->LoadFile(std::string(FERRO_CONTENT_DIR) + "/road.txt", error)) {
      ADD_FAILURE() << error;
      return false;
    }
    engine::SceneManager::LoadScene(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!script->finished() && std::chrono::steady_clock::now() < deadline) {
      if (stop && stop()) return false;
      Frame();
      if (eachFrame) eachFrame();
    }
    EXPECT_TRUE(script->finished()) << "the script ran out of real time";
    return script->finished() && !script->failed();
  }
  // One frame of the script's player and the loop. In the battle the frames follow the wall
  // clock, as in the app, since the stand-in's match clock does; elsewhere they run ahead.
  void Frame() {
    script->Step();
    const auto now = std::chrono::steady_clock::now();
    const float wall = std::chrono::duration<float>(now - lastFrame).count();
    lastFrame = now;
    const bool inBattle = ActiveScene() == "Map_5";
    loop.Frame(inBattle ? std::clamp(wall, 0.002f, 0.1f) : 0.05f);
    const std::string active = ActiveScene();
    if (!active.empty() && (scenes.empty() || scenes.back() != active)) scenes.push_back(active);
    if (inBattle)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Frames (without the script) until `done` holds; false after 15 s of real time.
  bool FrameUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop.Frame(0.05f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  void Begin() {
    StartBattle();
    UseStandin(MMO::Common::ELoginType::eNORMAL);
    StartStandinRemote();
    remote->Set(UI::StartScreen::GateKey(), true);
  }
  // The errors logged so far, one a line.
  std::string Errors() {
    std::string text;
    for (const auto& message : log.Messages(engine::LogType::Error)) text += message + "\n";
    return text;
  }
  bool Logged(const std::string& message) {
    const auto m = log.Messages(engine::LogType::Log);
    return std::find(m.begin(), m.end(), message) != m.end();
  }
  int Reported(const std::string& name) const {
    const auto names = EventNames();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  static bool Shown(const std::string& path) {
    auto go = engine::ui::FindPath(path);
    return go && engine::ui::IsShown(*go);
  }

  std::unique_ptr<engine::InputScript> script;
  std::chrono::steady_clock::time_point lastFrame = std::chrono::steady_clock::now();
};

TEST_F(RoadScriptTest, PlaysTheWholeRoadThroughAMatchAndBackToTheExitConfirmation) {
  Begin();
  // In the battle, the local avatar's view is the registered rule view's local player; the
  // stand-in's team scores reach the HUD root through the rule view; the culling grid keeps the
  // scenery near the local player on and the far scenery off.
  bool localPlayerIsTheAvatar = false;
  bool listening = false;
  std::vector<std::pair<int32_t, int32_t>> scores;
  bool sceneryAroundThePlayer = false;
  bool healthShown = false;
  bool ammunitionShown = false;
  ASSERT_TRUE(Play([&] {
    if (ActiveScene() != "Map_5") {
      listening = false;
      return;
    }
    if (!listening) {
      if (auto hud = engine::FindObjectOfType<UI::Battle::BattleUi>()) {
        hud->onChangeScore.Add(
            [&](int32_t mine, int32_t enemy) { scores.emplace_back(mine, enemy); });
        listening = true;
      }
    }
    auto game = Core::Game::Instance();
    auto net = game->GetNetGame();
    if (game->Rules && game->Rules->LocalPlayer.alive() && net && net->Avatar())
      localPlayerIsTheAvatar =
          localPlayerIsTheAvatar || game->Rules->LocalPlayer->Item() == net->Avatar();
    // The health label and the active slot's ammunition text, read through the UI driver,
    // show the local avatar's hp and its active weapon's clip and store.
    if (game->Rules && game->Rules->LocalPlayer.alive() && game->Rules->LocalPlayer->Item()) {
      LevelObjects::Player& player = *game->Rules->LocalPlayer;
      const auto hp = player.Item()->IntProperty("hp");
      const auto hpMax = player.Item()->IntProperty("hp.max");
      auto label = engine::ui::FindPath("BattleCanvas/InGameGui/HpBar/Value");
      if (hp && hpMax && label &&
          engine::ui::ReadText(*label) == std::to_string(std::max(*hp, 0)) + "<size=14> / " +
                                              std::to_string(*hpMax) + "</size>")
        healthShown = true;
      WeaponController* active =
          player.ActiveWeaponSlot ? player.ActiveWeaponSlot->Controller().get() : nullptr;
      if (active && active->BaseWeapon() && active->BaseWeapon()->CurrBulletsCount() > 0) {
        const auto& weapon = active->BaseWeapon();
        auto ammo = engine::ui::FindPath("BattleCanvas/InGameGui/WeaponSlot" +
                                         std::to_string(static_cast<int32_t>(active->SlotType())) +
                                         "/Bullets");
        const std::string expected =
            weapon->Record()->bullets_count->Value() == 1
                ? std::to_string(weapon->CurrBulletsCount() + weapon->StorageBulletsCount())
                : std::to_string(weapon->CurrBulletsCount()) + "/" +
                      std::to_string(weapon->StorageBulletsCount());
        if (ammo && engine::ui::ReadText(*ammo) == expected) ammunitionShown = true;
      }
    }
    if (!sceneryAroundThePlayer) {
      size_t nearOn = 0, farOff = 0;
      for (const auto& env : engine::FindObjectsOfType<LevelObjects::DestructibleEnv>(true)) {
        const bool nearby = env->transform().position().z > 150.0f;
        if (nearby && env->gameObject().activeSelf()) ++nearOn;
        if (!nearby && !env->gameObject().activeSelf()) ++farOff;
      }
      sceneryAroundThePlayer =
          nearOn == content::Map5NearScenery().size() && farOff == content::Map5FarScenery().size();
    }
  })) << "failed at step: "
      << content::CurrentRoadStep() << ": " << Errors();
  EXPECT_TRUE(localPlayerIsTheAvatar);
  // Nobody scores on the road: the world entry's scores are 0 to 0.
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores.front(), std::make_pair(0, 0));
  EXPECT_TRUE(sceneryAroundThePlayer);
  EXPECT_TRUE(healthShown);
  EXPECT_TRUE(ammunitionShown);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Loader", "ConnectToServer", "ZareDevid", "Map_5",
                                              "ZareDevid"}));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
  EXPECT_EQ(content::CurrentRoadStep(), "OK on the exit confirmation");
  for (const char* step : {"local avatar", "HUD and round timer", "inputs", "match end",
                           "final dialog", "exit to the hangar", "back key"})
    EXPECT_TRUE(Logged(std::string("Road step: ") + step)) << step;
  EXPECT_TRUE(Logged("Login: try login with a new access token"));
  EXPECT_TRUE(Logged("OnGameQuit"));
  // The match ran to its end on the stand-in, and the battle was left from the final dialog.
  const auto lines = standinLog->Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
    return line.text.find("Match end") != std::string::npos;
  }));
  EXPECT_FALSE(Core::Game::Instance()->GetNetGame());
  EXPECT_EQ(Reported("BattleStart"), 1);
  // Leaving normally is not a lost connection: the dialog's report never goes out.
  EXPECT_EQ(Reported("disconnect_battle"), 0);
  ExpectNoSecretLogged(Core::LocalStorage::Instance().m_accessToken);
}

TEST_F(RoadScriptTest, ALostBattleConnectionOnlyShowsItsDialog) {
  Begin();
  EXPECT_FALSE(PlayUntil([] { return content::CurrentRoadStep() == "inputs"; }));
  battle->Stop();
  const std::string dialog = std::string(content::kBattleCanvas) + "/ConnectionLost";
  ASSERT_TRUE(FrameUntil([&] { return Shown(dialog); }));
  EXPECT_EQ(Reported("disconnect_battle"), 1);
  // Still the battle scene, nothing reconnects, and one report for the one loss.
  StepFor(3.0f);
  EXPECT_EQ(ActiveScene(), "Map_5");
  EXPECT_EQ(Reported("disconnect_battle"), 1);
  EXPECT_EQ(Core::Game::Instance()->GetNetGame()->State(), GameState::Disconnected);
}

TEST_F(RoadScriptTest, ThePauseMenuLeavesForStartAndDisconnectsBoth) {
  Begin();
  EXPECT_FALSE(PlayUntil([] { return content::CurrentRoadStep() == "inputs"; }));
  const std::string canvas = content::kBattleCanvas;
  // Through the input the script installed, with a finger of its own (the script may be holding
  // the attack button).
  engine::testing::UiDriver driver{[this] { Step(); }};
  ASSERT_TRUE(driver.Tap(canvas + "/InGameGui/Pause", 5));
  ASSERT_TRUE(Shown(canvas + "/BattleMenu"));
  ASSERT_TRUE(driver.Tap(canvas + "/BattleMenu/Exit", 5));
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "Start"; }));
  EXPECT_EQ(Core::Game::Instance()->GetNetGame()->State(), GameState::Disconnected);
  ASSERT_TRUE(StepUntil(
      [] { return RcClient::Instance()->ConnectState() == ERcConnectState::DISCONNECT; }));
  // The stand-in saw the battle client go.
  ASSERT_TRUE(StepUntil([&] {
    const auto lines = standinLog->Lines();
    return std::any_of(lines.begin(), lines.end(), [](const auto& line) {
      return line.text.find("Left avatar:") != std::string::npos;
    });
  }));
}

// Reload asks the server only below a full clip: a press at a full clip is followed by a shot
// whose answer arrives with no reload before it (the requests go in order); after the shot the
// press reloads.
TEST_F(RoadScriptTest, ReloadAsksTheServerOnlyBelowAFullClip) {
  Begin();
  EXPECT_FALSE(PlayUntil([] { return content::CurrentRoadStep() == "HUD and round timer"; }));
  auto hud = engine::FindObjectOfType<UI::Battle::BattleUi>();
  ASSERT_TRUE(hud);
  LevelObjects::Player* player = nullptr;
  ASSERT_TRUE(FrameUntil([&] {
    auto game = Core::Game::Instance();
    player = game->Rules ? game->Rules->LocalPlayer.get() : nullptr;
    return player && player->IsValidActiveWeapon();
  }));
  auto controller = player->ActiveWeaponSlot->Controller();
  auto weapon = controller->BaseWeapon();
  const int32_t clip = controller->WeaponRecord()->bullets_count->Value();
  ASSERT_EQ(weapon->CurrBulletsCount(), clip) << "a full clip at the start";
  hud->OnPressReload();
  bool reloaded = false;
  Utils::Joystick::Joystick::SetValue("attack", engine::Vector4(1, 1, 1, 1));
  ASSERT_TRUE(FrameUntil([&] {
    reloaded = reloaded || controller->IsInReload();
    return weapon->CurrBulletsCount() < clip;
  }));
  Utils::Joystick::Joystick::SetValue("attack", engine::Vector4::zero());
  EXPECT_FALSE(reloaded) << "no reload before the shot's answer";
  ASSERT_TRUE(FrameUntil([&] { return !controller->IsInFire(); }));
  hud->OnPressReload();
  EXPECT_TRUE(
      FrameUntil([&] { return controller->IsInReload() || weapon->CurrBulletsCount() == clip; }));
}

TEST_F(RoadScriptTest, ARefusedBattleConnectionFailsTheJoinStep) {
  // The battle stand-in keeps its address (so no other test's can take it) and refuses the key:
  // the lobby goes back to "Start" and closes the account connection.
  battleMatchSeconds = 300;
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
  EXPECT_EQ(scenes, (std::vector<std::string>{"Loader", "ConnectToServer", "ZareDevid", "Map_5",
                                              "ZareDevid"}));
  EXPECT_EQ(content::CurrentRoadStep(), "OK on the exit confirmation");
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
