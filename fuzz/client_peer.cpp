// Datagrams into a client peer: a scripted server on loopback sends each input to the account
// client's peer, which reads it as the client does (responses reach the registered account
// operations, events the account client's handlers). The first byte picks the form: the bytes as
// they are (any junk), a response frame around the rest, or an event frame around the rest.
//
// Beyond "no crash": a bad message drops that message only. After each input the server sends a
// numbered marker event, and it must reach the client over the same connection; no line of the
// network log may hold the connection key.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

#include "NetSupport.h"
#include "base/Ptr.h"
#include "client/NetSettings.h"
#include "client/Peer.h"
#include "client/Rc.h"
#include "engine/Debug.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"
#include "protocol/testing/ScriptedServer.h"

namespace {

using MMO::Network::StatusCode;
using MMO::Network::testing::ScriptedServer;
using Reseption::ERcConnectState;
using Reseption::Rc;

using fuzzing::kMarkerCode;

using Holder = fuzzing::QuietRcListener;
using Tap = fuzzing::MarkerTap<Rc>;

class Harness {
 public:
  Harness() : m_key(fuzzing::MakeKey()), m_server(m_key) {
    engine::Debug::SetMainThread();
    fuzzing::QuietEngineLog();
    fuzzing::InitClientNet(m_key, base::New<fuzzing::KeyCheckingLogger>(m_key));
    fuzzing::Check(m_server.Start());
    m_settings->SetServerAddress("127.0.0.1");
    m_settings->SetServerPort(m_server.Port());
  }

  void Run(const uint8_t* data, size_t size) {
    if (!m_peer || m_tap->client->ConnectState() != ERcConnectState::CONNECT) Connect();
    const std::vector<uint8_t> frame = fuzzing::FrameOf(data, size);
    if (frame.empty()) return;
    const auto client = m_server.Client();
    m_server.Send(client, frame);
    ++m_number;
    m_server.SendEvent(client, kMarkerCode, fuzzing::MarkerBody(m_number));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_tap->seen != m_number) {
      m_server.Poll();
      m_tap->client->Update();
      engine::Debug::DeliverPending();
      if (m_tap->client->ConnectState() != ERcConnectState::CONNECT) return;  // made anew next time
      // The connection is up and the marker never came: the message broke the connection.
      fuzzing::Check(std::chrono::steady_clock::now() < deadline);
      std::this_thread::yield();
    }
  }

 private:
  void Connect() {
    if (m_peer) m_peer->Stop();
    m_tap = base::New<Tap>();
    m_tap->client = Rc::Create(m_holder, m_settings);
    m_peer = base::New<Peer>(m_tap, true);
    fuzzing::Check(m_tap->client->Init(m_peer));
    const size_t clients = m_server.Clients().size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_tap->client->ConnectState() != ERcConnectState::CONNECT ||
           m_server.Clients().size() == clients) {
      m_server.Poll();
      m_tap->client->Update();
      fuzzing::Check(std::chrono::steady_clock::now() < deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::string m_key;
  ScriptedServer m_server;
  base::Ptr<NetSettings> m_settings = base::New<NetSettings>();
  base::Ptr<Holder> m_holder = base::New<Holder>();
  base::Ptr<Tap> m_tap;
  base::Ptr<Peer> m_peer;
  uint64_t m_number = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Harness* harness = new Harness();  // lives to the end of the process
  harness->Run(data, size);
  return 0;
}
