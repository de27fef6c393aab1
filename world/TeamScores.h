#pragma once
// The team-score event shared by team deathmatch, domination and capture the flag.

#include "protocol/ItemCustomProperties.h"

class GameRules;

namespace Rules {

// Reads "score1" and "score2" (false, and nothing else done, when either is not a 32-bit
// integer) and hands the battle context a step for when the local player exists: it reads the
// local player's team when it runs and gives the view's HUD root (my score, enemy score), team
// 1 owning "score1". Without a local player or HUD root by then it shows nothing.
bool ShowTeamScores(GameRules& view, const MMO::Common::PropertyTable& param);

}  // namespace Rules
