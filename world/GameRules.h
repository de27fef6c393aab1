#pragma once
// The rule view base of a battle scene. It registers itself as the battle context's rule view
// when it starts (clearing that registration when it is destroyed while still registered),
// handles the round timer itself and passes the local player's creation and hits and the damage
// reports on to the HUD root, and a team change of the local player to the mini-map. Per-mode
// views derive from it. The HUD root and the mini-map may be absent in a scene: nothing is then
// handed to them.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Event.h"
#include "client/objects/WorldObjects.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/IGameRules.h"
#include "protocol/ItemCustomProperties.h"
#include "world/IBattleUi.h"
#include "world/IMiniMapView.h"
#include "world/IRadarObject.h"

class Map;

class GameRules : public Core::IGameRules {
 public:
  BASE_DERIVED_MEMBERS(GameRules, Core::IGameRules)

  // Rules event ids of every mode; the mode's own ids start at _CHILDS_EVENTS_BEGIN.
  enum EEvents : int32_t {
    ON_KILL = 0,
    ON_SYNCH_TIMER = 1,
    ON_START_GAME = 2,
    ON_SYNCH_ALIVE = 3,
    _CHILDS_EVENTS_BEGIN = 4,
  };

  // ---- Set by the scene ----
  engine::Ref<UI::MiniMap::IView> m_miniMap;
  engine::Ref<UI::IBattleUi> m_canvas;
  engine::Ref<::Map> m_map;
  // Switched on, in order, when the view starts.
  std::vector<engine::Ref<engine::GameObject>> m_activationList;
  // Kept for a final camera view; nothing reads it.
  engine::Vector3 m_finalViewPos;

  // ---- Kept by the view ----
  // Objects the radar shows besides players; air-drop spawners append themselves.
  std::vector<engine::Ref<UI::IRadarObject>> m_radarObjects;
  // Raised when the local player's team changes, before the mini-map is re-teamed.
  base::Event<> onChangeLocalPlayerTeam;

  const std::vector<engine::Ref<World::Objects::NpcTarget>>& NpcTargets() const {
    return m_npcTargets;
  }
  const engine::Ref<::Map>& Map() const { return m_map; }
  const engine::Ref<UI::MiniMap::IView>& MiniMap() const { return m_miniMap; }

  // ---- Operations of every mode, in slot order ----
  // Whether the mode has an enemy team. Base: false.
  virtual bool HaveEnamyTeam() const { return false; }
  void OnRespawnItemView(LevelObjects::ItemView& itemView) override;
  void OnLocalHit(int32_t chankId, const engine::RaycastHit& hit,
                  const engine::Vector3& vRayDir) override;
  // Per-mode set-up, once when the view starts.
  virtual void Init() {}
  // Per-mode work every frame.
  virtual void OnUpdate() {}
  void OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) override;
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& pl) override;
  void OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) override;
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data) override;
  void OnCangePlayerTeam(const engine::Ref<LevelObjects::Player>& pl, int32_t iNewTeam) override;

  void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) override;

  // True and the value when `param` holds `name` with a 32-bit integer; otherwise false and
  // `value` untouched (64-bit integers, floats, bytes and texts are not read).
  static bool TryReadValue(const std::string& name, const MMO::Common::PropertyTable& param,
                           int32_t& value);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Ref<World::Objects::NpcTarget>> m_npcTargets;
};
