/*
 * Adds capture-point markers and team scores to the shared rule handling. The base class runs
 * first when a player is created but last for an event, so a score event can be stopped before
 * reaching it.
 */
#include "world/Domination.h"

#include "client/objects/ServerWorldObjects.h"
#include "engine/Debug.h"
#include "protocol/WorldRules.h"
#include "world/RuleMarkers.h"
#include "world/TeamScores.h"

namespace Rules {

void Domination::OnCreatePlayer(const engine::Ref<LevelObjects::Player>& pl) {
  GameRules::OnCreatePlayer(pl);
  using MMO::Server::World::Objects::DominationPoint;
  for (const engine::Ref<DominationPoint>& point : GetComponentsInChildren<DominationPoint>()) {
    // Tested inside the loop, so a view without capture points logs no error; the first point
    // found ends the work.
    if (!m_dominationPointsPref) {
      engine::Debug::LogError("Domination - no capture-point marker template");
      return;
    }
    engine::Ref<engine::GameObject> copy =
        engine::Instantiate(m_dominationPointsPref, m_uiLableParant, false);
    engine::Ref<IDominationPointMarker> marker = copy->GetComponent<IDominationPointMarker>();
    if (marker) marker->SetDominationPoint(point);
  }
}

void Domination::OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) {
  using Events = World::Rules::Domination::EEvents;
  if (iEventId == static_cast<int32_t>(Events::ON_CHANGE_SCORE) && LocalPlayer) {
    // When this returns false, the base class does not get the event.
    if (!ShowTeamScores(*this, param)) return;
  }
  GameRules::OnGameRulerEvent(iEventId, param);
}

}  // namespace Rules
