/*
 * Reads the key text from the transport peer's tag, giving none when the tag holds something else.
 */
#include "protocol/server/ServerInterfaces.h"

#include <any>

namespace MMO::Network {

std::optional<std::string> InitRequest::ConnectionKey() const {
  if (!m_peer) return std::nullopt;
  const std::any tag = m_peer->Tag();
  if (const auto* key = std::any_cast<std::string>(&tag)) return *key;
  return std::nullopt;
}

}  // namespace MMO::Network
