#pragma once
// What a connection manager reports, delivered only inside NetManager::PollEvents on the thread
// that polls.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/Event.h"
#include "platform/net/NetPeer.h"
#include "platform/net/NetTypes.h"

namespace platform::net {

namespace detail {
class ManagerCore;
}

// A remote peer asks to be admitted with its connection key. The request is answered inside the
// callback that receives it; one left unanswered when the callback returns (or throws) is
// rejected.
class ConnectionRequest {
 public:
  ConnectionRequest(std::shared_ptr<detail::ManagerCore> core, std::shared_ptr<NetPeer> peer,
                    std::string key);
  ConnectionRequest(const ConnectionRequest&) = delete;
  ConnectionRequest& operator=(const ConnectionRequest&) = delete;

  // The connection key the remote peer sent. Never log it.
  const std::string& Data() const { return m_key; }
  const NetEndPoint& RemoteEndPoint() const { return m_peer->EndPoint(); }

  // Admits the peer: it is connected from now on, and the connected callback follows. Returns
  // its handle, or a null one when the peer has gone meanwhile or the request was answered.
  NetPeerPtr Accept();
  // Refuses the peer; it is told ConnectionRejected.
  void Reject();
  bool Answered() const { return m_answered; }

 private:
  std::shared_ptr<detail::ManagerCore> m_core;
  std::shared_ptr<NetPeer> m_peer;
  std::string m_key;
  bool m_answered = false;
};

class INetEventListener {
 public:
  virtual ~INetEventListener() = default;
  virtual void OnPeerConnected(const NetPeerPtr& peer) = 0;
  virtual void OnPeerDisconnected(const NetPeerPtr& peer, const DisconnectInfo& info) = 0;
  // A socket error: the end point is the manager's own (the socket does not say which send
  // failed). The same error repeated without a success in between is reported once.
  virtual void OnNetworkError(const NetEndPoint& endPoint, SocketError error) = 0;
  // The bytes are valid only during the call; the buffer is reused afterwards.
  virtual void OnNetworkReceive(const NetPeerPtr& peer, std::span<const uint8_t> data,
                                DeliveryMethod method) = 0;
  virtual void OnConnectionRequest(ConnectionRequest& request) = 0;
};

// A listener whose callbacks are events to subscribe to. A connection request that no subscriber
// answers is rejected.
class EventBasedNetListener : public INetEventListener {
 public:
  base::Event<const NetPeerPtr&> PeerConnectedEvent;
  base::Event<const NetPeerPtr&, const DisconnectInfo&> PeerDisconnectedEvent;
  base::Event<const NetEndPoint&, SocketError> NetworkErrorEvent;
  base::Event<const NetPeerPtr&, std::span<const uint8_t>, DeliveryMethod> NetworkReceiveEvent;
  base::Event<ConnectionRequest&> ConnectionRequestEvent;

  void OnPeerConnected(const NetPeerPtr& peer) override { PeerConnectedEvent.Raise(peer); }
  void OnPeerDisconnected(const NetPeerPtr& peer, const DisconnectInfo& info) override {
    PeerDisconnectedEvent.Raise(peer, info);
  }
  void OnNetworkError(const NetEndPoint& endPoint, SocketError error) override {
    NetworkErrorEvent.Raise(endPoint, error);
  }
  void OnNetworkReceive(const NetPeerPtr& peer, std::span<const uint8_t> data,
                        DeliveryMethod method) override {
    NetworkReceiveEvent.Raise(peer, data, method);
  }
  void OnConnectionRequest(ConnectionRequest& request) override {
    ConnectionRequestEvent.Raise(request);
  }
};

}  // namespace platform::net
