#pragma once
// The rule view of a battle scene's game mode, as the battle context and the avatar views reach
// it. Each game mode's view derives from it: when it starts it registers itself as the battle
// context's Rules and clears that field when it is destroyed while still registered.

#include <cstdint>
#include <vector>

#include "base/Ptr.h"
#include "client/IGameListener.h"
#include "client/Item.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "protocol/events/BattleEvents.h"

namespace LevelObjects {
class Player;
class ItemView;
}  // namespace LevelObjects

namespace Core {

class IGameRules : public engine::MonoBehaviour {
 public:
  using PlayerInfoList = IGameListener::PlayerInfoList;

  BASE_DERIVED_MEMBERS(IGameRules, engine::MonoBehaviour)

  // The local player's view; none before the local player exists (set by OnCreatePlayer).
  engine::Ref<LevelObjects::Player> LocalPlayer;
  // Where the name plates over other avatars are placed.
  engine::Ref<engine::Transform> m_lablesRoot;

  // Keeps the local player's view and hands it to the battle HUD.
  virtual void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& player) = 0;
  // An avatar view has returned to life.
  virtual void OnRespawnItemView(LevelObjects::ItemView& itemView) = 0;
  virtual void OnCangePlayerTeam(const engine::Ref<LevelObjects::Player>& player, int32_t team) = 0;
  // The end of the match: the winning team and one row per player.
  virtual void OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) = 0;
  virtual void OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) = 0;
  virtual void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data) = 0;
  // A damage report with the caster's avatar item, or none.
  virtual void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                                  const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) = 0;
  // A ray of the local player's weapon hit something that is not ground: the chunk (1 on layer
  // 18, 2 on layer 19, else 0), the hit and the ray's direction.
  virtual void OnLocalHit(int32_t chankId, const engine::RaycastHit& hit,
                          const engine::Vector3& vRayDir) = 0;
};

}  // namespace Core
