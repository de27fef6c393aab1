#pragma once
// The listening context of a server: admits connections by client limit and connection key,
// hands each connected client to the application, runs every received request on its own
// worker pool and reports disconnections to the client's peer.
//
// Transport events are delivered only inside PollEvents, on the calling thread; requests run on
// the pool's threads, several at a time, and send their responses from there. PollEvents and
// Stop are called from one thread (or Stop once polling has ended).

#include <memory>
#include <mutex>
#include <span>

#include "base/Ptr.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetManager.h"
#include "protocol/server/ServerConfig.h"
#include "protocol/server/ServerInterfaces.h"
#include "protocol/server/WorkerPool.h"

namespace MMO::Network {

class ServerContext : public INetworkContext {
 public:
  ServerContext();
  // Stops the server.
  ~ServerContext() override;
  ServerContext(const ServerContext&) = delete;
  ServerContext& operator=(const ServerContext&) = delete;

  // Keeps the configuration and starts listening on its address and port. False, with the
  // information line "Server ip bind fauled: {0}", when the port cannot be bound (the context
  // then receives nothing), and when the context was initialised before.
  bool Init(base::Ptr<ServerConfig> config);

  // Delivers every queued transport event on the calling thread.
  void PollEvents() override;
  base::Ptr<IServerApplication> GetApplication() override;
  // Drops the requests not started yet, waits for the running ones, then stops listening (every
  // client is told the connection ends). Throws base::InvalidOperation on a worker thread.
  void Stop() override;

  const base::Ptr<ServerConfig>& Config() const { return m_config; }
  // The bound port (the one the system chose for port 0); 0 when not listening.
  int LocalPort() const;
  // Clients admitted and still connected.
  int ConnectedPeersCount() const;
  bool IsRunning() const;

 private:
  void OnConnectionRequest(platform::net::ConnectionRequest& request);
  void OnPeerConnected(const platform::net::NetPeerPtr& peer);
  void OnPeerDisconnected(const platform::net::NetPeerPtr& peer,
                          const platform::net::DisconnectInfo& info);
  void OnNetworkError(const platform::net::NetEndPoint& endPoint, platform::net::SocketError error);
  void OnNetworkReceive(const platform::net::NetPeerPtr& peer, std::span<const uint8_t> data,
                        platform::net::DeliveryMethod method);

  std::shared_ptr<platform::net::EventBasedNetListener> m_listener;
  std::shared_ptr<platform::net::NetManager> m_server;
  base::Ptr<ServerConfig> m_config;
  std::unique_ptr<WorkerPool> m_pool;
  std::mutex m_stopLock;
};

}  // namespace MMO::Network
