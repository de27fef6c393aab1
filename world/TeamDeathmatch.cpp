/*
 * Shows the team scores of a score event before passing it to the base view; scores that can't be
 * read end the event here.
 */
#include "world/TeamDeathmatch.h"

#include "protocol/WorldRules.h"
#include "world/TeamScores.h"

namespace Rules {

void TeamDeathmatch::OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) {
  using Events = World::Rules::TeamDeathmatch::EEvents;
  if (iEventId == static_cast<int32_t>(Events::ON_CHANGE_SCORE) && LocalPlayer) {
    if (!ShowTeamScores(*this, param)) return;
  }
  GameRules::OnGameRulerEvent(iEventId, param);
}

}  // namespace Rules
