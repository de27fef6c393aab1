#pragma once
// A remote peer of a connection manager. The handle is made at once by Connect (or on the serving
// side when a remote peer connects) and stays valid after the connection ends and after the
// manager stops; its state then reads Disconnected.

#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "base/Ptr.h"
#include "platform/net/NetTypes.h"

namespace platform::net {

namespace detail {
class ManagerCore;
}

class NetPeer : public std::enable_shared_from_this<NetPeer> {
 public:
  // Made by the manager only.
  NetPeer(int id, NetEndPoint endPoint, ConnectionState state,
          std::weak_ptr<detail::ManagerCore> core);
  NetPeer(const NetPeer&) = delete;
  NetPeer& operator=(const NetPeer&) = delete;

  // Unique among the peers of one manager run.
  int Id() const { return m_id; }
  const NetEndPoint& EndPoint() const { return m_endPoint; }
  ConnectionState State() const { return m_state.load(); }
  // The measured round trip in milliseconds (0 until the connection has measured one).
  int Ping() const { return m_ping.load(); }

  // Queues a message to the peer; any thread. A message longer than the manager's largest message
  // is refused whole (TooLarge, with an error log line); a peer that is not connected drops it
  // (NotConnected). Throws base::ArgumentOutOfRange for a method outside DeliveryMethod.
  SendResult Send(std::span<const uint8_t> data, DeliveryMethod method);
  // Closes the connection; any thread. The disconnect (DisconnectPeerCalled) is queued at once,
  // so the next poll reports it; the remote side is told in the background.
  void Disconnect();

  // Data the owner attaches to the handle (the serving side keeps its admitted key text, then its
  // own peer object here). The manager drops it on the polling thread after delivering the peer's
  // disconnect, and at Stop, so the owner's objects are never destroyed on the network thread.
  std::any Tag() const;
  void SetTag(std::any tag);

 private:
  friend class detail::ManagerCore;

  const int m_id;
  const NetEndPoint m_endPoint;
  std::atomic<ConnectionState> m_state;
  std::atomic<int> m_ping{0};
  const std::weak_ptr<detail::ManagerCore> m_core;
  mutable std::mutex m_tagMutex;
  std::any m_tag;
};

using NetPeerPtr = base::Ptr<NetPeer>;

}  // namespace platform::net
