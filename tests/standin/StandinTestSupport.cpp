#include "tests/standin/StandinTestSupport.h"

namespace standin_test {

using MMO::Network::StatusCode;
using Kind = ListenerCall::Kind;

size_t RecordingClient::Count(Kind kind) const {
  size_t n = 0;
  for (const auto& c : calls) n += c.kind == kind;
  return n;
}

std::vector<ListenerCall> RecordingClient::Of(Kind kind) const {
  std::vector<ListenerCall> out;
  for (const auto& c : calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

void RecordingClient::SetDisconnected(StatusCode code) {
  ListenerCall call;
  call.kind = Kind::SetDisconnected;
  call.status = code;
  calls.push_back(std::move(call));
}

void RecordingClient::OnEvent(const MMO::Network::Packets::EventData& eventData) {
  ListenerCall call;
  call.kind = Kind::Event;
  call.eventCode = eventData.Code();
  call.hasParameters = static_cast<bool>(eventData.Parameters());
  const auto bytes = MMO::Network::BytesOf(eventData.Parameters());
  call.parameters.assign(bytes.begin(), bytes.end());
  call.dataOffset = eventData.DataOffset();
  calls.push_back(std::move(call));
}

void RecordingClient::OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) {
  ListenerCall call;
  call.kind = Kind::Response;
  call.returnCode = r.ReturnCode();
  call.operationCode = r.OperationCode();
  call.id = r.UniqId();
  call.hasParameters = static_cast<bool>(r.Parameters());
  const auto bytes = MMO::Network::BytesOf(r.Parameters());
  call.parameters.assign(bytes.begin(), bytes.end());
  call.dataOffset = r.DataOffset();
  calls.push_back(std::move(call));
}

void RecordingClient::OnStatusChanged(StatusCode code) {
  ListenerCall call;
  call.kind = Kind::Status;
  call.status = code;
  calls.push_back(std::move(call));
}

// A refusal by the peer ends the attempt at once. The wait stops on success and on disconnection
// alike, so Connected() is asked again to tell the two apart.
bool TestClient::Connect(const std::string& address, int port, const std::string& key) {
  if (!peer->Connect(address, port, key)) return false;
  return Pump([&] { return Connected() || Disconnected(); }) && Connected();
}

// Only the latest status counts: a Connect followed by any other status reads as not connected.
bool TestClient::Connected() const {
  const auto statuses = listener->Of(ListenerCall::Kind::Status);
  return !statuses.empty() && statuses.back().status == StatusCode::Connect;
}

bool TestClient::Disconnected() const {
  return listener->Count(ListenerCall::Kind::SetDisconnected) > 0;
}

// Every round searches the whole record, so a response that came in while waiting for something
// else is still found. If several carry the same id, the last one is returned.
std::optional<ListenerCall> TestClient::Response(int32_t id) {
  std::optional<ListenerCall> found;
  Pump([&] {
    for (const auto& r : listener->Of(ListenerCall::Kind::Response))
      if (r.id == id) found = r;
    return found.has_value();
  });
  return found;
}

bool TestClient::Pump(const std::function<bool()>& done) {
  return platform::net::testing::WaitUntil([&] {
    peer->Service();
    return done();
  });
}

// The log and key members have their initialisers run before this body, so both are ready to be
// put into the configuration.
StandinFixture::StandinFixture() {
  auto config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = log;
  config->m_connectionKey = key;
  MMO::Network::NetCore::InitLibriry(config);
}

StandinFixture::~StandinFixture() {
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    for (const auto& secret : secrets) {
      // find() with an empty string matches at position 0, so an empty secret would fail every
      // line.
      if (!secret.empty()) {
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
      }
    }
  }
  MMO::Network::NetCore::InitLibriry(nullptr);
}

}  // namespace standin_test
