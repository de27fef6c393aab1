#pragma once
// What the rule view hands to the battle HUD root: the round timer, the team scores, damage
// reports, the local player's creation and its hits. The HUD root implements it; the rule view
// reaches it through its `m_canvas`, which a scene may leave empty.

#include <cstdint>

#include "base/Ptr.h"
#include "client/Item.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Vector3.h"
#include "protocol/events/BattleEvents.h"

namespace LevelObjects {
class Player;
}

namespace UI {

class IBattleUi {
 public:
  virtual ~IBattleUi() = default;

  // Seconds remaining, as the server sent them.
  virtual void SetRoundTimer(int32_t timeFromSv) = 0;
  virtual void SetTeamScores(int32_t myScore, int32_t enemyScore) = 0;
  // A damage report for the local player; `caster` may be none.
  virtual void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                                  const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) = 0;
  virtual void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& pl) = 0;
  virtual void OnLocalHit(int32_t chankId, const engine::RaycastHit& hit,
                          const engine::Vector3& vRayDir) = 0;
};

}  // namespace UI
