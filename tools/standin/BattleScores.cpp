/*
 * Adds up the avatars' kills into two team scores and sends these, or another rule event, as
 * events of the match's rules object. The scores are not stored: each send counts them anew, so
 * SendTeamScores needs the world's lock held by its caller, while PushRulesEvent takes it itself.
 */
#include "tools/standin/BattleScores.h"

#include <string>

#include "protocol/WorldRules.h"
#include "protocol/events/SceneEvents.h"
#include "tools/standin/BattleStandin.h"

namespace standin {

namespace {

constexpr int32_t kScoringTeam = 1;

}  // namespace

MMO::Common::ItemCustomProperties TeamScoresOf(BattleWorld& world) {
  int32_t score1 = 0;
  int32_t score2 = 0;
  // With 2 and 3 kills in team 1 and 4 in team 0, score1 becomes 5 and score2 becomes 4.
  for (const BattleAvatar* avatar : world.Avatars())
    (avatar->team == kScoringTeam ? score1 : score2) += avatar->kills;
  MMO::Common::ItemCustomProperties params;
  params.SetInt("score1", score1);
  params.SetInt("score2", score2);
  return params;
}

void SendTeamScores(BattleWorld& world, BattleSession* to) {
  const MMO::Common::ItemCustomProperties params = TeamScoresOf(world);
  const auto eventId = static_cast<int32_t>(World::Rules::TeamDeathmatch::EEvents::ON_CHANGE_SCORE);
  if (!to) {
    world.SendRulesEvent(eventId, params);
  } else {
    MMO::Common::SceneObjectEvent event;
    event.m_id = world.Settings().rulesObjectId;
    event.m_eventId = eventId;
    *event.m_params = params;
    to->SendEvent(event);
  }
  world.Log().Info("Team scores score1:" + std::to_string(params.GetInt("score1", 0)) +
                   " score2:" + std::to_string(params.GetInt("score2", 0)));
}

void PushRulesEvent(BattleStandin& standin, int32_t eventId,
                    const MMO::Common::ItemCustomProperties& params) {
  BattleWorld& world = standin.World();
  auto lock = world.Lock();
  world.SendRulesEvent(eventId, params);
  world.Log().Info("Rules event:" + std::to_string(eventId));
}

}  // namespace standin
