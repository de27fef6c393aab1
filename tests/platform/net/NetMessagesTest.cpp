// Messages: the five delivery methods both ways, order, size limits, prompt sending and the
// sent-bytes counter.

#include "platform/net/testing/CapturingNetLogger.h"
#include "platform/net/testing/UdpRelay.h"
#include "tests/platform/net/NetTestSupport.h"

namespace platform::net::testing {
namespace {

// Holds the cases that run once each; the managers, recording listeners, peer handles and key they
// use come from NetFixture.
class NetMessages : public NetFixture, public ::testing::Test {};

// Runs its test once per delivery method in the instantiation below, each time with a new fixture
// and so a new connection.
class NetDelivery : public NetFixture, public ::testing::TestWithParam<DeliveryMethod> {};

TEST_P(NetDelivery, MessageArrivesWithItsMethodInBothDirections) {
  ConnectPair();
  const DeliveryMethod method = GetParam();
  // The payloads differ by direction, so a message handed back to its own sender would fail the
  // comparison below.
  const auto up = Bytes("up:" + base::EnumName(method));
  const auto down = RandomBytes(300, static_cast<uint32_t>(method));
  // Queued means only that the message was taken for sending; its arrival is what the pump below
  // waits for.
  EXPECT_EQ(clientPeer->Send(up, method), SendResult::Queued);
  EXPECT_EQ(serverPeer->Send(down, method), SendResult::Queued);
  ASSERT_TRUE(Pump([&] {
    return serverEvents->Count(Kind::Receive) == 1 && clientEvents->Count(Kind::Receive) == 1;
  }));
  const auto atServer = serverEvents->Of(Kind::Receive)[0];
  EXPECT_EQ(atServer.data, up);
  EXPECT_EQ(atServer.method, method);
  // Handles are compared by address: the event must carry the very object the test already holds,
  // not a second handle for the same connection.
  EXPECT_EQ(atServer.peer.get(), serverPeer.get());
  const auto atClient = clientEvents->Of(Kind::Receive)[0];
  EXPECT_EQ(atClient.data, down);
  EXPECT_EQ(atClient.method, method);
  EXPECT_EQ(atClient.peer.get(), clientPeer.get());
}

// The last argument turns the enum value into the test's name suffix, so a failure names the
// method rather than an index.
INSTANTIATE_TEST_SUITE_P(Methods, NetDelivery,
                         ::testing::Values(DeliveryMethod::Unreliable,
                                           DeliveryMethod::ReliableUnordered,
                                           DeliveryMethod::Sequenced,
                                           DeliveryMethod::ReliableOrdered,
                                           DeliveryMethod::ReliableSequenced),
                         [](const auto& info) { return base::EnumName(info.param); });

class NetReliable : public NetFixture, public ::testing::TestWithParam<DeliveryMethod> {};

// The order check holds for ReliableUnordered too, and ReliableSequenced may not skip any of the
// 400, so this asks the same of all three methods.
TEST_P(NetReliable, EveryMessageArrivesOnceInOrder) {
  ConnectPair();
  constexpr int kCount = 400;
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(clientPeer->Send(Bytes(std::to_string(i)), GetParam()), SendResult::Queued);
  // Waiting for at least kCount lets a duplicate end the wait and fail the exact size check below,
  // instead of showing up as a timeout.
  ASSERT_TRUE(Pump([&] { return serverEvents->Count(Kind::Receive) >= kCount; }));
  const auto messages = serverEvents->Messages();
  ASSERT_EQ(messages.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(messages[i], Bytes(std::to_string(i)));
}

INSTANTIATE_TEST_SUITE_P(ReliableMethods, NetReliable,
                         ::testing::Values(DeliveryMethod::ReliableUnordered,
                                           DeliveryMethod::ReliableOrdered,
                                           DeliveryMethod::ReliableSequenced),
                         [](const auto& info) { return base::EnumName(info.param); });

TEST_F(NetMessages, MessagesUpToTheLimitArriveWholeAndLargerOnesAreRefused) {
  auto log = std::make_shared<CapturingNetLogger>();
  // Must stay in scope until the log has been read, since the refusal lines are looked for further
  // down.
  ScopedNetLogger scoped(log);
  NetManagerSettings settings;
  settings.maxMessageSize = 64 * 1024;
  ConnectPair(settings, settings);
  // The limit is inclusive: 65536 bytes must pass and 65537 must not.
  const auto atLimit = RandomBytes(settings.maxMessageSize, 7);
  const auto over = RandomBytes(settings.maxMessageSize + 1, 8);
  for (const auto& entry : base::EnumEntries<DeliveryMethod>())
    EXPECT_EQ(clientPeer->Send(over, entry.value), SendResult::TooLarge) << entry.name;
  // One line for each of the five methods tried above, with the size that was refused: 65536 + 1 =
  // 65537.
  EXPECT_EQ(log->LinesWith("Message of 65537 bytes refused").size(), 5u);
  EXPECT_EQ(clientPeer->Send(atLimit, DeliveryMethod::ReliableOrdered), SendResult::Queued);
  // A short message behind the large one on the same ordered method. Arriving second, it shows
  // that the large one came as a single message and that none of the refused ones slipped in.
  EXPECT_EQ(clientPeer->Send(Bytes("end"), DeliveryMethod::ReliableOrdered), SendResult::Queued);
  ASSERT_TRUE(Pump([&] { return serverEvents->Count(Kind::Receive) == 2; }));
  const auto messages = serverEvents->Messages();
  // Compared inside EXPECT_TRUE so that a failure prints the size and not 64 KB of bytes.
  EXPECT_TRUE(messages[0] == atLimit) << "got " << messages[0].size() << " bytes";
  EXPECT_EQ(messages[1], Bytes("end"));
  // A refused send is an answer to the caller and must not cost the connection.
  EXPECT_EQ(clientPeer->State(), ConnectionState::Connected);
}

TEST_F(NetMessages, LargeMessageIsCarriedInFragmentsAndArrivesWhole) {
  ConnectPair();
  // 307200 bytes cannot fit in one UDP datagram, whose length field stops at 65535, so the message
  // has to be split and joined again.
  const auto big = RandomBytes(300 * 1024, 11);
  ASSERT_EQ(serverPeer->Send(big, DeliveryMethod::ReliableOrdered), SendResult::Queued);
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Receive) == 1; }));
  EXPECT_TRUE(clientEvents->Messages()[0] == big);
}

TEST_F(NetMessages, SendIsRefusedUntilAdmittedAndAfterTheEnd) {
  StartServer();
  StartClient();
  // On the server the peer counts as connected as soon as Accept returns, before the client has
  // heard of it. The handler is set before Connect so that no request can come first.
  serverEvents->onRequest = [](ConnectionRequest& request) {
    EXPECT_EQ(request.Accept()->State(), ConnectionState::Connected);
  };
  clientPeer = client->Connect("127.0.0.1", server->LocalPort(), key);
  // A send refused here is dropped, not kept for later: the first message the server sees below is
  // "ok", not "early".
  EXPECT_EQ(clientPeer->Send(Bytes("early"), DeliveryMethod::ReliableOrdered),
            SendResult::NotConnected);
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Connected) == 1; }));
  EXPECT_EQ(clientPeer->Send(Bytes("ok"), DeliveryMethod::ReliableOrdered), SendResult::Queued);
  ASSERT_TRUE(Pump([&] { return serverEvents->Count(Kind::Receive) == 1; }));
  EXPECT_EQ(serverEvents->Messages()[0], Bytes("ok"));
  // A value that names no delivery method is a caller's mistake and throws, while the refusals
  // around it are reported through SendResult.
  EXPECT_THROW(clientPeer->Send(Bytes("x"), static_cast<DeliveryMethod>(9)),
               base::ArgumentOutOfRange);
  // The handle outlives the stopped manager's connection and must still answer, with NotConnected.
  client->Stop();
  EXPECT_EQ(clientPeer->Send(Bytes("late"), DeliveryMethod::ReliableOrdered),
            SendResult::NotConnected);
}

TEST_F(NetMessages, ServerMessageRightAfterAcceptReachesTheClientAfterItsConnect) {
  StartServer();
  StartClient();
  // The first message may overtake the admission on the wire; the client still reports the
  // connection first and keeps the message.
  serverEvents->onRequest = [](ConnectionRequest& request) {
    auto peer = request.Accept();
    // Sent inside the request callback, straight after Accept. One message per method gives the
    // five receives waited for below, so none of them may be lost for arriving early.
    for (const auto& entry : base::EnumEntries<DeliveryMethod>())
      EXPECT_EQ(peer->Send(Bytes(std::string(entry.name)), entry.value), SendResult::Queued);
  };
  clientPeer = client->Connect("127.0.0.1", server->LocalPort(), key);
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Receive) == 5; }));
  EXPECT_EQ(clientEvents->events.front().kind, Kind::Connected);
}

TEST_F(NetMessages, RequestsAreNotHeldBackByALongUpdateInterval) {
  // With a minute between idle passes, only the wake-up on each request and on each datagram
  // can carry the handshake and the messages within the wait's bound.
  NetManagerSettings settings;
  settings.updateTimeMs = 60000;
  ConnectPair(settings, settings);
  // Each message waits for the one before it to be delivered, so no later traffic can push a stuck
  // one along. Twenty deliveries in a row would each cost up to a minute if one waited for the
  // idle pass.
  for (int i = 0; i < 10; ++i) {
    clientPeer->Send(Bytes("q" + std::to_string(i)), DeliveryMethod::ReliableOrdered);
    ASSERT_TRUE(
        Pump([&] { return serverEvents->Count(Kind::Receive) == static_cast<size_t>(i + 1); }));
    serverPeer->Send(Bytes("a" + std::to_string(i)), DeliveryMethod::ReliableOrdered);
    ASSERT_TRUE(
        Pump([&] { return clientEvents->Count(Kind::Receive) == static_cast<size_t>(i + 1); }));
  }
  // The disconnect has to wake the transport in the same way, or the server would hear of it too
  // late for the wait.
  clientPeer->Disconnect();
  ASSERT_TRUE(Pump([&] { return serverEvents->Count(Kind::Disconnected) == 1; }));
}

TEST_F(NetMessages, EachServerCountsTheBytesOfItsOwnDatagrams) {
  StartServer();
  StartClient();
  // The client reaches this server through a relay, which counts what the server sends.
  UdpRelay relay(server->LocalPort());
  // Connecting to the relay's port instead of the server's puts every datagram of this connection
  // through the relay's counter.
  clientPeer = client->Connect("127.0.0.1", relay.Port(), key);
  ASSERT_TRUE(Pump([&] { return serverEvents->Count(Kind::Connected) == 1; }));
  serverPeer = serverEvents->Of(Kind::Connected)[0].peer;

  // A second server in the same process with its own client.
  auto otherEvents = std::make_shared<RecordingListener>();
  otherEvents->onRequest = AcceptKey(key);
  NetManager other(otherEvents);
  ASSERT_TRUE(other.Start("127.0.0.1", 0));
  auto otherClientEvents = std::make_shared<RecordingListener>();
  NetManager otherClient(otherClientEvents);
  ASSERT_TRUE(otherClient.Start(0));
  otherClient.Connect("127.0.0.1", other.LocalPort(), key);
  // The fixture's pump does not know these two managers, so they are polled by hand within the
  // condition.
  ASSERT_TRUE(Pump([&] {
    other.PollEvents();
    otherClient.PollEvents();
    return otherClientEvents->Count(Kind::Connected) == 1;
  }));

  constexpr size_t kPayload = 100 * 1024;
  ASSERT_EQ(serverPeer->Send(RandomBytes(kPayload, 3), DeliveryMethod::ReliableOrdered),
            SendResult::Queued);
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Receive) == 1; }));
  // Above the 102400 payload bytes because headers and the handshake count too. The other server
  // has sent only its handshake traffic, so a counter shared by the whole process would break the
  // next check.
  EXPECT_GT(server->BytesSent(), kPayload);
  EXPECT_LT(other.BytesSent(), kPayload);
  EXPECT_GT(other.BytesSent(), 0u);

  // Once stopped, the count is final and equals every byte that left the server's socket.
  server->Stop();
  // Needs a wait, because the relay may still be reading datagrams that the server had already
  // sent when it stopped.
  EXPECT_TRUE(WaitUntil([&] { return relay.BytesFromTarget() == server->BytesSent(); }))
      << relay.BytesFromTarget() << " bytes relayed, " << server->BytesSent() << " counted";
}

}  // namespace
}  // namespace platform::net::testing
