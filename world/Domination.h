#pragma once
// The rule view of domination: the team scores of event ON_CHANGE_SCORE while the local player
// exists, and, once the local player's view has announced itself, one screen marker per active
// capture point below the view's object.

#include "engine/Template.h"
#include "world/GameRules.h"

namespace Rules {

class Domination : public ::GameRules {
 public:
  BASE_DERIVED_MEMBERS(Domination, ::GameRules)

  // ---- Set by the scene ----
  // Where the capture-point markers go.
  engine::Ref<engine::Transform> m_uiLableParant;
  // Declared for a marker container; nothing reads it.
  engine::Ref<engine::Transform> m_dominationPointsParentInUi;
  // The capture-point marker; its root carries an IDominationPointMarker.
  engine::Ref<engine::Template> m_dominationPointsPref;

  bool HaveEnamyTeam() const override { return true; }
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& pl) override;
  void OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) override;
};

}  // namespace Rules
