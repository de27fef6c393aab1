// The client peer over real sockets on loopback: admission by key, the three frames byte for
// byte, failure isolation while messages are read, the servicing budget, and stopping or
// releasing the peer inside its own callbacks.

#include "protocol/ServerPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "platform/net/testing/UdpRelay.h"
#include "protocol/Frames.h"
#include "tests/protocol/Hex.h"
#include "tests/protocol/ServerPeerTestSupport.h"

namespace protocol_test {
namespace {

using MMO::Common::EType;
using MMO::Common::ReturnCode;
using MMO::Network::NetCore;
using MMO::Network::PeerBase;
using MMO::Network::StatusCode;
using MMO::Network::Packets::OperationRequest;
using MMO::Network::testing::CapturingLogger;
using MMO::Network::testing::LogLevel;
using platform::net::DeliveryMethod;
using Kind = ListenerCall::Kind;
using Line = CapturingLogger::Line;

// Lets the tests write operation codes as the numbers seen in the frames: 77 here is the byte 4D
// there. The number need not belong to a named operation.
constexpr EType Op(int code) {
  return static_cast<EType>(code);
}

MMO::Network::ByteArray Array(const std::string& hex) {
  return base::New<std::vector<uint8_t>>(Hex(hex));
}

// PeerFixture supplies the log, the configuration, the scripted server and the key. As a base it
// is built before the listener and the peer below and destroyed after them, so both can rely on it
// throughout.
class ServerPeerTest : public PeerFixture, public ::testing::Test {
 protected:
  base::Ptr<RecordingClient> listener = base::New<RecordingClient>();
  base::Ptr<TestPeer> peer = base::New<TestPeer>(listener);

  void TearDown() override { ExpectKeyInNoLogLine(); }

  std::string ServerEndPoint() const { return "127.0.0.1:" + std::to_string(server.Port()); }

  // Connected to the scripted server and admitted.
  void Connect() {
    StartServer();
    // A failed ASSERT inside StartServer returns from that function alone. Without this check the
    // connection would be tried against a server that never started.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(peer->Connect("127.0.0.1", server.Port(), key));
    // Both ends must agree before a test goes on: the listener has heard the status, and the
    // server lists the client that server.Client() is later asked for.
    ASSERT_TRUE(Pump(
        [&] { return listener->Count(Kind::Status) == 1 && server.Clients().size() == 1; }, peer));
  }

  // The server sends each frame; the peer is serviced until `calls` listener calls came.
  void Deliver(const std::vector<std::string>& frames, size_t calls) {
    // Counts listener calls, not frames. A frame the peer drops makes no call, so tests that mix
    // in such frames pass a number smaller than the number of frames.
    const size_t before = listener->calls.size();
    for (const auto& frame : frames) server.Send(server.Client(), Hex(frame));
    ASSERT_TRUE(Pump([&] { return listener->calls.size() >= before + calls; }, peer));
  }

  // `count` event frames (codes 1, 2, ...) waiting in the peer's queue.
  void QueueEvents(size_t count) {
    // Codes run from 1 to 200 and then start again, so each fits the single code byte: the 201st
    // event has code 1 again.
    for (size_t i = 0; i < count; ++i)
      server.SendEvent(server.Client(), static_cast<uint8_t>(1 + i % 200), Hex("00"));
    ASSERT_TRUE(WaitQueued(*peer, count));
    // The number must match exactly. Anything else waiting in the queue would use up part of a
    // Service call and shift the counts the tests compare. Nothing is delivered to the listener up
    // to here.
    ASSERT_EQ(peer->Queued(), count);
  }
};

// ---- Before a connection ---------------------------------------------------------------------

TEST_F(ServerPeerTest, BeforeConnectThereIsNoRemotePeer) {
  // Without a remote peer the ping reads as the constant kNoPing. The number itself is pinned as
  // well, so changing the constant is noticed.
  EXPECT_EQ(peer->Ping(), 9999);
  EXPECT_EQ(PeerBase::kNoPing, 9999);
  EXPECT_FALSE(peer->IsConnected());
  EXPECT_TRUE(peer->IsDisconnected());
  // Servicing and disconnecting are harmless before a connection and tell the listener nothing.
  // Sending is different: it throws instead of returning false.
  peer->Service();
  peer->Disconnect();
  EXPECT_TRUE(listener->calls.empty());
  EXPECT_THROW(peer->RequestOperation(OperationRequest(Op(9), 1, Array("00 40"), 0), true),
               base::NullReference);
  EXPECT_EQ(log->Count(), 0u);
}

TEST_F(ServerPeerTest, AManagerThatCannotStartLogsAndChangesNothing) {
  StartServer();
  config->m_disconnectTimeoutMs = 0;  // settings the transport refuses to start with
  // This failure is known at once, so Connect itself returns false and the listener hears nothing.
  // Failures found later, such as a wrong key, come through the callbacks instead.
  EXPECT_FALSE(peer->Connect("127.0.0.1", server.Port(), key));
  EXPECT_EQ(log->Lines(), (std::vector<Line>{{LogLevel::Error, "Cant bind soket!"}}));
  EXPECT_EQ(peer->Ping(), 9999);
  EXPECT_TRUE(peer->IsDisconnected());
  peer->Service();
  EXPECT_TRUE(listener->calls.empty());
  EXPECT_TRUE(server.Clients().empty());
}

TEST_F(ServerPeerTest, TheNetworkLayerIsConfiguredBeforeUse) {
  // Takes away the configuration for a moment. Logging and connecting must then throw
  // InvalidOperation; the port number 1 does not matter, as the missing configuration is noticed
  // first.
  NetCore::InitLibriry(nullptr);
  EXPECT_FALSE(NetCore::Config());
  EXPECT_THROW(NetCore::Log(), base::InvalidOperation);
  EXPECT_THROW(peer->Connect("127.0.0.1", 1, key), base::InvalidOperation);
  // Put back so that the rest of the test has a configuration again. The getters must return the
  // same objects that were installed, not copies of them.
  NetCore::InitLibriry(config);
  EXPECT_EQ(NetCore::Config().get(), config.get());
  EXPECT_EQ(NetCore::Log().get(), log.get());
  EXPECT_FALSE(NetCore::ServerConfig());
  EXPECT_EQ(config->m_disconnectTimeoutMs, 35000);
}

// ---- Connecting and the end of a connection --------------------------------------------------

TEST_F(ServerPeerTest, ConnectsWithTheRightKey) {
  Connect();
  EXPECT_EQ(listener->ConnectionCalls(), "Status:Connect");
  EXPECT_TRUE(peer->IsConnected());
  EXPECT_FALSE(peer->IsDisconnected());
  EXPECT_GE(peer->Ping(), 0);
  // Any real measurement must stay below 9999, or it could not be told from having no connection.
  EXPECT_LT(peer->Ping(), 9999);
  EXPECT_EQ(log->Lines(), (std::vector<Line>{{LogLevel::Info, "Start connect: " + ServerEndPoint()},
                                             {LogLevel::Info, "Connection success"}}));
}

enum class End {
  WrongKey,
  UnresolvableHost,
  ServerDisconnects,
  ServerStops,
  PeerDisconnects,
  Lost
};

// connectsFirst tells whether the connection is made before it ends; it decides both whether the
// switch in the test runs and whether "Status:Connect" is expected first. The reason and the error
// appear in the log line alone.
struct EndCase {
  const char* name;
  End end;
  bool connectsFirst;
  const char* reason;  // in the log line
  const char* error;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class ServerPeerEnd : public ServerPeerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ServerPeerEnd, ReportedAsDisconnectWithTheReasonOnlyInTheLog) {
  const auto& c = GetParam();
  StartServer();
  std::string host = "127.0.0.1";
  int port = server.Port();
  const std::string wrongKey = MakeKey();
  std::string useKey = key;
  std::unique_ptr<platform::net::testing::UdpRelay> relay;
  if (c.end == End::WrongKey) useKey = wrongKey;
  // Names under .invalid are reserved and never resolve, so this row does not depend on the
  // network it runs in.
  if (c.end == End::UnresolvableHost) host = "nosuchhost.invalid";
  if (c.end == End::Lost) {
    // Lowered before connecting, from the default of 35000, so that the silent connection is given
    // up after about a second.
    config->m_disconnectTimeoutMs = 1000;
    // The relay stands between the two ends and can swallow their traffic. Neither end closes the
    // connection then, so the timeout is all that can end it. The log is expected to name the
    // relay's port, as that is the one passed to Connect.
    relay = std::make_unique<platform::net::testing::UdpRelay>(server.Port());
    port = relay->Port();
  }
  // True in all the rows, even for a host that cannot be resolved: that failure is reported later,
  // like the other ends of a connection.
  ASSERT_TRUE(peer->Connect(host, port, useKey));
  if (c.connectsFirst) {
    ASSERT_TRUE(Pump(
        [&] { return listener->Count(Kind::Status) == 1 && server.Clients().size() == 1; }, peer));
    switch (c.end) {
      case End::ServerDisconnects:
        server.Manager().DisconnectPeer(server.Client());
        break;
      case End::ServerStops:
        server.Stop();
        break;
      case End::PeerDisconnects:
        peer->Disconnect();
        break;
      case End::Lost:
        relay->SetDropping(true);
        break;
      default:
        break;
    }
  }
  ASSERT_TRUE(Pump([&] { return listener->Count(Kind::SetDisconnected) == 1; }, peer));
  // One more round after the end was reported. A disconnection reported twice would show up in the
  // list of calls compared next.
  peer->Service();
  // The order matters: SetDisconnected comes before the Disconnect status. A connection that was
  // never made gives these two calls without a Connect in front.
  EXPECT_EQ(listener->ConnectionCalls(), std::string(c.connectsFirst ? "Status:Connect " : "") +
                                             "SetDisconnected:Disconnect Status:Disconnect");
  EXPECT_FALSE(peer->IsConnected());
  // A disconnect this side asked for reads ShutdownRequested until the transport is done.
  EXPECT_TRUE(platform::net::testing::WaitUntil([&] { return peer->IsDisconnected(); }));
  EXPECT_EQ(
      log->LinesWith("Peer disconnected:"),
      (std::vector<Line>{{LogLevel::Info, "Peer disconnected:" + host + ":" + std::to_string(port) +
                                              " Result:" + c.reason + " Error:" + c.error}}));
  EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
  if (c.end == End::WrongKey) {
    // The server must have turned the client away itself. The refused key may not appear in the
    // network layer's log or in the transport's own.
    EXPECT_EQ(server.Rejected(), 1u);
    for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find(wrongKey), std::string::npos);
    for (const auto& line : netLog->Lines()) EXPECT_EQ(line.text.find(wrongKey), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerPeerEnd,
    ::testing::Values(
        EndCase{"WrongKey", End::WrongKey, false, "ConnectionRejected", "Success"},
        EndCase{"UnresolvableHost", End::UnresolvableHost, false, "HostUnreachable",
                "HostNotFound"},
        EndCase{"ServerDisconnects", End::ServerDisconnects, true, "RemoteConnectionClose",
                "Success"},
        EndCase{"ServerStops", End::ServerStops, true, "RemoteConnectionClose", "Success"},
        EndCase{"PeerDisconnects", End::PeerDisconnects, true, "DisconnectPeerCalled", "Success"},
        EndCase{"LostServerTimesOut", End::Lost, true, "Timeout", "TimedOut"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Frames ------------------------------------------------------------------------------------

TEST_F(ServerPeerTest, RequestFramesByteForByte) {
  Connect();
  struct Case {
    int code;
    int32_t id;
    std::string body;
    bool reliable;
    std::string frame;
    DeliveryMethod method;
  };
  // A request is 6F, the code, the id in four bytes with the lowest first, then the body. So
  // 0x12345678 becomes 78 56 34 12 and -2 becomes FE FF FF FF. The second row differs from the
  // first in the delivery method alone.
  const Case cases[] = {
      {9, 1, "00 40", true, "6F 09 01 00 00 00 00 40", DeliveryMethod::ReliableOrdered},
      {9, 1, "00 40", false, "6F 09 01 00 00 00 00 40", DeliveryMethod::Sequenced},
      {77, 0x12345678, "00", true, "6F 4D 78 56 34 12 00", DeliveryMethod::ReliableOrdered},
      {0, -2, "", true, "6F 00 FE FF FF FF", DeliveryMethod::ReliableOrdered},
  };
  for (const auto& c : cases) {
    const size_t before = server.Messages().size();
    EXPECT_TRUE(
        peer->RequestOperation(OperationRequest(Op(c.code), c.id, Array(c.body), 0), c.reliable));
    // Waits for exactly one more message, so the last one in the list belongs to this row and can
    // be compared.
    ASSERT_TRUE(Pump([&] { return server.Messages().size() == before + 1; }, peer));
    EXPECT_EQ(ToHex(server.Messages().back().bytes), c.frame);
    EXPECT_EQ(server.Messages().back().method, c.method) << c.frame;
  }
}

TEST_F(ServerPeerTest, ResponseFramesReachTheListener) {
  Connect();
  struct Case {
    std::string frame;
    ReturnCode returnCode;
    int code;
    int32_t id;
    bool hasParameters;
    int32_t dataOffset;
  };
  // A response is 6F, the return code, the operation code and a four-byte id, so a body starts at
  // offset 7. In the second row AA BB follows a failure: the bytes are ignored and the listener
  // gets no parameters.
  const std::vector<Case> cases = {
      // The failed answer of the worked example; a failure carries no body.
      {"6F 36 09 01 00 00 00", ReturnCode::InvalidOperation, 9, 1, false, 0},
      {"6F 36 09 01 00 00 00 AA BB", ReturnCode::InvalidOperation, 9, 1, false, 0},
      {"6F 00 09 02 00 00 00 00 40", ReturnCode::Ok, 9, 2, true, 7},
      // No body bytes: the offset is the array's length.
      {"6F 00 09 03 00 00 00", ReturnCode::Ok, 9, 3, true, 7},
      {"6F 00 4D FF FF FF FF 00", ReturnCode::Ok, 77, -1, true, 7},
  };
  std::vector<std::string> frames;
  for (const auto& c : cases) frames.push_back(c.frame);
  Deliver(frames, cases.size());
  const auto responses = listener->Of(Kind::Response);
  // The responses are matched to the rows by position. Stopping here on a different count keeps
  // the loop from reading past the end of the shorter list.
  ASSERT_EQ(responses.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto& r = responses[i];
    EXPECT_EQ(r.returnCode, c.returnCode) << c.frame;
    EXPECT_EQ(r.operationCode, Op(c.code)) << c.frame;
    EXPECT_EQ(r.id, c.id) << c.frame;
    EXPECT_EQ(r.hasParameters, c.hasParameters) << c.frame;
    EXPECT_EQ(r.dataOffset, c.dataOffset) << c.frame;
    // The array holds the whole message and ends where it ends.
    if (c.hasParameters) {
      EXPECT_EQ(ToHex(r.parameters), c.frame);
    }
  }
  EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

TEST_F(ServerPeerTest, EventsRefillThePeersOneEventObject) {
  Connect();
  // An event has a header of two bytes, the mark 65 and the code, so its body starts at offset 2.
  // The second frame has no body, and its offset equals its length.
  Deliver({"65 05 00 40", "65 22"}, 2);
  const auto events = listener->Of(Kind::Event);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].eventCode, 5);
  EXPECT_EQ(ToHex(events[0].parameters), "65 05 00 40");
  EXPECT_EQ(events[0].dataOffset, 2);
  EXPECT_EQ(events[1].eventCode, 0x22);
  EXPECT_EQ(ToHex(events[1].parameters), "65 22");
  EXPECT_EQ(events[1].dataOffset, 2);
  // Both events came in the same object, refilled in between. A listener that needs an event later
  // must therefore keep its bytes and not the object.
  EXPECT_EQ(events[0].eventObject, events[1].eventObject);
}

TEST_F(ServerPeerTest, BytesAListenerKeepsAreNotOverwrittenByTheNextMessage) {
  Connect();
  std::vector<MMO::Network::ByteArray> kept;
  listener->onEvent = [&](const MMO::Network::Packets::EventData& e) {
    // Keeps the shared array itself, not a copy of its contents. If the peer reused one buffer for
    // the next message, the arrays kept earlier would change and the comparisons at the end would
    // fail.
    kept.push_back(e.Parameters());
  };
  listener->onResponse = [&](const MMO::Network::Packets::OperationResponse& r) {
    kept.push_back(r.Parameters());
  };
  Deliver({"65 05 00 40", "6F 00 09 02 00 00 00 00 41", "65 06 00 42"}, 3);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(ToHex(*kept[0]), "65 05 00 40");
  EXPECT_EQ(ToHex(*kept[1]), "6F 00 09 02 00 00 00 00 41");
  EXPECT_EQ(ToHex(*kept[2]), "65 06 00 42");
}

TEST_F(ServerPeerTest, AMessageOfAnotherKindIsDroppedSilently) {
  Connect();
  const size_t lines = log->Count();
  // Three frames are sent but one call is expected. The valid event goes last, so its arrival
  // shows that the peer got past the two unknown messages before it.
  Deliver({"41 01 02 03", "00", "65 07 00"}, 1);
  EXPECT_EQ(listener->Count(Kind::Event), 1u);
  EXPECT_EQ(listener->Of(Kind::Event)[0].eventCode, 7);
  EXPECT_EQ(listener->Count(Kind::Response), 0u);
  EXPECT_EQ(log->Count(), lines);
}

TEST_F(ServerPeerTest, ATruncatedFrameIsDroppedWithTheErrorLog) {
  Connect();
  // Each shorter than its kind's fixed header; the event after each one still arrives.
  const std::vector<std::string> truncated = {
      "6F", "6F 00", "6F 00 09", "6F 00 09 01", "6F 00 09 01 00 00", "65", ""};
  std::vector<std::string> frames;
  for (const auto& t : truncated) {
    frames.push_back(t);
    frames.push_back("65 07 00");
  }
  // Fourteen frames, seven calls: each cut frame is followed by a valid event, so one bad message
  // must not stop the reading of the next.
  Deliver(frames, truncated.size());
  EXPECT_EQ(listener->Count(Kind::Event), truncated.size());
  EXPECT_EQ(listener->Count(Kind::Response), 0u);
  EXPECT_EQ(log->Texts(LogLevel::Error),
            std::vector<std::string>(truncated.size(),
                                     "Unable to read beyond the end of the stream. \r\n"
                                     "base::DecodeError"));
}

// ---- Servicing ---------------------------------------------------------------------------------

struct BudgetCase {
  const char* name;
  size_t queued;
  size_t first;
  size_t second;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
  *os << c.name;
}

class ServerPeerBudget : public ServerPeerTest, public ::testing::WithParamInterface<BudgetCase> {};

// The rows fit one rule: a call delivers 20 events and goes on while more than 100 are waiting.
// From 250 it delivers 150 and leaves 100, so the next call delivers 20. From 121 it delivers 21.
TEST_P(ServerPeerBudget, OneServiceDeliversTheBudgetAndMoreOnlyOverTheThreshold) {
  const auto& c = GetParam();
  Connect();
  QueueEvents(c.queued);
  peer->Service();
  EXPECT_EQ(listener->Count(Kind::Event), c.first);
  peer->Service();
  EXPECT_EQ(listener->Count(Kind::Event), c.first + c.second);
  // In the order sent.
  const auto events = listener->Of(Kind::Event);
  // Delivery in several calls must not change the order, so the codes are checked against the
  // sequence that QueueEvents sent, with its return to 1 after 200.
  for (size_t i = 0; i < events.size(); ++i)
    EXPECT_EQ(static_cast<size_t>(events[i].eventCode), 1 + i % 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerPeerBudget,
                         ::testing::Values(BudgetCase{"ManyWaiting", 250, 150, 20},
                                           BudgetCase{"FewWaiting", 15, 15, 0},
                                           BudgetCase{"ExactlyTheBudget", 20, 20, 0},
                                           BudgetCase{"OneOverTheThreshold", 121, 21, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// raise is a plain function pointer, so the rows can use lambdas without captures. The type it
// throws decides which text the log line must hold.
struct ThrowCase {
  const char* name;
  void (*raise)();
  const char* line;
};

void PrintTo(const ThrowCase& c, std::ostream* os) {
  *os << c.name;
}

class ServerPeerThrowingListener : public ServerPeerTest,
                                   public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ServerPeerThrowingListener, IsLoggedAndTheNextEventArrivesInTheSameService) {
  const auto& c = GetParam();
  Connect();
  listener->onCall = [&](const ListenerCall& call) {
    // Fails for the first event alone. The other two are already queued, so they can show whether
    // the same Service call goes on after the exception.
    if (call.kind == Kind::Event && call.eventCode == 1) c.raise();
  };
  QueueEvents(3);
  peer->Service();
  // The event whose callback threw is counted too, as it was recorded before the exception left
  // the listener.
  ASSERT_EQ(listener->Count(Kind::Event), 3u);
  EXPECT_EQ(listener->Of(Kind::Event)[1].eventCode, 2);
  EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{c.line});
}

// The rows cover a failure of the base library, a standard exception and a thrown int. The last
// has neither a message nor a type name to report, so fixed texts take their place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerPeerThrowingListener,
    ::testing::Values(
        ThrowCase{"Failure", [] { throw base::KeyNotFound(); },
                  "The given key was not present in the dictionary. \r\nbase::KeyNotFound"},
        ThrowCase{"StandardException", [] { throw std::out_of_range("slot 3"); },
                  "slot 3 \r\nstd::out_of_range"},
        ThrowCase{"NotAnException", [] { throw 7; },
                  "An exception of an unknown type \r\n(unknown type)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPeerTest, AfterStopNothingIsDelivered) {
  Connect();
  QueueEvents(5);
  // The five events are already in the peer's queue, so this is about dropping what has arrived
  // and not about refusing what comes later.
  peer->Stop();
  peer->Service();
  EXPECT_EQ(listener->Count(Kind::Event), 0u);
  // Stopping is not reported to the listener: neither SetDisconnected nor a Disconnect status
  // follows, unlike after Disconnect.
  EXPECT_EQ(listener->ConnectionCalls(), "Status:Connect");
  EXPECT_TRUE(peer->IsDisconnected());
  EXPECT_FALSE(peer->IsConnected());
  // The server is told the connection ends.
  ASSERT_TRUE(Pump([&] { return server.Disconnected() == 1; }));
  peer->Service();
  EXPECT_EQ(listener->calls.size(), 1u);
}

enum class During { Event, Connected, SetDisconnected };
enum class Action { Stop, Release };

// During picks the callback in which the test acts and Action what it does there, which gives six
// combinations. connectionCalls leaves out the events, which are counted separately.
struct InsideCase {
  const char* name;
  During during;
  Action action;
  const char* connectionCalls;  // what the listener heard in the end
};

void PrintTo(const InsideCase& c, std::ostream* os) {
  *os << c.name;
}

class ServerPeerInsideCallback : public ServerPeerTest,
                                 public ::testing::WithParamInterface<InsideCase> {};

TEST_P(ServerPeerInsideCallback, NoLaterCallbackAndNoUseAfterFree) {
  const auto& c = GetParam();
  StartServer();
  // Every client gets two events as soon as it is admitted.
  server.onConnected = [&](const platform::net::NetPeerPtr& client) {
    server.SendEvent(client, 1);
    server.SendEvent(client, 2);
  };
  // Watches the peer without keeping it alive, so the test can tell afterwards whether releasing
  // it really destroyed it.
  std::weak_ptr<MMO::Network::ServerPeer> alive = peer.shared();
  int acted = 0;
  listener->onCall = [&](const ListenerCall& call) {
    const bool now = (c.during == During::Event && call.kind == Kind::Event) ||
                     (c.during == During::Connected && call.kind == Kind::Status &&
                      call.status == StatusCode::Connect) ||
                     (c.during == During::SetDisconnected && call.kind == Kind::SetDisconnected);
    // Only the first matching call acts. A later one would still raise the counter to 2, so the
    // check for exactly 1 after Service also proves that no second matching callback came.
    if (!now || acted++) return;
    if (c.action == Action::Stop) {
      peer->Stop();
    } else {
      // The fixture's pointer is null from here on while the peer is still inside its own Service.
      // The peer has to stay alive until that call has returned, and the test must check the
      // pointer before using it again.
      peer.reset();  // the owner lets go of its only reference
    }
  };
  ASSERT_TRUE(peer->Connect("127.0.0.1", server.Port(), key));
  // The connection and both events wait for one Service.
  ASSERT_TRUE(WaitQueued(*peer, 3));
  if (c.during == During::SetDisconnected) {
    server.Manager().DisconnectPeer(server.Client());
    // The disconnection is the fourth item. Without this wait Service could run before it arrived,
    // and the callback under test would not come.
    ASSERT_TRUE(WaitQueued(*peer, 4));
  }
  // Called through the fixture's reference, which may be the only one.
  peer->Service();
  EXPECT_EQ(acted, 1);
  // A released peer must be gone once Service has returned; a stopped one still belongs to the
  // fixture and must be alive.
  EXPECT_EQ(alive.expired(), c.action == Action::Release);
  if (peer) peer->Service();
  // Whatever still comes from the server reaches nobody.
  server.Poll();
  if (peer) peer->Service();
  EXPECT_EQ(listener->ConnectionCalls(), c.connectionCalls);
  // Events that arrived before the server closed the connection are not read once the
  // transport reports it closed.
  EXPECT_EQ(listener->Count(Kind::Event), c.during == During::Event ? 1u : 0u);
}

// In the SetDisconnected rows the list ends without the Disconnect status that normally follows.
// Acting inside the first of the two calls must suppress the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerPeerInsideCallback,
    ::testing::Values(
        InsideCase{"StopInEvent", During::Event, Action::Stop, "Status:Connect"},
        InsideCase{"ReleaseInEvent", During::Event, Action::Release, "Status:Connect"},
        InsideCase{"StopInConnected", During::Connected, Action::Stop, "Status:Connect"},
        InsideCase{"ReleaseInConnected", During::Connected, Action::Release, "Status:Connect"},
        InsideCase{"StopInSetDisconnected", During::SetDisconnected, Action::Stop,
                   "Status:Connect SetDisconnected:Disconnect"},
        InsideCase{"ReleaseInSetDisconnected", During::SetDisconnected, Action::Release,
                   "Status:Connect SetDisconnected:Disconnect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPeerTest, ANewListenerGetsTheLaterCallbacks) {
  Connect();
  auto second = base::New<RecordingClient>();
  // Changed on a live connection, before the event is sent. The new listener gets just what comes
  // from now on, and the old one must hear nothing of that event.
  peer->SetClietNetworkListener(second);
  EXPECT_EQ(peer->Listener().get(), second.get());
  server.SendEvent(server.Client(), 4);
  ASSERT_TRUE(Pump([&] { return second->Count(Kind::Event) == 1; }, peer));
  EXPECT_EQ(listener->Count(Kind::Event), 0u);
}

}  // namespace
}  // namespace protocol_test
