#pragma once
// The client of one battle server for one match. It owns the connection's client peer, runs a
// small state machine over the connection (Disconnected, WaitingForConnect, Connected), is the
// single road of every battle request, keeps the registry of the match's replicated items with
// the local player's avatar, the world data and the active battle scene, and tells the battle
// context what happens through IGameListener.
//
// Everything runs on the main thread; all network input arrives inside OnUpdate. Make it with
// NetGame::Create (the peer holds it weakly as its listener). Every entry point keeps the client
// and its current state alive while it runs, so a listener may drop the client, or a handler
// replace the state, inside its own call.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "client/IGameListener.h"
#include "client/NetSettings.h"
#include "client/Peer.h"
#include "client/SceneHost.h"
#include "client/SceneObjectServices.h"
#include "engine/Object.h"
#include "engine/Vector3.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/Messages.h"
#include "protocol/ServerPeer.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/events/EventEnums.h"
#include "protocol/ops/BattleOps.h"
#include "staticdb/Data.h"

class Item;
class MyItem;

namespace World {
class Scene;
}

// The value a connection state reports. No state reports WorldEntered.
BASE_ENUM(GameState, int32_t, Connected = 0, Disconnected = 1, WaitForConnect = 2, WorldEntered = 3)

// One state of the battle connection. A true result means the state consumed the input.
class IGameState {
 public:
  virtual ~IGameState() = default;
  virtual GameState State() const = 0;
  virtual void OnActivate() = 0;
  virtual void OnDeactivate() = 0;
  virtual bool OnEventReceive(const MMO::Network::Packets::EventData& e) = 0;
  virtual bool OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) = 0;
  virtual bool OnStatusChanged(MMO::Network::StatusCode s) = 0;
  virtual void OnUpdate() = 0;
};

// The world of the match, filled by the EnterToWorld answer.
class WorldData {
 public:
  using Corner = std::array<float, 3>;

  const Corner& BottomRightCorner() const { return m_bottomRightCorner; }
  void SetBottomRightCorner(const Corner& v) { m_bottomRightCorner = v; }
  const base::NullableString& Name() const { return m_name; }
  void SetName(base::NullableString v) { m_name = std::move(v); }
  const Corner& TileDimensions() const { return m_tileDimensions; }
  void SetTileDimensions(const Corner& v) { m_tileDimensions = v; }
  const Corner& TopLeftCorner() const { return m_topLeftCorner; }
  void SetTopLeftCorner(const Corner& v) { m_topLeftCorner = v; }

  float Width() const { return m_bottomRightCorner[0] - m_topLeftCorner[0]; }
  float Height() const { return m_bottomRightCorner[1] - m_topLeftCorner[1]; }

 private:
  Corner m_bottomRightCorner{};
  base::NullableString m_name;
  Corner m_tileDimensions{};
  Corner m_topLeftCorner{};
};

class NetGame : public MMO::Network::IClietNetworkListener,
                public World::ISceneHost,
                public World::ISceneObjectServices,
                public std::enable_shared_from_this<NetGame> {
 public:
  using EItemType = MMO::Common::EItemType;
  using ItemMap = base::OrderedMap<int32_t, base::Ptr<Item>>;
  using ItemCache = base::OrderedMap<EItemType, ItemMap>;
  using FinishCallback = MMO::Network::Operations::FinishCallback;
  using EquipMap = MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>;

  // The battle port; the settings' ServerPort is not used.
  static constexpr int kBattlePort = 5140;

  // A new battle client in Disconnected with an empty registry and world; it becomes
  // NetGame::Instance(). The listener is held weakly (the battle context owns the client).
  // Nothing is sent.
  static base::Ptr<NetGame> Create(const base::Ptr<IGameListener>& listener,
                                   base::Ptr<NetSettings> settings);
  // Use Create; constructing alone does not make the instance current.
  NetGame(const base::Ptr<IGameListener>& listener, base::Ptr<NetSettings> settings);
  ~NetGame() override;
  NetGame(const NetGame&) = delete;
  NetGame& operator=(const NetGame&) = delete;

  // The battle client made last, or none once it has gone.
  static base::Ptr<NetGame> Instance() { return s_instance.Obj(); }

  // ---- Connection ----
  // Keeps the peer, enters WaitingForConnect, logs the address and dials it on the battle port
  // with the connection key. When the peer cannot start, the connection ends at once: the state
  // becomes Disconnected and the listener's OnDisconnect is called before false is returned.
  bool Init(const base::Ptr<Peer>& peer);
  // Services the peer (every listener callback of this connection happens inside), then runs
  // the current state's OnUpdate. Nothing without a peer.
  void OnUpdate();
  // Asks the peer to disconnect and enters Disconnected; the listener is not told.
  void Disconnect();
  // Stops the peer, when there is one.
  void OnQuit();

  // ---- IClietNetworkListener ----
  // Asks the peer to disconnect, enters Disconnected, then tells the listener.
  void SetDisconnected(MMO::Network::StatusCode statusCode) override;
  void OnEvent(const MMO::Network::Packets::EventData& e) override;
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) override;
  void OnStatusChanged(MMO::Network::StatusCode s) override;

  // ---- Requests ----
  // The single road of every battle request. False without a peer, and (with the debug line
  // "Invalid operation request! " and the code's name) when the manager refuses the code; the
  // handler then never starts and its callback never runs.
  bool RequestOperation(MMO::Common::EType eType,
                        const base::Ptr<MMO::Common::IOperationHandler>& handler,
                        FinishCallback finishCallback, bool bReliable);
  // Sends EnterToWorld with the account client's id and token, without a callback. Throws
  // base::NullReference when there is no account client.
  void EnterToWorld();
  // Called by the EnterToWorld answer: makes, reports, equips and asks for the local avatar.
  void OnEnterToWorld(int32_t itemId, const engine::Vector3& vPos, float rotate,
                      const EquipMap& equip);

  // ---- Item registry ----
  bool TryGetItem(EItemType itemType, int32_t itemid, base::Ptr<Item>& item) const;
  // The first avatar, in the registry's order, whose "accId" holds that integer.
  bool TryGetItemByAccId(int32_t accountId, base::Ptr<Item>& item) const;
  // Adds the item under its type and id (an id already present throws base::ArgumentError),
  // then calls the listener's OnItemAdded.
  void AddItem(const base::Ptr<Item>& item);
  // Removes the item, raises its OnDestroyed, then calls the listener's OnItemRemoved; false
  // and nothing changed when the registry does not hold it.
  bool RemoveItem(const base::Ptr<Item>& item);
  const ItemCache& Items() const { return m_itemCache; }

  // ---- Calls of the connected state ----
  // The account client's end-of-match hook, then the rule object's. Throws base::NullReference
  // without an account client, a local avatar, an active scene or a rule object.
  void OnGameEnd(const base::Ptr<MMO::Common::GameEnd>& data);
  void OnPlayerDamageInfo(const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data);
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data);

  // ---- Scene (World::ISceneHost) ----
  // Makes `scene` the active scene, replacing any earlier one.
  void SetActiveScene(const engine::Ref<World::Scene>& scene) override { m_scene = scene; }
  const engine::Ref<World::Scene>& Scene() const { return m_scene; }
  // The active scene; throws base::NullReference while no live map scene has made itself active.
  World::Scene& ActiveScene() const;
  MMO::Common::EGameRules GameRules() const override;
  void OnSceneObjectAdded(World::SceneObjectWrapper& so) override;
  void ShowKillInfo(const base::NullableString& killer, const base::NullableString& target,
                    int32_t weaponId) override;
  void OnGameRulerEvent(int32_t eventId, const MMO::Common::PropertyTable& params) override;
  void OnGameRulesPropertyChanged(const std::string& name, const std::any& value) override;
  void OnGameEnd(int32_t winnerTeam,
                 const std::vector<base::Ptr<World::PlayerInfo>>& playersInfo) override;
  std::optional<AvatarInfo> FindAvatarByAccId(int32_t accountId) const override;

  // ---- Scene objects (World::ISceneObjectServices) ----
  base::Ptr<Item> TryGetAvatar(int32_t itemId) const override;
  // The local avatar's "team"; nothing before the world is entered.
  std::optional<int32_t> LocalAvatarTeam() const override;
  // Through PoolObjectsFactory; throws base::NullReference while it is not set.
  void SpawnEffect(const engine::Ref<engine::Template>& effect, const engine::Vector3& position,
                   const engine::Quaternion& rotation, float seconds) override;

  // ---- Properties ----
  // The listener; throws base::NullReference once it has gone.
  base::Ptr<IGameListener> GameListener() const;
  const base::Ptr<NetSettings>& Settings() const { return m_settings; }
  // The current state; setting it deactivates the old state, stores the new one and activates it.
  const base::Ptr<IGameState>& CurrState() const { return m_state; }
  void SetCurrState(base::Ptr<IGameState> state);
  GameState State() const;
  const base::Ptr<Peer>& GetPeer() const { return m_peer; }
  const base::Ptr<MyItem>& Avatar() const { return m_avatar; }
  const base::NullableString& LastServer() const;
  StaticData::Data& Db() const;
  // The peer's ping in milliseconds; 9999 without a connection.
  int PingTime() const;
  // The peer's operation manager; throws base::NullReference without a peer.
  MMO::Network::Operations::ClientOperationsManager& OpManager() const;

  // The engine's running time at which the last Move answer arrived; 0 until then.
  float MoveSuccessTime = 0;
  // Move requests sent since the last Move answer.
  int32_t LostMoveFrame = 0;
  // Empty until the EnterToWorld answer fills it.
  ::WorldData& WorldData() { return m_worldData; }
  const ::WorldData& WorldData() const { return m_worldData; }
  // Set by the battle context right after construction (the object factory).
  base::Ptr<World::IPoolObjectsFactory> PoolObjectsFactory;

  // Enters Connected, tells the listener, then logs "Logining...". Used by WaitingForConnect.
  void SetConnected();
  // Both lines of the battle client, through the listener.
  void LogDebug(const std::string& message);
  void LogError(const std::string& message);

 private:
  void OnLocalPlayerLoadedProperties(Item& item);

  base::WPtr<IGameListener> m_listener;
  base::Ptr<NetSettings> m_settings;
  base::Ptr<IGameState> m_state;
  base::Ptr<Peer> m_peer;
  base::Ptr<MyItem> m_avatar;
  ItemCache m_itemCache;
  ::WorldData m_worldData;
  engine::Ref<World::Scene> m_scene;
  uint64_t m_localLoadedToken = 0;

  static base::WPtr<NetGame> s_instance;
};
