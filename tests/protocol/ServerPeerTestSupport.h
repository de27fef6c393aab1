#pragma once
// A client peer against the scripted server on loopback: a recording listener, a peer that shows
// its queue, capture of both log sinks, and bounded pumping of both sides.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/net/testing/CapturingNetLogger.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetCore.h"
#include "protocol/ServerPeer.h"
#include "protocol/testing/CapturingLogger.h"
#include "protocol/testing/ScriptedServer.h"

namespace protocol_test {

// A connection key made for the run, so that no key value stands in the sources.
inline std::string MakeKey() {
  std::random_device device;
  return "k" + std::to_string(device()) + std::to_string(device());
}

// What the peer told its listener, in order; the received bytes are copied.
struct ListenerCall {
  enum class Kind { SetDisconnected, Event, Response, Status };
  Kind kind = Kind::Status;
  MMO::Network::StatusCode status = MMO::Network::StatusCode::Connect;
  // Event
  uint8_t eventCode = 0;
  const MMO::Network::Packets::EventData* eventObject = nullptr;
  // Response
  MMO::Common::ReturnCode returnCode = MMO::Common::ReturnCode::Ok;
  MMO::Common::EType operationCode{};
  int32_t id = 0;
  // Event and response
  bool hasParameters = false;
  std::vector<uint8_t> parameters;
  int32_t dataOffset = 0;
};

class RecordingClient : public MMO::Network::IClietNetworkListener {
 public:
  using Kind = ListenerCall::Kind;

  std::vector<ListenerCall> calls;
  // Runs inside each callback, after the call is recorded.
  std::function<void(const ListenerCall&)> onCall;
  // Runs inside OnEvent with the peer's event object itself.
  std::function<void(const MMO::Network::Packets::EventData&)> onEvent;
  // Runs inside OnOperationResponse with the response itself.
  std::function<void(const MMO::Network::Packets::OperationResponse&)> onResponse;

  size_t Count(Kind kind) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.kind == kind;
    return n;
  }
  std::vector<ListenerCall> Of(Kind kind) const {
    std::vector<ListenerCall> out;
    for (const auto& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // The kinds and statuses of the connection calls, as text ("Status:Connect ...").
  std::string ConnectionCalls() const;

  void SetDisconnected(MMO::Network::StatusCode code) override;
  void OnEvent(const MMO::Network::Packets::EventData& eventData) override;
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& response) override;
  void OnStatusChanged(MMO::Network::StatusCode code) override;

 private:
  void Record(ListenerCall call);
};

// A client peer that shows how many events wait for its next Service.
class TestPeer : public MMO::Network::ServerPeer {
 public:
  using ServerPeer::ServerPeer;
  size_t Queued() const { return Client() ? Client()->QueuedEventCount() : 0; }
};

// The network layer configured with capturing loggers (both sinks) and a scripted server that
// admits the run's key. Every line of both sinks is checked for the key when a test ends.
class PeerFixture {
 protected:
  std::string key = MakeKey();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> log =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::shared_ptr<platform::net::testing::CapturingNetLogger> netLog =
      std::make_shared<platform::net::testing::CapturingNetLogger>();
  platform::net::testing::ScopedNetLogger scopedNetLog{netLog};
  base::Ptr<MMO::Network::NetConfig> config = MakeConfig();
  MMO::Network::testing::ScriptedServer server{key};

  PeerFixture() { MMO::Network::NetCore::InitLibriry(config); }
  ~PeerFixture() { MMO::Network::NetCore::InitLibriry(nullptr); }

  base::Ptr<MMO::Network::NetConfig> MakeConfig() {
    auto c = base::New<MMO::Network::NetConfig>();
    c->m_isClient = true;
    c->m_logger = log;
    return c;
  }

  // No line of either sink carries the key.
  void ExpectKeyInNoLogLine() const {
    for (const auto& line : log->Lines())
      EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    for (const auto& line : netLog->Lines())
      EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
  }

  void StartServer() { ASSERT_TRUE(server.Start()); }

  // Polls the server and services the peers until `done` holds (bounded).
  template <class... P>
  bool Pump(const std::function<bool()>& done, const P&... peers) {
    return platform::net::testing::WaitUntil([&] {
      server.Poll();
      (Service(peers), ...);
      return done();
    });
  }

  // Waits until `count` events wait in the peer's queue, without servicing it.
  bool WaitQueued(const TestPeer& peer, size_t count) {
    return platform::net::testing::WaitUntil([&] {
      server.Poll();
      return peer.Queued() >= count;
    });
  }

 private:
  template <class P>
  static void Service(const P& peer) {
    if (peer) peer->Service();
  }
};

}  // namespace protocol_test
