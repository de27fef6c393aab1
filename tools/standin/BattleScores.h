#pragma once
// The rule events of the battle stand-in beside the kills: the team scores, sent at each world
// entry and after each kill, and any rule event a test asks for (the spawn phase of team battle
// royale, for one).

#include <cstdint>

#include "protocol/ItemCustomProperties.h"

namespace standin {

class BattleSession;
class BattleStandin;
class BattleWorld;

// "score1": the kills of team 1's avatars; "score2": the kills of every other avatar.
MMO::Common::ItemCustomProperties TeamScoresOf(BattleWorld& world);
// The team-score event to `to`, or (null) to every player. Under the world's lock.
void SendTeamScores(BattleWorld& world, BattleSession* to);
// Sends the rule event to every player in the world; takes the world's lock.
void PushRulesEvent(BattleStandin& standin, int32_t eventId,
                    const MMO::Common::ItemCustomProperties& params);

}  // namespace standin
