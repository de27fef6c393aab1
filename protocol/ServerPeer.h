#pragma once
// The client side of one server connection: connects with the connection key, sends operation
// requests in their frame, and reads responses and events. Everything the connection reports
// reaches the listener inside Service, on the thread that calls it.
//
// Own a peer through a base::Ptr: Service keeps the peer alive while it runs, so the owner may
// release it (or Stop it) inside any listener callback.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/Ptr.h"
#include "base/WPtr.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetManager.h"
#include "protocol/Messages.h"
#include "protocol/PeerBase.h"

namespace MMO::Network {

// How a peer reports; implemented by the server clients.
class IClietNetworkListener {
 public:
  virtual ~IClietNetworkListener() = default;
  // The connection is gone.
  virtual void SetDisconnected(StatusCode code) = 0;
  // An event arrived. The object is the peer's own and is refilled for the next event; its
  // Bytes() are the received message, valid only during the call (Parameters() is a copy that
  // may be kept).
  virtual void OnEvent(const Packets::EventData& eventData) = 0;
  // A response arrived; its Bytes() are valid only during the call, as for events.
  virtual void OnOperationResponse(const Packets::OperationResponse& response) = 0;
  virtual void OnStatusChanged(StatusCode code) = 0;
};

class ServerPeer : public PeerBase, public std::enable_shared_from_this<ServerPeer> {
 public:
  // One Service delivers this many queued events, and more only while over the threshold are
  // still waiting.
  static constexpr int kServiceMaxEvents = 20;
  static constexpr int kServiceOverflowThreshold = 100;

  // The listener is held weakly: the server client that owns the peer is its listener. Once it
  // has gone, callbacks are skipped.
  explicit ServerPeer(const base::Ptr<IClietNetworkListener>& listener);
  // Stops the peer.
  ~ServerPeer() override;

  // Stops the connection manager (the remote side is told the connection ends) and drops it
  // and the event listener; no callback follows and Service does nothing afterwards.
  void Stop() override;
  // Later callbacks go to the new listener.
  virtual void SetClietNetworkListener(const base::Ptr<IClietNetworkListener>& listener);
  base::Ptr<IClietNetworkListener> Listener() const { return m_listener.Obj(); }
  // Starts a connection manager on any free local port and starts connecting to the address and
  // port with the connection key (never logged). False, with the error "Cant bind soket!", when
  // the manager cannot start. The outcome of the connection arrives through the listener.
  virtual bool Connect(const std::string& address, int port, const std::string& key);
  // Sends the request frame (0x6F, code, id, all bytes of Parameters), ReliableOrdered when
  // `reliable`, else Sequenced. Throws base::NullReference before Connect.
  virtual bool RequestOperation(const Packets::OperationRequest& request, bool reliable);
  // Delivers queued network events to the listener with the event budget; nothing once stopped
  // or before Connect.
  virtual void Service();

  // True when there is no remote peer or the transport reports it disconnected.
  bool IsDisconnected() const;

 protected:
  // The connection manager, from Connect to Stop.
  const std::shared_ptr<platform::net::NetManager>& Client() const { return m_client; }

 private:
  std::shared_ptr<platform::net::EventBasedNetListener> MakeEventsListener();
  // True when the peer has been stopped, or released by its owner during Service (it is then
  // stopped here: nothing is delivered to a peer that nobody holds).
  bool Gone();
  void OnPeerConnected(const platform::net::NetPeerPtr& peer);
  void OnPeerDisconnected(const platform::net::NetPeerPtr& peer,
                          const platform::net::DisconnectInfo& info);
  void OnNetworkReceive(std::span<const uint8_t> data);
  void OnNetworkError(const platform::net::NetEndPoint& endPoint, platform::net::SocketError error);
  void ReadMessage(std::span<const uint8_t> data);

  base::WPtr<IClietNetworkListener> m_listener;
  std::shared_ptr<platform::net::EventBasedNetListener> m_netEventsListener;
  std::shared_ptr<platform::net::NetManager> m_client;
  base::Ptr<Packets::EventData> m_eventData;
  // References to this peer held by the Service calls in progress.
  long m_serviceHolds = 0;
};

}  // namespace MMO::Network
