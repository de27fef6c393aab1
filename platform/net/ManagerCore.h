#pragma once
// Internal: the state of one run of a connection manager, shared by the manager, its peers'
// handles and its network thread. Only the network thread calls ENet.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/NetPeer.h"
#include "platform/net/NetTypes.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace platform::net::detail {

struct QueuedEvent {
  enum class Kind { Connected, Disconnected, Receive, NetworkError, ConnectionRequest };
  Kind kind = Kind::Connected;
  std::shared_ptr<NetPeer> peer;
  DisconnectInfo info;
  DeliveryMethod method = DeliveryMethod::ReliableOrdered;
  NetEndPoint endPoint;
  std::vector<uint8_t> data;  // the message, or the connection key of a request
};

class ManagerCore : public std::enable_shared_from_this<ManagerCore> {
 public:
  explicit ManagerCore(NetManagerSettings settings);
  ~ManagerCore();
  ManagerCore(const ManagerCore&) = delete;
  ManagerCore& operator=(const ManagerCore&) = delete;

  // Binds and starts the network thread; false when the bind fails. Called once.
  bool Start(const std::string& bindAddress, int port);
  // Joins the network thread and drops what is queued. Not on the network thread.
  void Stop();
  bool Stopped() const { return m_stopped.load(); }

  // Any thread.
  std::shared_ptr<NetPeer> Connect(const std::string& address, int port, const std::string& key);
  SendResult Send(NetPeer& peer, std::span<const uint8_t> data, DeliveryMethod method);
  void Disconnect(NetPeer& peer);
  std::shared_ptr<NetPeer> Accept(const std::shared_ptr<NetPeer>& peer);
  void Reject(const std::shared_ptr<NetPeer>& peer);

  // Takes the oldest queued event; false when there is none.
  bool PopEvent(QueuedEvent& out);
  size_t QueuedEventCount() const;

  const NetManagerSettings& Settings() const { return m_settings; }
  int LocalPort() const { return m_localPort.load(); }
  int ConnectedPeers() const { return m_connectedPeers.load(); }
  uint64_t BytesSent() const { return m_bytesSent.load(); }

 private:
  using Clock = std::chrono::steady_clock;

  struct Command {
    enum class Kind { Connect, Send, Disconnect, Accept, Reject };
    Kind kind = Kind::Send;
    std::shared_ptr<NetPeer> peer;
    uint32_t host = 0;  // Connect: the IPv4 address in network order
    uint16_t port = 0;
    DeliveryMethod method = DeliveryMethod::ReliableOrdered;
    std::vector<uint8_t> data;  // Send: the message; Connect: the key
  };

  // What the network thread knows of one ENet peer.
  struct Link {
    enum class Stage {
      AwaitingTransport,  // outgoing, ENet still connecting
      AwaitingAccept,     // outgoing, key sent
      AwaitingKey,        // incoming, ENet connected
      Requested,          // incoming, the request is queued for the listener
      Open,               // admitted
      Closing,            // rejected or locally disconnected; ENet closes it
    };
    std::shared_ptr<NetPeer> peer;
    Stage stage = Stage::AwaitingTransport;
    Clock::time_point deadline;
    std::vector<uint8_t> key;  // outgoing: sent once ENet is connected
  };

  // Moves the peer to `to` when it is in one of `from` and keeps the connected count; with an
  // event, queues it in the same step. Returns the previous state, or none when it was not in
  // `from`.
  std::optional<ConnectionState> Transition(NetPeer& peer,
                                            std::initializer_list<ConnectionState> from,
                                            ConnectionState to, QueuedEvent* event = nullptr);
  void PushEvent(QueuedEvent event);
  // False once the network thread is stopping (the command is then dropped).
  bool PushCommand(Command command);
  std::shared_ptr<NetPeer> NewPeer(NetEndPoint endPoint, ConnectionState state);

  // Network thread.
  void Run(const std::string& bindAddress, int port, std::promise<bool>* started);
  void RunCommands();
  void RunCommand(Command& command);
  void ServiceHost();
  void OnEnetEvent(const ENetEvent& event);
  void OnConnect(ENetPeer* native);
  void OnReceive(ENetPeer* native, uint8_t channel, std::span<const uint8_t> data);
  void OnControl(Link& link, std::span<const uint8_t> data);
  void OnDisconnect(ENetPeer* native, uint32_t data);
  void AdmitOutgoing(Link& link);
  void CheckDeadlines();
  void BoundResendWaits();
  void UpdateStats();
  void WaitForWork();
  void Shutdown();
  void Unlink(ENetPeer* native);
  ENetPeer* NativeOf(const NetPeer& peer) const;
  bool SendNative(ENetPeer* native, uint8_t channel, uint32_t flags, std::span<const uint8_t> data);
  void ReportSocketError(int err);
  void AddSentBytes();

  const NetManagerSettings m_settings;
  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_stopRequested{false};
  std::atomic<int> m_localPort{0};
  std::atomic<int> m_connectedPeers{0};
  std::atomic<uint64_t> m_bytesSent{0};
  std::atomic<int> m_nextPeerId{1};
  NetEndPoint m_localEndPoint;  // written before Start returns

  mutable std::mutex m_eventsMutex;  // the queue and every reported state change
  std::deque<QueuedEvent> m_events;

  std::mutex m_commandsMutex;
  std::vector<Command> m_commands;
  int m_wakeFd = -1;

  std::thread m_thread;
  std::mutex m_stopMutex;  // one Stop at a time
  // The peers the network thread closed when it ended; Stop reads them after the join.
  std::vector<std::shared_ptr<NetPeer>> m_closedAtStop;

  // Network thread only.
  ENetHost* m_host = nullptr;
  std::unordered_map<ENetPeer*, Link> m_links;
  std::unordered_map<int, ENetPeer*> m_natives;
  int m_lastSocketError = 0;  // reported once until a datagram is sent again
  uint32_t m_lastSentPackets = 0;
};

}  // namespace platform::net::detail
