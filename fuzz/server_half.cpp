// Requests into the server half: both stand-ins run in the process, each with one worker thread
// so that a connection's requests are handled in the order they arrive, and a client peer is
// logged in to each (the account one by a login, the battle one in the world by a ticket). The
// first byte picks the server and the form: the bytes as they are (any junk), or a request frame
// around the rest (code, id, body).
//
// Beyond "no crash": after each input the client sends a request the servers do not serve, and
// its answer must come over the same connection (the bad request dropped that request only), and
// no log line may hold the connection key, the access token or the ticket.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "NetSupport.h"
#include "base/Ptr.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"
#include "protocol/OperationData.h"
#include "protocol/ServerPeer.h"
#include "protocol/ops/Operations.h"
#include "staticdb/Data.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"
#include "tools/standin/Tickets.h"

namespace {

using MMO::Common::EType;
using MMO::Network::StatusCode;

// No operation has this code; both servers answer it with OperationNotSupported.
constexpr auto kMarkerCode = static_cast<EType>(250);
constexpr int32_t kMarkerIdBase = 0x40000000;

class Answers : public MMO::Network::IClietNetworkListener {
 public:
  void SetDisconnected(StatusCode) override { disconnected = true; }
  void OnEvent(const MMO::Network::Packets::EventData&) override {}
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) override {
    lastId = r.UniqId();
    lastCode = r.ReturnCode();
    lastOk = r.ReturnCode() == MMO::Common::ReturnCode::Ok;
  }
  void OnStatusChanged(StatusCode code) override {
    if (code == StatusCode::Connect) connected = true;
    if (code != StatusCode::Connect) disconnected = true;
  }
  bool connected = false;
  bool disconnected = false;
  int32_t lastId = 0;
  bool lastOk = false;
  MMO::Common::ReturnCode lastCode{};
};

// A client peer that can also send bytes that are no request frame.
class RawPeer : public MMO::Network::ServerPeer {
 public:
  using ServerPeer::ServerPeer;
  void SendRaw(std::span<const uint8_t> bytes) {
    m_peer->Send(bytes, platform::net::DeliveryMethod::ReliableOrdered);
  }
};

struct Connection {
  base::Ptr<Answers> answers;
  base::Ptr<RawPeer> peer;
};

class Harness {
 public:
  Harness() : m_key(fuzzing::MakeKey()) {
    engine::Debug::SetMainThread();
    fuzzing::QuietEngineLog();
    m_logger = base::New<fuzzing::KeyCheckingLogger>(m_key);
    auto config = base::New<MMO::Network::NetConfig>();
    config->m_isClient = true;
    config->m_logger = m_logger;
    config->m_connectionKey = m_key;
    MMO::Network::NetCore::InitLibriry(config);
    auto tickets = std::make_shared<standin::Tickets>();
    standin::AccountSettings account;
    account.connectionKey = m_key;
    account.workerThreads = 1;
    account.tickets = tickets;
    m_account = std::make_unique<standin::AccountStandin>(account);
    standin::BattleSettings battle;
    battle.port = 0;
    battle.connectionKey = m_key;
    battle.workerThreads = 1;
    battle.tickets = tickets;
    battle.matchSeconds = 100000;
    m_battle = std::make_unique<standin::BattleStandin>(battle);
    fuzzing::Check(m_account->Start());
    fuzzing::Check(m_battle->Start());
  }

  void Run(const uint8_t* data, size_t size) {
    const bool toBattle = data[0] % 2 == 1;
    Connection& c = toBattle ? m_toBattle : m_toAccount;
    if (!c.peer || c.answers->disconnected) c = toBattle ? EnterBattle() : LogIn();
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] % 4 < 2) {
      if (rest.empty()) return;
      c.peer->SendRaw(rest);
    } else {
      if (rest.size() < 5) return;
      int32_t id;
      std::memcpy(&id, rest.data() + 1, 4);
      Request(c, static_cast<EType>(rest[0]), id, rest.subspan(5));
    }
    const int32_t marker = kMarkerIdBase + static_cast<int32_t>(++m_markers % 0x3FFFFFFF);
    Request(c, kMarkerCode, marker, {});
    if (!Await(c, marker)) return;  // the connection ended; made anew next time
  }

 private:
  static void Request(Connection& c, EType code, int32_t id, std::span<const uint8_t> body) {
    auto bytes = base::New<std::vector<uint8_t>>(body.begin(), body.end());
    c.peer->RequestOperation(MMO::Network::Packets::OperationRequest(code, id, bytes, 0), true);
  }

  // Services the client until the answer to `id` arrives; false when the connection ends first.
  // The connection is up and no answer comes: the server stopped serving it.
  static bool Await(Connection& c, int32_t id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (c.answers->lastId != id) {
      c.peer->Service();
      if (c.answers->disconnected) return false;
      fuzzing::Check(std::chrono::steady_clock::now() < deadline);
      std::this_thread::yield();
    }
    return true;
  }

  Connection Connect(int port) {
    Connection c;
    c.answers = base::New<Answers>();
    c.peer = base::New<RawPeer>(c.answers);
    fuzzing::Check(c.peer->Connect("127.0.0.1", port, m_key));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!c.answers->connected) {
      c.peer->Service();
      fuzzing::Check(!c.answers->disconnected && std::chrono::steady_clock::now() < deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return c;
  }

  Connection LogIn() {
    if (m_toAccount.peer) m_toAccount.peer->Stop();
    Connection c = Connect(m_account->Port());
    MMO::Common::Login::Request login;
    login.m_accessGuid = "access" + fuzzing::MakeKey();
    login.m_dataVersion = std::string(StaticData::Data::DATA_VERSION);
    login.m_platformId = 2;
    const auto body = login.To();
    Request(c, EType::Login, 1, body);
    fuzzing::Check(Await(c, 1) && c.answers->lastOk);
    return c;
  }

  Connection EnterBattle() {
    if (m_toBattle.peer) m_toBattle.peer->Stop();
    Connection c = Connect(m_battle->Port());
    const int32_t accountId = 1000 + static_cast<int32_t>(++m_entries);
    const auto kit = standin::ChooseStarterKit(*m_data);
    standin::Loadout loadout;
    loadout.userName = "fuzz";
    loadout.vehicleId = kit.vehicleId;
    loadout.weapons = kit.weapons;
    MMO::Common::EnterToWorld::Request enter;
    enter.m_iAccountId = accountId;
    enter.m_strToken = m_battle->TicketBook()->Issue(accountId, std::move(loadout));
    Request(c, EType::EnterToWorld, 1, enter.To());
    fuzzing::Check(Await(c, 1) && c.answers->lastOk);
    return c;
  }

  std::string m_key;
  base::Ptr<fuzzing::KeyCheckingLogger> m_logger;
  std::shared_ptr<const StaticData::Data> m_data = standin::MakeStandinData();
  std::unique_ptr<standin::AccountStandin> m_account;
  std::unique_ptr<standin::BattleStandin> m_battle;
  Connection m_toAccount;
  Connection m_toBattle;
  uint64_t m_markers = 0;
  uint64_t m_entries = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Harness* harness = new Harness();  // lives to the end of the process
  harness->Run(data, size);
  return 0;
}
