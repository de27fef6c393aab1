/*
 * Forwards disconnect, ping and state queries to the transport's peer handle, with a fixed answer
 * when the handle is null.
 */
#include "protocol/PeerBase.h"

namespace MMO::Network {

void PeerBase::OnDisconnect(DisconnectReason, const std::string&) {}

void PeerBase::Disconnect() {
  if (m_peer) m_peer->Disconnect();
}

int PeerBase::Ping() const {
  return m_peer ? m_peer->Ping() : kNoPing;
}

bool PeerBase::IsConnected() const {
  return m_peer && m_peer->State() == platform::net::ConnectionState::Connected;
}

}  // namespace MMO::Network
