#pragma once
// The connection manager of the reliable-UDP transport, over ENet.
//
// One network thread per running manager owns the socket and every ENet call. Connects, sends,
// disconnects and stops are handed to it and wake it at once; otherwise it wakes every update
// interval to keep the connections alive. What it receives is queued under a lock and handed to
// the listener only by PollEvents, on the polling thread.
//
// A connection is admitted by key: after the transport's handshake the connecting side sends its
// connection key, the serving side's listener accepts or rejects the request, and only then is
// the connecting side told that it is connected (or ConnectionRejected).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/NetListener.h"
#include "platform/net/NetPeer.h"
#include "platform/net/NetTypes.h"

namespace platform::net {

namespace detail {
class ManagerCore;
}

class NetManager {
 public:
  explicit NetManager(std::shared_ptr<INetEventListener> listener,
                      NetManagerSettings settings = {});
  // Stops the manager. Safe inside one of its own callbacks.
  ~NetManager();
  NetManager(const NetManager&) = delete;
  NetManager& operator=(const NetManager&) = delete;

  // Settings are read by Start; changes while running apply from the next Start.
  const NetManagerSettings& Settings() const { return m_settings; }
  void SetSettings(const NetManagerSettings& settings) { m_settings = settings; }
  int DisconnectTimeout() const { return m_settings.disconnectTimeoutMs; }
  void SetDisconnectTimeout(int ms) { m_settings.disconnectTimeoutMs = ms; }
  int UpdateTime() const { return m_settings.updateTimeMs; }
  void SetUpdateTime(int ms) { m_settings.updateTimeMs = ms; }

  // Binds a UDP socket on every IPv4 address (or the given one) and the port (0 = any free
  // port) and starts the network thread. False, with an error log line, when the bind fails,
  // the settings are out of range or the manager already runs.
  bool Start(int port = 0);
  bool Start(const std::string& bindAddress, int port);
  bool IsRunning() const;
  // The bound port while running (the one the system chose for port 0); 0 before the first Start.
  int LocalPort() const;

  // Connects to a host name or IPv4 address and port with a connection key, and returns the
  // peer's handle at once; the connected or disconnected callback follows in a later poll. A host
  // that cannot be resolved still gives a handle, already Disconnected, whose disconnect
  // (HostUnreachable) the next poll reports. Null when the manager is not running.
  NetPeerPtr Connect(const std::string& address, int port, const std::string& key);

  // Delivers queued events to the listener on this thread. Counting delivered events from 1: with
  // a negative budget the queue is drained; with a threshold below 1 at most `maxEvents` are
  // delivered; otherwise `maxEvents`, and then more while over `overflowThreshold` events are
  // still queued. The queue lock is not held during callbacks; a callback may send, disconnect,
  // stop or destroy the manager (the poll then ends). An exception from a callback ends the poll
  // and reaches the caller; the events behind it stay queued. Returns the number delivered.
  int PollEvents(int maxEvents = -1, int overflowThreshold = -1);

  // Same as peer->Disconnect().
  void DisconnectPeer(const NetPeerPtr& peer);

  // Tells every peer the connection ends, closes the socket and joins the network thread. Queued
  // events are dropped and no callback follows; every peer reads Disconnected.
  void Stop();

  // Peers admitted and still connected.
  int ConnectedPeersCount() const;
  // Bytes of every UDP datagram this manager's socket sent (ENet headers included, IP and UDP
  // headers not), over its last or present run.
  uint64_t BytesSent() const;
  // Events waiting for a poll.
  size_t QueuedEventCount() const;

 private:
  std::shared_ptr<detail::ManagerCore> Core() const;

  std::shared_ptr<INetEventListener> m_listener;
  NetManagerSettings m_settings;
  mutable std::mutex m_mutex;  // guards m_core
  std::shared_ptr<detail::ManagerCore> m_core;
};

}  // namespace platform::net
