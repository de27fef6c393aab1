#pragma once
// The rule view of team battle royale: the players-alive label, the local player's kills label,
// who chose which spawn cell, and the spawn phase: the spawn-choice screen shown in state 1 and
// faded out in state 2, when every avatar that comes back to life gets a spawn capsule.

#include <cstdint>

#include "base/OrderedMap.h"
#include "engine/Graphic.h"
#include "engine/Template.h"
#include "world/GameRules.h"

namespace Rules {

class IFadeCanvas;

class TeamBattleRoyale : public ::GameRules {
 public:
  BASE_DERIVED_MEMBERS(TeamBattleRoyale, ::GameRules)

  // The kills label is first written this long after Init, then at every interval.
  static constexpr float kKillsFirst = 10.0f;
  static constexpr float kKillsInterval = 2.0f;
  // The spawn screen's cross-fade of state 2.
  static constexpr float kFadeIn = 1.5f;
  static constexpr float kFadeDelay = 1.0f;
  static constexpr float kFadeOut = 2.0f;

  // ---- Set by the scene ----
  // The in-battle panel, hidden by the local player's result.
  engine::Ref<engine::GameObject> m_inGameUI;
  // Declared for a death panel; nothing shows it.
  engine::Ref<engine::GameObject> m_deathUI;
  engine::Ref<engine::Text> m_aliveView;
  // The spawn-choice screen.
  engine::Ref<engine::GameObject> m_selectSpawnCanvas;
  // The spawn capsule (a SpawnCell).
  engine::Ref<engine::Template> m_spawnCellPref;
  engine::Ref<IFadeCanvas> m_fade;
  engine::Ref<engine::Text> m_killsView;

  // Spawn cell id to the account id of the player who chose it, for the match.
  const base::OrderedMap<int32_t, int32_t>& Spawn2ItemId() const { return m_spawn2ItemId; }
  // The last state of event ON_CHANGE_GAME_STATE, 0 before any.
  int32_t CurrentGameState() const { return m_gameState; }

  bool HaveEnamyTeam() const override { return true; }
  void Init() override;
  void OnRespawnItemView(LevelObjects::ItemView& itemView) override;
  void OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) override;
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data) override;

 private:
  void UpdateKills();
  void OnChangeGameState(int32_t state);
  void HideSpawnScreen();

  base::OrderedMap<int32_t, int32_t> m_spawn2ItemId;
  int32_t m_gameState = 0;
};

}  // namespace Rules
