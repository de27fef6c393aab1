#pragma once
// The serving side's peer of one connected client: runs the client's requests (on worker threads)
// through its request handler and sends responses and events in the frames of the connection
// layer. The application makes one per client in IServerApplication::CreatePeer; the transport's
// handle then carries it until the connection ends.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "base/WPtr.h"
#include "platform/net/NetPeer.h"
#include "protocol/EventDataReader.h"
#include "protocol/Messages.h"
#include "protocol/PeerBase.h"
#include "protocol/server/ServerConfig.h"
#include "protocol/server/ServerInterfaces.h"

namespace MMO::Network {

class ClientPeer : public PeerBase, public std::enable_shared_from_this<ClientPeer> {
 public:
  // Takes the transport's handle from the request and notes the time. The handle stops carrying
  // the admitted key here; the server makes it carry this peer once the application returns it.
  explicit ClientPeer(const InitRequest& request);

  // The handler of this client's requests (may be replaced at any time, from any thread).
  void SetCurrentOperationHandler(base::Ptr<IReceiveOperationHandler> handler);
  base::Ptr<IReceiveOperationHandler> CurrentOperationHandler() const;

  // Runs one request on the calling (worker) thread and sends its response with the request's
  // delivery method, counted in `config`'s benchmark. Without a handler or a response the client
  // is disconnected; a response with return code OnNoResponce sends nothing; a response "Ok"
  // without a body goes out as InvalidOperation (the client could not decode it).
  void ReceiveOperation(const Packets::OperationRequest& request, Delivery deliveryMethod,
                        const base::Ptr<ServerConfig>& config);

  // Sends the event frame of the record with the parameters' delivery method (ReliableOrdered by
  // default) and counts it. True when the transport took the frame; false without a handle or
  // when the client is no longer connected.
  bool SendEvent(const Common::Data& record,
                 const Packets::SendParameters& sendParameters = Packets::SendParameters());
  // Builds the frame once and sends it to every listed client that is connected; each reached
  // client counts it in its own server's benchmark. Returns true.
  static bool BroadcastEvent(
      const std::vector<base::Ptr<ClientPeer>>& clients, const Common::Data& record,
      const Packets::SendParameters& sendParameters = Packets::SendParameters());

  // Logs "OnDisconnect:<reason> Detail:<detail> ConTime:<whole seconds connected>".
  void OnDisconnect(DisconnectReason reason, const std::string& detail) override;

  const platform::net::NetPeerPtr& NativePeer() const { return m_peer; }
  // The configuration of the server the client is connected to; null once that server has gone.
  base::Ptr<ServerConfig> Config() const { return m_config.Obj(); }
  std::chrono::steady_clock::time_point ConnectionTime() const { return m_connectionTime; }

 protected:
  // Called on the worker thread after a request was answered: `sent` tells whether a response
  // frame went out (not for OnNoResponce or without a handle). Events that must reach the
  // client after the response are sent from here. Nothing in the base.
  virtual void OnOperationAnswered(const Packets::OperationRequest& request,
                                   const Packets::OperationResponse& response, bool sent);

 private:
  // Sends a frame and counts it under the event's code; true when the transport took it.
  bool SendEventFrame(const std::vector<uint8_t>& frame, uint8_t code, Delivery method);

  mutable std::mutex m_handlerLock;
  base::Ptr<IReceiveOperationHandler> m_opHandler;
  std::chrono::steady_clock::time_point m_connectionTime;
  // Weak: the configuration holds the application, which holds its client peers.
  base::WPtr<ServerConfig> m_config;
};

}  // namespace MMO::Network
