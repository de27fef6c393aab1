#pragma once
// A protocol-level client of the stand-ins for tests: a client peer with its recording listener
// that sends catalogue requests and waits (bounded) for their responses and events, and a fixture
// that configures the network layer with a capturing logger and the shared connection key.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "platform/net/testing/Wait.h"
#include "protocol/EventDataReader.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "protocol/OperationData.h"
#include "protocol/ServerPeer.h"
#include "protocol/testing/CapturingLogger.h"

namespace standin_test {

// What the peer told its listener, in order; received bytes are copied.
struct ListenerCall {
  enum class Kind { SetDisconnected, Event, Response, Status };
  Kind kind = Kind::Status;
  MMO::Network::StatusCode status = MMO::Network::StatusCode::Connect;
  uint8_t eventCode = 0;
  MMO::Common::ReturnCode returnCode = MMO::Common::ReturnCode::Ok;
  MMO::Common::EType operationCode{};
  int32_t id = 0;
  bool hasParameters = false;
  std::vector<uint8_t> parameters;
  int32_t dataOffset = 0;
};

class RecordingClient : public MMO::Network::IClietNetworkListener {
 public:
  std::vector<ListenerCall> calls;

  size_t Count(ListenerCall::Kind kind) const;
  std::vector<ListenerCall> Of(ListenerCall::Kind kind) const;

  void SetDisconnected(MMO::Network::StatusCode code) override;
  void OnEvent(const MMO::Network::Packets::EventData& eventData) override;
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& response) override;
  void OnStatusChanged(MMO::Network::StatusCode code) override;
};

class TestClient {
 public:
  base::Ptr<RecordingClient> listener = base::New<RecordingClient>();
  base::Ptr<MMO::Network::ServerPeer> peer = base::New<MMO::Network::ServerPeer>(listener);

  bool Connect(const std::string& address, int port, const std::string& key);
  bool Connected() const;
  bool Disconnected() const;

  // Sends the record under the operation's code with the next id; returns the id.
  template <class Op>
  int32_t Send(const typename Op::Request& request, bool reliable = true) {
    const int32_t id = ++m_nextId;
    auto body = base::New<std::vector<uint8_t>>(request.To());
    peer->RequestOperation(
        MMO::Network::Packets::OperationRequest(Op().OpType(), id, std::move(body), 0), reliable);
    return id;
  }
  // The response to the id (waits for it, bounded); nullopt when none came.
  std::optional<ListenerCall> Response(int32_t id);
  // The decoded body of a response with return code 0.
  template <class Op>
  base::Ptr<typename Op::Response> Decode(const ListenerCall& response) {
    return MMO::Common::OperationData::From<typename Op::Response>(response.parameters,
                                                                   response.dataOffset);
  }
  // Sends the request and returns the decoded response; fails the test when the answer is not
  // Ok.
  template <class Op>
  base::Ptr<typename Op::Response> Call(const typename Op::Request& request) {
    const auto answer = Response(Send<Op>(request));
    if (!answer || answer->returnCode != MMO::Common::ReturnCode::Ok) {
      ADD_FAILURE() << "no Ok answer to " << base::EnumName(Op().OpType());
      return nullptr;
    }
    return Decode<Op>(*answer);
  }

  // The events of the code received so far, decoded.
  template <class T>
  std::vector<base::Ptr<T>> Events() const {
    std::vector<base::Ptr<T>> out;
    const auto code = static_cast<uint8_t>(T().Type());
    for (const auto& call : listener->Of(ListenerCall::Kind::Event))
      if (call.eventCode == code)
        out.push_back(base::Cast<T>(
            MMO::Common::EventDataReader::From(call.parameters, call.eventCode, call.dataOffset)));
    return out;
  }
  // Waits (bounded) until `count` events of the record's code have arrived.
  template <class T>
  bool WaitEvents(size_t count) {
    return Pump([&] { return Events<T>().size() >= count; });
  }

  // Services the peer until `done` holds (bounded).
  bool Pump(const std::function<bool()>& done);

 private:
  int32_t m_nextId = 0;
};

// The network layer with a capturing logger, and the connection key of the network settings.
// When a test ends, no line carries the key or any text a test names as secret.
class StandinFixture : public ::testing::Test {
 protected:
  std::shared_ptr<MMO::Network::testing::CapturingLogger> log =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::string key = MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath());
  std::vector<std::string> secrets;

  StandinFixture();
  ~StandinFixture() override;
};

}  // namespace standin_test
