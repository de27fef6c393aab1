/*
 * Forwards the calls on a peer handle to the manager's core, which the handle holds only weakly.
 * Locking that pointer keeps the core alive for the length of one call; once the core is gone, a
 * send reports NotConnected and a disconnect does nothing.
 */
#include "platform/net/NetPeer.h"

#include <utility>

#include "base/Failure.h"
#include "platform/net/ManagerCore.h"

namespace platform::net {

NetPeer::NetPeer(int id, NetEndPoint endPoint, ConnectionState state,
                 std::weak_ptr<detail::ManagerCore> core)
    : m_id(id), m_endPoint(std::move(endPoint)), m_state(state), m_core(std::move(core)) {}

SendResult NetPeer::Send(std::span<const uint8_t> data, DeliveryMethod method) {
  // Checked before the core is looked up, so a bad method throws even on a handle whose manager is
  // gone.
  if (!base::IsDefinedEnum(method))
    throw base::ArgumentOutOfRange("Unknown delivery method " + base::EnumName(method), "method");
  auto core = m_core.lock();
  if (!core) return SendResult::NotConnected;
  return core->Send(*this, data, method);
}

void NetPeer::Disconnect() {
  if (auto core = m_core.lock()) core->Disconnect(*this);
}

std::any NetPeer::Tag() const {
  std::lock_guard lock(m_tagMutex);
  return m_tag;
}

void NetPeer::SetTag(std::any tag) {
  std::any old;
  {
    std::lock_guard lock(m_tagMutex);
    old = std::exchange(m_tag, std::move(tag));
  }
  // `old` ends here, outside the lock: its destructor may use the handle.
}

}  // namespace platform::net
