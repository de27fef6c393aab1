/*
 * Routes battle events to the scene's interface objects, checking that each one is present. Start
 * puts this object into the game's rule slot before it runs Init, so per-mode set-up can already
 * reach it there, and OnDestroy gives the slot back. The empty handlers do nothing unless a
 * derived mode overrides them.
 */
#include "world/GameRules.h"

#include <variant>

#include "engine/Find.h"
#include "game/Game.h"

void GameRules::OnRespawnItemView(LevelObjects::ItemView&) {}

void GameRules::OnLocalHit(int32_t chankId, const engine::RaycastHit& hit,
                           const engine::Vector3& vRayDir) {
  if (m_canvas) m_canvas->OnLocalHit(chankId, hit, vRayDir);
}

void GameRules::OnGameEnd(int32_t, const PlayerInfoList&) {}

void GameRules::OnCreatePlayer(const engine::Ref<LevelObjects::Player>& pl) {
  LocalPlayer = pl;
  if (m_canvas) m_canvas->OnCreatePlayer(pl);
}

void GameRules::OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) {
  if (iEventId != ON_SYNCH_TIMER) return;
  int32_t timeFromSv = 0;
  // A missing or non-int32 entry leaves the round timer as it was.
  if (!TryReadValue("timer", param, timeFromSv)) return;
  if (m_canvas) m_canvas->SetRoundTimer(timeFromSv);
}

void GameRules::OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>&) {}

void GameRules::OnCangePlayerTeam(const engine::Ref<LevelObjects::Player>&, int32_t iNewTeam) {
  onChangeLocalPlayerTeam.Raise();
  if (m_miniMap) m_miniMap->SetTeam(iNewTeam);
}

void GameRules::OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                                   const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) {
  if (m_canvas) m_canvas->OnPlayerDamageInfo(caster, data);
}

bool GameRules::TryReadValue(const std::string& name, const MMO::Common::PropertyTable& param,
                             int32_t& value) {
  const MMO::Common::PropertyValue* found = param.find(name);
  if (!found) return false;
  // get_if gives null for another alternative, where std::get would throw.
  const int32_t* number = std::get_if<int32_t>(found);
  if (!number) return false;
  value = *number;
  return true;
}

void GameRules::Start() {
  Core::Game::Instance()->Rules = engine::Ref<Core::IGameRules>(this);
  Init();
  for (const auto& obj : m_activationList)
    if (obj) obj->SetActive(true);
  // Searched after the activation list, so objects switched on there are already active; the list
  // is not refreshed later.
  m_npcTargets = engine::FindObjectsOfType<World::Objects::NpcTarget>();
}

void GameRules::Update() {
  OnUpdate();
}

void GameRules::OnDestroy() {
  if (!Core::Game::Exists()) return;
  auto game = Core::Game::Instance();
  // Another rule view may have taken the slot since; it must stay registered.
  if (game->Rules == engine::Ref<Core::IGameRules>(this)) game->Rules.reset();
}
