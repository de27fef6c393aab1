/*
 * Turns each callback a peer makes on its listener into a ListenerCall kept in arrival order, so a
 * test can check the sequence afterwards. Each override fills in just the fields its kind uses and
 * hands the entry to Record, which appends it and then runs the onCall hook. The event and
 * response overrides run their typed hook last, so that hook already finds its call in `calls`.
 */
#include "tests/protocol/ServerPeerTestSupport.h"

#include "base/Enum.h"

namespace protocol_test {

using MMO::Network::StatusCode;
using MMO::Network::Packets::EventData;
using MMO::Network::Packets::OperationResponse;

std::string RecordingClient::ConnectionCalls() const {
  std::string out;
  for (const auto& c : calls) {
    if (c.kind != Kind::SetDisconnected && c.kind != Kind::Status) continue;
    if (!out.empty()) out += ' ';
    out += c.kind == Kind::Status ? "Status:" : "SetDisconnected:";
    out += base::EnumName(c.status);
  }
  return out;
}

void RecordingClient::SetDisconnected(StatusCode code) {
  ListenerCall call;
  call.kind = Kind::SetDisconnected;
  call.status = code;
  Record(std::move(call));
}

void RecordingClient::OnEvent(const EventData& eventData) {
  ListenerCall call;
  call.kind = Kind::Event;
  call.eventCode = eventData.Code();
  // Just the address is kept, without ownership; the parameter bytes are copied below so they stay
  // readable after the callback.
  call.eventObject = &eventData;
  call.hasParameters = static_cast<bool>(eventData.Parameters());
  const auto bytes = MMO::Network::BytesOf(eventData.Parameters());
  call.parameters.assign(bytes.begin(), bytes.end());
  call.dataOffset = eventData.DataOffset();
  Record(std::move(call));
  if (onEvent) onEvent(eventData);
}

void RecordingClient::OnOperationResponse(const OperationResponse& response) {
  ListenerCall call;
  call.kind = Kind::Response;
  call.returnCode = response.ReturnCode();
  call.operationCode = response.OperationCode();
  call.id = response.UniqId();
  call.hasParameters = static_cast<bool>(response.Parameters());
  const auto bytes = MMO::Network::BytesOf(response.Parameters());
  call.parameters.assign(bytes.begin(), bytes.end());
  call.dataOffset = response.DataOffset();
  Record(std::move(call));
  if (onResponse) onResponse(response);
}

void RecordingClient::OnStatusChanged(StatusCode code) {
  ListenerCall call;
  call.kind = Kind::Status;
  call.status = code;
  Record(std::move(call));
}

void RecordingClient::Record(ListenerCall call) {
  // The list takes a copy and onCall gets the local one, so a hook that triggers further callbacks
  // can grow `calls` without invalidating its argument.
  calls.push_back(call);
  if (onCall) onCall(call);
}

}  // namespace protocol_test
