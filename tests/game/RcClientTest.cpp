// The account-client holder against the account stand-in on loopback: first use, the connect
// road with its log lines and state notifications, the disconnect that leads to "Start", a
// second attempt that silences the first connection, clearing the holder and the quit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/Rc.h"
#include "engine/SceneManager.h"
#include "game/RcClient.h"
#include "platform/net/testing/Wait.h"
#include "tests/support/EntryTestSupport.h"

namespace game_test {
namespace {

using support::AccountStandinFixture;

using Reseption::ERcConnectState;
using Reseption::Rc;
using Reseption::RcClient;

// Tests service the holder themselves, by calling OnUpdate directly or through Pump, so they can
// check what holds between a call and its servicing. The usual path is StartStandin, Holder to
// subscribe, Connect, then pumping until the state is CONNECT. "Start" is registered up front
// because a reported disconnect loads that scene.
class RcClientTest : public AccountStandinFixture {
 protected:
  RcClientTest() { RegisterScene("Start"); }

  // Records every state the holder raises.
  base::Ptr<RcClient> Holder() {
    auto holder = RcClient::Instance();
    // The flag keeps a second call from adding the handler twice, which would record each state
    // twice. It belongs to the fixture, not to the holder, so a holder made later by clearing the
    // instance is not watched. Subscribe before Connect, or WAITING_FOR_CONNECT is missed.
    if (!m_watched) {
      holder->OnChangeConnectState.Add([this](ERcConnectState s) { states.push_back(s); });
      m_watched = true;
    }
    return holder;
  }

  // Services the holder until `done` holds (bounded).
  bool Pump(const base::Ptr<RcClient>& holder, const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      // Servicing comes before the check, so `done` sees the state this very pass produced. When
      // the wait runs out, the result is false and the caller must assert on it.
      holder->OnUpdate();
      return done();
    });
  }

  base::Ptr<RcClient> Connected() {
    StartStandin();
    auto holder = Holder();
    EXPECT_TRUE(holder->Connect());
    EXPECT_TRUE(Pump(holder, [&] { return holder->ConnectState() == ERcConnectState::CONNECT; }));
    EXPECT_TRUE(
        platform::net::testing::WaitUntil([&] { return standin->ConnectedClients() == 1; }));
    return holder;
  }

  void ExpectNoSecretLogged() {
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(key), std::string::npos);
    for (const auto& l : netLog->Lines()) EXPECT_EQ(l.text.find(key), std::string::npos);
    for (const auto& l : standinLog->Lines()) EXPECT_EQ(l.text.find(key), std::string::npos);
  }

  std::vector<ERcConnectState> states;

 private:
  bool m_watched = false;
};

TEST_F(RcClientTest, FirstUseMakesAClientAndAnAccountPeerThatAreNotConnected) {
  // This has to run before the first RcClient::Instance() call, because that call is what creates
  // the client.
  EXPECT_EQ(Rc::Instance(), nullptr);
  auto holder = RcClient::Instance();
  ASSERT_TRUE(holder->Rc());
  EXPECT_EQ(holder->Rc(), Rc::Instance());
  EXPECT_EQ(holder->m_rc, holder->Rc());
  EXPECT_EQ(holder->Rc()->Settings(), RcClient::Settings());
  ASSERT_TRUE(holder->GetPeer());
  EXPECT_TRUE(holder->GetPeer()->IsRc());
  EXPECT_EQ(holder->GetPeer()->Listener(), holder->Rc());
  EXPECT_EQ(holder->ConnectState(), ERcConnectState::DISCONNECT);
  EXPECT_EQ(RcClient::Instance(), holder);

  // The holder's settings start from the defaults of the player options.
  EXPECT_EQ(RcClient::Settings()->ApplicationName(), "MMO");
  EXPECT_EQ(RcClient::Settings()->WorldName(), "Start");

  // Servicing a peer that never connected does nothing.
  const size_t logged = log.Entries().size();
  holder->OnUpdate();
  EXPECT_EQ(log.Entries().size(), logged);
  EXPECT_EQ(holder->ConnectState(), ERcConnectState::DISCONNECT);
}

TEST_F(RcClientTest, ConnectLogsTheAddressAndReportsEachState) {
  StartStandin();
  auto holder = Holder();
  ASSERT_TRUE(holder->Connect());
  EXPECT_EQ(log.Messages(engine::LogType::Log).front(), "Start connecting to <127.0.0.1>");
  // Connect raises the waiting state before it returns, with no servicing in between. CONNECT
  // arrives only through the pumping below.
  EXPECT_EQ(states, std::vector<ERcConnectState>{ERcConnectState::WAITING_FOR_CONNECT});
  ASSERT_TRUE(Pump(holder, [&] { return holder->ConnectState() == ERcConnectState::CONNECT; }));
  EXPECT_EQ(states, (std::vector<ERcConnectState>{ERcConnectState::WAITING_FOR_CONNECT,
                                                  ERcConnectState::CONNECT}));
  EXPECT_TRUE(log.Contains("Connected to reseption."));
  EXPECT_FALSE(engine::SceneManager::IsLoadPending());
  ExpectNoSecretLogged();
}

TEST_F(RcClientTest, ARefusedConnectReportsTheUnchangedState) {
  StartStandin();
  MMO::Network::NetCore::Config()->m_disconnectTimeoutMs = 0;  // the transport will not start
  auto holder = Holder();
  EXPECT_FALSE(holder->Connect());
  // A failed attempt still raises one notification, carrying the state the holder already had.
  // Listeners therefore cannot take a notification as proof that the state changed.
  EXPECT_EQ(states, std::vector<ERcConnectState>{ERcConnectState::DISCONNECT});
  EXPECT_TRUE(log.Contains("Start connecting to <127.0.0.1>"));
  EXPECT_FALSE(log.Contains("Connected to reseption."));
}

TEST_F(RcClientTest, ADisconnectIsReportedAtTheNextServicingAndLeadsToStart) {
  auto holder = Connected();
  // Drops the two states recorded while connecting, so that the list shows only what the
  // disconnect raises.
  states.clear();
  holder->Disconnect();
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(holder->ConnectState(), ERcConnectState::CONNECT);

  holder->OnUpdate();
  EXPECT_EQ(states, std::vector<ERcConnectState>{ERcConnectState::DISCONNECT});
  EXPECT_EQ(log.Messages(engine::LogType::Log).back(),
            "Disconnect from reseption. Code:Disconnect");
  EXPECT_TRUE(engine::SceneManager::IsLoadPending());
  // The notification only requests the scene; the load stays pending until a frame runs, and only
  // then is "Start" built and active.
  loop.Frame();
  EXPECT_EQ(Builds("Start"), 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Start");
  ExpectNoSecretLogged();
}

TEST_F(RcClientTest, ASecondAttemptStopsTheFirstPeerSoItsConnectionReachesNobody) {
  auto holder = Connected();
  // These references keep the first client and peer alive after Init replaces them. The first
  // client can then still be serviced by hand, and the inequality checks cannot be fooled by a new
  // object at a reused address.
  const base::Ptr<Rc> firstRc = holder->Rc();
  const base::Ptr<Peer> firstPeer = holder->GetPeer();
  states.clear();

  holder->Init();
  EXPECT_NE(holder->Rc(), firstRc);
  EXPECT_EQ(Rc::Instance(), holder->Rc());
  EXPECT_NE(holder->GetPeer(), firstPeer);
  EXPECT_EQ(holder->ConnectState(), ERcConnectState::DISCONNECT);

  // The stand-in sees the first connection end; servicing it, or the holder, tells nobody.
  ASSERT_TRUE(platform::net::testing::WaitUntil([&] {
    firstRc->Update();
    holder->OnUpdate();
    return standin->ConnectedClients() == 0;
  }));
  // One more servicing after the count has dropped to 0 gives a late disconnect event the chance
  // to show up before the silence is checked.
  firstRc->Update();
  holder->OnUpdate();
  EXPECT_TRUE(states.empty());
  EXPECT_FALSE(log.Contains("Disconnect from reseption."));
  EXPECT_EQ(firstRc->ConnectState(), ERcConnectState::CONNECT);
  EXPECT_FALSE(engine::SceneManager::IsLoadPending());

  // The next attempt runs on the new client.
  ASSERT_TRUE(holder->Connect());
  ASSERT_TRUE(Pump(holder, [&] { return holder->ConnectState() == ERcConnectState::CONNECT; }));
  // The subscription made on the holder before Init records this attempt too, so Init replaces the
  // client and peer but keeps the holder's listeners.
  EXPECT_EQ(states, (std::vector<ERcConnectState>{ERcConnectState::WAITING_FOR_CONNECT,
                                                  ERcConnectState::CONNECT}));
}

TEST_F(RcClientTest, ClearingTheInstanceIgnoresTheValueAndEndsTheOldConnection) {
  auto first = Connected();
  const base::Ptr<Rc> firstRc = first->Rc();
  // The value passed is the current holder itself, yet the next Instance() call still makes a new
  // one with its own client.
  RcClient::SetInstance(first);
  auto second = RcClient::Instance();
  EXPECT_NE(second, first);
  EXPECT_NE(second->Rc(), firstRc);
  EXPECT_EQ(Rc::Instance(), second->Rc());
  EXPECT_EQ(second->ConnectState(), ERcConnectState::DISCONNECT);
  ASSERT_TRUE(platform::net::testing::WaitUntil([&] {
    first->OnUpdate();
    return standin->ConnectedClients() == 0;
  }));
  EXPECT_FALSE(log.Contains("Disconnect from reseption."));
}

TEST_F(RcClientTest, QuitStopsThePeerWithoutANotification) {
  auto holder = Connected();
  states.clear();
  holder->OnQuit();
  ASSERT_TRUE(platform::net::testing::WaitUntil([&] {
    holder->OnUpdate();
    return standin->ConnectedClients() == 0;
  }));
  holder->OnUpdate();
  EXPECT_TRUE(states.empty());
  EXPECT_FALSE(log.Contains("Disconnect from reseption."));
  // The state keeps its last value after the quit, so CONNECT here does not mean that a connection
  // is still open.
  EXPECT_EQ(holder->ConnectState(), ERcConnectState::CONNECT);
}

}  // namespace
}  // namespace game_test
