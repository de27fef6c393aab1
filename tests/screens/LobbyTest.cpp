// Match-making: the ping passes over a scripted HTTP fake, a refused server list, and the road
// from the battle button through the join notice's 2 s delay to the battle connection, which
// either opens the game-found dialog and loads "Map_5" or, refused, leads back to "Start".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/Rc.h"
#include "content/Content.h"
#include "engine/RemoteSettings.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/Game.h"
#include "game/LocalStorage.h"
#include "game/RcClient.h"
#include "platform/http/Http.h"
#include "platform/http/testing/FakeHttp.h"
#include "screens/AngarRoot.h"
#include "screens/BattleStartButton.h"
#include "screens/GameFoundDlg.h"
#include "screens/Lobby.h"
#include "screens/StartScreen.h"
#include "tests/screens/ScreensTestSupport.h"

namespace screens_test {
namespace {

using Reseption::ERcConnectState;
using Reseption::RcClient;

class PingHost : public engine::MonoBehaviour {};

// `answers` is indexed by pass and read with at(), so it needs an entry for each pass that sends
// requests; it may be empty when none are sent.
struct Server {
  std::string name;
  // One answer per pass: the frame (of 0.04 s) that answers, or -1 for a failure.
  std::vector<int> answers;
};

struct PingCase {
  std::string name;
  int passes;  // -1: the remote setting is absent (two passes)
  std::vector<Server> servers;
  // Bounds instead of exact values, because a time is measured in whole frames of 40 ms.
  std::vector<int> low, high;  // per server, the reported ping's bounds
  // Passes times servers, such as 2 x 2 = 4, or 0 where no pinging takes place.
  size_t requests;
};

class LobbyPingTest : public ::testing::TestWithParam<PingCase> {
 protected:
  LobbyPingTest() {
    engine::RemoteSettings::Install(remote);
    platform::http::Http::Install(http);
  }
  // The singletons are cleared here in the destructor's body, while the loop and the other members
  // still exist.
  ~LobbyPingTest() override {
    platform::http::Http::Install(nullptr);
    RcClient::SetInstance(nullptr);
    Reseption::Rc::SetInstance(nullptr);
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::shared_ptr<engine::testing::ScriptedRemoteSettings> remote =
      std::make_shared<engine::testing::ScriptedRemoteSettings>();
  std::shared_ptr<platform::http::testing::FakeHttp> http =
      std::make_shared<platform::http::testing::FakeHttp>();
};

// In "best", server a takes about 160 and then 120 ms and reports the 120; b keeps its 80 although
// its second pass fails. Failing in both passes gives 9999. With no passes the ping stays at -1,
// and a single server gets 0 without a request, even with three passes set.
INSTANTIATE_TEST_SUITE_P(
    Passes, LobbyPingTest,
    ::testing::Values(
        // An answer after frame k of a pass is seen one frame later: k = 3 is about 160 ms,
        // k = 2 about 120 ms, k = 1 about 80 ms.
        PingCase{"best", -1, {{"a", {3, 2}}, {"b", {1, -1}}}, {100, 60}, {140, 100}, 4},
        PingCase{"failing", 2, {{"a", {-1, -1}}, {"b", {2, 2}}}, {9999, 100}, {9999, 140}, 4},
        PingCase{"none", 0, {{"a", {}}, {"b", {}}}, {-1, -1}, {-1, -1}, 0},
        PingCase{"one", 3, {{"a", {}}}, {0}, {0}, 0}),
    [](const auto& info) { return info.param.name; });

TEST_P(LobbyPingTest, EachServerGetsItsBestTimeOverThePasses) {
  const PingCase& c = GetParam();
  // For -1 nothing is set, so the lobby's own default number of passes is tested.
  if (c.passes >= 0) remote->Set("PingIterations", c.passes);
  auto rc = RcClient::Instance()->m_rc;
  for (const Server& s : c.servers) {
    auto info = base::New<Reseption::GameServerInfo>();
    info->name = base::NullableString(s.name);
    info->connectionString = base::NullableString(s.name + ".example");
    rc->GameServers().push_back(info);
  }
  auto host = engine::GameObject::Create("Host")->AddComponent<PingHost>();
  bool succeeded = false;
  host->StartCoroutine(Lobby::CollectServersPing(host, [&] { succeeded = true; }));

  // Each pass's requests come together; answer each server at its frame of the pass.
  size_t seen = 0;
  // The cap ends the test if success never comes. Turns that merely wait for requests count
  // towards it too.
  for (int pass = 0; !succeeded && pass < 10; ++pass) {
    const auto& requests = http->requests();
    if (requests.size() == seen) {
      loop.Frame(0.04f);
      continue;
    }
    const size_t first = seen;
    seen = requests.size();
    ASSERT_EQ(seen - first, c.servers.size());
    // Four frames reach past the latest scripted answer, which comes at frame 3.
    for (int frame = 1; frame <= 4; ++frame) {
      loop.Frame(0.04f);
      for (size_t i = 0; i < c.servers.size(); ++i) {
        // The pass is derived from the requests, not from the loop counter, which also counts
        // waiting turns. With two servers, first = 2 gives pass 1.
        const int answerAt = c.servers[i].answers.at(first / c.servers.size());
        if (answerAt == frame) http->Answer(requests[first + i], 200);
        if (answerAt < 0 && frame == 1) http->Fail(requests[first + i], "Couldn't connect");
      }
    }
    loop.Frame(0.04f);
  }
  loop.Frame(0.04f);
  ASSERT_TRUE(succeeded);
  EXPECT_EQ(http->requests().size(), c.requests);
  for (size_t i = 0; i < c.servers.size(); ++i) {
    const int ping = rc->GameServers()[i]->ping;
    EXPECT_GE(ping, c.low[i]) << c.servers[i].name;
    EXPECT_LE(ping, c.high[i]) << c.servers[i].name;
    // The logged number must be the same one that was stored for the server.
    const auto m = log.Messages(engine::LogType::Log);
    EXPECT_NE(
        std::find(m.begin(), m.end(), "SV:" + c.servers[i].name + " : " + std::to_string(ping)),
        m.end());
  }
}

class LobbyTest : public ScreensFixture {
 protected:
  LobbyTest() {
    content::Register();
    // An empty battle scene at an index of its own.
    engine::SceneManager::Register("Map_5", 40, [this] { ++battleScenes; });
  }
  int battleScenes = 0;

  // rfind with position 0 can match at the start alone, so this is a prefix test and callers may
  // leave off the changing end of a line.
  bool Logged(const std::string& prefix) {
    for (const auto& m : log.Messages(engine::LogType::Log))
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  }
  int Events(const std::string& name) {
    const auto names = EventNames();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
};

TEST_F(LobbyTest, RefusedServerListRestartsTheLobbyScene) {
  // Connected but not logged in: the stand-in refuses the list.
  UseStandin(MMO::Common::ELoginType::eNORMAL);
  StartStandinRemote();
  Reseption::RcClient::Settings()->SetServerAddress("127.0.0.1");
  Reseption::RcClient::Settings()->SetServerPort(standin->Port());
  auto holder = RcClient::Instance();
  ASSERT_TRUE(holder->Connect());
  ASSERT_TRUE(StepUntil([&] { return holder->ConnectState() == ERcConnectState::CONNECT; }));
  // The component is added to a bare object without loading a scene, so "Lobby" becoming the
  // active scene shows that the restart took place.
  engine::GameObject::Create("Lobby")->AddComponent<Lobby>();
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "Lobby"; }));
  EXPECT_EQ(LastParam("lobby_restart", "name"), "GetGameServersList");
  EXPECT_EQ(LastParam("lobby_restart", "error"), "FAULED");
}

TEST_F(LobbyTest, JoinNoticeConnectsAfterTwoSecondsAndTheDialogLoadsTheBattle) {
  StartBattle();
  EnterHangar();
  auto button = UI2::Angar::AngarRoot::Instance()->m_buttonStart;
  ASSERT_TRUE(ui.Tap("Canvas/Screens/Main/Battle"));
  ASSERT_TRUE(button->IsSearching());
  ASSERT_TRUE(StepUntil([&] { return Logged("OnRequestJoinGame LEVEL:"); }));
  // Taken in the frame where the notice is first seen, as the start of the 2 s measured below.
  const float noticeAt = engine::Time::time();
  EXPECT_TRUE(Logged("OnRequestJoinGame LEVEL:Map_5 RULES:TEAM_DEATHMATCH  HOST:" + battleAddress));
  EXPECT_EQ(Events("lobby_game_request"), 1);
  EXPECT_TRUE(Logged("SV:standin : 0"));
  StepFor(1.9f);
  EXPECT_EQ(Core::Game::Instance()->GetNetGame(), nullptr) << "connected before the 2 s";
  ASSERT_TRUE(StepUntil([] { return Core::Game::Instance()->GetNetGame() != nullptr; }));
  // The tolerance leaves room for the delay ending between two frames.
  EXPECT_NEAR(engine::Time::time() - noticeAt, 2.0f, 0.06f);

  ASSERT_TRUE(StepUntil([&] { return Events("lobby_connet_success") == 1; }));
  EXPECT_EQ(Events("anger_search_game_success"), 1);
  ASSERT_TRUE(StepUntil([&] { return battleScenes == 1; }));
  EXPECT_TRUE(Logged("GameFoundDlg - Accept"));
  ExpectNoSecretLogged(Core::LocalStorage::Instance().m_accessToken);
}

TEST_F(LobbyTest, RefusedBattleConnectionLeadsToStartAndClosesTheAccount) {
  StartBattle(true);
  EnterHangar();
  ASSERT_TRUE(ui.Tap("Canvas/Screens/Main/Battle"));
  ASSERT_TRUE(StepUntil([&] { return Events("lobby_connet_fail") == 1; }));
  // Both conditions are awaited together, since the scene change and the closing of the account
  // connection need not fall in the same frame.
  ASSERT_TRUE(StepUntil([&] {
    return ActiveScene() == "Start" &&
           RcClient::Instance()->ConnectState() == ERcConnectState::DISCONNECT;
  }));
  // The refused connection must never have loaded the battle scene on its way back.
  EXPECT_EQ(battleScenes, 0);
}

}  // namespace
}  // namespace screens_test
