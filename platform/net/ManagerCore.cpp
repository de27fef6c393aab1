/*
 * Runs ENet connections on one network thread and lets other threads use them through two queues.
 * Connect, Send, Disconnect, Accept and Reject check and change peer state, then push commands and
 * wake the thread through an eventfd; the thread runs them, services the host and queues events
 * that PopEvent hands out. Only the network thread touches m_host, m_links and m_natives once it
 * runs, while state changes and the connected count are guarded by m_eventsMutex. Start must
 * succeed before connections are made, and Stop joins the thread before it releases what is left.
 */
#include "platform/net/ManagerCore.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/Failure.h"
#include "platform/net/NetDebug.h"
#include "platform/net/NetProtocol.h"

namespace platform::net::detail {

namespace {

void EnsureEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) NetDebug::Write(NetLogLevel::Error, "ENet failed to initialise");
  });
}

// Resolves a host name or dotted address to an IPv4 address in network order.
bool ResolveIpv4(const std::string& address, uint32_t& host, std::string& dotted) {
  // Refused here, so an empty name never reaches the lookup.
  if (address.empty()) return false;
  addrinfo hints{};
  // Only IPv4 is asked for, because the result has to fit the 32-bit host field of an ENetAddress;
  // of several addresses found, the first is used.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
    if (result != nullptr) freeaddrinfo(result);
    return false;
  }
  const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  host = in->sin_addr.s_addr;
  freeaddrinfo(result);
  char text[INET_ADDRSTRLEN] = {};
  in_addr addr{};
  addr.s_addr = host;
  inet_ntop(AF_INET, &addr, text, sizeof text);
  dotted = text;
  return true;
}

// ENet keeps the host in network byte order, as inet_ntop wants it, but the port in host byte
// order, so the port is not swapped.
NetEndPoint EndPointOf(const ENetAddress& address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr addr{};
  addr.s_addr = address.host;
  inet_ntop(AF_INET, &addr, text, sizeof text);
  return NetEndPoint{text, static_cast<int>(address.port)};
}

bool IsOneOf(ConnectionState state, std::initializer_list<ConnectionState> states) {
  for (auto s : states)
    if (s == state) return true;
  return false;
}

struct PacketDeleter {
  void operator()(ENetPacket* packet) const { enet_packet_destroy(packet); }
};

}  // namespace

ManagerCore::ManagerCore(NetManagerSettings settings) : m_settings(settings) {}

ManagerCore::~ManagerCore() {
  Stop();
  // Closed only after Stop has joined the thread that polls this descriptor.
  if (m_wakeFd >= 0) close(m_wakeFd);
}

// Returns true only once the socket is bound. A failed start sets m_stopped, after which Connect
// returns null and Send answers NotConnected.
bool ManagerCore::Start(const std::string& bindAddress, int port) {
  // Port 0 is allowed and leaves the choice to the system. The peer limit is ENet's own:
  // enet_host_create fails above it.
  const bool valid = m_settings.disconnectTimeoutMs >= 1 && m_settings.updateTimeMs >= 1 &&
                     m_settings.maxMessageSize >= 1 && m_settings.maxPeers >= 1 &&
                     m_settings.maxPeers <= ENET_PROTOCOL_MAXIMUM_PEER_ID && port >= 0 &&
                     port <= 65535;
  if (!valid) {
    NetDebug::Write(NetLogLevel::Error, "Connection manager settings out of range; not started");
    m_stopped = true;
    return false;
  }
  m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_wakeFd < 0) {
    NetDebug::Write(NetLogLevel::Error, "Cannot create the network thread's wake-up descriptor");
    m_stopped = true;
    return false;
  }
  std::promise<bool> started;
  auto result = started.get_future();
  m_thread = std::thread([this, bindAddress, port, &started] { Run(bindAddress, port, &started); });
  // Blocks until Run has bound its socket or given up. The promise lives on this stack, so Run may
  // not touch it after setting the value; the local end point is written before that and is
  // therefore visible to the caller from here on.
  if (!result.get()) {
    m_thread.join();
    m_stopped = true;
    return false;
  }
  return true;
}

void ManagerCore::Stop() {
  // Concurrent calls take turns: a later one finds the thread already joined and little left to
  // release.
  std::lock_guard stopLock(m_stopMutex);
  m_stopped = true;
  {
    // Setting the flag under the command lock splits commands cleanly: one pushed earlier is still
    // found by Shutdown, one pushed later is refused by PushCommand.
    std::lock_guard lock(m_commandsMutex);
    m_stopRequested = true;
  }
  // Wakes a thread sleeping in WaitForWork, which could otherwise sleep for up to updateTimeMs
  // more. The descriptor is negative when Start never created it.
  if (m_wakeFd >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(m_wakeFd, &one, sizeof one);
  }
  if (m_thread.joinable()) m_thread.join();

  // The owner's data on the handles is released here, on the stopping thread.
  std::deque<QueuedEvent> dropped;
  {
    // The queue is swapped out so that the tags are released without the event lock held. These
    // events are never delivered, as PopEvent returns false once m_stopped is set.
    std::lock_guard lock(m_eventsMutex);
    dropped.swap(m_events);
  }
  for (auto& event : dropped)
    if (event.peer) event.peer->SetTag({});
  // Filled by Shutdown on the network thread; reading it without a lock relies on the join above.
  for (auto& peer : m_closedAtStop) peer->SetTag({});
  m_closedAtStop.clear();
}

// Used both by Connect on the caller's thread and by OnConnect on the network thread. The weak
// back reference is empty unless a shared_ptr owns this manager.
std::shared_ptr<NetPeer> ManagerCore::NewPeer(NetEndPoint endPoint, ConnectionState state) {
  return std::make_shared<NetPeer>(m_nextPeerId++, std::move(endPoint), state, weak_from_this());
}

// Moves a peer to `to` only if its present state is in `from`, and returns the previous state, or
// nothing if it was not. State, connected count and event change under one lock, so a reader of
// the queue never sees an event ahead of its state. With three peers connected, Connected to
// Disconnected leaves two, while Outgoing to Disconnected leaves three. The event is moved from
// only on success.
std::optional<ConnectionState> ManagerCore::Transition(NetPeer& peer,
                                                       std::initializer_list<ConnectionState> from,
                                                       ConnectionState to, QueuedEvent* event) {
  std::lock_guard lock(m_eventsMutex);
  const ConnectionState previous = peer.m_state.load();
  if (!IsOneOf(previous, from)) return std::nullopt;
  peer.m_state.store(to);
  if (previous == ConnectionState::Connected && to != ConnectionState::Connected)
    --m_connectedPeers;
  if (previous != ConnectionState::Connected && to == ConnectionState::Connected)
    ++m_connectedPeers;
  if (event != nullptr) m_events.push_back(std::move(*event));
  return previous;
}

void ManagerCore::PushEvent(QueuedEvent event) {
  std::lock_guard lock(m_eventsMutex);
  m_events.push_back(std::move(event));
}

// Hands a command to the network thread; false means that stopping has begun and the command was
// not taken. Callers then have to settle the peer's state themselves, since nothing will run for
// it.
bool ManagerCore::PushCommand(Command command) {
  {
    std::lock_guard lock(m_commandsMutex);
    if (m_stopRequested) return false;
    m_commands.push_back(std::move(command));
  }
  // Written after the lock is released. The eventfd keeps its count, so a wake-up sent before the
  // thread reaches poll is not lost: that poll returns at once.
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(m_wakeFd, &one, sizeof one);
  return true;
}

bool ManagerCore::PopEvent(QueuedEvent& out) {
  std::lock_guard lock(m_eventsMutex);
  if (m_stopped || m_events.empty()) return false;
  out = std::move(m_events.front());
  m_events.pop_front();
  return true;
}

size_t ManagerCore::QueuedEventCount() const {
  std::lock_guard lock(m_eventsMutex);
  return m_events.size();
}

// Returns null only when the manager is stopped. Any other failure gives a peer in state
// Disconnected, with the reason queued as an event unless the manager began stopping meanwhile.
// The name lookup runs on the calling thread and may block it.
std::shared_ptr<NetPeer> ManagerCore::Connect(const std::string& address, int port,
                                              const std::string& key) {
  if (m_stopped) return nullptr;
  NetEndPoint endPoint{address, port};
  uint32_t host = 0;
  std::string dotted;
  // The range is tested first, so port 70000 causes no lookup and is reported as
  // AddressNotAvailable, while an unknown name gives HostNotFound.
  if (port < 0 || port > 65535 || !ResolveIpv4(address, host, dotted)) {
    NetDebug::Write(NetLogLevel::Warning, "Cannot resolve host " + endPoint.ToString());
    auto peer = NewPeer(endPoint, ConnectionState::Disconnected);
    QueuedEvent event;
    event.kind = QueuedEvent::Kind::Disconnected;
    event.peer = peer;
    event.info = {DisconnectReason::HostUnreachable, port < 0 || port > 65535
                                                         ? SocketError::AddressNotAvailable
                                                         : SocketError::HostNotFound};
    PushEvent(std::move(event));
    return peer;
  }
  endPoint.address = dotted;
  auto peer = NewPeer(endPoint, ConnectionState::Outgoing);
  QueuedEvent failed;
  failed.kind = QueuedEvent::Kind::Disconnected;
  failed.peer = peer;
  // The extra byte is the kConnectRequest that OnConnect puts before the key. With a largest
  // message of 1024, a key of 1023 bytes still fits and one of 1024 is refused.
  if (key.size() + 1 > m_settings.maxMessageSize) {
    NetDebug::Write(
        NetLogLevel::Error,
        "Connection key longer than the largest message; not connecting to " + endPoint.ToString());
    failed.info = {DisconnectReason::ConnectionFailed, SocketError::MessageSize};
    Transition(*peer, {ConnectionState::Outgoing}, ConnectionState::Disconnected, &failed);
    return peer;
  }
  Command command;
  command.kind = Command::Kind::Connect;
  command.peer = peer;
  command.host = host;
  command.port = static_cast<uint16_t>(port);
  command.data.assign(key.begin(), key.end());
  // Fails only while stopping. No event is queued because PopEvent no longer delivers any.
  if (!PushCommand(std::move(command))) {
    Transition(*peer, {ConnectionState::Outgoing}, ConnectionState::Disconnected);
    return peer;
  }
  NetDebug::Write(NetLogLevel::Info, "Connecting to " + endPoint.ToString());
  return peer;
}

// Copies the data into a command, so the caller may reuse its buffer on return. Queued means only
// that the network thread will get the message: it is dropped there if the link has ended by then.
// Size is checked before state, so an oversized message gives TooLarge even on a closed peer.
SendResult ManagerCore::Send(NetPeer& peer, std::span<const uint8_t> data, DeliveryMethod method) {
  if (data.size() > m_settings.maxMessageSize) {
    NetDebug::Write(NetLogLevel::Error, "Message of " + std::to_string(data.size()) +
                                            " bytes refused: the largest message is " +
                                            std::to_string(m_settings.maxMessageSize) + " bytes");
    return SendResult::TooLarge;
  }
  if (m_stopped || peer.State() != ConnectionState::Connected) return SendResult::NotConnected;
  Command command;
  command.kind = Command::Kind::Send;
  // The shared reference keeps the handle alive until the command has run.
  command.peer = peer.shared_from_this();
  command.method = method;
  command.data.assign(data.begin(), data.end());
  return PushCommand(std::move(command)) ? SendResult::Queued : SendResult::NotConnected;
}

// Ends a connection in two steps: the state becomes ShutdownRequested here, and the network thread
// later closes the link and sets Disconnected. A second call finds ShutdownRequested and does
// nothing, so the listener hears of the end once.
void ManagerCore::Disconnect(NetPeer& peer) {
  auto self = peer.shared_from_this();
  QueuedEvent event;
  event.kind = QueuedEvent::Kind::Disconnected;
  event.peer = self;
  event.info = {DisconnectReason::DisconnectPeerCalled, SocketError::Success};
  std::optional<ConnectionState> previous;
  {
    // An admitted or connecting peer's disconnect is reported at once; a peer still waiting for
    // admission was never reported to the listener, so its end is not either.
    std::lock_guard lock(m_eventsMutex);
    if (m_stopped) return;
    previous = peer.m_state.load();
    if (!IsOneOf(*previous, {ConnectionState::Outgoing, ConnectionState::Incoming,
                             ConnectionState::Connected}))
      return;
    // Done by hand instead of through Transition, because whether the event is queued depends on
    // the previous state, which must be read under the same lock.
    peer.m_state.store(ConnectionState::ShutdownRequested);
    if (*previous == ConnectionState::Connected) --m_connectedPeers;
    if (*previous != ConnectionState::Incoming) m_events.push_back(std::move(event));
  }
  Command command;
  command.kind = Command::Kind::Disconnect;
  command.peer = self;
  if (!PushCommand(std::move(command)))
    Transition(peer, {ConnectionState::ShutdownRequested}, ConnectionState::Disconnected);
}

// Admits a peer that is waiting for a decision; null means it had already left the Incoming state,
// for example because the other side went away, or that the manager is stopping.
std::shared_ptr<NetPeer> ManagerCore::Accept(const std::shared_ptr<NetPeer>& peer) {
  if (m_stopped) return nullptr;
  QueuedEvent event;
  event.kind = QueuedEvent::Kind::Connected;
  event.peer = peer;
  // The Connected event is queued together with the state. OnReceive queues messages only for a
  // connected peer, so the listener hears of the connection before its first message.
  if (!Transition(*peer, {ConnectionState::Incoming}, ConnectionState::Connected, &event))
    return nullptr;
  Command command;
  command.kind = Command::Kind::Accept;
  command.peer = peer;
  if (!PushCommand(std::move(command))) {
    Transition(*peer, {ConnectionState::Connected}, ConnectionState::Disconnected);
    return nullptr;
  }
  return peer;
}

// No event is queued, since the listener was never told of a connection. The state is already
// Disconnected when ENet later reports the end, and OnDisconnect then stays silent. A refused
// command needs no handling: Shutdown closes the link.
void ManagerCore::Reject(const std::shared_ptr<NetPeer>& peer) {
  if (!Transition(*peer, {ConnectionState::Incoming}, ConnectionState::Disconnected)) return;
  Command command;
  command.kind = Command::Kind::Reject;
  command.peer = peer;
  PushCommand(std::move(command));
}

// ---- network thread ----

void ManagerCore::Run(const std::string& bindAddress, int port, std::promise<bool>* started) {
  EnsureEnet();
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = static_cast<enet_uint16>(port);
  const std::string where = (bindAddress.empty() ? "*" : bindAddress) + ":" + std::to_string(port);
  if (!bindAddress.empty()) {
    std::string dotted;
    uint32_t host = 0;
    if (!ResolveIpv4(bindAddress, host, dotted)) {
      NetDebug::Write(NetLogLevel::Error,
                      "Cannot bind a UDP socket on " + where + ": the address does not resolve");
      started->set_value(false);
      return;
    }
    address.host = host;
  }
  errno = 0;
  m_host = enet_host_create(&address, static_cast<size_t>(m_settings.maxPeers), wire::kChannelCount,
                            0, 0);
  if (m_host == nullptr) {
    // Saved before the logging below, which may overwrite errno.
    const int err = errno;
    NetDebug::Write(NetLogLevel::Error, "Cannot bind a UDP socket on " + where + ": " +
                                            base::EnumName(SocketErrorFromErrno(err)));
    started->set_value(false);
    return;
  }
  // ENet then refuses to send a larger packet, which also covers control messages.
  m_host->maximumPacketSize = m_settings.maxMessageSize;
  // Read from the host and not from the arguments, and written before the promise is set, so that
  // Start's caller can use it.
  m_localEndPoint = EndPointOf(m_host->address);
  m_localPort = static_cast<int>(m_host->address.port);
  started->set_value(true);  // `started` is gone from here on

  // Commands run before the host is serviced, so a message queued before this turn can leave in
  // the same turn. Resend waits are bounded after servicing, because that is where ENet sets and
  // doubles them. The flag is tested again before waiting, so a stop request does not begin
  // another wait.
  while (!m_stopRequested) {
    RunCommands();
    ServiceHost();
    BoundResendWaits();
    CheckDeadlines();
    UpdateStats();
    AddSentBytes();
    if (m_stopRequested) break;
    WaitForWork();
  }
  Shutdown();
}

void ManagerCore::RunCommands() {
  std::vector<Command> batch;
  {
    std::lock_guard lock(m_commandsMutex);
    // Taking the whole batch at once keeps its order and leaves the lock free while ENet works, so
    // callers of PushCommand are not held up.
    batch.swap(m_commands);
  }
  for (auto& command : batch) RunCommand(command);
}

void ManagerCore::RunCommand(Command& command) {
  NetPeer& peer = *command.peer;
  const auto timeout = static_cast<enet_uint32>(m_settings.disconnectTimeoutMs);
  switch (command.kind) {
    case Command::Kind::Connect: {
      // The Disconnect command queued behind this one finds no native peer and sets the final
      // state.
      if (peer.State() != ConnectionState::Outgoing) return;  // disconnected before it began
      ENetAddress address{};
      address.host = command.host;
      address.port = command.port;
      ENetPeer* native = enet_host_connect(m_host, &address, wire::kChannelCount, 0);
      if (native == nullptr) {
        NetDebug::Write(NetLogLevel::Warning,
                        "No free connection slot to connect to " + peer.EndPoint().ToString());
        QueuedEvent event;
        event.kind = QueuedEvent::Kind::Disconnected;
        event.peer = command.peer;
        event.info = {DisconnectReason::ConnectionFailed, SocketError::TooManyOpenSockets};
        Transition(peer, {ConnectionState::Outgoing}, ConnectionState::Disconnected, &event);
        return;
      }
      // With equal minimum and maximum, the number of resend attempts no longer matters: ENet
      // gives up once a reliable command has gone unacknowledged for the time-out.
      enet_peer_timeout(native, ENET_PEER_TIMEOUT_LIMIT, timeout, timeout);
      Link link;
      link.peer = command.peer;
      link.stage = Link::Stage::AwaitingTransport;
      // One deadline covers both the transport and the admission, as OnConnect does not renew it:
      // with 5000 ms, a transport that is up after 3000 ms leaves 2000 ms for the accept.
      link.deadline = Clock::now() + std::chrono::milliseconds(m_settings.disconnectTimeoutMs);
      link.key = std::move(command.data);
      // The two maps mirror each other, from native peer to link and from peer id to native peer;
      // Unlink removes both entries.
      m_links[native] = std::move(link);
      m_natives[peer.Id()] = native;
      return;
    }
    case Command::Kind::Send: {
      ENetPeer* native = NativeOf(peer);
      // The link ended after the message was queued, so the message is dropped without a report.
      if (native == nullptr) return;
      SendNative(native, wire::ChannelOf(command.method), wire::PacketFlagsOf(command.method),
                 command.data);
      return;
    }
    case Command::Kind::Disconnect:
    case Command::Kind::Reject: {
      const bool reject = command.kind == Command::Kind::Reject;
      ENetPeer* native = NativeOf(peer);
      // The connection never began or has already gone, so no ENet event will follow and the state
      // is settled here. For a rejected peer this changes nothing, because Reject has already set
      // Disconnected.
      if (native == nullptr) {
        Transition(peer, {ConnectionState::ShutdownRequested}, ConnectionState::Disconnected);
        return;
      }
      // Closing has no deadline in CheckDeadlines. The link stays until ENet reports the
      // disconnect and OnDisconnect removes it.
      m_links[native].stage = Link::Stage::Closing;
      enet_peer_disconnect(native,
                           wire::DisconnectData(reject ? DisconnectReason::ConnectionRejected
                                                       : DisconnectReason::RemoteConnectionClose));
      // ENet resets a peer that is not yet connected at once and raises no event for it, so
      // OnDisconnect would never clean up this link.
      if (native->state == ENET_PEER_STATE_DISCONNECTED) {  // it was still connecting: gone now
        Transition(peer, {ConnectionState::ShutdownRequested}, ConnectionState::Disconnected);
        Unlink(native);
      }
      return;
    }
    case Command::Kind::Accept: {
      ENetPeer* native = NativeOf(peer);
      if (native == nullptr) return;
      Link& link = m_links[native];
      // The stage has moved on, for instance to Closing, and an accept must no longer be sent.
      if (link.stage != Link::Stage::Requested) return;
      link.stage = Link::Stage::Open;
      const uint8_t accept = wire::kConnectAccept;
      SendNative(native, wire::kControlChannel, ENET_PACKET_FLAG_RELIABLE,
                 std::span<const uint8_t>(&accept, 1));
      return;
    }
  }
}

void ManagerCore::ServiceHost() {
  ENetEvent event;
  int oversized = 0;
  for (;;) {
    // Cleared on every pass, so that a number left by an earlier call is not mistaken for this
    // failure.
    errno = 0;
    const int result = enet_host_service(m_host, &event, 0);
    if (result > 0) {
      OnEnetEvent(event);
      continue;
    }
    if (result == 0) {
      // A datagram that left the socket clears the memory of the last error.
      if (m_host->totalSentPackets != m_lastSentPackets) m_lastSocketError = 0;
      m_lastSentPackets = m_host->totalSentPackets;
      return;
    }
    // ENet fails without an error number only for a datagram larger than its receive buffer,
    // which it has read and discarded: anyone can send one, so it is no socket error.
    if (errno == 0 && ++oversized < 256) {
      NetDebug::Write(NetLogLevel::Trace, "Oversized datagram dropped");
      continue;
    }
    ReportSocketError(errno);
    return;
  }
}

void ManagerCore::OnEnetEvent(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      OnConnect(event.peer);
      return;
    case ENET_EVENT_TYPE_RECEIVE: {
      // Received packets belong to the receiver and are destroyed when this case ends, so
      // OnReceive has to copy what it keeps.
      std::unique_ptr<ENetPacket, PacketDeleter> packet(event.packet);
      OnReceive(event.peer, event.channelID,
                std::span<const uint8_t>(packet->data, packet->dataLength));
      return;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      OnDisconnect(event.peer, event.data);
      return;
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

// ENet raises the same event for both directions. A link in AwaitingTransport marks a connection
// we started; anything else is a new incoming one, which gets a peer and has to send its key
// before the deadline. The owner hears of it only when OnControl receives that key.
void ManagerCore::OnConnect(ENetPeer* native) {
  auto it = m_links.find(native);
  if (it != m_links.end() && it->second.stage == Link::Stage::AwaitingTransport) {
    // Our own connection is up: the key goes first, on the control channel.
    Link& link = it->second;
    std::vector<uint8_t> request;
    request.reserve(link.key.size() + 1);
    request.push_back(wire::kConnectRequest);
    request.insert(request.end(), link.key.begin(), link.key.end());
    link.key.clear();
    SendNative(native, wire::kControlChannel, ENET_PACKET_FLAG_RELIABLE, request);
    link.stage = Link::Stage::AwaitingAccept;
    return;
  }
  if (it != m_links.end()) {  // a slot ENet reused without telling: the old peer is gone
    Transition(*it->second.peer,
               {ConnectionState::Outgoing, ConnectionState::Incoming, ConnectionState::Connected,
                ConnectionState::ShutdownRequested},
               ConnectionState::Disconnected);
    Unlink(native);
  }
  const auto timeout = static_cast<enet_uint32>(m_settings.disconnectTimeoutMs);
  enet_peer_timeout(native, ENET_PEER_TIMEOUT_LIMIT, timeout, timeout);
  Link link;
  link.peer = NewPeer(EndPointOf(native->address), ConnectionState::Incoming);
  link.stage = Link::Stage::AwaitingKey;
  link.deadline = Clock::now() + std::chrono::milliseconds(m_settings.disconnectTimeoutMs);
  m_natives[link.peer->Id()] = native;
  m_links[native] = std::move(link);
}

void ManagerCore::OnReceive(ENetPeer* native, uint8_t channel, std::span<const uint8_t> data) {
  auto it = m_links.find(native);
  if (it == m_links.end()) return;
  Link& link = it->second;
  if (channel == wire::kControlChannel) {
    OnControl(link, data);
    return;
  }
  const auto method = wire::MethodOfChannel(channel);
  // A channel that stands for no delivery method is ignored.
  if (!method) return;
  if (data.size() > m_settings.maxMessageSize) {
    NetDebug::Write(NetLogLevel::Warning, "Message of " + std::to_string(data.size()) +
                                              " bytes from " + link.peer->EndPoint().ToString() +
                                              " over the largest message dropped");
    return;
  }
  // Only the serving side sends before the connecting side is admitted, and only once it has
  // admitted it; its first message may overtake the ConnectAccept on another channel.
  if (link.stage == Link::Stage::AwaitingAccept) AdmitOutgoing(link);
  QueuedEvent event;
  event.kind = QueuedEvent::Kind::Receive;
  event.peer = link.peer;
  event.method = *method;
  event.data.assign(data.begin(), data.end());
  std::lock_guard lock(m_eventsMutex);
  // State test and push share one lock with Disconnect, so no message of a peer can be queued
  // after its Disconnected event. A message from a peer not yet admitted is dropped here as well.
  if (link.peer->State() == ConnectionState::Connected) m_events.push_back(std::move(event));
}

// Handles the admission handshake. The first byte is the message type and the rest is its content;
// a known type at the wrong stage leaves the switch by `break` and is logged as unexpected.
void ManagerCore::OnControl(Link& link, std::span<const uint8_t> data) {
  const std::string from = link.peer->EndPoint().ToString();
  if (data.empty()) {
    NetDebug::Write(NetLogLevel::Trace, "Empty control message from " + from + " dropped");
    return;
  }
  switch (data[0]) {
    case wire::kConnectRequest: {
      // Only the first request counts. Moving to Requested also ends the deadline, so the owner
      // may take as long as it likes to accept or reject.
      if (link.stage != Link::Stage::AwaitingKey) break;
      link.stage = Link::Stage::Requested;
      QueuedEvent event;
      event.kind = QueuedEvent::Kind::ConnectionRequest;
      event.peer = link.peer;
      event.endPoint = link.peer->EndPoint();
      // For the key "abc" the message has four bytes and the event carries three; a message of the
      // type byte alone gives an empty key.
      event.data.assign(data.begin() + 1, data.end());
      std::lock_guard lock(m_eventsMutex);
      if (link.peer->State() == ConnectionState::Incoming) m_events.push_back(std::move(event));
      return;
    }
    case wire::kConnectAccept:
      if (link.stage != Link::Stage::AwaitingAccept || data.size() != 1) break;
      AdmitOutgoing(link);
      return;
    default:
      NetDebug::Write(NetLogLevel::Trace, "Unknown control message " + std::to_string(data[0]) +
                                              " from " + from + " dropped");
      return;
  }
  NetDebug::Write(NetLogLevel::Trace, "Unexpected control message " + std::to_string(data[0]) +
                                          " from " + from + " dropped");
}

// Reached from the ConnectAccept or from a first message that overtook it. Setting Open makes an
// accept that arrives later count as unexpected, so Connected is reported once.
void ManagerCore::AdmitOutgoing(Link& link) {
  link.stage = Link::Stage::Open;
  QueuedEvent event;
  event.kind = QueuedEvent::Kind::Connected;
  event.peer = link.peer;
  // Fails without queuing anything if the caller has already disconnected the peer.
  Transition(*link.peer, {ConnectionState::Outgoing}, ConnectionState::Connected, &event);
}

void ManagerCore::OnDisconnect(ENetPeer* native, uint32_t data) {
  auto it = m_links.find(native);
  // The link was already removed on this side, and its end was settled there.
  if (it == m_links.end()) return;
  // Copied before Unlink destroys the link that holds it.
  auto peer = it->second.peer;
  Unlink(native);
  const auto carried = wire::ReasonOfDisconnectData(data);
  std::lock_guard lock(m_eventsMutex);
  const ConnectionState previous = peer->m_state.load();
  if (previous == ConnectionState::Disconnected) return;
  peer->m_state.store(ConnectionState::Disconnected);
  if (previous == ConnectionState::Connected) --m_connectedPeers;
  // The listener hears of the end of what it was told of: an admitted connection, or its own
  // attempt to connect.
  if (previous != ConnectionState::Connected && previous != ConnectionState::Outgoing) return;
  QueuedEvent event;
  event.kind = QueuedEvent::Kind::Disconnected;
  event.peer = peer;
  // A reason sent by the other side is passed on. Without one, the same loss reads as
  // ConnectionFailed for an attempt still under way and as Timeout for an admitted connection.
  if (carried)
    event.info = {*carried, SocketError::Success};
  else
    event.info = {previous == ConnectionState::Outgoing ? DisconnectReason::ConnectionFailed
                                                        : DisconnectReason::Timeout,
                  SocketError::TimedOut};
  m_events.push_back(std::move(event));
}

// Ends links that stayed too long in a handshake stage. Requested, Open and Closing are not
// limited here; an admitted connection that falls silent is left to ENet's time-out.
void ManagerCore::CheckDeadlines() {
  const auto now = Clock::now();
  // Collected first, because Unlink erases from m_links and would disturb the loop over it.
  std::vector<ENetPeer*> expired;
  for (const auto& [native, link] : m_links) {
    const bool waiting = link.stage == Link::Stage::AwaitingTransport ||
                         link.stage == Link::Stage::AwaitingAccept ||
                         link.stage == Link::Stage::AwaitingKey;
    if (waiting && now >= link.deadline) expired.push_back(native);
  }
  for (ENetPeer* native : expired) {
    auto peer = m_links[native].peer;
    // Of the three waiting stages, only AwaitingKey belongs to an incoming peer.
    const bool outgoing = m_links[native].stage != Link::Stage::AwaitingKey;
    // This call notifies the other side once and raises no local event, so the link and the state
    // have to be settled here.
    enet_peer_disconnect_now(native,
                             wire::DisconnectData(outgoing ? DisconnectReason::ConnectionFailed
                                                           : DisconnectReason::InvalidProtocol));
    Unlink(native);
    if (outgoing) {
      NetDebug::Write(NetLogLevel::Warning,
                      "Connection to " + peer->EndPoint().ToString() + " not admitted in time");
      QueuedEvent event;
      event.kind = QueuedEvent::Kind::Disconnected;
      event.peer = peer;
      event.info = {DisconnectReason::ConnectionFailed, SocketError::TimedOut};
      // At most one of these two applies. A peer still Outgoing gets its failure reported; one in
      // ShutdownRequested, whose Disconnect command has not run yet, was reported by Disconnect
      // and only changes state.
      Transition(*peer, {ConnectionState::Outgoing}, ConnectionState::Disconnected, &event);
      Transition(*peer, {ConnectionState::ShutdownRequested}, ConnectionState::Disconnected);
    } else {
      NetDebug::Write(NetLogLevel::Warning, "Peer " + peer->EndPoint().ToString() +
                                                " sent no connection request in time");
      Transition(*peer, {ConnectionState::Incoming, ConnectionState::ShutdownRequested},
                 ConnectionState::Disconnected);
    }
  }
}

// ENet doubles the wait before a reliable command is resent after each loss, without bound: with
// a quarter of the datagrams lost, one command in a few hundred then waits half a minute or more
// (longer than the disconnect time-out), holding back its whole channel on a connection that is
// otherwise alive. Each wait is bounded to a few round trips instead; the time-out still ends a
// connection that acknowledges nothing.
void ManagerCore::BoundResendWaits() {
  constexpr enet_uint32 kLeastBoundMs = 1000;
  for (size_t i = 0; i < m_host->peerCount; ++i) {
    ENetPeer& native = m_host->peers[i];
    if (native.state == ENET_PEER_STATE_DISCONNECTED) continue;
    // A round trip of 100 ms with a variance of 20 gives 2 * (100 + 80) = 360, so the floor of
    // 1000 applies; 400 with 50 gives 2 * (400 + 200) = 1200.
    const enet_uint32 bound = std::max<enet_uint32>(
        kLeastBoundMs, 2 * (native.roundTripTime + 4 * native.roundTripTimeVariance));
    for (ENetListIterator it = enet_list_begin(&native.sentReliableCommands);
         it != enet_list_end(&native.sentReliableCommands); it = enet_list_next(it)) {
      // The cast works because the list node is the first member of ENetOutgoingCommand. Waits are
      // only shortened, never lengthened.
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      if (command->roundTripTimeout > bound) command->roundTripTimeout = bound;
    }
  }
}

void ManagerCore::UpdateStats() {
  for (const auto& [native, link] : m_links)
    if (native->state == ENET_PEER_STATE_CONNECTED)
      link.peer->m_ping.store(static_cast<int>(native->roundTripTime));
}

void ManagerCore::AddSentBytes() {
  // ENet's counter has 32 bits and would wrap, so it is moved into the running total and cleared:
  // turns of 300 and 200 bytes add up to 500.
  m_bytesSent += m_host->totalSentData;
  m_host->totalSentData = 0;
}

// Sleeps until a datagram arrives, a command or stop wakes it, or updateTimeMs passes; the last
// keeps deadlines and resends going on a quiet socket.
void ManagerCore::WaitForWork() {
  pollfd fds[2] = {{m_host->socket, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
  if (::poll(fds, 2, m_settings.updateTimeMs) > 0 && (fds[1].revents & POLLIN) != 0) {
    uint64_t count = 0;
    // One read resets the count however many commands were pushed. Without it the descriptor would
    // stay readable and each later poll would return at once.
    [[maybe_unused]] ssize_t n = read(m_wakeFd, &count, sizeof count);
  }
}

// Closes everything on the network thread, the only one that may use the host. No events are
// queued for the closed peers, since PopEvent delivers nothing after a stop.
void ManagerCore::Shutdown() {
  std::vector<Command> pending;
  {
    std::lock_guard lock(m_commandsMutex);
    pending.swap(m_commands);
  }
  std::vector<std::shared_ptr<NetPeer>> closed;
  // A command may hold a peer that has no link yet, such as a Connect that never ran. A peer
  // listed twice does no harm, as setting its state and clearing its tag can be repeated.
  for (auto& command : pending) closed.push_back(std::move(command.peer));
  for (auto& [native, link] : m_links) {
    enet_peer_disconnect_now(native, wire::DisconnectData(DisconnectReason::RemoteConnectionClose));
    closed.push_back(link.peer);
  }
  m_links.clear();
  m_natives.clear();
  {
    std::lock_guard lock(m_eventsMutex);
    for (auto& peer : closed) peer->m_state.store(ConnectionState::Disconnected);
    m_connectedPeers = 0;
  }
  // Counts the disconnect notices just sent, before the host and its counter are gone.
  AddSentBytes();
  enet_host_destroy(m_host);
  m_host = nullptr;
  m_closedAtStop = std::move(closed);  // Stop reads it after the join
}

void ManagerCore::Unlink(ENetPeer* native) {
  auto it = m_links.find(native);
  if (it == m_links.end()) return;
  // The id is read through the link, so this entry has to go before the link is erased.
  m_natives.erase(it->second.peer->Id());
  m_links.erase(it);
}

// Looks up by id and returns null once the link is gone, which is how late commands notice that a
// connection has ended.
ENetPeer* ManagerCore::NativeOf(const NetPeer& peer) const {
  auto it = m_natives.find(peer.Id());
  return it == m_natives.end() ? nullptr : it->second;
}

// Copies the data into an ENet packet and queues it on the channel. After a successful send ENet
// owns the packet and frees it.
bool ManagerCore::SendNative(ENetPeer* native, uint8_t channel, uint32_t flags,
                             std::span<const uint8_t> data) {
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
  if (packet == nullptr) return false;
  if (enet_peer_send(native, channel, packet) < 0) {
    // A refused packet still belongs to the caller unless ENet holds a reference to it.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void ManagerCore::ReportSocketError(int err) {
  // Zero stands for no remembered error in m_lastSocketError, so a failure without a number needs
  // another value or it would be taken for a repeat.
  if (err == 0) err = -1;  // failed without an error number
  // A repeated error is logged and queued once. ServiceHost clears the memory when a datagram has
  // been sent, after which the same error is reported again.
  if (err == m_lastSocketError) return;
  m_lastSocketError = err;
  const SocketError error = SocketErrorFromErrno(err);
  NetDebug::Write(NetLogLevel::Error,
                  "Socket error " + base::EnumName(error) + " on " + m_localEndPoint.ToString());
  QueuedEvent event;
  event.kind = QueuedEvent::Kind::NetworkError;
  event.endPoint = m_localEndPoint;
  event.info.socketError = error;
  PushEvent(std::move(event));
}

}  // namespace platform::net::detail
