// Datagrams into the battle client's peer: a scripted battle server on loopback (port 5140 of a
// free loopback address) lets the client enter the world, then sends each input, which the
// client reads as it does in a match (responses reach the battle operations, events the
// in-world state's handlers). The first byte picks the form: the bytes as they are (any junk), a
// response frame around the rest, or an event frame around the rest. One engine frame runs after
// each input.
//
// Beyond "no crash": a bad message drops that message only. After each input the server sends a
// numbered marker event, and it must reach the client over the same connection; no line of the
// network log may hold the connection key.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "NetSupport.h"
#include "base/Ptr.h"
#include "client/ClientInventory.h"
#include "client/IGameListener.h"
#include "client/Item.h"
#include "client/NetGame.h"
#include "client/NetSettings.h"
#include "client/Peer.h"
#include "client/PlayerInfo.h"
#include "client/Rc.h"
#include "engine/testing/ManualLoop.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"
#include "protocol/ops/Operations.h"
#include "protocol/testing/ScriptedServer.h"

namespace {

using MMO::Common::EType;
using MMO::Network::StatusCode;
using MMO::Network::testing::ScriptedServer;

using fuzzing::kMarkerCode;
constexpr int32_t kAvatarId = 5;

class Game : public IGameListener {
 public:
  bool IsDebugLogEnabled() const override { return false; }
  void LogDebug(NetGame&, const std::string&) override {}
  void LogError(NetGame&, const std::string&) override {}
  void OnConnect(NetGame&) override {}
  void OnSpawnLocalPlayer(NetGame&, const base::Ptr<Item>&, const std::string&,
                          const engine::Vector3&) override {}
  void OnDisconnect(NetGame&, StatusCode) override {}
  void OnItemAdded(NetGame&, const base::Ptr<Item>&) override {}
  void OnItemRemoved(NetGame&, const base::Ptr<Item>&) override {}
  void OnSceneObjectAdded(World::SceneObjectWrapper&) override {}
  void ShowKillInfo(NetGame&, const base::NullableString&, const base::NullableString&,
                    int32_t) override {}
  void OnGameEnd(int32_t, const PlayerInfoList&) override {}
  void OnGameRulerEvent(NetGame&, int32_t, const MMO::Common::PropertyTable&) override {}
  void OnGameRulesPropertyChanged(NetGame&, const std::string&, const std::any&) override {}
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnPlayerGameResult(NetGame&, const base::Ptr<MMO::Common::PlayerGameResult>&) override {}
  base::Ptr<Items::Inventory> CreateInventory(AvatarItem& owner) override {
    return base::New<Items::Inventory>(
        base::Ptr<AvatarItem>(std::static_pointer_cast<AvatarItem>(owner.shared_from_this())));
  }
};

using Holder = fuzzing::QuietRcListener;
using Tap = fuzzing::MarkerTap<NetGame>;

class Harness {
 public:
  Harness() : m_key(fuzzing::MakeKey()), m_server(m_key) {
    engine::Debug::SetMainThread();
    fuzzing::QuietEngineLog();
    fuzzing::InitClientNet(m_key, base::New<fuzzing::KeyCheckingLogger>(m_key));
    m_rc = Reseption::Rc::Create(m_holder, base::New<NetSettings>());
    m_rc->AccountId = 4242;
    m_rc->Token = base::NullableString("tok" + fuzzing::MakeKey());
    // The battle port is fixed: a loopback address of its own, from a random start.
    std::random_device device;
    const uint32_t start = device() % (250 * 256);
    for (uint32_t i = 0; i < 1000 && m_address.empty(); ++i) {
      const uint32_t n = (start + i) % (250 * 256) + 2;
      const std::string address =
          "127.1." + std::to_string(n >> 8) + "." + std::to_string(n & 0xFF);
      if (m_server.Manager().Start(address, 5140)) m_address = address;
    }
    fuzzing::Check(!m_address.empty());
    m_settings->SetServerAddress(m_address);
  }

  void Run(const uint8_t* data, size_t size) {
    if ((!m_tap || m_tap->client->State() != GameState::WorldEntered) && !Enter()) return;
    const std::vector<uint8_t> frame = fuzzing::FrameOf(data, size);
    if (frame.empty()) return;
    const auto client = m_server.Client();
    m_server.Send(client, frame);
    ++m_number;
    m_server.SendEvent(client, kMarkerCode, fuzzing::MarkerBody(m_number));
    const bool arrived = Pump([&] { return m_tap->seen == m_number; });
    if (!arrived) return;  // the connection ended; made anew next time
    m_loop.Frame();
  }

 private:
  // Polls the server and updates the client until `done` holds; false when the connection
  // ends first, or when the bound passes and `mustHold` is false. The connection is up and a
  // `done` that must hold never does: the client stopped reading it.
  bool Pump(const std::function<bool()>& done, bool mustHold = true) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      m_server.Poll();
      m_tap->client->OnUpdate();
      engine::Debug::DeliverPending();
      if (m_tap->client->State() == GameState::Disconnected) return false;
      if (std::chrono::steady_clock::now() >= deadline) {
        fuzzing::Check(!mustHold);
        return false;
      }
      std::this_thread::yield();
    }
    return true;
  }

  // A new battle client in the world; false when it did not get there (tried again with the
  // next input).
  bool Enter() {
    if (m_tap) m_tap->client->OnQuit();
    m_tap = base::New<Tap>();
    m_tap->client = NetGame::Create(m_game, m_settings);
    m_peer = base::New<Peer>(m_tap, false);
    fuzzing::Check(m_tap->client->Init(m_peer));
    const size_t clients = m_server.Clients().size();
    if (!Pump(
            [&] {
              return m_tap->client->State() == GameState::Connected &&
                     m_server.Clients().size() > clients;
            },
            false))
      return false;
    const size_t seen = m_server.Messages().size();
    m_tap->client->EnterToWorld();
    int32_t id = 0;
    const bool requested = Pump(
        [&] {
          const auto& messages = m_server.Messages();
          for (size_t i = seen; i < messages.size(); ++i) {
            const auto& bytes = messages[i].bytes;
            if (bytes.size() >= MMO::Network::Packets::kRequestHeaderSize &&
                bytes[0] == MMO::Network::Packets::kOperationKind &&
                bytes[1] == static_cast<uint8_t>(EType::EnterToWorld)) {
              id = MMO::Network::Packets::ReadInt32(bytes.data() + 2);
              return true;
            }
          }
          return false;
        },
        false);
    if (!requested) return false;
    MMO::Common::EnterToWorld::Response response;
    response.m_itemId = kAvatarId;
    response.m_fPositionX = 1;
    response.m_fPositionZ = 2;
    response.m_strWorldName = "Map_5";
    response.m_fTopLeftX = -50;
    response.m_fTopLeftY = -40;
    response.m_fBottomRightX = 50;
    response.m_fBottomRightY = 40;
    response.m_fTileDimensionsX = 1;
    response.m_fTileDimensionsY = 1;
    response.m_fTileDimensionsZ = 1;
    m_server.SendResponse(m_server.Client(), MMO::Common::ReturnCode::Ok, EType::EnterToWorld, id,
                          response.To());
    return Pump([&] { return m_tap->client->Avatar() != nullptr; }, false);
  }

  engine::testing::ManualLoop m_loop;
  std::string m_key;
  ScriptedServer m_server;
  std::string m_address;
  base::Ptr<NetSettings> m_settings = base::New<NetSettings>();
  base::Ptr<Game> m_game = base::New<Game>();
  base::Ptr<Holder> m_holder = base::New<Holder>();
  base::Ptr<Reseption::Rc> m_rc;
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
