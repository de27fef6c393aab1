#pragma once
// A loopback server and client for the transport's tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/net/NetManager.h"
#include "platform/net/testing/RecordingListener.h"
#include "platform/net/testing/Wait.h"

namespace platform::net::testing {

// A connection key made for the test run, so that no key value is written in the sources.
inline std::string MakeKey() {
  std::random_device device;
  std::string key(1, 'k');
  key += std::to_string(device());
  key += std::to_string(device());
  return key;
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

using Kind = RecordedEvent::Kind;

class NetFixture {
 protected:
  std::string key = MakeKey();
  std::shared_ptr<RecordingListener> serverEvents = std::make_shared<RecordingListener>();
  std::shared_ptr<RecordingListener> clientEvents = std::make_shared<RecordingListener>();
  std::unique_ptr<NetManager> server;
  std::unique_ptr<NetManager> client;
  NetPeerPtr clientPeer;  // the client's handle of the server
  NetPeerPtr serverPeer;  // the server's handle of the client

  // A server on 127.0.0.1, any port, admitting `key`.
  void StartServer(NetManagerSettings settings = {}) {
    serverEvents->onRequest = AcceptKey(key);
    server = std::make_unique<NetManager>(serverEvents, settings);
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    ASSERT_NE(server->LocalPort(), 0);
  }

  void StartClient(NetManagerSettings settings = {}) {
    client = std::make_unique<NetManager>(clientEvents, settings);
    ASSERT_TRUE(client->Start(0));
  }

  // Both running, the client connected and admitted; fills clientPeer and serverPeer.
  void ConnectPair(NetManagerSettings serverSettings = {}, NetManagerSettings clientSettings = {}) {
    StartServer(serverSettings);
    if (::testing::Test::HasFatalFailure()) return;
    StartClient(clientSettings);
    if (::testing::Test::HasFatalFailure()) return;
    clientPeer = client->Connect("127.0.0.1", server->LocalPort(), key);
    ASSERT_TRUE(clientPeer);
    ASSERT_TRUE(Pump([&] {
      return clientEvents->Count(Kind::Connected) == 1 && serverEvents->Count(Kind::Connected) == 1;
    }));
    serverPeer = serverEvents->Of(Kind::Connected).front().peer;
  }

  // Polls both sides until the condition holds (bounded).
  bool Pump(const std::function<bool()>& done) {
    return WaitUntil(
        [&] {
          if (server) server->PollEvents();
          if (client) client->PollEvents();
          return done();
        },
        kWaitBound);
  }
};

}  // namespace platform::net::testing
