#pragma once
// The battle context: the process-wide object through which the game reaches the current match.
// It owns the battle client with its peer and settings from the moment a battle server is named
// until the player leaves the match, and is the battle client's listener: it turns item arrivals
// and departures into scene views, forwards rule events, results and the match's end to the
// scene's rule view and raises the events the HUD subscribes to. It keeps the work waiting for
// the local player and owns the culling pool of destructible scenery. A data asset loaded from
// the resource "Game". Main thread only: the battle client's calls arrive inside OnUpdate.

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/IGameListener.h"
#include "client/NetGame.h"
#include "client/Peer.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "game/GameSettings.h"
#include "game/IGameRules.h"

namespace Core {

class Game : public engine::ScriptableObject, public IGameListener {
 public:
  using PlayerInfoList = IGameListener::PlayerInfoList;
  using WaitCallback = std::function<void(const base::Ptr<Item>&)>;

  BASE_DERIVED_MEMBERS(Game, engine::ScriptableObject)

  Game();
  ~Game() override;

  // The single instance: loads the resource "Game" when none exists (or it was destroyed), an
  // empty instance when that yields nothing of this type. Later reads give the same object.
  static engine::Ref<Game> Instance();
  // Whether an instance is alive (does not make one).
  static bool Exists();

  // ---- Events ----
  // Killer and target names and the weapon id.
  base::Event<const base::NullableString&, const base::NullableString&, int32_t> GameRules_OnKill;
  // True when the battle connection is up, false when it failed or ended.
  base::Event<bool> OnConnectingResult;
  base::Event<int32_t, const PlayerInfoList&> OnGameEndResult;
  base::Event<> OnLocalPlayerDeath;
  // The stored control scheme, raised by the options screen.
  base::Event<int32_t> OnChangeControlsMode;
  // An avatar received its first property set.
  base::Event<const base::Ptr<Item>&> OnConnectPlayer;
  base::Event<int32_t, const MMO::Common::PropertyTable&> OnGameRulesEvent;
  base::Event<const std::string&, const std::any&> onGameRulesPropertyChanged;
  base::Event<const base::Ptr<MMO::Common::PlayerGameResult>&> onPlayerGameResult;

  // The culling pool's template (set on the asset).
  engine::Ref<engine::Template> m_destructablePoolPerf;
  // Soft currency the reward dialog adds when its gift opens.
  int32_t Gift = 0;
  // The match has ended; false after every battle connect.
  bool IsEnd = false;
  // The scene's rule view; it registers and clears itself.
  engine::Ref<IGameRules> Rules;

  // ---- Life cycle ----
  // Keeps the settings, makes a new battle client, stops the old peer, makes a new battle peer,
  // gives the client the object factory and connects (NetGame::Init's result).
  bool Init(const base::Ptr<GameSettings>& settings);
  // Leaves the match: the battle client disconnects (OnConnectingResult(false) follows), the
  // peer stops, settings, client and peer are dropped and the culling pool is destroyed.
  void EndGame();
  // Services the battle client when there is one.
  void OnUpdate();
  // Stops the battle client's peer when there is one (the application quits).
  void OnQuit();
  // The map has loaded: the battle client enters the world.
  void OnLoadingWorldComplite();

  // ---- Match helpers ----
  void OnDeathLocalPlayer();
  // Runs `doSome` with the battle client's avatar at once when the rule view has a local
  // player, else queues it for the first property set of the next avatar that gets one.
  void WaitPlayerConnected(WaitCallback doSome);
  // The local player's world position; zero without a rule view or local player.
  engine::Vector3 LocalPlayerPos() const;
  // The battle client's state; base::NullReference without one.
  GameState State() const;
  // The culling pool's object, made from its template on first read.
  engine::Ref<engine::GameObject> DestructibleEnvPool();
  bool DestructibleEnvPoolObjReleased() const { return !m_poolInstance; }

  const base::Ptr<GameSettings>& Settings() const { return m_settings; }
  // The battle client; null outside a match.
  base::Ptr<::NetGame> GetNetGame() const { return m_netProxy; }
  const base::Ptr<Peer>& GetPeer() const { return m_peer; }

  // ---- Static helpers ----
  // "1d 1:01:01" style countdown text; negative seconds count as 0.
  static std::string Time2Str(int32_t seconds);
  // "01d 01h 02min" style duration text, "45sec" under a minute; negative seconds count as 0.
  static std::string Time2StrShort(int32_t seconds);
  // The level row of `xp`: the last row of the level table, in stored order, whose threshold is
  // at most `xp` (row 1 when none); its id or its name.
  static int32_t Xp2LevelId(int32_t xp);
  static std::string Xp2LevelName(int32_t xp);
  static std::string LocalizeString(const std::string& text) { return text; }
  static bool IsAppleReviw() { return false; }

  // ---- IGameListener ----
  bool IsDebugLogEnabled() const override { return false; }
  void LogDebug(::NetGame& game, const std::string& message) override;
  void LogError(::NetGame& game, const std::string& message) override;
  void OnConnect(::NetGame& game) override;
  void OnSpawnLocalPlayer(::NetGame&, const base::Ptr<Item>&, const std::string&,
                          const engine::Vector3&) override {}
  void OnDisconnect(::NetGame& game, MMO::Network::StatusCode returnCode) override;
  void OnItemAdded(::NetGame& game, const base::Ptr<Item>& item) override;
  void OnItemRemoved(::NetGame& game, const base::Ptr<Item>& item) override;
  void OnSceneObjectAdded(World::SceneObjectWrapper& so) override;
  void ShowKillInfo(::NetGame& game, const base::NullableString& killer,
                    const base::NullableString& target, int32_t weaponId) override;
  void OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) override;
  void OnGameRulerEvent(::NetGame& game, int32_t iEvent,
                        const MMO::Common::PropertyTable& param) override;
  void OnGameRulesPropertyChanged(::NetGame& game, const std::string& name,
                                  const std::any& value) override;
  void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) override;
  void OnPlayerGameResult(::NetGame& game,
                          const base::Ptr<MMO::Common::PlayerGameResult>& data) override;
  base::Ptr<Items::Inventory> CreateInventory(AvatarItem& owner) override;
  // This object as the battle client's listener (shares the asset's ownership).
  base::Ptr<IGameListener> AsListener();

 private:
  // The first property set of an avatar: runs the waiting queue once per avatar.
  void OnServerSetPlayerProperty(const base::Ptr<Item>& item);

  base::Ptr<GameSettings> m_settings;
  base::Ptr<::NetGame> m_netProxy;
  base::Ptr<Peer> m_peer;
  engine::Ref<engine::GameObject> m_poolInstance;
  std::vector<WaitCallback> m_waitSpawnLocalPlayer;
};

}  // namespace Core
