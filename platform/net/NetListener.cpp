/*
 * Passes the first answer to a connection request on to the core; later ones do nothing.
 */
#include "platform/net/NetListener.h"

#include <utility>

#include "platform/net/ManagerCore.h"

namespace platform::net {

ConnectionRequest::ConnectionRequest(std::shared_ptr<detail::ManagerCore> core,
                                     std::shared_ptr<NetPeer> peer, std::string key)
    : m_core(std::move(core)), m_peer(std::move(peer)), m_key(std::move(key)) {}

NetPeerPtr ConnectionRequest::Accept() {
  if (m_answered) return nullptr;
  // Set first, so even a failed Accept uses up the request's one answer.
  m_answered = true;
  return NetPeerPtr(m_core->Accept(m_peer));
}

void ConnectionRequest::Reject() {
  if (m_answered) return;
  m_answered = true;
  m_core->Reject(m_peer);
}

}  // namespace platform::net
