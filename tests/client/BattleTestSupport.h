#pragma once
// The battle client against a scripted battle server on loopback port 5140, each server on its
// own loopback address: a recording game listener, helpers that read requests, answer them and
// send events, and weapon rows of the compiled database picked by what a test needs.

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Ptr.h"
#include "client/ClientInventory.h"
#include "client/IGameListener.h"
#include "client/Item.h"
#include "client/NetGame.h"
#include "client/PlayerInfo.h"
#include "client/Rc.h"
#include "protocol/EventDataReader.h"
#include "protocol/NetCore.h"
#include "protocol/OperationData.h"
#include "protocol/ServerPeer.h"
#include "protocol/ops/BattleOps.h"
#include "protocol/testing/CapturingLogger.h"
#include "protocol/testing/ScriptedServer.h"
#include "staticdb/Records.h"
#include "tests/client/AccountTestSupport.h"

namespace standin {
class Tickets;
}

namespace client_test {

// What the battle client told the game, in order: "OnConnect", "OnDisconnect:Disconnect",
// "OnItemAdded:Avatar:5", "OnItemRemoved:Bullet:9", "CreateInventory:5", "OnSpawnLocalPlayer:5",
// "ShowKillInfo:<killer>:<target>:<wid>", "OnGameRulerEvent:<id>", "OnGameEnd:<team>:<rows>",
// "OnPlayerDamageInfo:<caster id or none>", "OnPlayerGameResult", "OnSceneObjectAdded".
class RecordingGameListener : public IGameListener {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> debugLines;
  std::vector<std::string> errorLines;
  // Runs inside the call, after it is recorded.
  std::function<void(NetGame&, MMO::Network::StatusCode)> onDisconnect;
  std::function<void(NetGame&, const base::Ptr<Item>&)> onItemAdded;
  std::function<void(NetGame&, const base::Ptr<Item>&)> onItemRemoved;

  std::vector<base::Ptr<World::PlayerInfo>> lastPlayers;
  base::Ptr<MMO::Common::Sv2Cl_DamageInfo> lastDamage;
  base::Ptr<MMO::Common::PlayerGameResult> lastResult;
  std::vector<std::pair<std::string, std::any>> rulesProperties;

  size_t Count(const std::string& prefix) const;

  bool IsDebugLogEnabled() const override { return true; }
  void LogDebug(NetGame& game, const std::string& message) override;
  void LogError(NetGame& game, const std::string& message) override;
  void OnConnect(NetGame& game) override;
  void OnSpawnLocalPlayer(NetGame& game, const base::Ptr<Item>& item,
                          const std::string& strPrefabName, const engine::Vector3& pos) override;
  void OnDisconnect(NetGame& game, MMO::Network::StatusCode returnCode) override;
  void OnItemAdded(NetGame& game, const base::Ptr<Item>& item) override;
  void OnItemRemoved(NetGame& game, const base::Ptr<Item>& item) override;
  void OnSceneObjectAdded(World::SceneObjectWrapper& so) override;
  void ShowKillInfo(NetGame& game, const base::NullableString& killer,
                    const base::NullableString& target, int32_t weaponId) override;
  void OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) override;
  void OnGameRulerEvent(NetGame& game, int32_t iEvent,
                        const MMO::Common::PropertyTable& param) override;
  void OnGameRulesPropertyChanged(NetGame& game, const std::string& name,
                                  const std::any& value) override;
  void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) override;
  void OnPlayerGameResult(NetGame& game,
                          const base::Ptr<MMO::Common::PlayerGameResult>& data) override;
  base::Ptr<Items::Inventory> CreateInventory(AvatarItem& owner) override;
};

// The item's kind and id as the listener records them ("Avatar:5").
std::string ItemName(const Item& item);

// A battle client (the current NetGame::Instance) with a recording listener, not connected.
class GameFixture : public EngineFixture {
 protected:
  GameFixture();
  ~GameFixture() override;

  base::Ptr<RecordingGameListener> listener = base::New<RecordingGameListener>();
  base::Ptr<NetSettings> settings = base::New<NetSettings>();
  base::Ptr<NetGame> game;
};

// A battle client connected to a scripted server on port 5140 of its own loopback address,
// which admits the run's key; an account client supplies the world entry's id and token.
class BattleFixture : public GameFixture {
 protected:
  BattleFixture();
  ~BattleFixture() override;

  // Starts the server on 5140 of a free loopback address (the settings get that address).
  void StartServer();
  // Starts the server and the client's connection, and waits for Connected.
  void Connect();
  // Polls the server and updates the client until `done` holds (bounded).
  bool Pump(const std::function<bool()>& done);
  std::vector<Received> Requests() const;
  // The requests of one code, in order.
  std::vector<Received> Requests(MMO::Common::EType code) const;
  Received NextRequest(size_t seen);
  // Waits for the next request of `code` after the `seen` first of that code.
  Received NextRequest(MMO::Common::EType code, size_t seen);
  void Respond(const Received& request, const MMO::Common::OperationData& response);
  void Refuse(const Received& request, MMO::Common::ReturnCode code);
  // Sends the event, then a marker event that the client does not handle, and updates the
  // client until the marker's error line came: the event has then been handled.
  void SendEvent(const MMO::Common::Data& record);
  // Enters the world: the client sends EnterToWorld, the server answers with the avatar id,
  // position and equipment, and the client has made the local avatar.
  void EnterWorld(
      int32_t avatarId, const engine::Vector3& pos,
      const MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>& equip);
  // No line of the logs carries the key or the account token.
  void ExpectSecretsInNoLogLine();

  std::string key = MakeKey();
  std::string address;
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  MMO::Network::testing::ScriptedServer server{key};
  base::Ptr<Peer> peer;
  std::shared_ptr<std::vector<std::string>> rcTrace = std::make_shared<std::vector<std::string>>();
  base::Ptr<RecordingHolder> rcHolder = base::New<RecordingHolder>(rcTrace);
  base::Ptr<Reseption::Rc> rc;
  std::string token = "tok" + MakeKey();
};

// A second player that talks to the battle stand-in with bare request frames.
class RawPlayer : public MMO::Network::IClietNetworkListener {
 public:
  using EType = MMO::Common::EType;
  using StatusCode = MMO::Network::StatusCode;

  struct Answer {
    EType code{};
    int32_t id = 0;
    std::vector<uint8_t> body;
  };

  void SetDisconnected(StatusCode) override {}
  void OnEvent(const MMO::Network::Packets::EventData&) override {}
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) override {
    Answer a;
    a.code = r.OperationCode();
    a.id = r.UniqId();
    const auto bytes = MMO::Network::BytesOf(r.Parameters());
    if (bytes.size() >= static_cast<size_t>(r.DataOffset()))
      a.body.assign(bytes.begin() + r.DataOffset(), bytes.end());
    answers.push_back(std::move(a));
  }
  void OnStatusChanged(StatusCode s) override { connected = s == StatusCode::Connect; }

  // Sends the request with the next id and returns the id.
  int32_t Send(EType code, const MMO::Common::OperationData& request, bool reliable = true) {
    auto body = base::New<std::vector<uint8_t>>(request.To());
    peer->RequestOperation(MMO::Network::Packets::OperationRequest(code, ++nextId, body, 0),
                           reliable);
    return nextId;
  }
  const Answer* AnswerOf(int32_t id) const {
    for (const auto& a : answers)
      if (a.id == id) return &a;
    return nullptr;
  }
  // A world entry asked for: the request's id and the ticket it carries.
  struct Entry {
    int32_t requestId = 0;
    std::string token;
  };
  // Asks to enter the world as `accountId` named `userName`, on a ticket of `tickets` for the
  // stand-in's starter kit.
  Entry EnterWithStarterKit(standin::Tickets& tickets, const StaticData::Data& data,
                            int32_t accountId, const std::string& userName);
  // The answer to the world entry `requestId`, which must have come.
  base::Ptr<MMO::Common::EnterToWorld::Response> EnteredWorld(int32_t requestId) const;

  base::Ptr<MMO::Network::ServerPeer> peer;
  std::vector<Answer> answers;
  bool connected = false;
  int32_t nextId = 0;
};

// An equipment slot with a weapon, its ammunition and upgrade levels all 0.
base::Ptr<MMO::Common::ItemEquipmentSlotInfo> WeaponSlot(int32_t weaponId, int32_t armed,
                                                         int32_t stored);
MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>> Equip(
    std::initializer_list<std::pair<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>> slots);
// The first compiled weapon row that `fits`; fails the test when none does.
base::Ptr<StaticData::weapon> FindWeapon(
    const std::function<bool(const StaticData::weapon&)>& fits);
// A property bag with the given entries.
base::Ptr<MMO::Common::ItemCustomProperties> Bag(const MMO::Common::PropertyTable& table);

// The weapons of an avatar's battle inventory with their slot ids, in slot order.
using SlotWeapons = std::vector<std::pair<int32_t, base::Ptr<Weapon::BaseWeapon>>>;
SlotWeapons WeaponsOf(AvatarItem& avatar);
// The first of them that fires one bullet per attack from a loaded magazine, with its slot id
// (-1 and none when there is no such weapon).
std::pair<int32_t, base::Ptr<Weapon::BaseWeapon>> SingleShotWeapon(const SlotWeapons& weapons);
// An attack's hit list that names one item.
base::Ptr<std::vector<base::Ptr<MMO::Common::TryAttack::HitInfo>>> HitsOn(int32_t itemId);

}  // namespace client_test
