// The start screen in the scene "Start" against the account stand-in on loopback: the gate key's
// wait, the gate, the server message, every login answer, a start on a live connection, the
// access token and the no-network dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/Rc.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/LocalStorage.h"
#include "game/RcClient.h"
#include "platform/net/testing/Wait.h"
#include "screens/StartScreen.h"
#include "tests/screens/ScreensTestSupport.h"

namespace screens_test {
namespace {

using MMO::Common::ELoginType;
using Reseption::ERcConnectState;
using Reseption::RcClient;

// Follows the screen through its log lines, which pile up over a test: a second "StartScreen:
// begin" means that the scene was loaded again.
class StartScreenTest : public ScreensFixture {
 protected:
  // The step runs the load frame, so 0.05 s of game time has already passed when this returns.
  void LoadStart() {
    engine::SceneManager::LoadScene("Start");
    Step();
  }

  // Counts whole-message matches among plain Log entries only; warnings and errors are left out.
  int Count(const std::string& message) {
    const auto m = log.Messages(engine::LogType::Log);
    return static_cast<int>(std::count(m.begin(), m.end(), message));
  }
  bool Logged(const std::string& message) { return Count(message) > 0; }
  // For lines whose end varies, such as one that closes with a version.
  bool LoggedPrefix(const std::string& prefix) {
    for (const auto& m : log.Messages(engine::LogType::Log))
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // Game time at which the gate was passed ("Dlgs: init"), -1 when not within `seconds`.
  float GateTime(float seconds) {
    // The log is tested before each step, so the answer is exact to one 0.05 s frame. Earlier
    // lines stay in the log, so a second call in the same test would return at once.
    const float start = engine::Time::time();
    while (engine::Time::time() - start < seconds) {
      if (Logged("Dlgs: init")) return engine::Time::time();
      Step();
    }
    return -1.0f;
  }

  // Loads "Start" with the stand-in answering as told and runs until `done`.
  void Road(ELoginType type, bool fail, const std::function<bool()>& done) {
    UseStandin(type, fail);
    StartStandinRemote();
    remote->Set(UI::StartScreen::GateKey(), true);
    LoadStart();
    ASSERT_TRUE(StepUntil(done));
  }
};

struct GateCase {
  std::string name;
  float keyAfter;  // 0: present from the start; below 0: never
  // Inclusive bounds in game seconds, counted from just before the scene is loaded.
  float low, high;
};

class StartScreenGateTest : public StartScreenTest,
                            public ::testing::WithParamInterface<GateCase> {};

// The load frame starts the routine; after its 0.3 s wait comes the refresh and the first test.
INSTANTIATE_TEST_SUITE_P(Wait, StartScreenGateTest,
                         ::testing::Values(GateCase{"present", 0.0f, 0.3f, 0.45f},
                                           GateCase{"late", 1.0f, 1.0f, 1.6f},
                                           GateCase{"never", -1.0f, 3.3f, 3.6f}),
                         [](const auto& info) { return info.param.name; });

// The bounds follow from the waits: a key present from the start passes after 0.3 s, with three
// frames of slack up to 0.45. A key that never comes passes after 0.3 + 3.0 = 3.3 s, with slack up
// to 3.6. A late key cannot pass before the 1.0 s at which it appears.
TEST_P(StartScreenGateTest, KeyIsTestedAfterTheRefreshThenEveryTenthUntilThreeSeconds) {
  const GateCase& c = GetParam();
  // Comparing a float exactly is fine here, as the literal 0.0f is stored unchanged. A negative
  // value matches neither branch, so the key stays unset.
  if (c.keyAfter == 0.0f)
    remote->Set(UI::StartScreen::GateKey(), true);
  else if (c.keyAfter > 0.0f)
    remote->SetAfterSeconds(UI::StartScreen::GateKey(), true, c.keyAfter);
  const float start = engine::Time::time();
  LoadStart();
  // The 5 s limit lies beyond the largest bound, so a gate that stays shut comes back as -1 and
  // fails the next line.
  const float at = GateTime(5.0f);
  ASSERT_GE(at, 0.0f);
  EXPECT_GE(at - start, c.low);
  EXPECT_LE(at - start, c.high);
  EXPECT_TRUE(Logged("RemoteSettings: ForceUpdate"));
  // The gate reads true (or its default): the road goes on to the account server.
  EXPECT_TRUE(Logged("Login: start connect"));
}

TEST_F(StartScreenTest, ClosedGateShowsTheVersionDialogAndConnectsNothing) {
  // A live server is named in the settings, so zero connected clients later means that the screen
  // did not try, not that it had nowhere to go.
  StartStandinRemote();
  remote->Set(UI::StartScreen::GateKey(), false);
  LoadStart();
  // 4 s outlasts the 3.3 s after which even a missing key lets the start go on, so the missing
  // connect line is not just a matter of stopping too early.
  StepFor(4.0f);
  EXPECT_TRUE(ui.IsShown("Canvas/VersionErrorDlg"));
  EXPECT_FALSE(Logged("Login: start connect"));
  EXPECT_EQ(LastParam("protocol_error", "type"), "RemoteSettings");
  EXPECT_EQ(LastParam("protocol_error", "protocol"), "OV1003");
  EXPECT_EQ(standin->ConnectedClients(), 0);
  EXPECT_EQ(ActiveScene(), "Start");
  const auto names = EventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "connect_scene_router"), 0);

  // The update button opens the link and reloads the scene.
  remote->Set("UpdateLink", "https://example.org/update");
  // Counted before the tap, so that the reload shows as exactly one more.
  const int begins = Count("StartScreen: begin");
  ASSERT_TRUE(ui.Tap("Canvas/VersionErrorDlg/Update"));
  StepFor(0.2f);
  EXPECT_EQ(Count("StartScreen: begin"), begins + 1);
}

class StartScreenMessageTest : public StartScreenTest,
                               public ::testing::WithParamInterface<std::pair<std::string, bool>> {
};

// Both alphabets are tested on either side of the limit. Counting bytes would take the two-letter
// Cyrillic text for four and wrongly show it.
INSTANTIATE_TEST_SUITE_P(Length, StartScreenMessageTest,
                         ::testing::Values(std::pair<std::string, bool>{"!", false},
                                           std::pair<std::string, bool>{"ab", false},
                                           std::pair<std::string, bool>{"abc", true},
                                           // Two UTF-16 units in four bytes.
                                           std::pair<std::string, bool>{"Сб", false},
                                           std::pair<std::string, bool>{"Сбв", true}));

TEST_P(StartScreenMessageTest, ServerMessageIsShownOnlyAboveTwoCharacters) {
  const auto& [message, shown] = GetParam();
  remote->Set(UI::StartScreen::GateKey(), true);
  remote->Set("Message", message);
  LoadStart();
  ASSERT_GE(GateTime(2.0f), 0.0f);
  // GateTime returns as soon as the gate line is logged; one more frame lets the dialog appear.
  Step();
  EXPECT_EQ(ui.IsShown("Canvas/ServerWorksDlg"), shown);
  if (shown) {
    EXPECT_EQ(ui.Text("Canvas/ServerWorksDlg/Text"), message);
  }
}

TEST_F(StartScreenTest, NormalLoginLoadsTheHangarWithTheStoredToken) {
  // A fresh installation: no token stored (the storage is process-wide).
  engine::PlayerPrefs::SetString("m_accessToken", "");
  // The token is held both in the prefs and in this field, and a value left in either could be
  // taken for an earlier login.
  Core::LocalStorage::Instance().m_accessToken.clear();
  // The test compares against this count, since saves may have happened before the login.
  const int savesBefore = prefs->saves;
  Road(ELoginType::eNORMAL, false, [&] { return Builds("ZareDevid") == 1; });
  const std::string token = Core::LocalStorage::Instance().m_accessToken;
  EXPECT_EQ(token.size(), 36u);
  EXPECT_EQ(engine::PlayerPrefs::GetString("m_accessToken"), token);
  EXPECT_GT(prefs->saves, savesBefore);
  EXPECT_FALSE(RcClient::Instance()->m_rc->Token.IsNull());
  EXPECT_EQ(LastParam("login", "success"), "True");
  EXPECT_EQ(LastParam("login", "err"), "SUCCESS");
  EXPECT_EQ(LastParam("login", "internet"), "ReachableViaLocalAreaNetwork");
  // These flags outlive the scene and mark the first-time events as sent; the second login below
  // relies on that.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("first_connect"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("first_login"), 1);
  const auto names = EventNames();
  // Only presence is checked here, not order or repetition.
  for (const char* name :
       {"connect_scene_begin", "connect_scene_rmupdate", "connect_scene_db", "connect_scene_router",
        "connect_scene_net", "first_connect", "login", "first_login"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_TRUE(Logged("Login SUCCESS"));
  EXPECT_TRUE(LoggedPrefix("CheckRouter: Address = 127.0.0.1 Version: "));
  // The token is known only after the login, so the log is searched at this point, covering
  // everything written so far.
  ExpectNoSecretLogged(token);

  // The next login reuses the token: the stand-in knows the same account.
  const int accountId = RcClient::Instance()->m_rc->AccountId;
  // The connection has to be down before the scene loads again, because a start on a live
  // connection takes another path and would not test a fresh login.
  RcClient::Instance()->Disconnect();
  ASSERT_TRUE(StepUntil(
      [] { return RcClient::Instance()->ConnectState() == ERcConnectState::DISCONNECT; }));
  LoadStart();
  // Builds counts over the whole test, and the first login already made it 1.
  ASSERT_TRUE(StepUntil([&] { return Builds("ZareDevid") == 2; }));
  EXPECT_EQ(RcClient::Instance()->m_rc->AccountId, accountId);
  EXPECT_EQ(Core::LocalStorage::Instance().m_accessToken, token);
  // The first-time events are not repeated.
  const auto again = EventNames();
  EXPECT_EQ(std::count(again.begin(), again.end(), "first_login"), 1);
}

TEST_F(StartScreenTest, OutdatedDatabaseShowsOnlyTheDownloadPanel) {
  Road(ELoginType::eINVALID_DB_VERSION, false, [&] { return ui.IsShown("Canvas/DownloadDb"); });
  // 3.5 s outlasts both the 2 s reload after a refusal and the 3 s one after a failed start, so a
  // single begin line proves that no reload was due.
  StepFor(3.5f);
  EXPECT_EQ(ActiveScene(), "Start");
  EXPECT_EQ(Count("StartScreen: begin"), 1);
  EXPECT_EQ(RcClient::Instance()->ConnectState(), ERcConnectState::CONNECT);
  EXPECT_FALSE(ui.IsShown("Canvas/VersionErrorDlg"));
  // Empty means that no login event carried an error text: this answer is not reported as a login
  // result.
  EXPECT_EQ(LastParam("login", "err"), "");
}

TEST_F(StartScreenTest, ProtocolErrorShowsTheVersionDialogAndKeepsTheConnection) {
  Road(ELoginType::ePROTOCOL_ERROR, false, [&] { return ui.IsShown("Canvas/VersionErrorDlg"); });
  // Again longer than either reload delay, so the dialog and the connection are shown to last.
  StepFor(3.5f);
  EXPECT_EQ(Count("StartScreen: begin"), 1);
  EXPECT_EQ(RcClient::Instance()->ConnectState(), ERcConnectState::CONNECT);
  EXPECT_EQ(LastParam("protocol_error", "type"), "Response");
  // The code is the result of the request, not the login type. The request itself went through,
  // hence SUCCESS in a line about a failed login.
  EXPECT_TRUE(Logged("Login FAULED, code:SUCCESS"));
  EXPECT_EQ(Builds("ZareDevid"), 0);
}

struct RefusalCase {
  std::string name;
  ELoginType type;
  bool fail;
  std::string errorType, loginErr;
};

class StartScreenRefusalTest : public StartScreenTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

INSTANTIATE_TEST_SUITE_P(
    Login, StartScreenRefusalTest,
    ::testing::Values(RefusalCase{"refused", ELoginType::eFAULED, false, "LoginFauled", "SUCCESS"},
                      RefusalCase{"admin", ELoginType::eADMIN, false, "Unknown", "SUCCESS"},
                      RefusalCase{"failed", ELoginType::eNORMAL, true, "Unknown", "FAULED"}),
    [](const auto& info) { return info.param.name; });

TEST_P(StartScreenRefusalTest, DisconnectsAndReloadsAfterTwoSeconds) {
  const RefusalCase& c = GetParam();
  // Waiting for the line with the exact code makes the time taken next the moment of refusal, from
  // which the reload is measured.
  Road(c.type, c.fail, [&] { return Logged("Login FAULED, code:" + c.loginErr); });
  const float refusedAt = engine::Time::time();
  EXPECT_EQ(LastParam("protocol_error", "type"), c.errorType);
  EXPECT_EQ(LastParam("login", "success"), "False");
  EXPECT_EQ(LastParam("login", "err"), c.loginErr);
  // The first begin belongs to the load in Road, the second to the reload.
  ASSERT_TRUE(StepUntil([&] { return Count("StartScreen: begin") == 2; }));
  // The 2 s reload, or the holder's own reload on the lost connection, whichever comes first;
  // never the 3 s of a connection that could not start.
  EXPECT_LE(engine::Time::time() - refusedAt, 2.2f);
  EXPECT_EQ(Builds("ZareDevid"), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("first_login"), 0);
}

TEST_F(StartScreenTest, StartWhileConnectedLogsInOnTheSameClient) {
  UseStandin(ELoginType::eNORMAL);
  StartStandinRemote();
  // No start screen has run yet to copy the address from the remote settings, so the client's own
  // settings are filled in directly.
  Reseption::RcClient::Settings()->SetServerAddress("127.0.0.1");
  Reseption::RcClient::Settings()->SetServerPort(standin->Port());
  auto holder = RcClient::Instance();
  ASSERT_TRUE(holder->Connect());
  // The state changes only as steps service the holder, so the connection is awaited before the
  // scene is loaded.
  ASSERT_TRUE(StepUntil([&] { return holder->ConnectState() == ERcConnectState::CONNECT; }));
  // Kept to show by identity that the login used this client and did not make a new one.
  auto client = holder->m_rc;
  remote->Set(UI::StartScreen::GateKey(), true);
  LoadStart();
  ASSERT_TRUE(StepUntil([&] { return Builds("ZareDevid") == 1; }));
  EXPECT_EQ(RcClient::Instance()->m_rc, client);
  // The two log lines tell the paths apart: the first belongs to taking over a live connection,
  // the second to setting up a new one.
  EXPECT_TRUE(Logged("Login: RcClient_OnChangeConnectState"));
  EXPECT_FALSE(Logged("Login: RcClient.Instance.Init"));
}

TEST_F(StartScreenTest, LostConnectionRefreshesTheSettingsAndStartsAgain) {
  remote->Set(UI::StartScreen::GateKey(), true);
  // No address: the connection is reported lost at the first servicing.
  remote->Set("Server_v" + engine::Application::version(), "");
  LoadStart();
  ASSERT_TRUE(StepUntil([&] { return Count("StartScreen: begin") == 2; }));
  // Still one, because the wait above stops as the second start begins, before it gets through its
  // gate to connect.
  EXPECT_EQ(Count("Login: RcClient.Instance.Init"), 1);
  // One refresh comes from the first start and another from the lost connection.
  EXPECT_GE(remote->forceUpdateCalls(), 2);
  EXPECT_EQ(Builds("ZareDevid"), 0);
  // The device still reports a network, so a missing server address must not be shown as missing
  // Wi-Fi.
  EXPECT_FALSE(ui.IsShown("Canvas/WifiErrorDlg"));
}

TEST_F(StartScreenTest, NoNetworkShowsTheDialogUntilItReturns) {
  // The network is away from time 0 and returns at 2 s as a carrier connection, which is enough
  // for the start to go on.
  device->SetReachabilityAt(0.0f, engine::NetworkReachability::NotReachable);
  device->SetReachabilityAt(2.0f, engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  remote->Set(UI::StartScreen::GateKey(), true);
  LoadStart();
  // 1 s is past the 0.3 s after which the refresh would normally come, yet before the network
  // returns, so its absence shows that the start is held back.
  StepFor(1.0f);
  EXPECT_TRUE(ui.IsShown("Canvas/WifiErrorDlg"));
  EXPECT_FALSE(Logged("RemoteSettings: ForceUpdate"));
  // About 1 s has passed, so a 3 s limit reaches to about 4 s, leaving some 2 s after the network
  // is back.
  ASSERT_GE(GateTime(3.0f), 0.0f);
  EXPECT_FALSE(ui.IsShown("Canvas/WifiErrorDlg"));
  EXPECT_TRUE(Logged("Login: start connect"));
}

}  // namespace
}  // namespace screens_test
