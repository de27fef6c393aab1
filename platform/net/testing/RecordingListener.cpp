/*
 * Appends one RecordedEvent per listener callback and then runs the test's hook, which can act
 * from inside that callback. The queries filter the same list and return copies in recorded order.
 * The list has no lock, so callbacks and queries belong on one thread, or need ordering by the
 * test.
 */
#include "platform/net/testing/RecordingListener.h"

#include <utility>

namespace platform::net::testing {

size_t RecordingListener::Count(Kind kind) const {
  size_t n = 0;
  for (const auto& e : events)
    if (e.kind == kind) ++n;
  return n;
}

std::vector<RecordedEvent> RecordingListener::Of(Kind kind) const {
  std::vector<RecordedEvent> out;
  for (const auto& e : events)
    if (e.kind == kind) out.push_back(e);
  return out;
}

std::vector<std::vector<uint8_t>> RecordingListener::Messages() const {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& e : events)
    if (e.kind == Kind::Receive) out.push_back(e.data);
  return out;
}

void RecordingListener::Record(RecordedEvent event) {
  events.push_back(std::move(event));
  if (onEvent) {
    // The hook may destroy this listener's owner, but not the listener: the poll holds it.
    auto hook = onEvent;
    hook(events.back());
  }
}

void RecordingListener::OnPeerConnected(const NetPeerPtr& peer) {
  RecordedEvent e;
  e.kind = Kind::Connected;
  e.peer = peer;
  Record(std::move(e));
}

void RecordingListener::OnPeerDisconnected(const NetPeerPtr& peer, const DisconnectInfo& info) {
  RecordedEvent e;
  e.kind = Kind::Disconnected;
  e.peer = peer;
  e.info = info;
  Record(std::move(e));
}

void RecordingListener::OnNetworkError(const NetEndPoint& endPoint, SocketError error) {
  RecordedEvent e;
  e.kind = Kind::NetworkError;
  e.endPoint = endPoint;
  e.error = error;
  Record(std::move(e));
}

void RecordingListener::OnNetworkReceive(const NetPeerPtr& peer, std::span<const uint8_t> data,
                                         DeliveryMethod method) {
  RecordedEvent e;
  e.kind = Kind::Receive;
  e.peer = peer;
  // The span only refers to the message's bytes, so they are copied to stay readable after the
  // callback.
  e.data.assign(data.begin(), data.end());
  e.method = method;
  Record(std::move(e));
}

// Does not go through Record because the answer belongs between the two steps: the event is stored
// first, then onRequest answers, and onEvent runs last, when the answer has been given.
void RecordingListener::OnConnectionRequest(ConnectionRequest& request) {
  RecordedEvent e;
  e.kind = Kind::ConnectionRequest;
  e.endPoint = request.RemoteEndPoint();
  e.key = request.Data();
  events.push_back(std::move(e));
  if (onRequest) {
    auto answer = onRequest;
    answer(request);
  }
  if (onEvent) {
    auto hook = onEvent;
    hook(events.back());
  }
}

// The handler owns its copy of the key, so it may outlive the caller's string. It compares the
// whole key, and any difference rejects the request.
std::function<void(ConnectionRequest&)> AcceptKey(std::string key) {
  return [key = std::move(key)](ConnectionRequest& request) {
    if (request.Data() == key)
      request.Accept();
    else
      request.Reject();
  };
}

}  // namespace platform::net::testing
