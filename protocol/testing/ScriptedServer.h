#pragma once
// A small server for tests of the client side, on the transport's serving side: it admits one
// connection key, records every message it receives, and sends the frames a test scripts. It
// runs on the thread that calls Poll.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetListener.h"
#include "platform/net/NetManager.h"
#include "protocol/EType.h"

namespace MMO::Network::testing {

class ScriptedServer {
 public:
  struct Message {
    platform::net::NetPeerPtr peer;
    std::vector<uint8_t> bytes;
    platform::net::DeliveryMethod method = platform::net::DeliveryMethod::ReliableOrdered;
  };

  explicit ScriptedServer(std::string key, platform::net::NetManagerSettings settings = {});
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // Listens on 127.0.0.1, on a port the system chooses.
  bool Start();
  int Port() const;
  void Stop();
  // Delivers the server's queued events; the scripts below run inside.
  void Poll();

  // Runs for every received message, after it is recorded.
  std::function<void(const Message&)> onMessage;
  // Runs for every connected client, after it is recorded.
  std::function<void(const platform::net::NetPeerPtr&)> onConnected;

  // Clients admitted, in order; those whose connection ended stay listed.
  const std::vector<platform::net::NetPeerPtr>& Clients() const { return m_clients; }
  // The last client admitted; throws base::NullReference when none was.
  const platform::net::NetPeerPtr& Client() const;
  size_t Rejected() const { return m_rejected; }
  size_t Disconnected() const { return m_disconnected; }
  const std::vector<Message>& Messages() const { return m_messages; }

  void Send(const platform::net::NetPeerPtr& peer, std::span<const uint8_t> frame,
            platform::net::DeliveryMethod method = platform::net::DeliveryMethod::ReliableOrdered);
  // An event frame: 0x65, the code, the body.
  void SendEvent(const platform::net::NetPeerPtr& peer, uint8_t code,
                 std::span<const uint8_t> body = {});
  // A response frame; the body is written only with return code Ok.
  void SendResponse(const platform::net::NetPeerPtr& peer, Common::ReturnCode returnCode,
                    Common::EType code, int32_t id, std::span<const uint8_t> body = {});

  platform::net::NetManager& Manager() { return *m_manager; }

 private:
  class Listener;

  std::string m_key;
  std::shared_ptr<Listener> m_listener;
  std::unique_ptr<platform::net::NetManager> m_manager;
  std::vector<platform::net::NetPeerPtr> m_clients;
  std::vector<Message> m_messages;
  size_t m_rejected = 0;
  size_t m_disconnected = 0;
};

}  // namespace MMO::Network::testing
