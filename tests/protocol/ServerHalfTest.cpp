// The server half of the network layer on loopback: admission by key and client limit, request
// results turned into return codes, responses and events counted per server, many clients at
// once, and the repeating timer.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Type.h"
#include "base/WPtr.h"
#include "platform/net/testing/RecordingListener.h"
#include "platform/net/testing/Wait.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"
#include "protocol/OperationData.h"
#include "protocol/ServerPeer.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/server/ClientPeer.h"
#include "protocol/server/ScheduleFiber.h"
#include "protocol/server/ServerContext.h"
#include "protocol/server/ServerOperationsManager.h"
#include "protocol/testing/CapturingLogger.h"
#include "tests/protocol/ServerPeerTestSupport.h"

namespace {

using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::ReturnCode;
using MMO::Network::ClientPeer;
using MMO::Network::InitRequest;
using MMO::Network::ServerConfig;
using MMO::Network::ServerContext;
using MMO::Network::ServerOperationsManager;
using MMO::Network::StatusCode;
using MMO::Network::Packets::OperationRequest;
using MMO::Network::Packets::OperationResponse;
using MMO::Network::testing::LogLevel;
using platform::net::testing::WaitUntil;
using protocol_test::ListenerCall;
using protocol_test::MakeKey;
using protocol_test::RecordingClient;

// What the test handler does with a request, chosen by the request itself.
enum class Mode : int32_t { Echo, Fail, NoResponse, Close, NoRecord, Throw, NullAnswer, OkNoBody };

// Both members travel as plain 32-bit integers. EchoHandler casts m_mode to Mode, so a number
// without a case of its own there, including Echo, takes the default branch and is echoed.
struct EchoRequest : MMO::Common::OperationData {
  int32_t m_mode = 0;
  int32_t m_value = 0;
  BASE_DERIVED_MEMBERS(EchoRequest, OperationData, m_mode, m_value)
};
struct EchoResponse : MMO::Common::OperationData {
  int32_t m_value = 0;
  BASE_DERIVED_MEMBERS(EchoResponse, OperationData, m_value)
};

class EchoHandler
    : public MMO::Common::SvBaseOperationHandler<EchoRequest, EchoResponse, ClientPeer> {
 public:
  using SvBaseOperationHandler::SvBaseOperationHandler;
  // The value is copied before the mode is looked at, so the switch decides just the result.
  // m_request and m_response are used without a check: both must exist before OnStart runs.
  EOpRet OnStart() override {
    m_response->m_value = m_request->m_value;
    switch (static_cast<Mode>(m_request->m_mode)) {
      case Mode::Fail:
        return EOpRet::FAULED;
      case Mode::NoResponse:
        return EOpRet::SUCCESS_NO_RESPONCE;
      case Mode::Close:
        return EOpRet::CLOSE_CONNECT;
      case Mode::NoRecord:
        // Dropping the record while still reporting success gives a success with nothing to send:
        // GetResponse then returns null, and the client is expected to get InvalidOperation.
        m_response = nullptr;
        return EOpRet::SUCCESS;
      case Mode::Throw:
        // The exception leaves OnStart on purpose. The result table expects the client to get
        // OperationNotSupported for it, not a lost connection.
        throw base::InvalidOperation("the handler fails");
      default:
        return EOpRet::SUCCESS;
    }
  }
  base::Ptr<MMO::Common::OperationData> GetResponse() override { return m_response; }
};

// Registered under Move (3); the manager also has nothing under any other code.
class EchoOperation : public MMO::Common::BaseOperation {
 public:
  EType OpType() const override { return EType::Move; }
  base::Ptr<MMO::Common::IOperationHandler> CreateHandler() override {
    // A new handler is made on each call, so a request that set m_response to null leaves nothing
    // behind for the next one. The null argument is enough because EchoHandler works with its
    // request and response records alone.
    return base::New<EchoHandler>(nullptr);
  }
  void Dispose() override {}
};

// Runs every request through a server operation manager; a request in NullAnswer mode gets no
// response at all. Counts the requests it was handed in `handled` (on the worker threads).
class ManagerHandler : public MMO::Network::IReceiveOperationHandler {
 public:
  // Keeps a reference to the counter, not a copy, so the counter must outlive the handler.
  // TestApplication owns both and declares the counter before its peers, which are therefore
  // destroyed first.
  explicit ManagerHandler(std::atomic<int>& handled) : m_handled(handled) {
    m_manager.Register(base::New<EchoOperation>());
  }
  base::Ptr<OperationResponse> OnOperationRequest(
      ClientPeer&, const OperationRequest& request,
      const base::Ptr<MMO::Network::Packets::SendParameters>&) override {
    // Counted before the body is decoded or an answer chosen, so requests that end in a null
    // answer or a failure count as well. Handled compares this number with the number of requests
    // sent.
    ++m_handled;
    const auto body = MMO::Network::BytesOf(request.Parameters());
    // Two modes must be answered without the manager, so a Move body is decoded here once just to
    // read its mode. Other codes skip this and go straight to the manager, which has nothing
    // registered for them.
    if (request.OperationCode() == EType::Move) {
      const auto decoded =
          MMO::Common::OperationData::From<EchoRequest>(body, request.DataOffset());
      if (static_cast<Mode>(decoded->m_mode) == Mode::NullAnswer) return nullptr;
      // Claims Ok but hands over no record. The client is expected to see InvalidOperation, so the
      // mismatch must be caught after this handler has returned.
      if (static_cast<Mode>(decoded->m_mode) == Mode::OkNoBody)
        return base::New<OperationResponse>(request, ReturnCode::Ok, nullptr, 0);
    }
    // The manager reports its verdict through this variable, which is why it is a named local and
    // is read after the call. The answer and the code then go into the response together.
    ReturnCode code = ReturnCode::Ok;
    auto answer =
        m_manager.OnOperationRequested(request.OperationCode(), body, request.DataOffset(), code);
    return base::New<OperationResponse>(request, code, std::move(answer), 0);
  }

 private:
  std::atomic<int>& m_handled;
  ServerOperationsManager m_manager;
};

// Makes one ClientPeer per admitted client and keeps it, so tests can reach the server's side of a
// connection. With `keys` left null the server has no key list and admits any key; an empty list
// admits none.
class TestApplication : public MMO::Network::IServerApplication {
 public:
  base::Ptr<std::vector<std::string>> keys;
  std::atomic<int> peersMade{0};
  // Requests handed to the handlers of every peer.
  std::atomic<int> requestsHandled{0};
  // Guards `peers` while CreatePeer appends to it. The tests read the vector without the lock,
  // after peersMade has reached the number of peers they expect and while no further client is
  // joining.
  std::mutex mutex;
  std::vector<base::Ptr<ClientPeer>> peers;

  void Setup(MMO::Network::NetConfig&) override {}
  base::Ptr<MMO::Network::PeerBase> CreatePeer(const InitRequest& request) override {
    auto peer = base::New<ClientPeer>(request);
    // Each peer has its own handler and manager, but they all add to the application's one
    // counter, so requestsHandled is a total for the server.
    peer->SetCurrentOperationHandler(base::New<ManagerHandler>(requestsHandled));
    {
      std::lock_guard lock(mutex);
      peers.push_back(peer);
    }
    // Raised after the peer is in the vector. A test that sees peersMade at 2 can therefore rely
    // on finding both peers there; raising it first would let the test read a vector that is still
    // short.
    ++peersMade;
    return peer;
  }
  base::Ptr<std::vector<std::string>> GetConnectionKeys() override { return keys; }
  void Service() override {}
};

// One client peer with its recording listener.
struct Client {
  base::Ptr<RecordingClient> listener = base::New<RecordingClient>();
  base::Ptr<MMO::Network::ServerPeer> peer = base::New<MMO::Network::ServerPeer>(listener);

  // Looks at the latest status, so a client that connected and was dropped later is no longer
  // connected. Disconnected, by contrast, stays true once the listener has heard of a
  // disconnection.
  bool Connected() const {
    return !listener->Of(ListenerCall::Kind::Status).empty() &&
           listener->Of(ListenerCall::Kind::Status).back().status == StatusCode::Connect;
  }
  bool Disconnected() const { return listener->Count(ListenerCall::Kind::SetDisconnected) > 0; }
  std::vector<ListenerCall> Responses() const { return listener->Of(ListenerCall::Kind::Response); }
  // The body is encoded on its own, so its data offset is 0. The request is sent as reliable,
  // which is the ordered method; TurnsHandlerResultsIntoReturnCodes relies on that order.
  void Send(EType code, int32_t id, Mode mode, int32_t value) {
    EchoRequest request;
    request.m_mode = static_cast<int32_t>(mode);
    request.m_value = value;
    auto body = base::New<std::vector<uint8_t>>(request.To());
    peer->RequestOperation(OperationRequest(code, id, body, 0), true);
  }
};

// Installs a network configuration with a capturing logger for the length of one test. NetCore
// holds it globally, so clients and servers of the test write to the same log and line counts
// cover all of them.
class ServerHalf : public ::testing::Test {
 protected:
  std::string key = MakeKey();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> log =
      std::make_shared<MMO::Network::testing::CapturingLogger>();

  ServerHalf() {
    auto config = base::New<MMO::Network::NetConfig>();
    config->m_logger = log;
    MMO::Network::NetCore::InitLibriry(config);
  }
  ~ServerHalf() override {
    // The servers are stopped before the log is read, so lines written while stopping are checked
    // for the key too. The global configuration is taken away last, when nothing here needs the
    // logger any more.
    for (auto& server : m_servers) server->Stop();
    for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find(key), std::string::npos);
    MMO::Network::NetCore::InitLibriry(nullptr);
  }

  // A running server on loopback with its own application.
  struct Server {
    base::Ptr<TestApplication> application = base::New<TestApplication>();
    base::Ptr<ServerConfig> config = base::New<ServerConfig>();
    base::Ptr<ServerContext> context;
  };
  // An absent optional leaves the application's list null, while an empty vector is passed on as
  // an empty list. The two mean opposite things: admit any key, or admit none.
  Server StartServer(std::optional<std::vector<std::string>> keys, int maxClients = 100) {
    Server server;
    if (keys) server.application->keys = base::New<std::vector<std::string>>(*keys);
    server.config->m_application = server.application;
    server.config->m_maxClients = maxClients;
    server.config->m_bindAddress = "127.0.0.1";
    server.context = base::New<ServerContext>();
    // An ASSERT returns without a value and so cannot stand in a function that returns a Server. A
    // failed Init is recorded here and the caller goes on.
    EXPECT_TRUE(server.context->Init(server.config));
    // Pump polls the servers in this list and the destructor stops them. A server made by hand,
    // outside StartServer, must be polled and stopped by its test.
    m_servers.push_back(server.context);
    return server;
  }

  // True means that the attempt has started, not that the server has admitted the client. A
  // refused key also returns true here and shows up later as Disconnected, while Pump runs.
  bool Connect(Client& client, const Server& server, const std::string& withKey) {
    return client.peer->Connect("127.0.0.1", server.context->LocalPort(), withKey);
  }

  // True once the server's handlers were handed `requests` requests and none is still being
  // handled: every response the server will send for them has gone to its transport, and has
  // been counted.
  static bool Handled(const Server& server, int requests) {
    // `requests` is the total since the server started, and the test is for equality. After 2
    // requests, waiting for 1 would never succeed and would run into the bound of the wait.
    return server.application->requestsHandled.load() == requests &&
           server.config->m_benchmark->OperationsInProgress() == 0;
  }

  // Polls the servers and services the clients until `done` holds (bounded).
  bool Pump(const std::function<bool()>& done, std::vector<Client*> clients) {
    // One round polls all the registered servers, then services the clients given, then asks
    // `done`. A client left out of the list is not serviced, so its listener hears nothing during
    // that wait.
    return WaitUntil([&] {
      for (auto& server : m_servers) server->PollEvents();
      for (auto* client : clients) client->peer->Service();
      return done();
    });
  }

 private:
  std::vector<base::Ptr<ServerContext>> m_servers;
};

TEST_F(ServerHalf, AdmitsByTheKeyList) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> keys;  // nullopt: no list
    bool useListedKey;
    bool admitted;
  };
  // The last two rows separate a missing list from an empty one: without a list even the altered
  // key gets in, with an empty list even the fixture's own key is refused.
  const Case cases[] = {
      {"listed key", std::vector<std::string>{"other", key}, true, true},
      {"key not listed", std::vector<std::string>{key}, false, false},
      {"no key list", std::nullopt, false, true},
      {"empty key list", std::vector<std::string>{}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by all the rows, so refusals are counted as a difference. The second row
    // leaves one line behind; the last row therefore starts at 1 and must end at 2.
    const size_t refusalsBefore = log->LinesWith("Invalid connection key").size();
    auto server = StartServer(c.keys);
    Client client;
    // The unlisted key is the listed one with an "x" added, so matching a prefix is not enough to
    // get in. It also contains the key, so the destructor's search would find it if a refusal
    // logged it.
    ASSERT_TRUE(Connect(client, server, c.useListedKey ? key : key + "x"));
    ASSERT_TRUE(Pump(
        [&] {
          // Waits for either outcome, so a wrong decision fails in the checks below instead of
          // running out of time. The client may learn of its admission before CreatePeer has
          // finished, hence the wait for peersMade as well.
          return (client.Connected() && server.application->peersMade.load() == 1) ||
                 client.Disconnected();
        },
        {&client}));
    EXPECT_EQ(client.Connected(), c.admitted);
    EXPECT_EQ(server.application->peersMade.load(), c.admitted ? 1 : 0);
    EXPECT_EQ(log->LinesWith("Invalid connection key").size() - refusalsBefore,
              c.admitted ? 0u : 1u);
  }
}

TEST_F(ServerHalf, RefusesClientsPastTheLimit) {
  auto server = StartServer(std::vector<std::string>{key}, 2);
  Client a, b, c;
  for (auto* client : {&a, &b}) {
    ASSERT_TRUE(Connect(*client, server, key));
    // Each client is connected before the next one starts, which makes `c` the third for certain.
    // Started together, any of the three could have been the one refused.
    ASSERT_TRUE(Pump([&] { return client->Connected(); }, {client}));
  }
  ASSERT_TRUE(Connect(c, server, key));
  ASSERT_TRUE(Pump([&] { return c.Connected() || c.Disconnected(); }, {&a, &b, &c}));
  EXPECT_TRUE(c.Disconnected());
  // Compared with the whole list of error lines: the refusal is logged once, with the count and
  // the limit, and nothing else is logged as an error. No peer is made for the refused client.
  EXPECT_EQ(log->Texts(LogLevel::Error),
            std::vector<std::string>{"Connection reject! Max connection:2/2"});
  EXPECT_EQ(server.application->peersMade.load(), 2);
}

TEST_F(ServerHalf, TurnsHandlerResultsIntoReturnCodes) {
  struct Case {
    const char* name;
    EType code;
    Mode mode;
    std::optional<ReturnCode> answer;  // nullopt: no frame at all
  };
  const Case cases[] = {
      {"success", EType::Move, Mode::Echo, ReturnCode::Ok},
      {"unregistered code", EType::Login, Mode::Echo, ReturnCode::OperationNotSupported},
      {"failed", EType::Move, Mode::Fail, ReturnCode::InvalidOperation},
      {"close connect", EType::Move, Mode::Close, ReturnCode::Fatal},
      {"no response record", EType::Move, Mode::NoRecord, ReturnCode::InvalidOperation},
      {"handler throws", EType::Move, Mode::Throw, ReturnCode::OperationNotSupported},
      {"Ok without a body", EType::Move, Mode::OkNoBody, ReturnCode::InvalidOperation},
      {"success without response", EType::Move, Mode::NoResponse, std::nullopt},
  };
  auto server = StartServer(std::vector<std::string>{key});
  Client client;
  ASSERT_TRUE(Connect(client, server, key));
  ASSERT_TRUE(Pump([&] { return client.Connected(); }, {&client}));
  // Ids run from 101 to 108 and their follow-up echoes from 1101 to 1108, so no two requests share
  // one. The value is id * 7: request 101 carries 707, which ties an echoed body to its own
  // request.
  int32_t id = 100;
  int sent = 0;
  const auto answerTo = [&](int32_t requestId) {
    std::optional<ListenerCall> answer;
    for (const auto& r : client.Responses())
      if (r.id == requestId) answer = r;
    return answer;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    client.Send(c.code, id, c.mode, id * 7);
    ++sent;
    // A row without an expected answer waits for the handling alone, as there is no frame to wait
    // for. `sent` goes up by two per row and is 16 after the last one.
    ASSERT_TRUE(
        Pump([&] { return Handled(server, sent) && (!c.answer || answerTo(id)); }, {&client}));
    // An echo sent once the request was handled comes back behind any answer to it: the server
    // runs one client's requests at once, but both answers share one ordered channel.
    client.Send(EType::Move, id + 1000, Mode::Echo, 1);
    ++sent;
    ASSERT_TRUE(Pump([&] { return Handled(server, sent) && answerTo(id + 1000); }, {&client}));
    const std::optional<ListenerCall> answer = answerTo(id);
    // Checked after the follow-up echo has arrived. An answer that should not exist would have
    // come in front of that echo, so its absence here is real and not a matter of timing.
    ASSERT_EQ(answer.has_value(), c.answer.has_value());
    if (!answer) continue;
    EXPECT_EQ(answer->returnCode, *c.answer);
    EXPECT_EQ(answer->operationCode, c.code);
    EXPECT_EQ(answer->hasParameters, *c.answer == ReturnCode::Ok);
    if (*c.answer == ReturnCode::Ok) {
      const auto echoed =
          MMO::Common::OperationData::From<EchoResponse>(answer->parameters, answer->dataOffset);
      EXPECT_EQ(echoed->m_value, id * 7);
    }
  }
  // One such line for the whole table of eight rows, so the other rows must not write it.
  EXPECT_EQ(log->LinesWith("/OnOperationRequested - FAULED:Move E:").size(), 1u);
  EXPECT_EQ(server.config->m_benchmark->OperationsInProgress(), 0);
  // The connection outlives all the rows, including the one whose handler returned CLOSE_CONNECT:
  // that client is sent Fatal and can go on sending.
  EXPECT_FALSE(client.Disconnected());
}

TEST_F(ServerHalf, DisconnectsAClientWhoseRequestGetsNoResponse) {
  auto server = StartServer(std::nullopt);
  Client client;
  ASSERT_TRUE(Connect(client, server, key));
  ASSERT_TRUE(Pump([&] { return client.Connected(); }, {&client}));
  client.Send(EType::Move, 1, Mode::NullAnswer, 0);
  ASSERT_TRUE(Pump([&] { return client.Disconnected(); }, {&client}));
  // The disconnection is the client's only sign; no response frame comes before it.
  EXPECT_TRUE(client.Responses().empty());
  EXPECT_EQ(log->Texts(LogLevel::Warn),
            std::vector<std::string>{"Null operation responce! OP:Move [Disconnect]"});
}

TEST_F(ServerHalf, DisconnectsAClientThatSendsAnythingButARequest) {
  // In the second frame 0x6F marks a request and 0x03 is the Move code. Two of the four id bytes
  // follow, so the header ends at byte 4 instead of byte 6.
  const std::vector<std::vector<uint8_t>> frames = {
      {0x65, 0x01, 0x00},        // an event
      {0x6F, 0x03, 0x01, 0x00},  // a request cut short before its id ends
      {},                        // nothing at all
  };
  for (const auto& frame : frames) {
    SCOPED_TRACE(::testing::PrintToString(frame));
    auto server = StartServer(std::nullopt);
    auto listener = std::make_shared<platform::net::testing::RecordingListener>();
    // A bare transport is used because ServerPeer builds its frames from OperationRequest and
    // could not send these bytes. Pump services Client objects, so the loops below poll both ends
    // themselves.
    platform::net::NetManager raw(listener);
    ASSERT_TRUE(raw.Start(0));
    const auto peer = raw.Connect("127.0.0.1", server.context->LocalPort(), key);
    ASSERT_TRUE(platform::net::testing::WaitUntil([&] {
      server.context->PollEvents();
      raw.PollEvents();
      return listener->Count(platform::net::testing::RecordedEvent::Kind::Connected) > 0;
    }));
    peer->Send(frame, platform::net::DeliveryMethod::ReliableOrdered);
    ASSERT_TRUE(platform::net::testing::WaitUntil([&] {
      server.context->PollEvents();
      raw.PollEvents();
      return listener->Count(platform::net::testing::RecordedEvent::Kind::Disconnected) > 0;
    }));
    // The server is new for each frame, so one peer means that this client was admitted first. The
    // disconnection was then caused by the frame and not by a refusal.
    EXPECT_EQ(server.application->peersMade.load(), 1);
    raw.Stop();
  }
}

TEST_F(ServerHalf, ReportsTheDisconnectionToTheClientPeer) {
  auto server = StartServer(std::nullopt);
  Client client;
  ASSERT_TRUE(Connect(client, server, key));
  ASSERT_TRUE(Pump([&] { return client.Connected(); }, {&client}));
  client.peer->Disconnect();
  // Waits for the server's log line, not for the client's own state, since the client may be
  // finished before the server has noticed. Seen from the server the other side closed, hence
  // RemoteConnectionClose.
  ASSERT_TRUE(Pump([&] { return !log->LinesWith("OnDisconnect:").empty(); }, {&client}));
  const auto lines = log->LinesWith("OnDisconnect:");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().text, "OnDisconnect:RemoteConnectionClose Detail:Success ConTime:0");
}

TEST_F(ServerHalf, CountsTheBytesEachServerSent) {
  auto first = StartServer(std::nullopt);
  auto second = StartServer(std::nullopt);
  Client a, b;
  ASSERT_TRUE(Connect(a, first, key));
  ASSERT_TRUE(Connect(b, second, key));
  ASSERT_TRUE(Pump(
      [&] {
        return a.Connected() && b.Connected() && first.application->peersMade.load() == 1 &&
               second.application->peersMade.load() == 1;
      },
      {&a, &b}));
  const uint64_t firstBefore = first.config->m_benchmark->BytesSend();

  // Three echoes to the first server, one failure to the second.
  for (int32_t id = 1; id <= 3; ++id) a.Send(EType::Move, id, Mode::Echo, id);
  b.Send(EType::Move, 1, Mode::Fail, 0);
  // A worker counts a response once its send has returned, which may be after the client holds
  // it: wait for the handling to end as well.
  ASSERT_TRUE(Pump(
      [&] {
        return a.Responses().size() == 3 && b.Responses().size() == 1 && Handled(first, 3) &&
               Handled(second, 1);
      },
      {&a, &b}));
  int64_t echoBytes = 0;
  // A response's parameters hold the whole message and dataOffset is where the body starts. With
  // 15 bytes and an offset of 7 the body is 8 bytes, to which the fixed header size is added.
  for (const auto& r : a.Responses())
    echoBytes += static_cast<int64_t>(MMO::Network::Packets::kResponseHeaderSize +
                                      r.parameters.size() - static_cast<size_t>(r.dataOffset));
  EXPECT_EQ(first.config->m_benchmark->OperationBytes(EType::Move), echoBytes);
  // A failure carries no body, so it counts as a bare header. It also shows that the first
  // server's echoes were not added to the second server's numbers.
  EXPECT_EQ(second.config->m_benchmark->OperationBytes(EType::Move),
            static_cast<int64_t>(MMO::Network::Packets::kResponseHeaderSize));
  // The transport counts its datagrams on its own thread after they went out.
  EXPECT_TRUE(Pump(
      [&] {
        return first.config->m_benchmark->BytesSend() >
               firstBefore + static_cast<uint64_t>(echoBytes);
      },
      {&a, &b}));

  // Events: one sent to each client of the first server, broadcast to both peers of it.
  Client c;
  ASSERT_TRUE(Connect(c, first, key));
  ASSERT_TRUE(
      Pump([&] { return c.Connected() && first.application->peersMade.load() == 2; }, {&a, &c}));
  MMO::Common::ItemJump jump;
  jump.m_itemId = 42;
  // A copy taken after both peers are known to be there, so the broadcast works on a fixed list of
  // two.
  const auto peers = first.application->peers;
  ASSERT_EQ(peers.size(), 2u);
  ASSERT_TRUE(ClientPeer::BroadcastEvent(peers, jump));
  ASSERT_TRUE(Pump(
      [&] {
        return a.listener->Count(ListenerCall::Kind::Event) == 1 &&
               c.listener->Count(ListenerCall::Kind::Event) == 1;
      },
      {&a, &c}));
  const auto frameSize =
      static_cast<int64_t>(MMO::Network::Packets::kEventHeaderSize + jump.To().size());
  // The frame is counted once per receiver: two peers got it, so the total is twice the header
  // plus body. The second server took no part and stays at 0.
  EXPECT_EQ(first.config->m_benchmark->EventBytes(jump.EventDataId()), 2 * frameSize);
  EXPECT_EQ(second.config->m_benchmark->EventBytes(jump.EventDataId()), 0);
  EXPECT_EQ(a.listener->Of(ListenerCall::Kind::Event).front().eventCode, jump.EventDataId());
}

TEST_F(ServerHalf, NothingOutlivesAServerWhoseApplicationKeepsItsPeers) {
  base::WPtr<TestApplication> application;
  base::WPtr<ServerConfig> config;
  base::WPtr<ClientPeer> clientPeer;
  {
    // Built by hand because StartServer would put the context into the fixture's list and keep it
    // alive past this block.
    Server server;
    server.config->m_application = server.application;
    server.config->m_bindAddress = "127.0.0.1";
    server.config->m_maxClients = 4;
    server.context = base::New<ServerContext>();
    ASSERT_TRUE(server.context->Init(server.config));
    Client client;
    ASSERT_TRUE(Connect(client, server, key));
    ASSERT_TRUE(WaitUntil([&] {
      server.context->PollEvents();
      client.peer->Service();
      return client.Connected() && server.application->peersMade.load() == 1;
    }));
    application = server.application;
    config = server.config;
    clientPeer = server.application->peers.at(0);
    // Shows that there is a ring of owners to break: the application keeps the peer, the peer
    // leads to the config, and the config holds the application. Without this the weak references
    // below would prove little.
    ASSERT_EQ(clientPeer.Obj()->Config(), server.config);
    client.peer->Stop();
    // Both ends are stopped before the block lets go of its own references. The weak references
    // outside it then tell whether anything in the ring is still held.
    server.context->Stop();
  }
  EXPECT_FALSE(application.Alive());
  EXPECT_FALSE(config.Alive());
  EXPECT_FALSE(clientPeer.Alive());
}

TEST_F(ServerHalf, AnswersManyClientsAtOnceEachWithItsOwnValue) {
  constexpr int kClients = 64;
  constexpr int kRequests = 4;
  auto server = StartServer(std::vector<std::string>{key}, kClients);
  // Created at full size, so the addresses collected in `all` stay valid. Adding clients one by
  // one could move them.
  std::vector<Client> clients(kClients);
  std::vector<Client*> all;
  for (auto& client : clients) {
    ASSERT_TRUE(Connect(client, server, key));
    all.push_back(&client);
  }
  ASSERT_TRUE(Pump(
      [&] {
        for (auto& client : clients)
          if (!client.Connected()) return false;
        return true;
      },
      all));
  // Client 5, request 3 carries 5003. Request numbers stay far below 1000, so no two clients share
  // a value and an answer sent to the wrong client is noticed.
  for (int i = 0; i < kClients; ++i)
    for (int r = 1; r <= kRequests; ++r) clients[i].Send(EType::Move, r, Mode::Echo, i * 1000 + r);
  ASSERT_TRUE(Pump(
      [&] {
        for (auto& client : clients)
          if (client.Responses().size() < kRequests) return false;
        return Handled(server, kClients * kRequests);
      },
      all));
  for (int i = 0; i < kClients; ++i) {
    for (const auto& r : clients[i].Responses()) {
      ASSERT_EQ(r.returnCode, ReturnCode::Ok);
      const auto echoed =
          MMO::Common::OperationData::From<EchoResponse>(r.parameters, r.dataOffset);
      // The expected value is worked out from the response's own id and not from its position,
      // because a client's answers need not come back in the order of its requests.
      EXPECT_EQ(echoed->m_value, i * 1000 + r.id) << "client " << i;
    }
  }
  EXPECT_EQ(server.config->m_benchmark->OperationsInProgress(), 0);
}

TEST(ScheduleFiber, RestartsAfterAFailureAndStopsWhenDisposed) {
  auto log = std::make_shared<MMO::Network::testing::CapturingLogger>();
  auto config = base::New<MMO::Network::NetConfig>();
  config->m_logger = log;
  MMO::Network::NetCore::InitLibriry(config);
  std::atomic<int> calls{0};
  MMO::Network::ScheduleFiber fiber(
      [&] {
        // The counter goes up before the throw, so the failing call counts too. Reaching 4 then
        // proves that the timer went on after call 2.
        if (++calls == 2) throw base::InvalidOperation("second call fails");
      },
      1, 1);
  fiber.Start();
  ASSERT_TRUE(WaitUntil([&] { return calls.load() >= 4; }));
  fiber.Dispose();
  const int afterDispose = calls.load();
  // One failure gives two error entries, the message and then the type name, and the later calls
  // add none.
  EXPECT_EQ(log->Texts(LogLevel::Error),
            (std::vector<std::string>{"second call fails", "base::InvalidOperation"}));
  // Compared with the number read just after Dispose, which must still hold. Calls agrees with it,
  // so it includes the call that threw.
  EXPECT_EQ(calls.load(), afterDispose);
  EXPECT_EQ(fiber.Calls(), afterDispose);
  MMO::Network::NetCore::InitLibriry(nullptr);
}

}  // namespace
