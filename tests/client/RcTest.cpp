// The account client's connection: Init over a fresh peer, the request road, status changes,
// the event table and failures inside a handler, against the scripted server on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/Login.h"
#include "client/Rc.h"
#include "protocol/EDataType.h"
#include "protocol/events/AccountEvents.h"
#include "tests/client/AccountTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EDataType;
using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Network::StatusCode;
using Reseption::ERcConnectState;
using Reseption::Rc;
using Reseption::Operations::Login;

class RcTest : public ConnectedFixture {};

TEST_F(RcTest, ConnectsThroughThePeerAndTellsTheHolder) {
  EXPECT_EQ(rc->ConnectState(), ERcConnectState::DISCONNECT);
  ASSERT_TRUE(server.Start());
  // The port is read from the running server, so Start has to come first.
  settings->SetServerPort(server.Port());
  peer = base::New<Peer>(rc, true);
  ASSERT_TRUE(rc->Init(peer));
  EXPECT_EQ(rc->GetPeer().get(), peer.get());
  // Init only begins the connection. The state reaches CONNECT, and the holder is told, while the
  // loop is pumped below.
  EXPECT_EQ(rc->ConnectState(), ERcConnectState::WAITING_FOR_CONNECT);
  EXPECT_TRUE(trace->empty());
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == ERcConnectState::CONNECT; }));
  EXPECT_EQ(*trace, (std::vector<std::string>{"OnConnect"}));
  EXPECT_TRUE(engineLog.Contains("Connect to RC: 127.0.0.1"));
  ExpectInNoLogLine("");
}

TEST_F(RcTest, ARefusedInitLeavesTheOperationsUnregistered) {
  ASSERT_TRUE(server.Start());
  settings->SetServerPort(server.Port());
  config->m_disconnectTimeoutMs = 0;  // the transport refuses to start with it
  peer = base::New<Peer>(rc, true);
  EXPECT_FALSE(rc->Init(peer));
  EXPECT_EQ(rc->ConnectState(), ERcConnectState::DISCONNECT);
  int calls = 0;
  // The request gets as far as the lookup of its operation, which fails because the refused Init
  // registered none. The callback is not run, not even with an error result.
  Login::SendRequest(*rc, "guid", "", MMO::Common::Platform::ANDROID,
                     [&](const auto&, EOpRet) { ++calls; });
  EXPECT_EQ(engineLog.Messages(engine::LogType::Log).back(), "Invalid operation request! Login");
  EXPECT_EQ(calls, 0);
  rc->Update();
  EXPECT_TRUE(server.Messages().empty());
}

// Differs from a refused Init: with no peer at all the request ends silently, before the message
// about an invalid operation. The handler is still returned, so having one does not mean that
// anything was sent.
TEST_F(RcTest, WithoutAPeerNothingIsSentOrLogged) {
  int calls = 0;
  const auto before = engineLog.Entries().size();
  auto handler = Login::SendRequest(*rc, "guid", "", MMO::Common::Platform::IOS,
                                    [&](const auto&, EOpRet) { ++calls; });
  EXPECT_TRUE(handler);
  EXPECT_FALSE(rc->RequestOperation(EType::Login, handler, nullptr, true));
  EXPECT_EQ(engineLog.Entries().size(), before);
  rc->Update();
  EXPECT_EQ(calls, 0);
}

TEST_F(RcTest, AnUnregisteredCodeIsRefusedWithItsName) {
  Connect();
  auto handler = base::New<Login::Handler>(*rc);
  // The lookup goes by the operation code; passing a valid Login handler does not help a code that
  // was not registered.
  EXPECT_FALSE(rc->RequestOperation(EType::EnterToWorld, handler, nullptr, true));
  EXPECT_EQ(engineLog.Messages(engine::LogType::Log).back(),
            "Invalid operation request! EnterToWorld");
}

TEST_F(RcTest, StatusChangesMoveTheStateAndClearOnlyTheSquad) {
  struct Case {
    StatusCode status;
    ERcConnectState state;
    const char* told;
    bool squadCleared;
  };
  // The rows run in order on one client, and the state carries over from row to row. Connect
  // appears twice so that both kinds of disconnect start from a connected state. The last row uses
  // a value that is none of the known statuses: the holder is not told and the squad is kept.
  const Case cases[] = {
      {StatusCode::Connect, ERcConnectState::CONNECT, "OnConnect", false},
      {StatusCode::TimeoutDisconnect, ERcConnectState::DISCONNECT, "OnDisconnect:TimeoutDisconnect",
       true},
      {StatusCode::Connect, ERcConnectState::CONNECT, "OnConnect", false},
      {StatusCode::Disconnect, ERcConnectState::DISCONNECT, "OnDisconnect:Disconnect", true},
      {static_cast<StatusCode>(7), ERcConnectState::DISCONNECT, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    trace->clear();
    // Set anew for each row, because a disconnect in the row before has cleared it.
    rc->Group = base::New<Reseption::Group>(4, "me");
    rc->SetGolds(30);
    rc->ClanId = 6;
    // Called directly, without a peer, so only the client's own reaction is tested.
    rc->OnStatusChanged(c.status);
    EXPECT_EQ(rc->ConnectState(), c.state);
    // A null text stands for a status the holder must not hear about, so the trace has to stay
    // empty.
    EXPECT_EQ(*trace, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    EXPECT_EQ(rc->Group == nullptr, c.squadCleared);
    EXPECT_EQ(rc->Golds(), 30);
    EXPECT_EQ(rc->ClanId, 6);
  }
}

// Checks the order inside a status change: the client first updates its state and drops the squad,
// and only then calls the holder. Holder code may therefore rely on what it reads from the client.
TEST_F(RcTest, TheHolderSeesTheNewStateAndTheClearedSquad) {
  struct Probe : RecordingHolder {
    using RecordingHolder::RecordingHolder;
    // Filled in after creation, because the client needs its holder first. It must be set before
    // the first status change, since both hooks read through it.
    Rc* rc = nullptr;
    void OnConnect() override {
      trace->push_back("connect state=" + base::EnumName(rc->ConnectState()));
    }
    void OnDisconnect(StatusCode) override {
      trace->push_back("disconnect state=" + base::EnumName(rc->ConnectState()) +
                       (rc->Group ? " squad" : " no squad"));
    }
  };
  auto probe = base::New<Probe>(trace);
  auto probed = Rc::Create(probe, settings);
  probe->rc = probed.get();
  probed->Group = base::New<Reseption::Group>(1, "me");
  probed->OnStatusChanged(StatusCode::Connect);
  probed->OnStatusChanged(StatusCode::TimeoutDisconnect);
  EXPECT_EQ(*trace, (std::vector<std::string>{"connect state=CONNECT",
                                              "disconnect state=DISCONNECT no squad"}));
}

TEST_F(RcTest, ALostConnectionClearsOnlyTheSquad) {
  Connect();
  rc->Group = base::New<Reseption::Group>(4, "me");
  rc->SetMoney(12);
  // An empty list is enough, as the test asks only whether the list still exists afterwards.
  rc->Items = MMO::Common::NewList<Rc::ItemRow>();
  // The server drops the connection, so the change arrives through the transport and not by a
  // direct call as in the tests above.
  server.Manager().DisconnectPeer(server.Client());
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == ERcConnectState::DISCONNECT; }));
  EXPECT_EQ(*trace, (std::vector<std::string>{"OnConnect", "OnDisconnect:Disconnect"}));
  EXPECT_FALSE(rc->Group);
  EXPECT_EQ(rc->Money(), 12);
  EXPECT_TRUE(rc->Items);
}

TEST_F(RcTest, EventsWithoutAHandlerAreLoggedByNameAndDropped) {
  Connect();
  rc->SetGolds(3);
  // Errors are counted from here, so any logged while connecting do not shift the indexes used
  // below.
  const auto errorsBefore = engineLog.Messages(engine::LogType::Error).size();
  // The first two codes have no handler. Code 29 has a name in the enum, as the expected message
  // shows, yet it is not an event this client handles. The chat message does have one, but gets
  // only three bytes.
  for (uint8_t code : {static_cast<uint8_t>(29), static_cast<uint8_t>(0),
                       static_cast<uint8_t>(EDataType::Rc2Cl_ChatMessage)}) {
    server.SendEvent(server.Client(), code, std::vector<uint8_t>{0x00, 0x01, 0x02});
  }
  // Waits for two more errors; the checks below match them to codes 29 and 0 in the order they
  // were sent.
  ASSERT_TRUE(
      Pump([&] { return engineLog.Messages(engine::LogType::Error).size() >= errorsBefore + 2; }));
  const auto errors = engineLog.Messages(engine::LogType::Error);
  EXPECT_EQ(errors[errorsBefore], "RC_NET: Invalid reading event data! Event:Sv2Cl_ShowEmoji");
  EXPECT_EQ(errors[errorsBefore + 1],
            "RC_NET: Invalid reading event data! Event:" + base::EnumName(EDataType(0)));
  EXPECT_EQ(rc->Golds(), 3);
}

// Compares the table with the list in both directions: a listed event without a handler fails, and
// so does a handler for an event not listed. Adding or removing an account event means changing
// this list too.
TEST_F(RcTest, TheHandlerTableCoversTheElevenAccountEvents) {
  const EDataType handled[] = {
      EDataType::Rc2Cl_JoinGame,          EDataType::Rc2Cl_StartSale,
      EDataType::Rc2Cl_ChatMessage,       EDataType::Rc2Cl_AddFriendRequest,
      EDataType::Rc2Cl_ChangeFriendState, EDataType::Rc2Cl_ChangeGroupState,
      EDataType::Rc2Cl_GroupRequest,      EDataType::Rc2Cl_ChangeItemUpgrade,
      EDataType::Rc2Cl_UpdateStaticDb,    EDataType::Rc2Cl_QuestionTask,
      EDataType::Rc2Cl_UpdateClanInfo};
  // Goes through every value a one-byte code can take. The counter is an int because a uint8_t
  // would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const auto type = static_cast<EDataType>(code);
    const bool expected =
        std::find(std::begin(handled), std::end(handled), type) != std::end(handled);
    auto handler = rc->Instance(type);
    EXPECT_EQ(static_cast<bool>(handler), expected) << code;
    if (!handler) continue;
    // A fresh handler per call.
    EXPECT_NE(handler.get(), rc->Instance(type).get());
  }
}

TEST_F(RcTest, AFailingSubscriberEndsOnlyThatEvent) {
  Connect();
  // Subscribers are called in the order they were added, so the throwing one must be added before
  // the counting one.
  rc->OnRequestJoinGame.Add(
      [](const auto&, const auto&, auto) { throw std::runtime_error("subscriber failed"); });
  int later = 0;
  rc->OnRequestJoinGame.Add([&](const auto&, const auto&, auto) { ++later; });
  MMO::Common::Rc2Cl_JoinGame join;
  join.m_host = "10.0.0.1";
  SendEvent(join);
  EXPECT_EQ(later, 0);  // subscribers behind the failing one are not called
  // The exception does not leave the client: its text ends up in the network log.
  EXPECT_FALSE(netLog->LinesWith("subscriber failed").empty());
  MMO::Common::Rc2Cl_QuestionTask question;
  question.m_guid = "q1";
  // A second event of another type shows that the connection and the event handling go on after
  // the failure.
  SendEvent(question);
  // Tasks is tested first, since the next line reads through it.
  ASSERT_TRUE(rc->Tasks);
  EXPECT_EQ(rc->Tasks->size(), 1u);
}

// Runs without a connection, so the state is DISCONNECT from the start. OnGameEnd accepts a null
// first argument, and SetDisconnected, unlike OnStatusChanged, does not tell the holder.
TEST_F(RcTest, OnGameEndAndSetDisconnectedChangeNothing) {
  rc->SetGolds(4);
  rc->OnGameEnd(nullptr, 3);
  rc->SetDisconnected(StatusCode::Disconnect);
  EXPECT_EQ(rc->ConnectState(), ERcConnectState::DISCONNECT);
  EXPECT_EQ(rc->Golds(), 4);
  EXPECT_TRUE(trace->empty());
}

}  // namespace
}  // namespace client_test
