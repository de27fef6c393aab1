#pragma once
// The client peer of both server clients: a server connection with its own operation manager,
// so request ids start afresh with every connection. A new connection always gets a new peer.
//
// Make it through base::New (the connection layer keeps it alive while it services it).

#include "base/Ptr.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/ServerPeer.h"

class Peer : public MMO::Network::ServerPeer {
 public:
  // The listener is held weakly (see ServerPeer); `bToRc` marks the account connection.
  Peer(const base::Ptr<MMO::Network::IClietNetworkListener>& listener, bool bToRc);

  MMO::Network::Operations::ClientOperationsManager& OpManager() { return m_operationManager; }

  // True for the account connection, false for the battle connection.
  bool IsRc() const { return m_isRc; }
  void SetIsRc(bool isRc) { m_isRc = isRc; }

 private:
  MMO::Network::Operations::ClientOperationsManager m_operationManager;
  bool m_isRc = false;
};
