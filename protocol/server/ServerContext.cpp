/*
 * Connects transport events to an application and a pool of worker threads. Init binds the
 * transport and subscribes the handlers; PollEvents then drives them: a connection request is
 * checked, an accepted client gets a peer from the application, and its frames become pool tasks.
 * The transport peer's tag carries state between these steps, first the matched key and then the
 * application's peer. Stop ends the pool before the transport.
 */
#include "protocol/server/ServerContext.h"

#include <algorithm>
#include <any>
#include <exception>
#include <string>
#include <utility>

#include "base/Enum.h"
#include "base/Failure.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"
#include "protocol/server/ClientPeer.h"

namespace MMO::Network {

using platform::net::NetPeerPtr;

namespace {

// Spare transport slots beyond the client limit, so that refused connections can still be told.
constexpr int kSparePeers = 16;
constexpr int kMostTransportPeers = 4095;

void LogFailure(const std::exception& e) {
  NetCore::Log()->Error(e.what());
  NetCore::Log()->Error(base::ExceptionTypeName(e));
}

// The tag may hold a key string instead of a peer, or nothing. The pointer form of any_cast gives
// null on such a mismatch rather than throwing, so callers must expect null.
base::Ptr<PeerBase> PeerOf(const NetPeerPtr& peer) {
  const std::any tag = peer->Tag();
  if (const auto* owner = std::any_cast<base::Ptr<PeerBase>>(&tag)) return *owner;
  return nullptr;
}

}  // namespace

ServerContext::ServerContext()
    : m_listener(std::make_shared<platform::net::EventBasedNetListener>()) {}

ServerContext::~ServerContext() {
  ServerContext::Stop();
}

bool ServerContext::Init(base::Ptr<ServerConfig> config) {
  // m_server is set only after a successful bind, so Init may be tried again after a failed one.
  // Stop keeps m_server, so a stopped context cannot be initialised again.
  if (m_server) return false;  // initialised once
  m_config = std::move(config);
  platform::net::NetManagerSettings settings;
  const auto netConfig = NetCore::Config();
  settings.disconnectTimeoutMs =
      netConfig ? netConfig->m_disconnectTimeoutMs : NetConfig::kDisconnectTimeoutMs;
  settings.updateTimeMs = NetConfig::kUpdateTimeMs;
  settings.ipv6Enabled = netConfig && netConfig->m_supportIpV6;
  // A limit of 100 clients gives 116 slots, and 5000 is cut to 4095. With no spare slots, a full
  // server could not reach the check in OnConnectionRequest that logs and rejects.
  settings.maxPeers = std::clamp(m_config->m_maxClients + kSparePeers, 1, kMostTransportPeers);
  auto server = std::make_shared<platform::net::NetManager>(m_listener, settings);
  const bool bound = m_config->m_bindAddress.empty()
                         ? server->Start(m_config->m_port)
                         : server->Start(m_config->m_bindAddress, m_config->m_port);
  if (!bound) {
    NetCore::Log()->InfoFormat("Server ip bind fauled: {0}", {m_config->m_port});
    return false;
  }
  m_server = std::move(server);
  m_pool = std::make_unique<WorkerPool>(m_config->m_workerThreads);
  // The counters share ownership of the transport, so its byte total stays readable after this
  // context is gone.
  if (m_config->m_benchmark) m_config->m_benchmark->SetTransport(m_server);

  // The handlers capture this and use m_server, m_config and m_pool, all set by now. Subscribing
  // after the bind loses no event, since events wait until PollEvents delivers them.
  m_listener->ConnectionRequestEvent.Add(
      [this](platform::net::ConnectionRequest& request) { OnConnectionRequest(request); });
  m_listener->PeerDisconnectedEvent.Add(
      [this](const NetPeerPtr& peer, const platform::net::DisconnectInfo& info) {
        OnPeerDisconnected(peer, info);
      });
  m_listener->NetworkErrorEvent.Add(
      [this](const platform::net::NetEndPoint& endPoint, platform::net::SocketError error) {
        OnNetworkError(endPoint, error);
      });
  m_listener->PeerConnectedEvent.Add([this](const NetPeerPtr& peer) { OnPeerConnected(peer); });
  m_listener->NetworkReceiveEvent.Add(
      [this](const NetPeerPtr& peer, std::span<const uint8_t> data,
             platform::net::DeliveryMethod method) { OnNetworkReceive(peer, data, method); });
  return true;
}

void ServerContext::PollEvents() {
  if (m_server) m_server->PollEvents(-1, -1);
}

base::Ptr<IServerApplication> ServerContext::GetApplication() {
  return m_config ? m_config->m_application : nullptr;
}

void ServerContext::Stop() {
  std::lock_guard lock(m_stopLock);
  if (m_pool) {
    // The pool goes first: requests still running can send their responses while the transport is
    // up. On a worker thread this call throws before anything is reset, leaving the server
    // running. A second Stop finds no pool and goes straight to the transport.
    m_pool->Stop();
    m_pool.reset();
  }
  if (m_server) m_server->Stop();
}

int ServerContext::LocalPort() const {
  return m_server && m_server->IsRunning() ? m_server->LocalPort() : 0;
}

int ServerContext::ConnectedPeersCount() const {
  return m_server ? m_server->ConnectedPeersCount() : 0;
}

bool ServerContext::IsRunning() const {
  return m_server && m_server->IsRunning();
}

void ServerContext::OnConnectionRequest(platform::net::ConnectionRequest& request) {
  const int connected = m_server->ConnectedPeersCount();
  // With a limit of 2, the third client is refused while two are connected; a limit of 0 refuses
  // everyone.
  if (connected >= m_config->m_maxClients) {
    NetCore::Log()->ErrorFormat("Connection reject! Max connection:{0}/{1}",
                                {connected, m_config->m_maxClients});
    request.Reject();
    return;
  }
  const auto application = m_config->m_application;
  const auto keys = application ? application->GetConnectionKeys() : nullptr;
  // Only a null list admits everyone. An empty list skips the loop below and ends in the
  // rejection.
  if (!keys) {
    request.Accept();
    return;
  }
  for (const auto& key : *keys) {
    if (request.Data() != key) continue;
    // The tag keeps the key for InitRequest::ConnectionKey, which the application can read while
    // it creates the peer. Accept may return null, and then there is nothing to tag.
    if (const auto peer = request.Accept()) peer->SetTag(std::string(key));
    return;
  }
  // The key received is never written.
  NetCore::Log()->Error("Connection reject! Invalid connection key from " +
                        request.RemoteEndPoint().ToString());
  request.Reject();
}

void ServerContext::OnPeerConnected(const NetPeerPtr& peer) {
  const auto application = m_config->m_application;
  if (!application) return;
  try {
    const InitRequest initRequest(peer, m_config);
    // Replaces the key in the tag, so PeerOf finds the owner from here on. If the application
    // returns null, the client stays connected but each of its requests fails with the logged "No
    // client peer" error.
    if (auto owner = application->CreatePeer(initRequest)) peer->SetTag(std::move(owner));
  } catch (const std::exception& e) {
    LogFailure(e);
    peer->Disconnect();
  }
}

void ServerContext::OnPeerDisconnected(const NetPeerPtr& peer,
                                       const platform::net::DisconnectInfo& info) {
  const auto owner = PeerOf(peer);
  // No owner means that CreatePeer gave none or threw, so there is nobody to tell.
  if (!owner) return;
  try {
    // The cast goes by number, so the values of DisconnectReason must stay in step with the
    // transport's reasons.
    owner->OnDisconnect(static_cast<DisconnectReason>(static_cast<int32_t>(info.reason)),
                        std::string(base::EnumName(info.socketError)));
  } catch (const std::exception& e) {
    LogFailure(e);
  }
}

void ServerContext::OnNetworkError(const platform::net::NetEndPoint& endPoint,
                                   platform::net::SocketError error) {
  NetCore::Log()->ErrorFormat("Net error: {0}:{1}",
                              {endPoint.ToString(), std::string(base::EnumName(error))});
}

void ServerContext::OnNetworkReceive(const NetPeerPtr& peer, std::span<const uint8_t> data,
                                     platform::net::DeliveryMethod method) {
  // Clients send requests only; anything else, or a frame too short to be one, ends the
  // connection.
  if (data.size() < Packets::kRequestHeaderSize || data[0] != Packets::kOperationKind) {
    peer->Disconnect();
    return;
  }
  const auto code = static_cast<Common::EType>(data[1]);
  const int32_t id = Packets::ReadInt32(&data[2]);
  // The span does not own its bytes, and the task runs later on another thread, so the request
  // needs its own copy. The header stays in the copy, and the offset passed below marks where the
  // body begins.
  auto copy = base::New<std::vector<uint8_t>>(data.begin(), data.end());
  Packets::OperationRequest request(code, id, std::move(copy),
                                    static_cast<int32_t>(Packets::kRequestHeaderSize));
  // Looked up now, on the polling thread, so the task never reads the tag. The result may be null,
  // which the task reports as a failure.
  const auto clientPeer = base::As<ClientPeer>(PeerOf(peer));
  const auto delivery = static_cast<Delivery>(static_cast<int32_t>(method));
  const auto config = m_config;
  try {
    // The task holds its own references to the peer and the configuration, so both outlive a
    // disconnection that happens while it waits. Queue returns false once the pool is stopping,
    // and the request is then dropped without an answer.
    m_pool->Queue([clientPeer, request = std::move(request), delivery, config] {
      const auto benchmark = config->m_benchmark;
      if (benchmark) benchmark->BeginOperation();
      // Failures are caught inside the task so that they are logged and EndOperation still
      // balances BeginOperation; the pool itself would swallow them silently.
      try {
        if (!clientPeer)
          throw base::NullReference("No client peer for the request " +
                                    std::string(base::EnumName(request.OperationCode())));
        clientPeer->ReceiveOperation(request, delivery, config);
      } catch (const std::exception& e) {
        LogFailure(e);
      }
      if (benchmark) benchmark->EndOperation();
    });
  } catch (const std::exception& e) {
    LogFailure(e);
  }
}

}  // namespace MMO::Network
