#pragma once
// The rule view of team deathmatch: the team scores of event ON_CHANGE_SCORE, while the local
// player exists.

#include "world/GameRules.h"

namespace Rules {

class TeamDeathmatch : public ::GameRules {
 public:
  BASE_DERIVED_MEMBERS(TeamDeathmatch, ::GameRules)

  bool HaveEnamyTeam() const override { return true; }
  void OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) override;
};

}  // namespace Rules
