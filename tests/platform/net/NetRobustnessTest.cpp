// What the transport does with peers that do not follow it: garbage datagrams, foreign ENet
// peers that skip or abuse the handshake, a server that vanishes; and the key in the log.

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/net/NetProtocol.h"
#include "platform/net/testing/CapturingNetLogger.h"
#include "platform/net/testing/UdpRelay.h"
#include "tests/platform/net/NetTestSupport.h"

namespace platform::net::testing {
namespace {

class NetRobustness : public NetFixture, public ::testing::Test {};

// ---- garbage datagrams ----

void PutBig16(std::vector<uint8_t>& out, uint32_t v) {
  // High byte first, the network order ENet uses; the cast on the next line drops all but the low
  // byte.
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Splits the value into two halves, high half first: 0x12345678 becomes 12 34 56 78.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  PutBig16(out, v >> 16);
  PutBig16(out, v & 0xFFFF);
}

// ENet keeps these flags in the top bits of the 16-bit peer ID that opens each datagram. With the
// sent-time flag set, a 16-bit time follows the ID.
constexpr uint32_t kSentTime = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
constexpr uint32_t kCompressed = ENET_PROTOCOL_HEADER_FLAG_COMPRESSED;
// Set in the command byte, above the command number, to ask the receiver for an acknowledgement.
constexpr uint8_t kAck = ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;

// Datagrams that look like ENet's at first sight and lie in their fields, and plain noise.
std::vector<std::vector<uint8_t>> GarbageDatagrams() {
  std::vector<std::vector<uint8_t>> out;
  // An empty datagram is legal in UDP, so the receiver must cope with a read of zero bytes. The
  // next one is a single byte, too short for the 16-bit peer ID.
  out.push_back({});
  out.push_back({0xFF});
  // Reads as peer ID 0x0FFF, ENet's value for a sender without a peer yet, and then ends with no
  // command.
  out.push_back({0x0F, 0xFF});
  {  // a connect with no channels and no MTU
    std::vector<uint8_t> d;
    // A connect comes from a sender that has no peer yet, hence the maximum peer ID; any other
    // value would be looked up as an existing peer.
    PutBig16(d, ENET_PROTOCOL_MAXIMUM_PEER_ID | kSentTime);
    PutBig16(d, 1234);
    d.push_back(ENET_PROTOCOL_COMMAND_CONNECT | kAck);
    d.push_back(0xFF);
    PutBig16(d, 1);
    // Eleven 32-bit words fill the connect command after its 4-byte header. All but the third are
    // all ones, which puts fields such as the channel count far outside ENet's limits.
    for (int i = 0; i < 11; ++i) PutBig32(d, i == 2 ? 0 : 0xFFFFFFFFu);
    out.push_back(d);
  }
  {  // a reliable message to peer 0 that claims more bytes than it has
    std::vector<uint8_t> d;
    PutBig16(d, kSentTime);
    PutBig16(d, 1);
    d.push_back(ENET_PROTOCOL_COMMAND_SEND_RELIABLE | kAck);
    d.push_back(4);
    PutBig16(d, 1);
    // The length field claims 60000 bytes and only 10 follow, so a receiver that believed it would
    // read past the end of the datagram.
    PutBig16(d, 60000);
    d.insert(d.end(), 10, 0x6F);
    out.push_back(d);
  }
  {  // a fragment of a 2 GB message in a million pieces
    std::vector<uint8_t> d;
    PutBig16(d, 0);
    d.push_back(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT | kAck);
    d.push_back(4);
    PutBig16(d, 1);
    PutBig16(d, 1);
    // This length agrees with the 8 bytes at the end, so the lie is in the count (0xFFFFFFFF) and
    // the total (0x7FFFFFFF). Reserving memory on their word would cost about 2 GB for one small
    // datagram.
    PutBig16(d, 8);
    PutBig32(d, 0xFFFFFFFFu);
    PutBig32(d, 0);
    PutBig32(d, 0x7FFFFFFFu);
    PutBig32(d, 0);
    d.insert(d.end(), 8, 0);
    out.push_back(d);
  }
  {  // compressed, with no compressor on the receiving side
    std::vector<uint8_t> d;
    // The flag says that the rest must be unpacked first, so the 40 bytes after it must not be
    // read as commands.
    PutBig16(d, kCompressed);
    d.insert(d.end(), 40, 0xAB);
    out.push_back(d);
  }
  // The command field is four bits wide; these are the numbers that fit the mask but lie past the
  // last command ENet defines.
  for (uint8_t command = ENET_PROTOCOL_COMMAND_COUNT; command <= ENET_PROTOCOL_COMMAND_MASK;
       ++command) {
    std::vector<uint8_t> d;
    PutBig16(d, 0);
    d.push_back(command);
    d.insert(d.end(), 12, 0);
    out.push_back(d);
  }
  out.push_back(RandomBytes(5000, 1));   // larger than ENet's receive buffer
  out.push_back(RandomBytes(60000, 2));  // near the largest datagram
  // The remainder is taken before the 1 is added, so no size is 0. Seeds 0 to 199 give sizes 1, 8,
  // 15 and so on up to 1394.
  for (uint32_t seed = 0; seed < 200; ++seed) out.push_back(RandomBytes(1 + seed * 7 % 1400, seed));
  return out;
}

void SendRaw(int port, const std::vector<std::vector<uint8_t>>& datagrams) {
  // A plain socket with a port of its own, so these datagrams come from an address that neither
  // manager is connected to.
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(s, 0);
  // Asks for a 1 MB send buffer, to give the burst of datagrams room.
  int size = 1 << 20;
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  for (const auto& d : datagrams)
    sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(s);
}

TEST_F(NetRobustness, GarbageDatagramsAreDroppedWithoutHarm) {
  // Connecting first gives both sides a live peer, so the datagrams that name peer 0 are aimed at
  // a connection that exists.
  ConnectPair();
  const auto garbage = GarbageDatagrams();
  SendRaw(server->LocalPort(), garbage);
  SendRaw(client->LocalPort(), garbage);
  // The connection carries on, and a new client is admitted as usual.
  clientPeer->Send(Bytes("still here"), DeliveryMethod::ReliableOrdered);
  serverPeer->Send(Bytes("so am I"), DeliveryMethod::ReliableOrdered);
  auto laterEvents = std::make_shared<RecordingListener>();
  NetManager later(laterEvents);
  ASSERT_TRUE(later.Start(0));
  later.Connect("127.0.0.1", server->LocalPort(), key);
  // Pump drives only the fixture's managers, so the extra client is polled here.
  ASSERT_TRUE(Pump([&] {
    later.PollEvents();
    return laterEvents->Count(Kind::Connected) == 1 && serverEvents->Count(Kind::Receive) == 1 &&
           clientEvents->Count(Kind::Receive) == 1;
  }));
  EXPECT_EQ(serverEvents->Messages()[0], Bytes("still here"));
  EXPECT_EQ(clientEvents->Messages()[0], Bytes("so am I"));
  // Nothing but the two admissions and the message: no request, error or message of the noise.
  EXPECT_EQ(serverEvents->Count(Kind::ConnectionRequest), 2u);
  EXPECT_EQ(serverEvents->Count(Kind::Connected), 2u);
  EXPECT_EQ(serverEvents->Count(Kind::NetworkError), 0u);
  EXPECT_EQ(serverEvents->Count(Kind::Disconnected), 0u);
  // The client's whole history: its Connected event and the one message.
  EXPECT_EQ(clientEvents->events.size(), 2u);
  EXPECT_EQ(server->ConnectedPeersCount(), 2);
}

// ---- foreign ENet peers ----

// An ENet host driven by the test itself, playing a peer that knows ENet but not the
// transport's handshake (or abuses it).
class ForeignHost {
 public:
  ForeignHost() {
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    // Port 0 lets the system choose a free one; ENet then reads the bound address back, which is
    // where Port gets its number.
    address.port = 0;
    // Room for four peers, with the transport's own channel count; the two zeros set no bandwidth
    // limit.
    m_host = enet_host_create(&address, 4, wire::kChannelCount, 0, 0);
  }
  // Creation may have failed, which Ok reports, so the pointer is checked first. Peers handed out
  // by Connect belong to the host and die with it.
  ~ForeignHost() {
    if (m_host) enet_host_destroy(m_host);
  }
  // A copy would share the raw host pointer and destroy it twice.
  ForeignHost(const ForeignHost&) = delete;
  ForeignHost& operator=(const ForeignHost&) = delete;

  bool Ok() const { return m_host != nullptr; }
  int Port() const { return m_host->address.port; }

  // Only starts the connection: it completes while Until services the host, and then appears in
  // `connected`.
  ENetPeer* Connect(int port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    return enet_host_connect(m_host, &address, wire::kChannelCount, 0);
  }

  // ENet copies the bytes into the packet, so a temporary vector is fine. The flush puts the
  // packet on the wire at once instead of at the next service call.
  void Send(ENetPeer* peer, uint8_t channel, const std::vector<uint8_t>& bytes) {
    enet_peer_send(peer, channel,
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(m_host);
  }

  // Services the host (and runs `alongside`) until `done` holds; bounded.
  bool Until(const std::function<bool()>& done, const std::function<void()>& alongside = {}) {
    // Each round takes in all waiting ENet events, then runs `alongside`, then tests `done`, so
    // the condition sees the results of that same round. The manager under test must be polled in
    // `alongside`, as nothing else here does it.
    return WaitUntil([&] {
      ENetEvent event;
      while (enet_host_service(m_host, &event, 0) > 0) Record(event);
      if (alongside) alongside();
      return done();
    });
  }

  // Until everything sent to the peer is acknowledged.
  bool UntilAcknowledged(ENetPeer* peer, const std::function<void()>& alongside = {}) {
    return Until(
        [&] {
          // The first list holds commands not yet sent, the second those sent but not
          // acknowledged. Both empty means that the other ENet host has the data, not that the
          // manager's listener has been polled since.
          return enet_list_empty(&peer->outgoingCommands) &&
                 enet_list_empty(&peer->sentReliableCommands);
        },
        alongside);
  }

  struct Received {
    uint8_t channel;
    std::vector<uint8_t> bytes;
  };
  std::vector<Received> received;
  // Borrowed pointers, owned by the ENet host.
  std::vector<ENetPeer*> connected;
  std::vector<uint32_t> disconnects;  // their data

 private:
  void Record(const ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected.push_back(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        // The bytes are copied out because the packet, which ENet hands over to the receiver, is
        // destroyed straight after.
        received.push_back(
            {event.channelID, std::vector<uint8_t>(event.packet->data,
                                                   event.packet->data + event.packet->dataLength)});
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        disconnects.push_back(event.data);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  ENetHost* m_host = nullptr;
};

// One type byte followed by the raw key, with no length or terminator: a 3-character key gives 4
// bytes. Built by hand so that the tests check the wire format independently of the transport.
std::vector<uint8_t> ConnectRequest(const std::string& key) {
  std::vector<uint8_t> out;
  out.reserve(key.size() + 1);
  out.push_back(wire::kConnectRequest);
  for (char ch : key) out.push_back(static_cast<uint8_t>(ch));
  return out;
}

TEST_F(NetRobustness, ServerIgnoresWhatAForeignClientSendsOutsideTheHandshake) {
  StartServer();
  ForeignHost foreign;
  ASSERT_TRUE(foreign.Ok());
  ENetPeer* peer = foreign.Connect(server->LocalPort());
  auto pollServer = [&] { server->PollEvents(); };
  // Connected here means ENet's own handshake only; the transport has not admitted anyone yet.
  ASSERT_TRUE(foreign.Until([&] { return foreign.connected.size() == 1; }, pollServer));

  // Before the key: unknown and misdirected control messages, and an application message.
  foreign.Send(peer, wire::kControlChannel, {});
  foreign.Send(peer, wire::kControlChannel, {0x7F, 1, 2});
  foreign.Send(peer, wire::kControlChannel, {wire::kConnectAccept});
  foreign.Send(peer, wire::ChannelOf(DeliveryMethod::ReliableOrdered), Bytes("early"));
  ASSERT_TRUE(foreign.UntilAcknowledged(peer, pollServer));
  // Acknowledgement shows only that the data reached the server's ENet host, so one more poll
  // gives any wrongly queued event the chance to appear.
  server->PollEvents();
  EXPECT_TRUE(serverEvents->events.empty());

  foreign.Send(peer, wire::kControlChannel, ConnectRequest(key));
  ASSERT_TRUE(foreign.Until([&] { return foreign.received.size() == 1; }, pollServer));
  EXPECT_EQ(foreign.received[0].channel, wire::kControlChannel);
  // The answer is exactly one byte. The connection also survived the messages above, since the key
  // is still accepted on it.
  EXPECT_EQ(foreign.received[0].bytes, std::vector<uint8_t>{wire::kConnectAccept});
  ASSERT_EQ(serverEvents->events.size(), 2u);
  EXPECT_EQ(serverEvents->events[0].key, key);
  EXPECT_EQ(serverEvents->events[1].kind, Kind::Connected);

  // After admission: a second request and an unknown control message change nothing.
  foreign.Send(peer, wire::kControlChannel, ConnectRequest(key));
  foreign.Send(peer, wire::kControlChannel, {0x7F});
  foreign.Send(peer, wire::ChannelOf(DeliveryMethod::ReliableOrdered), Bytes("hello"));
  ASSERT_TRUE(foreign.Until([&] { return serverEvents->Count(Kind::Receive) == 1; }, pollServer));
  EXPECT_EQ(serverEvents->Messages()[0], Bytes("hello"));
  // The request, the Connected event and "hello" make three; the repeated request raised no second
  // one.
  EXPECT_EQ(serverEvents->events.size(), 3u);
  EXPECT_EQ(server->ConnectedPeersCount(), 1);
}

TEST_F(NetRobustness, ForeignClientThatNeverSendsItsKeyIsDropped) {
  NetManagerSettings settings;
  // Also bounds how long the server waits for a key. The foreign host keeps being serviced and so
  // answers ENet, which means that the drop must come from the transport.
  settings.disconnectTimeoutMs = 300;
  StartServer(settings);
  ForeignHost foreign;
  ASSERT_TRUE(foreign.Ok());
  foreign.Connect(server->LocalPort());
  ASSERT_TRUE(foreign.Until([&] { return foreign.disconnects.size() == 1; },
                            [&] { server->PollEvents(); }));
  EXPECT_EQ(foreign.connected.size(), 1u);
  EXPECT_EQ(foreign.disconnects[0], wire::DisconnectData(DisconnectReason::InvalidProtocol));
  // The application never hears of a peer that did not send a key: no request, no disconnect.
  EXPECT_TRUE(serverEvents->events.empty());
}

struct ForeignServerCase {
  const char* name;
  bool admitByMessage;  // else by the ConnectAccept control message
  // The raw value given to ENet's disconnect; `reason` is what the client must make of it.
  uint32_t disconnectData;
  DisconnectReason reason;
};

void PrintTo(const ForeignServerCase& c, std::ostream* os) {
  *os << c.name;
}

class NetForeignServer : public NetFixture, public ::testing::TestWithParam<ForeignServerCase> {};

TEST_P(NetForeignServer, ClientWaitsForAdmissionAndReadsTheDisconnectReason) {
  const auto& c = GetParam();
  StartClient();
  ForeignHost foreign;
  ASSERT_TRUE(foreign.Ok());
  clientPeer = client->Connect("127.0.0.1", foreign.Port(), key);
  auto pollClient = [&] { client->PollEvents(); };
  // The client sends its key unprompted once ENet has connected, so the foreign server needs only
  // to listen.
  ASSERT_TRUE(foreign.Until([&] { return foreign.received.size() == 1; }, pollClient));
  EXPECT_EQ(foreign.received[0].channel, wire::kControlChannel);
  EXPECT_EQ(foreign.received[0].bytes, ConnectRequest(key));
  ENetPeer* peer = foreign.connected.at(0);

  // Misdirected and unknown control messages do not admit the client.
  foreign.Send(peer, wire::kControlChannel, {});
  foreign.Send(peer, wire::kControlChannel, {0x7F});
  foreign.Send(peer, wire::kControlChannel, ConnectRequest(key));
  // An accept with one byte too many must not count: the message has to be the single type byte.
  foreign.Send(peer, wire::kControlChannel, {wire::kConnectAccept, 0});
  ASSERT_TRUE(foreign.UntilAcknowledged(peer, pollClient));
  // A first application message admits the client as well as an accept does, since a server's data
  // may overtake its accept on another channel.
  if (c.admitByMessage)
    foreign.Send(peer, wire::ChannelOf(DeliveryMethod::Sequenced), Bytes("first"));
  else
    foreign.Send(peer, wire::kControlChannel, {wire::kConnectAccept});
  ASSERT_TRUE(foreign.Until([&] { return clientEvents->Count(Kind::Connected) == 1; }, pollClient));
  EXPECT_EQ(clientEvents->events[0].kind, Kind::Connected);
  if (c.admitByMessage) {
    // The message that admitted the client is not used up by doing so; it is delivered right after
    // the Connected event.
    ASSERT_EQ(clientEvents->events.size(), 2u);
    EXPECT_EQ(clientEvents->events[1].data, Bytes("first"));
    EXPECT_EQ(clientEvents->events[1].method, DeliveryMethod::Sequenced);
  } else {
    EXPECT_EQ(clientEvents->events.size(), 1u);
  }

  enet_peer_disconnect(peer, c.disconnectData);
  ASSERT_TRUE(
      foreign.Until([&] { return clientEvents->Count(Kind::Disconnected) == 1; }, pollClient));
  EXPECT_EQ(clientEvents->Of(Kind::Disconnected)[0].info.reason, c.reason);
}

// Data with the tag is read as a reason: 99 names none, so it becomes InvalidProtocol. Data
// without the tag, such as 0, becomes Timeout.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetForeignServer,
    ::testing::Values(
        ForeignServerCase{"AdmittedByControlClosedByRemote", false,
                          wire::DisconnectData(DisconnectReason::RemoteConnectionClose),
                          DisconnectReason::RemoteConnectionClose},
        ForeignServerCase{"AdmittedByMessageRejectedLater", true,
                          wire::DisconnectData(DisconnectReason::ConnectionRejected),
                          DisconnectReason::ConnectionRejected},
        ForeignServerCase{"UnknownTaggedReason", false, wire::kReasonTag | 99u,
                          DisconnectReason::InvalidProtocol},
        ForeignServerCase{"UntaggedDataReadsAsTimeout", false, 0u, DisconnectReason::Timeout}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a server that vanishes ----

TEST_F(NetRobustness, LostServerIsATimeoutOnBothSides) {
  NetManagerSettings settings;
  settings.disconnectTimeoutMs = 500;
  StartServer(settings);
  StartClient(settings);
  // The relay stands between the two so that the path can be cut while both managers keep running.
  UdpRelay relay(server->LocalPort());
  clientPeer = client->Connect("127.0.0.1", relay.Port(), key);
  ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Connected) == 1; }));
  // Neither side gets a goodbye from here on, so each has to notice the silence by itself, within
  // its 500 ms limit.
  relay.SetDropping(true);
  ASSERT_TRUE(Pump([&] {
    return clientEvents->Count(Kind::Disconnected) == 1 &&
           serverEvents->Count(Kind::Disconnected) == 1;
  }));
  const auto atClient = clientEvents->Of(Kind::Disconnected)[0].info;
  EXPECT_EQ(atClient.reason, DisconnectReason::Timeout);
  EXPECT_EQ(atClient.socketError, SocketError::TimedOut);
  EXPECT_EQ(serverEvents->Of(Kind::Disconnected)[0].info.reason, DisconnectReason::Timeout);
  EXPECT_EQ(clientPeer->State(), ConnectionState::Disconnected);
  EXPECT_EQ(server->ConnectedPeersCount(), 0);
}

// ---- the key in the log ----

TEST_F(NetRobustness, NoLogLineCarriesAConnectionKey) {
  auto log = std::make_shared<CapturingNetLogger>();
  {
    // Installed before the connection is made, so that the lines about the accepted key are
    // captured too.
    ScopedNetLogger scoped(log);
    NetManagerSettings settings;
    settings.disconnectTimeoutMs = 300;
    settings.maxMessageSize = 4096;
    const std::string wrongKey = MakeKey();
    ConnectPair(settings, settings);
    // Refused, unresolvable, too long and never-admitted attempts, with either key.
    auto refused = client->Connect("127.0.0.1", server->LocalPort(), wrongKey);
    // The .invalid domain is reserved and never resolves, which brings out the log line about a
    // failed lookup.
    client->Connect("nosuchhost.invalid", 5000, key);
    // The key alone is longer than the 4096-byte message limit set above.
    client->Connect("127.0.0.1", server->LocalPort(), wrongKey + std::string(5000, 'x'));
    // Every request polled from here on finds no handler on the listener.
    serverEvents->onRequest = nullptr;
    client->Connect("127.0.0.1", server->LocalPort(), key);
    // One for each of the four attempts; the name that cannot be resolved also ends in a
    // Disconnected event.
    ASSERT_TRUE(Pump([&] { return clientEvents->Count(Kind::Disconnected) == 4; }));
    // 5000 bytes against a limit of 4096, so this send adds a refusal line to the log.
    clientPeer->Send(RandomBytes(5000, 1), DeliveryMethod::ReliableOrdered);
    ForeignHost foreign;
    foreign.Connect(server->LocalPort());
    ASSERT_TRUE(foreign.Until([&] { return foreign.disconnects.size() == 1; },
                              [&] { server->PollEvents(); }));
    // Both are stopped before the log is read, so that the lines written while stopping are
    // searched as well.
    server->Stop();
    client->Stop();
    const auto lines = log->Lines();
    // These three checks show that the paths of interest did write to the log; without them an
    // empty log would pass the search below.
    EXPECT_FALSE(log->LinesWith("Connecting to 127.0.0.1:").empty());
    EXPECT_FALSE(log->LinesWith("refused").empty());
    EXPECT_FALSE(log->LinesWith("Cannot resolve").empty());
    for (const auto& line : lines) {
      // Searched as a substring, so a key inside a longer line or a longer key is found too.
      EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find(wrongKey), std::string::npos) << line.text;
    }
  }
}

}  // namespace
}  // namespace platform::net::testing
