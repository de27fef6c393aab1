/*
 * Plays the server's side of a connection for tests. Poll pumps the transport's events into the
 * Listener, which checks the key, records peers and messages and then runs the test's callbacks.
 * Replies take the opposite way: the typed senders build a frame and hand it to Send.
 */
#include "protocol/testing/ScriptedServer.h"

#include "base/Failure.h"
#include "protocol/Frames.h"

namespace MMO::Network::testing {

using platform::net::ConnectionRequest;
using platform::net::DeliveryMethod;
using platform::net::DisconnectInfo;
using platform::net::NetEndPoint;
using platform::net::NetPeerPtr;
using platform::net::SocketError;

class ScriptedServer::Listener : public platform::net::INetEventListener {
 public:
  explicit Listener(ScriptedServer& server) : m_server(server) {}

  void OnPeerConnected(const NetPeerPtr& peer) override {
    // Recorded before the callback, so a script that calls Client() inside onConnected gets this
    // peer.
    m_server.m_clients.push_back(peer);
    if (m_server.onConnected) m_server.onConnected(peer);
  }
  void OnPeerDisconnected(const NetPeerPtr&, const DisconnectInfo&) override {
    ++m_server.m_disconnected;
  }
  void OnNetworkError(const NetEndPoint&, SocketError) override {}
  void OnNetworkReceive(const NetPeerPtr& peer, std::span<const uint8_t> data,
                        DeliveryMethod method) override {
    m_server.m_messages.push_back(
        Message{peer, std::vector<uint8_t>(data.begin(), data.end()), method});
    // The script receives a reference into m_messages. It holds only until the vector grows, so a
    // script that keeps the message must copy it.
    if (m_server.onMessage) m_server.onMessage(m_server.m_messages.back());
  }
  void OnConnectionRequest(ConnectionRequest& request) override {
    if (request.Data() == m_server.m_key) {
      request.Accept();
    } else {
      ++m_server.m_rejected;
      request.Reject();
    }
  }

 private:
  ScriptedServer& m_server;
};

// The listener is built from a server that is not complete yet, so its constructor does no more
// than store the reference.
ScriptedServer::ScriptedServer(std::string key, platform::net::NetManagerSettings settings)
    : m_key(std::move(key)),
      m_listener(std::make_shared<Listener>(*this)),
      m_manager(std::make_unique<platform::net::NetManager>(m_listener, settings)) {}

ScriptedServer::~ScriptedServer() {
  // Stopping here, while every member still exists, matters because the lists the listener writes
  // to are destroyed before m_manager.
  Stop();
}

bool ScriptedServer::Start() {
  // Port 0 makes the system pick a free port, so read Port() after a successful Start.
  return m_manager->Start("127.0.0.1", 0);
}

int ScriptedServer::Port() const {
  return m_manager->LocalPort();
}

void ScriptedServer::Stop() {
  m_manager->Stop();
}

void ScriptedServer::Poll() {
  m_manager->PollEvents();
}

const NetPeerPtr& ScriptedServer::Client() const {
  if (m_clients.empty()) throw base::NullReference("No client was admitted");
  return m_clients.back();
}

void ScriptedServer::Send(const NetPeerPtr& peer, std::span<const uint8_t> frame,
                          DeliveryMethod method) {
  peer->Send(frame, method);
}

void ScriptedServer::SendEvent(const NetPeerPtr& peer, uint8_t code,
                               std::span<const uint8_t> body) {
  std::vector<uint8_t> frame;
  Packets::WriteEventFrame(frame, code, body);
  Send(peer, frame);
}

void ScriptedServer::SendResponse(const NetPeerPtr& peer, Common::ReturnCode returnCode,
                                  Common::EType code, int32_t id, std::span<const uint8_t> body) {
  std::vector<uint8_t> frame;
  Packets::WriteResponseFrame(frame, returnCode, code, id, body);
  Send(peer, frame);
}

}  // namespace MMO::Network::testing
