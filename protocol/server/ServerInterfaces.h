#pragma once
// What a server built on the network layer provides (IServerApplication, and an
// IReceiveOperationHandler per client) and what it is given: the handle of a newly connected
// client (InitRequest) and the listening context (INetworkContext).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "platform/net/NetPeer.h"
#include "protocol/Messages.h"
#include "protocol/NetCore.h"
#include "protocol/PeerBase.h"
#include "protocol/server/ServerConfig.h"

namespace MMO::Network {

class ClientPeer;

// The transport's handle of a newly connected client, handed to IServerApplication::CreatePeer.
class InitRequest {
 public:
  InitRequest(platform::net::NetPeerPtr peer, base::Ptr<ServerConfig> config)
      : m_peer(std::move(peer)), m_config(std::move(config)) {}

  // The port of the client's end point.
  int LocalPort() const { return m_peer->EndPoint().port; }
  // The client's address.
  std::string RemoteIP() const { return m_peer->EndPoint().address; }
  // The key text the connection was admitted with, while the handle still carries it (until the
  // client's peer is made); none when the server lists no keys. Never log it.
  std::optional<std::string> ConnectionKey() const;
  const platform::net::NetPeerPtr& NativePeer() const { return m_peer; }
  // The configuration of the server that admitted the client.
  const base::Ptr<ServerConfig>& Config() const { return m_config; }

  platform::net::NetPeerPtr m_peer;

 private:
  base::Ptr<ServerConfig> m_config;
};

// Runs the requests of one client; called on worker threads, several at a time.
class IReceiveOperationHandler {
 public:
  virtual ~IReceiveOperationHandler() = default;
  // The response to send, or null (the client is then disconnected). `sendParameters` may be
  // null.
  virtual base::Ptr<Packets::OperationResponse> OnOperationRequest(
      ClientPeer& peer, const Packets::OperationRequest& request,
      const base::Ptr<Packets::SendParameters>& sendParameters) = 0;
};

// A server application.
class IServerApplication {
 public:
  virtual ~IServerApplication() = default;
  virtual void Setup(NetConfig& config) = 0;
  // The peer of a newly connected client (it sets its own request handler), or null. Called on
  // the thread that polls the server.
  virtual base::Ptr<PeerBase> CreatePeer(const InitRequest& request) = 0;
  // The admitted connection keys; null admits every key, an empty list none.
  virtual base::Ptr<std::vector<std::string>> GetConnectionKeys() = 0;
  virtual void Service() = 0;
};

// A running server, as NetCore::StartServer returns it.
class INetworkContext {
 public:
  virtual ~INetworkContext() = default;
  // Delivers every queued transport event on the calling thread.
  virtual void PollEvents() = 0;
  virtual base::Ptr<IServerApplication> GetApplication() = 0;
  virtual void Stop() = 0;
};

}  // namespace MMO::Network
