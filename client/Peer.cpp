/*
 * Constructs the base connection first, then the operation manager that refers to it.
 */
#include "client/Peer.h"

Peer::Peer(const base::Ptr<MMO::Network::IClietNetworkListener>& listener, bool bToRc)
    : ServerPeer(listener), m_operationManager(*this), m_isRc(bToRc) {}
