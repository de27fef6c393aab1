// Request-response round trips per second over loopback: through ServerPeer and
// ClientOperationsManager, and the same exchange by clients written directly on ENet, both
// against one answering server on the transport's serving side. Each iteration sends one request
// on every client peer and services them until every answer has been handled; a pass over the
// peers that brings no answer yields the processor.

#include <enet/enet.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/NullableString.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetManager.h"
#include "platform/net/NetProtocol.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"
#include "protocol/OperationData.h"
#include "protocol/ServerPeer.h"

namespace {

using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::OperationData;
using MMO::Common::ReturnCode;
using Clock = std::chrono::steady_clock;

// Measures one small request-response exchange at three depths: through ServerPeer and its
// operation manager, on the transport's NetManager, and on bare ENet hosts. The three benchmarks
// share one lazily started server, whose own thread answers with a body encoded beforehand. Each
// run connects its clients, waits until they are admitted by key, and then in each iteration sends
// a request per client and polls on the benchmark thread until the count of answers reaches the
// number of clients. The first path judges an answer by the decoded value, the other two by frame
// header and request id.
constexpr EType kCode = static_cast<EType>(9);
// Limits the wait for the connections and the wait in each iteration, so a lost answer ends the
// run with an error and does not hang it.
constexpr auto kBound = std::chrono::seconds(15);

struct BenchRequest : OperationData {
  base::NullableString m_text = "";
  int32_t m_value = 0;
  BASE_DERIVED_MEMBERS(BenchRequest, OperationData, m_text, m_value)
};

// The default value 0 differs from the 7 the server sends, so a response that was not filled in is
// not taken for an answer.
struct BenchResponse : OperationData {
  int32_t m_value = 0;
  base::NullableString m_text = "";
  BASE_DERIVED_MEMBERS(BenchResponse, OperationData, m_value, m_text)
};

// Holds the record pair of one request; BM_ServerPeer makes a new handler for each request.
// OnStart accepts the response by its value 7, the one AnsweringServer encodes, so the two must
// change together.
class Handler : public MMO::Common::ClBaseOperationHandler<BenchRequest, BenchResponse> {
 public:
  Handler() : ClBaseOperationHandler(base::New<BenchRequest>(), base::New<BenchResponse>()) {}
  EOpRet OnStart() override { return Response()->m_value == 7 ? EOpRet::SUCCESS : EOpRet::FAULED; }
};

// Two random draws make the key differ from run to run, so the server admits clients that got the
// key from this process.
std::string MakeKey() {
  std::random_device device;
  return "k" + std::to_string(device()) + std::to_string(device());
}

// Answers every request frame at once with a response frame carrying an encoded response record.
class AnsweringServer : public platform::net::INetEventListener {
 public:
  // Encodes the response once, so that answering costs the server a frame write and a send, not
  // the encoding of a record.
  explicit AnsweringServer(std::string key) : m_key(std::move(key)) {
    BenchResponse response;
    response.m_value = 7;
    response.m_text = "ok";
    m_body = response.To();
  }

  void OnPeerConnected(const platform::net::NetPeerPtr&) override {}
  void OnPeerDisconnected(const platform::net::NetPeerPtr&,
                          const platform::net::DisconnectInfo&) override {}
  void OnNetworkError(const platform::net::NetEndPoint&, platform::net::SocketError) override {}
  void OnNetworkReceive(const platform::net::NetPeerPtr& peer, std::span<const uint8_t> data,
                        platform::net::DeliveryMethod method) override {
    // The size is tested before a byte is read. A frame that is too short or of another kind is
    // dropped without an answer.
    if (data.size() < MMO::Network::Packets::kRequestHeaderSize ||
        data[0] != MMO::Network::Packets::kOperationKind)
      return;
    // The operation code (byte 1) and the id (from byte 2) are copied from the request into the
    // response; the two lower-level clients match an answer by this id.
    MMO::Network::Packets::WriteResponseFrame(m_frame, ReturnCode::Ok, static_cast<EType>(data[1]),
                                              MMO::Network::Packets::ReadInt32(&data[2]), m_body);
    peer->Send(m_frame, method);
  }
  void OnConnectionRequest(platform::net::ConnectionRequest& request) override {
    if (request.Data() == m_key) {
      request.Accept();
    } else {
      request.Reject();
    }
  }

 private:
  std::string m_key;
  std::vector<uint8_t> m_body;
  std::vector<uint8_t> m_frame;
};

// The server, polled on its own thread for the whole run.
class Server {
 public:
  Server() : m_key(MakeKey()) {
    platform::net::NetManagerSettings settings;
    settings.maxPeers = 128;
    m_manager = std::make_unique<platform::net::NetManager>(
        std::make_shared<AnsweringServer>(m_key), settings);
    // Port 0 lets the system choose a free port, which Port() gives afterwards. On failure no
    // thread is started, and the benchmarks find this through Running().
    if (!m_manager->Start("127.0.0.1", 0)) return;
    m_thread = std::thread([this] {
      // Relaxed order is enough: the flag carries no other data, and the join in the destructor
      // does the synchronising.
      while (!m_stop.load(std::memory_order_relaxed)) {
        // A poll that returns 0 yields, so that clients sharing the core get to run.
        if (m_manager->PollEvents() == 0) std::this_thread::yield();
      }
    });
  }
  ~Server() {
    // The thread must have left PollEvents before the manager is stopped. It is not joinable if
    // Start failed.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_manager->Stop();
  }

  bool Running() const { return m_manager->IsRunning(); }
  int Port() const { return m_manager->LocalPort(); }
  const std::string& Key() const { return m_key; }

 private:
  std::string m_key;
  std::unique_ptr<platform::net::NetManager> m_manager;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Built on the first call and kept until the process exits, so the benchmarks share one server,
// port and key.
Server& TheServer() {
  static Server server;
  return server;
}

// ---- Through the connection layer -------------------------------------------------------------

class SilentLogger : public MMO::Common::Utils::ILogger {
 public:
  void Info(const std::string&) override {}
  void InfoFormat(std::string_view, const std::vector<base::FormatArg>&) override {}
  void Error(const std::string& message) override {
    ++errors;
    last = message;
  }
  void ErrorFormat(std::string_view, const std::vector<base::FormatArg>&) override { ++errors; }
  void Warn(const std::string&) override {}
  void WarnFormat(std::string_view, const std::vector<base::FormatArg>&) override {}
  int errors = 0;
  std::string last;
};

class Operation : public MMO::Common::BaseOperation {
 public:
  EType OpType() const override { return kCode; }
};

// BenchClient points to its peer and BenchPeer is built from its client, so one has to be declared
// first; OnOperationResponse is defined below BenchPeer because it needs the whole class.
class BenchPeer;

// What a server client does with the peer's callbacks: responses go to the peer's manager.
class BenchClient : public MMO::Network::IClietNetworkListener {
 public:
  void SetDisconnected(MMO::Network::StatusCode) override { lost = true; }
  void OnEvent(const MMO::Network::Packets::EventData&) override {}
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& response) override;
  void OnStatusChanged(MMO::Network::StatusCode code) override {
    connected = code == MMO::Network::StatusCode::Connect;
  }
  // Not owning. BM_ServerPeer sets it before Connect, so it is in place when responses arrive.
  BenchPeer* peer = nullptr;
  bool connected = false;
  bool lost = false;
};

// A client peer with its own operation manager.
class BenchPeer : public MMO::Network::ServerPeer {
 public:
  // The base is built before the manager, so the manager is given a reference to a complete
  // ServerPeer.
  explicit BenchPeer(const base::Ptr<BenchClient>& client)
      : ServerPeer(client), m_operationManager(*this) {}
  MMO::Network::Operations::ClientOperationsManager& OpManager() { return m_operationManager; }

 private:
  MMO::Network::Operations::ClientOperationsManager m_operationManager;
};

void BenchClient::OnOperationResponse(const MMO::Network::Packets::OperationResponse& response) {
  peer->OpManager().OnOperationResponsed(response.OperationCode(), response.UniqId(),
                                         response.Bytes(), response.DataOffset(),
                                         response.ReturnCode());
}

void BM_ServerPeer(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  auto& server = TheServer();
  if (!server.Running()) return state.SkipWithError("server did not start");
  auto logger = base::New<SilentLogger>();
  auto config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = logger;
  // The configuration is set for the whole library, so this comes before the first peer is created
  // and is undone after the last one is released.
  MMO::Network::NetCore::InitLibriry(config);

  std::vector<base::Ptr<BenchClient>> clients;
  std::vector<base::Ptr<BenchPeer>> peers;
  for (size_t i = 0; i < count; ++i) {
    clients.push_back(base::New<BenchClient>());
    peers.push_back(base::New<BenchPeer>(clients.back()));
    clients.back()->peer = peers.back().get();
    peers.back()->OpManager().Register(base::New<Operation>());
    if (!peers.back()->Connect("127.0.0.1", server.Port(), server.Key()))
      return state.SkipWithError("connect failed");
  }
  const auto end = Clock::now() + kBound;
  for (size_t ready = 0; ready < count && Clock::now() < end;) {
    // Recounted on each pass: with 31 of 32 clients connected the loop services all of them again,
    // and a client whose status changed meanwhile is not counted.
    ready = 0;
    for (size_t i = 0; i < count; ++i) {
      peers[i]->Service();
      ready += clients[i]->connected;
    }
  }
  for (const auto& client : clients)
    if (!client->connected) return state.SkipWithError("not connected");

  // Changed by the callback without a lock, so responses must be handled on the thread that calls
  // Service.
  size_t answered = 0;
  int64_t trips = 0;
  const MMO::Network::Operations::FinishCallback done =
      [&](const base::Ptr<MMO::Common::IOperationHandler>&, EOpRet result) {
        // A response judged FAULED is not counted, so the iteration runs into its time limit and
        // reports missing answers.
        answered += result == EOpRet::SUCCESS;
      };
  for (auto _ : state) {
    answered = 0;
    for (auto& peer : peers) {
      peer->OpManager().RequestOperation(kCode, base::New<Handler>(), done, true);
    }
    const auto limit = Clock::now() + kBound;
    while (answered < count && Clock::now() < limit) {
      const size_t before = answered;
      for (auto& peer : peers) peer->Service();
      if (answered == before) std::this_thread::yield();
    }
    if (answered < count) {
      state.SkipWithError("answers missing");
      break;
    }
    trips += static_cast<int64_t>(count);
  }
  // The rate divides by real time because of UseRealTime: 1000 iterations of 32 clients in 0.5 s
  // give 64000 per second.
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kIsRate);
  if (logger->errors) state.SkipWithError(("error logged: " + logger->last).c_str());
  for (auto& peer : peers) peer->Stop();
  peers.clear();
  MMO::Network::NetCore::InitLibriry(nullptr);
}

// ---- On the transport alone ----------------------------------------------------------------
// The same exchange on the transport's own connection managers, without the connection layer:
// it shows how much of the difference to ENet is the transport's threads.

class CountingListener : public platform::net::INetEventListener {
 public:
  void OnPeerConnected(const platform::net::NetPeerPtr&) override { connected = true; }
  void OnPeerDisconnected(const platform::net::NetPeerPtr&,
                          const platform::net::DisconnectInfo&) override {}
  void OnNetworkError(const platform::net::NetEndPoint&, platform::net::SocketError) override {}
  void OnNetworkReceive(const platform::net::NetPeerPtr&, std::span<const uint8_t> data,
                        platform::net::DeliveryMethod) override {
    // Checks size, kind, byte 1 and id, and leaves the body undecoded, so this path leaves out the
    // work of reading the record. The size comes first to keep the reads within the data.
    if (data.size() >= MMO::Network::Packets::kResponseHeaderSize &&
        data[0] == MMO::Network::Packets::kOperationKind && data[1] == 0 &&
        MMO::Network::Packets::ReadInt32(&data[3]) == expectedId)
      ++*answered;
  }
  void OnConnectionRequest(platform::net::ConnectionRequest& request) override { request.Reject(); }
  bool connected = false;
  // Raised before each send, starting at 1, so an answer to an earlier request does not count.
  int32_t expectedId = 0;
  size_t* answered = nullptr;
};

void BM_Transport(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  auto& server = TheServer();
  if (!server.Running()) return state.SkipWithError("server did not start");
  // Declared before the listeners and managers, so it is destroyed after them.
  size_t answered = 0;
  std::vector<std::shared_ptr<CountingListener>> listeners;
  std::vector<std::unique_ptr<platform::net::NetManager>> managers;
  std::vector<platform::net::NetPeerPtr> remotes;
  for (size_t i = 0; i < count; ++i) {
    listeners.push_back(std::make_shared<CountingListener>());
    listeners.back()->answered = &answered;
    managers.push_back(std::make_unique<platform::net::NetManager>(listeners.back()));
    if (!managers.back()->Start(0)) return state.SkipWithError("no manager");
    remotes.push_back(managers.back()->Connect("127.0.0.1", server.Port(), server.Key()));
  }
  const auto end = Clock::now() + kBound;
  for (size_t ready = 0; ready < count && Clock::now() < end;) {
    ready = 0;
    for (size_t i = 0; i < count; ++i) {
      managers[i]->PollEvents(MMO::Network::ServerPeer::kServiceMaxEvents,
                              MMO::Network::ServerPeer::kServiceOverflowThreshold);
      ready += listeners[i]->connected;
    }
  }
  for (const auto& listener : listeners)
    if (!listener->connected) return state.SkipWithError("not connected");

  BenchRequest request;
  // Encoded once outside the timed loop; an iteration pays for the frame, not for the record.
  const auto body = request.To();
  std::vector<uint8_t> frame;
  int64_t trips = 0;
  for (auto _ : state) {
    answered = 0;
    for (size_t i = 0; i < count; ++i) {
      // The id is raised before the send. The same buffer is filled again for the next client, so
      // Send must be done with it on return.
      MMO::Network::Packets::WriteRequestFrame(frame, kCode, ++listeners[i]->expectedId, body);
      remotes[i]->Send(frame, platform::net::DeliveryMethod::ReliableOrdered);
    }
    const auto limit = Clock::now() + kBound;
    while (answered < count && Clock::now() < limit) {
      const size_t before = answered;
      for (auto& manager : managers) {
        manager->PollEvents(MMO::Network::ServerPeer::kServiceMaxEvents,
                            MMO::Network::ServerPeer::kServiceOverflowThreshold);
      }
      if (answered == before) std::this_thread::yield();
    }
    if (answered < count) {
      state.SkipWithError("answers missing");
      break;
    }
    trips += static_cast<int64_t>(count);
  }
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kIsRate);
  for (auto& manager : managers) manager->Stop();
}

// ---- Directly on ENet ----------------------------------------------------------------------

struct RawClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool admitted = false;
  int32_t nextId = 0;
};

void BM_RawEnet(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  auto& server = TheServer();
  if (!server.Running()) return state.SkipWithError("server did not start");
  if (enet_initialize() != 0) return state.SkipWithError("ENet did not initialise");
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = static_cast<enet_uint16>(server.Port());

  std::vector<RawClient> clients(count);
  for (auto& c : clients) {
    // No address makes a host that connects outwards and takes no incoming connections; it has one
    // peer, and the zeros set no bandwidth limit.
    c.host = enet_host_create(nullptr, 1, platform::net::wire::kChannelCount, 0, 0);
    if (!c.host) return state.SkipWithError("no ENet host");
    c.peer = enet_host_connect(c.host, &address, platform::net::wire::kChannelCount, 0);
  }
  // The transport's admission: the key on the control channel, then its acceptance.
  std::vector<uint8_t> keyRequest{platform::net::wire::kConnectRequest};
  keyRequest.insert(keyRequest.end(), server.Key().begin(), server.Key().end());
  const auto end = Clock::now() + kBound;
  for (size_t ready = 0; ready < count && Clock::now() < end;) {
    ready = 0;
    for (auto& c : clients) {
      ENetEvent event;
      // A timeout of 0 returns at once, and the inner loop drains what has arrived for this client
      // before the next one is served.
      while (enet_host_service(c.host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          enet_peer_send(
              c.peer, platform::net::wire::kControlChannel,
              enet_packet_create(keyRequest.data(), keyRequest.size(), ENET_PACKET_FLAG_RELIABLE));
          enet_host_flush(c.host);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          c.admitted |= event.channelID == platform::net::wire::kControlChannel &&
                        event.packet->dataLength == 1 &&
                        event.packet->data[0] == platform::net::wire::kConnectAccept;
          // ENet hands received packets to the caller, who must free them.
          enet_packet_destroy(event.packet);
        }
      }
      ready += c.admitted;
    }
  }
  bool admitted = true;
  for (auto& c : clients) admitted &= c.admitted;

  // The same request as the connection layer sends.
  BenchRequest request;
  const auto body = request.To();
  std::vector<uint8_t> frame;
  const uint8_t channel =
      platform::net::wire::ChannelOf(platform::net::DeliveryMethod::ReliableOrdered);
  int64_t trips = 0;
  // If a client was not admitted the loop is skipped, but the cleanup below still runs.
  if (admitted) {
    for (auto _ : state) {
      for (auto& c : clients) {
        MMO::Network::Packets::WriteRequestFrame(frame, kCode, ++c.nextId, body);
        // enet_packet_create copies the bytes, so frame can be filled again at once for the next
        // client.
        enet_peer_send(c.peer, channel,
                       enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(c.host);
      }
      size_t answered = 0;
      const auto limit = Clock::now() + kBound;
      while (answered < count) {
        const size_t before = answered;
        for (auto& c : clients) {
          ENetEvent event;
          while (enet_host_service(c.host, &event, 0) > 0) {
            // Connect and disconnect events carry no packet, so there is nothing to free.
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            const auto* data = event.packet->data;
            if (event.packet->dataLength >= MMO::Network::Packets::kResponseHeaderSize &&
                data[0] == MMO::Network::Packets::kOperationKind && data[1] == 0 &&
                MMO::Network::Packets::ReadInt32(data + 3) == c.nextId)
              ++answered;
            enet_packet_destroy(event.packet);
          }
        }
        if (answered == before) std::this_thread::yield();
        if (Clock::now() > limit) break;
      }
      if (answered < count) {
        state.SkipWithError("answers missing");
        break;
      }
      trips += static_cast<int64_t>(count);
    }
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kIsRate);
  } else {
    state.SkipWithError("not admitted");
  }
  for (auto& c : clients) {
    // Tells the server and resets the peer at once, without waiting for an acknowledgement, so no
    // further service call is needed before the host goes.
    enet_peer_disconnect_now(c.peer, 0);
    enet_host_destroy(c.host);
  }
}

// Real time, because the server's work is done on another thread and would be missing from the
// benchmark thread's CPU time. One client shows the delay of a single trip, 32 the throughput when
// trips overlap.
BENCHMARK(BM_ServerPeer)->Arg(1)->Arg(32)->UseRealTime();
BENCHMARK(BM_Transport)->Arg(1)->Arg(32)->UseRealTime();
BENCHMARK(BM_RawEnet)->Arg(1)->Arg(32)->UseRealTime();

}  // namespace
