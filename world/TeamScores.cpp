/*
 * Turns a score event into HUD numbers ordered by the local player's side, reading the scores at
 * once but the team only in the deferred step.
 */
#include "world/TeamScores.h"

#include "game/Game.h"
#include "game/Player.h"
#include "world/GameRules.h"

namespace Rules {

bool ShowTeamScores(GameRules& view, const MMO::Common::PropertyTable& param) {
  int32_t score1 = 0;
  int32_t score2 = 0;
  if (!GameRules::TryReadValue("score1", param, score1)) return false;
  if (!GameRules::TryReadValue("score2", param, score2)) return false;
  engine::Ref<GameRules> self(&view);
  Core::Game::Instance()->WaitPlayerConnected([self, score1, score2](const base::Ptr<Item>&) {
    GameRules* rules = self.get();
    if (!rules) return;
    LevelObjects::Player* player = rules->LocalPlayer.get();
    if (!player || !player->Item()) return;
    UI::IBattleUi* hud = rules->m_canvas.get();
    if (!hud) return;
    // With scores 3 and 5, team 1 is given (3, 5) and any other team (5, 3).
    if (player->Item()->Team() == 1)
      hud->SetTeamScores(score1, score2);
    else
      hud->SetTeamScores(score2, score1);
  });
  return true;
}

}  // namespace Rules
