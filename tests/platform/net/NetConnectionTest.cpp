// Starting, admission by key, peer counts and every way a connection ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/testing/CapturingNetLogger.h"
#include "platform/net/testing/UdpRelay.h"
#include "tests/platform/net/NetTestSupport.h"

namespace platform::net::testing {
namespace {

class NetConnection : public NetFixture, public ::testing::Test {};

class NetConnectionIpv6Flag : public NetFixture, public ::testing::TestWithParam<bool> {};

TEST_P(NetConnectionIpv6Flag, RightKeyIsAdmittedBeforeTheClientIsConnected) {
  NetManagerSettings settings;
  settings.ipv6Enabled = GetParam();  // accepted either way; the socket is IPv4
  StartServer(settings);
  StartClient(settings);
  clientPeer = client->Connect("127.0.0.1", server->LocalPort(), key);
  ASSERT_TRUE(clientPeer);
  EXPECT_EQ(clientPeer->State(), ConnectionState::Outgoing);
  EXPECT_EQ(clientPeer->EndPoint(), (NetEndPoint{"127.0.0.1", server->LocalPort()}));

  // Nothing reaches the client before the server's listener has admitted it.
  ASSERT_TRUE(WaitUntil([&] { return server->QueuedEventCount() == 1; }));
  client->PollEvents();
  EXPECT_TRUE(clientEvents->events.empty());
  EXPECT_EQ(clientPeer->State(), ConnectionState::Outgoing);

  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Connected) == 1; }));
  // Guards the two indexed reads that follow; on failure the test stops instead of reading past
  // the end.
  ASSERT_GE(serverEvents->events.size(), 2u);
  const auto& request = serverEvents->events[0];
  EXPECT_EQ(request.kind, Kind::ConnectionRequest);
  EXPECT_EQ(request.key, key);
  // The request shows the client's own port, since there is no relay in between on this route.
  EXPECT_EQ(request.endPoint, (NetEndPoint{"127.0.0.1", client->LocalPort()}));
  EXPECT_EQ(serverEvents->events[1].kind, Kind::Connected);
  serverPeer = serverEvents->events[1].peer;
  EXPECT_EQ(serverPeer->EndPoint(), request.endPoint);
  EXPECT_EQ(serverPeer->State(), ConnectionState::Connected);

  // The event carries the very object that Connect returned, so a caller can match events to
  // attempts by pointer.
  EXPECT_EQ(clientEvents->events.front().peer.get(), clientPeer.get());
  EXPECT_EQ(clientPeer->State(), ConnectionState::Connected);
  EXPECT_EQ(server->ConnectedPeersCount(), 1);
  EXPECT_EQ(client->ConnectedPeersCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ipv6FlagOffAndOn, NetConnectionIpv6Flag, ::testing::Bool());

struct RefusalCase {
  const char* name;
  bool wrongKey;
  std::function<void(ConnectionRequest&)> answer;  // null: the fixture's key check
  int throws;  // polls of the server that end in the listener's exception
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class NetRefusal : public NetFixture, public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NetRefusal, ClientIsToldConnectionRejected) {
  StartServer();
  StartClient();
  // Replaces the fixture's key check only when the case brings an answer. WrongKey has none and
  // relies on that check to refuse the altered key.
  if (GetParam().answer) serverEvents->onRequest = GetParam().answer;
  int thrown = 0;
  clientPeer =
      client->Connect("127.0.0.1", server->LocalPort(), GetParam().wrongKey ? key + "x" : key);
  ASSERT_TRUE(WaitUntil([&] {
    // An exception thrown by the listener comes out of PollEvents. It is counted here and polling
    // goes on, because the client must still be told of the refusal.
    try {
      server->PollEvents();
    } catch (const std::runtime_error&) {
      ++thrown;
    }
    client->PollEvents();
    return clientEvents->Count(Kind::Disconnected) == 1;
  }));
  const auto ends = clientEvents->Of(Kind::Disconnected);
  EXPECT_EQ(ends[0].info.reason, DisconnectReason::ConnectionRejected);
  EXPECT_EQ(ends[0].peer.get(), clientPeer.get());
  EXPECT_EQ(clientEvents->Count(Kind::Connected), 0u);
  EXPECT_EQ(clientPeer->State(), ConnectionState::Disconnected);
  // One attempt gives the listener one request, however many polls pass before the client hears
  // the result.
  EXPECT_EQ(serverEvents->Count(Kind::ConnectionRequest), 1u);
  EXPECT_EQ(serverEvents->Count(Kind::Connected), 0u);
  // The server never had a connected peer in this attempt, so its listener gets neither a
  // Connected nor a Disconnected event.
  EXPECT_EQ(serverEvents->Count(Kind::Disconnected), 0u);
  EXPECT_EQ(server->ConnectedPeersCount(), 0);
  // Exactly one for ListenerThrows: the request that caused the exception is not handed to the
  // listener again by later polls.
  EXPECT_EQ(thrown, GetParam().throws);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NetRefusal,
    ::testing::Values(RefusalCase{"WrongKey", true, nullptr, 0},
                      RefusalCase{"Unanswered", false, [](ConnectionRequest&) {}, 0},
                      RefusalCase{"ListenerThrows", false,
                                  [](ConnectionRequest&) { throw std::runtime_error("boom"); }, 1},
                      RefusalCase{"AcceptAfterReject", false,
                                  [](ConnectionRequest& r) {
                                    // The first answer stands: after Reject, Accept returns false
                                    // and the client is still refused.
                                    r.Reject();
                                    EXPECT_FALSE(r.Accept());
                                  },
                                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetConnection, AdmissionSeesThePeersAcceptedEarlierInTheSamePoll) {
  StartServer();
  // Admit at most two, as a server with a client limit does; all three requests may arrive
  // before one poll, so the count must include what this poll accepted already.
  serverEvents->onRequest = [&](ConnectionRequest& request) {
    if (server->ConnectedPeersCount() >= 2)
      request.Reject();
    else
      request.Accept();
  };
  std::vector<std::unique_ptr<NetManager>> clients;
  std::vector<std::shared_ptr<RecordingListener>> listeners;
  for (int i = 0; i < 3; ++i) {
    listeners.push_back(std::make_shared<RecordingListener>());
    clients.push_back(std::make_unique<NetManager>(listeners.back()));
    ASSERT_TRUE(clients.back()->Start(0));
    // The returned handle is dropped on purpose; the attempt carries on without the caller keeping
    // it.
    clients.back()->Connect("127.0.0.1", server->LocalPort(), key);
  }
  // Waits for all three requests without polling, so that the single PollEvents below has to
  // decide them together.
  ASSERT_TRUE(WaitUntil([&] { return server->QueuedEventCount() == 3; }));
  server->PollEvents();
  EXPECT_EQ(server->ConnectedPeersCount(), 2);
  int connected = 0, rejected = 0;
  ASSERT_TRUE(WaitUntil([&] {
    // Each pass counts again from the listeners' full records, so the totals must restart at zero
    // or earlier passes would be added in.
    connected = rejected = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
      clients[i]->PollEvents();
      connected += static_cast<int>(listeners[i]->Count(Kind::Connected));
      for (const auto& e : listeners[i]->Of(Kind::Disconnected))
        if (e.info.reason == DisconnectReason::ConnectionRejected) ++rejected;
    }
    // Waits for an outcome for each client, whichever it is, so that a wrong split fails in the
    // exact checks below and not as a timeout.
    return connected + rejected == 3;
  }));
  EXPECT_EQ(connected, 2);
  EXPECT_EQ(rejected, 1);
}

TEST_F(NetConnection, ServerCountsConnectedPeersAsTheyComeAndGo) {
  ConnectPair();
  auto otherEvents = std::make_shared<RecordingListener>();
  NetManager other(otherEvents);
  ASSERT_TRUE(other.Start(0));
  auto otherPeer = other.Connect("127.0.0.1", server->LocalPort(), key);
  ASSERT_TRUE(Pump([&] {
    // This manager is not part of the fixture, so the test has to poll it itself.
    other.PollEvents();
    return otherEvents->Count(Kind::Connected) == 1;
  }));
  EXPECT_EQ(server->ConnectedPeersCount(), 2);

  otherPeer->Disconnect();
  ASSERT_TRUE(Pump([&] { return serverEvents->Count(Kind::Disconnected) == 1; }));
  const auto end = serverEvents->Of(Kind::Disconnected)[0];
  EXPECT_EQ(end.info.reason, DisconnectReason::RemoteConnectionClose);
  // The port tells the two clients apart and shows that the one that left is the one reported.
  EXPECT_EQ(end.peer->EndPoint().port, other.LocalPort());
  EXPECT_EQ(server->ConnectedPeersCount(), 1);
  EXPECT_EQ(serverPeer->State(), ConnectionState::Connected);
}

TEST_F(NetConnection, PeerLimitHoldsOnBothSides) {
  NetManagerSettings one;
  // The pair connected below takes the only slot on both sides, so each further attempt meets a
  // full manager.
  one.maxPeers = 1;
  // Keeps the wait for the unanswered third client to about a second.
  one.disconnectTimeoutMs = 1000;
  ConnectPair(one, one);
  // The client has no second slot: the attempt fails at once.
  auto second = client->Connect("127.0.0.1", server->LocalPort(), key);
  // The server has no second slot: another client's attempt is not answered and times out.
  auto otherEvents = std::make_shared<RecordingListener>();
  NetManager other(otherEvents, one);
  ASSERT_TRUE(other.Start(0));
  auto third = other.Connect("127.0.0.1", server->LocalPort(), key);
  ASSERT_TRUE(Pump([&] {
    other.PollEvents();
    return clientEvents->Count(Kind::Disconnected) == 1 &&
           otherEvents->Count(Kind::Disconnected) == 1;
  }));
  const auto noSlot = clientEvents->Of(Kind::Disconnected)[0];
  EXPECT_EQ(noSlot.peer.get(), second.get());
  EXPECT_EQ(noSlot.info.reason, DisconnectReason::ConnectionFailed);
  // This error marks the client's own lack of a slot, which tells it apart from the attempt that
  // merely went unanswered.
  EXPECT_EQ(noSlot.info.socketError, SocketError::TooManyOpenSockets);
  EXPECT_EQ(otherEvents->Of(Kind::Disconnected)[0].info.reason, DisconnectReason::ConnectionFailed);
  // Still only the first client's request: the server's listener is not asked about a peer there
  // is no room for.
  EXPECT_EQ(serverEvents->Count(Kind::ConnectionRequest), 1u);
  EXPECT_EQ(clientPeer->State(), ConnectionState::Connected);
}

struct ImmediateFailure {
  const char* name;
  std::string host;
  int port;  // -1: the server's port
  // 0 selects the fixture's key; any other value gives a key of that many 'k' characters.
  size_t keyLength;
  DisconnectReason reason;
  SocketError error;
};

void PrintTo(const ImmediateFailure& c, std::ostream* os) {
  *os << c.name;
}

class NetImmediateFailure : public NetFixture, public ::testing::TestWithParam<ImmediateFailure> {};

TEST_P(NetImmediateFailure, GivesAHandleAndTheDisconnectAtTheNextPoll) {
  NetManagerSettings settings;
  // Small enough for the 64-character key to be refused: a key as long as the limit itself already
  // does not fit.
  settings.maxMessageSize = 64;
  StartServer(settings);
  StartClient(settings);
  const auto& c = GetParam();
  std::string longKey = c.keyLength == 0 ? key : std::string(c.keyLength, 'k');
  auto peer = client->Connect(c.host, c.port < 0 ? server->LocalPort() : c.port, longKey);
  // Even an attempt that cannot begin returns a handle, so the caller can match the later event to
  // it. The state is already Disconnected, while the event waits for the poll.
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->State(), ConnectionState::Disconnected);
  // PollEvents returns the number of events it handled, here the single Disconnected.
  EXPECT_EQ(client->PollEvents(), 1);
  ASSERT_EQ(clientEvents->events.size(), 1u);
  const auto& end = clientEvents->events[0];
  EXPECT_EQ(end.kind, Kind::Disconnected);
  EXPECT_EQ(end.peer.get(), peer.get());
  EXPECT_EQ(end.info.reason, c.reason);
  EXPECT_EQ(end.info.socketError, c.error);
  EXPECT_EQ(peer->Send(Bytes("x"), DeliveryMethod::ReliableOrdered), SendResult::NotConnected);
}

// The .invalid domain is reserved and never resolves, and 70000 lies above 65535, the largest
// port. The last case uses the real server's port, so only the key can make it fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetImmediateFailure,
    ::testing::Values(
        ImmediateFailure{"UnresolvableName", "nosuchhost.invalid", 5000, 0,
                         DisconnectReason::HostUnreachable, SocketError::HostNotFound},
        ImmediateFailure{"EmptyHost", "", 5000, 0, DisconnectReason::HostUnreachable,
                         SocketError::HostNotFound},
        ImmediateFailure{"PortOutOfRange", "127.0.0.1", 70000, 0, DisconnectReason::HostUnreachable,
                         SocketError::AddressNotAvailable},
        ImmediateFailure{"KeyLongerThanTheLargestMessage", "127.0.0.1", -1, 64,
                         DisconnectReason::ConnectionFailed, SocketError::MessageSize}),
    [](const auto& info) { return std::string(info.param.name); });

// A UDP socket bound on loopback that never answers.
class SilentSocket {
 public:
  // Being bound matters: the system accepts datagrams for this port and leaves them unread,
  // whereas a closed loopback port would be answered with an error. When a step fails, the port
  // stays 0, and the tests check for that.
  SilentSocket() : m_fd(socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
      m_port = ntohs(addr.sin_port);
  }
  ~SilentSocket() {
    if (m_fd >= 0) close(m_fd);
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;
  // 0 when the socket could not be bound.
  int Port() const { return m_port; }

 private:
  int m_fd;
  int m_port = 0;
};

TEST_F(NetConnection, NoAnswerFailsAfterTheTimeout) {
  SilentSocket silent;
  ASSERT_NE(silent.Port(), 0);
  NetManagerSettings settings;
  settings.disconnectTimeoutMs = 300;
  StartClient(settings);
  clientPeer = client->Connect("127.0.0.1", silent.Port(), key);
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Disconnected) == 1; }));
  // Silence leads to the Disconnected event alone, with no NetworkError before it.
  EXPECT_EQ(clientEvents->events.size(), 1u);
  EXPECT_EQ(clientEvents->events[0].info.reason, DisconnectReason::ConnectionFailed);
  EXPECT_EQ(clientPeer->State(), ConnectionState::Disconnected);
}

TEST_F(NetConnection, SocketErrorIsReportedOnceThenTheAttemptFails) {
  NetManagerSettings settings;
  settings.disconnectTimeoutMs = 300;
  StartClient(settings);
  clientPeer = client->Connect("127.0.0.1", 0, key);  // the system refuses to send to port 0
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Disconnected) == 1; }));
  const auto errors = clientEvents->Of(Kind::NetworkError);
  // One report is expected for the whole 300 ms of the attempt, however many sends the system
  // refuses in that time.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].error, SocketError::InvalidArgument);
  // The error names the client's own socket and not the remote address with its port 0.
  EXPECT_EQ(errors[0].endPoint.port, client->LocalPort());
  EXPECT_EQ(clientEvents->Of(Kind::Disconnected)[0].info.reason,
            DisconnectReason::ConnectionFailed);
}

enum class Closer { Client, Server };

class NetLocalDisconnect : public NetFixture, public ::testing::TestWithParam<Closer> {};

TEST_P(NetLocalDisconnect, IsReportedAtOnceAndTheOtherSideHearsRemoteClose) {
  ConnectPair();
  const bool byClient = GetParam() == Closer::Client;
  // The references let one test body serve both directions: local closes the connection and remote
  // has to hear of it.
  NetManager& local = byClient ? *client : *server;
  NetManager& remote = byClient ? *server : *client;
  RecordingListener& localEvents = byClient ? *clientEvents : *serverEvents;
  RecordingListener& remoteEvents = byClient ? *serverEvents : *clientEvents;
  NetPeerPtr handle = byClient ? clientPeer : serverPeer;
  // Connecting has already left events in the record, so the checks below look at what is added to
  // this count.
  const size_t before = localEvents.events.size();

  local.DisconnectPeer(handle);
  handle->Disconnect();  // a second request adds nothing
  // Only "not Connected" is certain at this point; the state becomes Disconnected in the wait
  // below, while both sides are polled.
  EXPECT_NE(handle->State(), ConnectionState::Connected);
  EXPECT_EQ(local.ConnectedPeersCount(), 0);
  EXPECT_EQ(handle->Send(Bytes("late"), DeliveryMethod::ReliableOrdered), SendResult::NotConnected);
  // Two requests to disconnect give one event, available at the next poll without waiting for the
  // other side.
  EXPECT_EQ(local.PollEvents(), 1);
  ASSERT_EQ(localEvents.events.size(), before + 1);
  EXPECT_EQ(localEvents.events.back().kind, Kind::Disconnected);
  EXPECT_EQ(localEvents.events.back().info.reason, DisconnectReason::DisconnectPeerCalled);

  ASSERT_TRUE(WaitUntil([&] {
    remote.PollEvents();
    local.PollEvents();
    return remoteEvents.Count(Kind::Disconnected) == 1 &&
           handle->State() == ConnectionState::Disconnected;
  }));
  EXPECT_EQ(remoteEvents.Of(Kind::Disconnected)[0].info.reason,
            DisconnectReason::RemoteConnectionClose);
  EXPECT_EQ(remote.ConnectedPeersCount(), 0);
  // The remote side's reaction to the close must not add a second event on the side that closed.
  EXPECT_EQ(localEvents.Count(Kind::Disconnected), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sides, NetLocalDisconnect,
                         ::testing::Values(Closer::Client, Closer::Server), [](const auto& info) {
                           return info.param == Closer::Client ? "Client" : "Server";
                         });

TEST_F(NetConnection, DisconnectWhileConnectingIsReportedAtOnceAndNothingFollows) {
  StartServer();
  StartClient();
  clientPeer = client->Connect("127.0.0.1", server->LocalPort(), key);
  // Comes before either side is polled, so the client's attempt cannot have been reported as
  // connected.
  clientPeer->Disconnect();
  EXPECT_EQ(client->PollEvents(), 1);
  ASSERT_EQ(clientEvents->events.size(), 1u);
  EXPECT_EQ(clientEvents->events[0].info.reason, DisconnectReason::DisconnectPeerCalled);
  ASSERT_TRUE(Pump([&] { return clientPeer->State() == ConnectionState::Disconnected; }));
  // Whatever the server made of the attempt, the client hears nothing more of it.
  for (int i = 0; i < 20; ++i) {
    // The server may have queued a connection request from the attempt. Polling both sides for 20
    // rounds gives a stray Connected or second Disconnected the chance to show up.
    server->PollEvents();
    client->PollEvents();
  }
  EXPECT_EQ(clientEvents->events.size(), 1u);
  EXPECT_EQ(server->ConnectedPeersCount(), 0);
}

TEST_F(NetConnection, StopTellsTheRemoteSideAndEndsTheManager) {
  ConnectPair();
  server->Stop();
  EXPECT_FALSE(server->IsRunning());
  EXPECT_EQ(serverPeer->State(), ConnectionState::Disconnected);
  EXPECT_EQ(server->ConnectedPeersCount(), 0);
  // Stop leaves no events to deliver. Whoever calls it is not told through the listener, as the
  // last check confirms.
  EXPECT_EQ(server->PollEvents(), 0);
  // A manager that is not running returns a null peer, unlike an attempt that fails on a running
  // one, which still gets a handle.
  EXPECT_FALSE(server->Connect("127.0.0.1", client->LocalPort(), key));
  EXPECT_EQ(serverPeer->Send(Bytes("x"), DeliveryMethod::ReliableOrdered),
            SendResult::NotConnected);
  // Told, not timed out: the default time-out is far beyond the wait's bound.
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Disconnected) == 1; }));
  EXPECT_EQ(clientEvents->Of(Kind::Disconnected)[0].info.reason,
            DisconnectReason::RemoteConnectionClose);
  EXPECT_EQ(serverEvents->Count(Kind::Disconnected), 0u);
}

TEST_F(NetConnection, StartsAgainAfterStop) {
  ConnectPair();
  server->Stop();
  // Port 0 again, so the port may differ from the earlier one; the client therefore asks
  // LocalPort() anew.
  ASSERT_TRUE(server->Start("127.0.0.1", 0));
  EXPECT_TRUE(server->IsRunning());
  auto again = client->Connect("127.0.0.1", server->LocalPort(), key);
  ASSERT_TRUE(Pump([&] {
    // A count of 1 shows that the peer from before the stop is no longer included.
    return again->State() == ConnectionState::Connected && server->ConnectedPeersCount() == 1;
  }));
}

TEST_F(NetConnection, PingIsTheMeasuredRoundTrip) {
  StartServer();
  StartClient();
  // One client straight on loopback, one through a relay that adds 100 ms each way.
  UdpRelay relay(server->LocalPort());
  // 100 ms each way puts at least 200 ms on each round trip of the far client.
  relay.SetDelay(std::chrono::milliseconds(100));
  auto farEvents = std::make_shared<RecordingListener>();
  NetManager far(farEvents);
  ASSERT_TRUE(far.Start(0));
  // The network thread may measure a loopback round trip at any moment after Connect: only a
  // connection that is never answered is sure to have measured nothing.
  SilentSocket silent;
  ASSERT_NE(silent.Port(), 0);
  const auto unanswered = client->Connect("127.0.0.1", silent.Port(), key);
  clientPeer = client->Connect("127.0.0.1", server->LocalPort(), key);
  auto farPeer = far.Connect("127.0.0.1", relay.Port(), key);
  ASSERT_TRUE(Pump([&] {
    far.PollEvents();
    return farEvents->Count(Kind::Connected) == 1 && clientEvents->Count(Kind::Connected) == 1;
  }));
  // A reliable message acknowledged after the connection is up measures the round trip again.
  farPeer->Send(Bytes("far"), DeliveryMethod::ReliableOrdered);
  clientPeer->Send(Bytes("near"), DeliveryMethod::ReliableOrdered);
  ASSERT_TRUE(Pump([&] {
    // Polled by hand, because far is not one of the fixture's managers.
    far.PollEvents();
    return serverEvents->Count(Kind::Receive) == 2;
  }));
  // The added delay is 200 ms; the bound of 190 leaves 10 ms for rounding and timer precision.
  EXPECT_GE(farPeer->Ping(), 190);
  // Compared with the far peer instead of a fixed number, since a loaded machine can slow down
  // loopback as well.
  EXPECT_LT(clientPeer->Ping(), farPeer->Ping());
  EXPECT_EQ(unanswered->Ping(), 0) << "nothing measured";
}

struct BadStart {
  const char* name;
  std::string address;
  int port;  // -1: the port of a manager already bound on 127.0.0.1
  NetManagerSettings settings;
  // Compared as a substring, so the rest of the line may change without breaking the case.
  std::string logged;  // part of the error line
};

void PrintTo(const BadStart& c, std::ostream* os) {
  *os << c.name;
}

// Starts from the default settings and changes one thing, so a case fails for that value alone.
// The parameter is a plain function pointer, so the lambdas passed in must not capture anything.
NetManagerSettings With(void (*change)(NetManagerSettings&)) {
  NetManagerSettings s;
  change(s);
  return s;
}

class NetBadStart : public NetFixture, public ::testing::TestWithParam<BadStart> {};

TEST_P(NetBadStart, FailsWithAnErrorLine) {
  auto log = std::make_shared<CapturingNetLogger>();
  // Installed before any manager starts, so that the error line written by the failing Start is
  // caught.
  ScopedNetLogger scoped(log);
  StartServer();
  const auto& c = GetParam();
  NetManager manager(clientEvents, c.settings);
  // With -1 the address and port are those of the running fixture server, which makes the bind
  // collide.
  EXPECT_FALSE(manager.Start(c.address, c.port < 0 ? server->LocalPort() : c.port));
  EXPECT_FALSE(manager.IsRunning());
  // A failed start leaves the manager not running, so Connect returns null, although the target
  // server is up.
  EXPECT_FALSE(manager.Connect("127.0.0.1", server->LocalPort(), key));
  bool found = false;
  // Other lines may be logged as well, so one line with both the Error level and the expected text
  // is enough.
  for (const auto& line : log->Lines())
    if (line.level == NetLogLevel::Error && line.text.find(c.logged) != std::string::npos)
      found = true;
  EXPECT_TRUE(found) << "no error line with: " << c.logged;
}

// 65536 is one more than the largest port. The settings cases use port 0, so no port conflict can
// be the cause of their failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetBadStart,
    ::testing::Values(
        BadStart{"AddressTaken", "127.0.0.1", -1, {}, "AddressAlreadyInUse"},
        BadStart{"UnresolvableBindAddress", "nosuchhost.invalid", 0, {}, "does not resolve"},
        BadStart{"PortOutOfRange", "127.0.0.1", 65536, {}, "out of range"},
        BadStart{"NoPeers", "", 0, With([](NetManagerSettings& s) { s.maxPeers = 0; }),
                 "out of range"},
        BadStart{"TooManyPeers", "", 0, With([](NetManagerSettings& s) { s.maxPeers = 5000; }),
                 "out of range"},
        BadStart{"NoTimeout", "", 0, With([](NetManagerSettings& s) { s.disconnectTimeoutMs = 0; }),
                 "out of range"},
        BadStart{"NoLargestMessage", "", 0,
                 With([](NetManagerSettings& s) { s.maxMessageSize = 0; }), "out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetConnection, BindIsTheReservationOfAnAddressAndPort) {
  StartServer();
  NetManager second(clientEvents);
  // The failed start does not use the manager up: the same object starts on another address just
  // below.
  EXPECT_FALSE(second.Start("127.0.0.1", server->LocalPort()));
  // The same port on the next loopback address is free, as a battle stand-in finds it.
  ASSERT_TRUE(second.Start("127.0.0.2", server->LocalPort()));
  // Two sockets share one port number because a bind reserves the pair of address and port, not
  // the port alone.
  EXPECT_EQ(second.LocalPort(), server->LocalPort());
  // A different address and port 0 rule out a collision, so only the fact that the manager is
  // already running can cause the refusal.
  EXPECT_FALSE(second.Start("127.0.0.3", 0)) << "a running manager does not start twice";
}

}  // namespace
}  // namespace platform::net::testing
