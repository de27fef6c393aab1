#pragma once
// A listener for tests: records every callback in order and lets a test answer connection
// requests and act inside any callback.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/NetListener.h"

namespace platform::net::testing {

struct RecordedEvent {
  enum class Kind { Connected, Disconnected, Receive, NetworkError, ConnectionRequest };
  Kind kind = Kind::Connected;
  NetPeerPtr peer;
  DisconnectInfo info;
  std::vector<uint8_t> data;  // a received message (copied)
  DeliveryMethod method = DeliveryMethod::ReliableOrdered;
  NetEndPoint endPoint;  // a network error's or a request's end point
  SocketError error = SocketError::Success;
  std::string key;  // a request's key
};

class RecordingListener : public INetEventListener {
 public:
  using Kind = RecordedEvent::Kind;

  // Answers connection requests; without one, requests are left unanswered (and so rejected).
  std::function<void(ConnectionRequest&)> onRequest;
  // Runs after each event is recorded, inside the callback.
  std::function<void(const RecordedEvent&)> onEvent;

  std::vector<RecordedEvent> events;

  size_t Count(Kind kind) const;
  std::vector<RecordedEvent> Of(Kind kind) const;
  // The received messages' bytes, in arrival order.
  std::vector<std::vector<uint8_t>> Messages() const;

  void OnPeerConnected(const NetPeerPtr& peer) override;
  void OnPeerDisconnected(const NetPeerPtr& peer, const DisconnectInfo& info) override;
  void OnNetworkError(const NetEndPoint& endPoint, SocketError error) override;
  void OnNetworkReceive(const NetPeerPtr& peer, std::span<const uint8_t> data,
                        DeliveryMethod method) override;
  void OnConnectionRequest(ConnectionRequest& request) override;

 private:
  void Record(RecordedEvent event);
};

// A request handler that admits exactly the given key.
std::function<void(ConnectionRequest&)> AcceptKey(std::string key);

}  // namespace platform::net::testing
