#pragma once
// The base of both peer kinds: the transport's handle of the remote peer, its ping and state.

#include <string>

#include "platform/net/NetPeer.h"
#include "protocol/Messages.h"

namespace MMO::Network {

class PeerBase {
 public:
  // The ping reported while there is no remote peer.
  static constexpr int kNoPing = 9999;

  PeerBase() = default;
  PeerBase(const PeerBase&) = delete;
  PeerBase& operator=(const PeerBase&) = delete;
  virtual ~PeerBase() = default;

  // Nothing in the base.
  virtual void Stop() {}
  // The connection ended; nothing in the base.
  virtual void OnDisconnect(DisconnectReason reason, const std::string& detail);
  // Asks the transport to close the connection; the disconnect callbacks follow in a later
  // servicing unless the peer is stopped first. Nothing without a remote peer.
  virtual void Disconnect();

  // The transport's round trip to the remote peer in milliseconds, or kNoPing without one.
  int Ping() const;
  // True when a remote peer exists and the transport reports it connected.
  bool IsConnected() const;

 protected:
  // The transport's handle of the remote peer; null before a connection is started.
  platform::net::NetPeerPtr m_peer;
};

}  // namespace MMO::Network
