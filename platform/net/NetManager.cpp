/*
 * Puts a restartable front on cores that each serve one run. A successful Start installs a new
 * core, and calls that need it copy a shared reference under the mutex, then work without the
 * lock. What the network thread queues reaches the listener through PollEvents, on the polling
 * thread. Stop leaves the stopped core in place, so its counters stay readable until the next
 * Start replaces it.
 */
#include "platform/net/NetManager.h"

#include <utility>

#include "base/Failure.h"
#include "platform/net/ManagerCore.h"
#include "platform/net/NetDebug.h"

namespace platform::net {

namespace {

// Drops the owner's data on a disconnected handle once the listener has heard of the end.
struct DropTagAfterwards {
  NetPeer& peer;
  ~DropTagAfterwards() { peer.SetTag({}); }
};

void Deliver(const std::shared_ptr<detail::ManagerCore>& core, INetEventListener& listener,
             detail::QueuedEvent& event) {
  using Kind = detail::QueuedEvent::Kind;
  switch (event.kind) {
    case Kind::Connected:
      listener.OnPeerConnected(NetPeerPtr(event.peer));
      return;
    case Kind::Disconnected: {
      // Cleared on scope exit, so the callback can still read the tag, and a throwing callback
      // does not keep it.
      DropTagAfterwards drop{*event.peer};
      listener.OnPeerDisconnected(NetPeerPtr(event.peer), event.info);
      return;
    }
    case Kind::Receive:
      listener.OnNetworkReceive(NetPeerPtr(event.peer), event.data, event.method);
      return;
    case Kind::NetworkError:
      listener.OnNetworkError(event.endPoint, event.info.socketError);
      return;
    case Kind::ConnectionRequest: {
      ConnectionRequest request(core, event.peer,
                                std::string(event.data.begin(), event.data.end()));
      try {
        listener.OnConnectionRequest(request);
      } catch (...) {
        // Does nothing if the callback answered before it threw; otherwise the peer is refused
        // before the exception leaves PollEvents.
        request.Reject();
        throw;
      }
      if (!request.Answered()) request.Reject();
      return;
    }
  }
}

}  // namespace

NetManager::NetManager(std::shared_ptr<INetEventListener> listener, NetManagerSettings settings)
    : m_listener(std::move(listener)), m_settings(settings) {
  if (!m_listener) throw base::ArgumentError("A connection manager needs a listener", "listener");
}

NetManager::~NetManager() {
  Stop();
}

std::shared_ptr<detail::ManagerCore> NetManager::Core() const {
  std::lock_guard lock(m_mutex);
  return m_core;
}

bool NetManager::Start(int port) {
  return Start(std::string(), port);
}

bool NetManager::Start(const std::string& bindAddress, int port) {
  std::lock_guard lock(m_mutex);
  if (m_core && !m_core->Stopped()) {
    NetDebug::Write(NetLogLevel::Warning, "Connection manager already running");
    return false;
  }
  // A core starts only once, so a restart needs a new one. It replaces the old core only after the
  // bind succeeds.
  auto core = std::make_shared<detail::ManagerCore>(m_settings);
  if (!core->Start(bindAddress, port)) return false;
  m_core = std::move(core);
  return true;
}

bool NetManager::IsRunning() const {
  auto core = Core();
  return core && !core->Stopped();
}

int NetManager::LocalPort() const {
  auto core = Core();
  return core ? core->LocalPort() : 0;
}

NetPeerPtr NetManager::Connect(const std::string& address, int port, const std::string& key) {
  auto core = Core();
  if (!core || core->Stopped()) {
    NetDebug::Write(NetLogLevel::Warning, "Connect on a connection manager that is not running");
    return nullptr;
  }
  return NetPeerPtr(core->Connect(address, port, key));
}

int NetManager::PollEvents(int maxEvents, int overflowThreshold) {
  // Everything below runs on these local references: a callback may stop or destroy `this`.
  const auto core = Core();
  const auto listener = m_listener;
  if (!core) return 0;
  int delivered = 0;
  int count = 1;
  detail::QueuedEvent event;
  while (core->PopEvent(event)) {
    Deliver(core, *listener, event);
    ++delivered;
    event = detail::QueuedEvent();
    // A callback may have stopped the manager; nothing more is delivered then.
    if (core->Stopped()) break;
    if (maxEvents < 0) continue;
    // The limit is checked after delivery, so a maxEvents of 0 still delivers one event.
    if (overflowThreshold < 1) {
      if (count >= maxEvents) break;
      ++count;
      continue;
    }
    // Above the threshold the limit gives way: with maxEvents 2, threshold 5 and 10 events queued,
    // delivery continues until 5 remain, so 5 are delivered.
    if (count < maxEvents || core->QueuedEventCount() > static_cast<size_t>(overflowThreshold)) {
      ++count;
      continue;
    }
    break;
  }
  return delivered;
}

void NetManager::DisconnectPeer(const NetPeerPtr& peer) {
  if (peer) peer->Disconnect();
}

void NetManager::Stop() {
  // The mutex is already released here, so other calls need not wait for the network thread to be
  // joined.
  if (auto core = Core()) core->Stop();
}

int NetManager::ConnectedPeersCount() const {
  auto core = Core();
  return core ? core->ConnectedPeers() : 0;
}

uint64_t NetManager::BytesSent() const {
  auto core = Core();
  return core ? core->BytesSent() : 0;
}

size_t NetManager::QueuedEventCount() const {
  auto core = Core();
  return core ? core->QueuedEventCount() : 0;
}

}  // namespace platform::net
