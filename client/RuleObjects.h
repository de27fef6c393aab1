#pragma once
// The rule objects of the five game modes. They are alike but for the mode they report: each
// keeps the replicated spawn delay and round time, passes rule events and kills on to the
// battle client's listener and turns the match's end into the final table.
//
// (The shared vocabulary of the modes, World::Rules, holds the property names and event numbers.)

#include <cstdint>

#include "client/SceneRules.h"

namespace World::RuleObjects {

#define FERROWIND_RULE_OBJECT(Name, Mode)                                                        \
  class Name : public SceneRules {                                                               \
   public:                                                                                       \
    float spawnDelay = 0.0f;                                                                     \
    int32_t roundTime = 0;                                                                       \
                                                                                                 \
    MMO::Common::EGameRules GameRules() const override { return MMO::Common::EGameRules::Mode; } \
    float GetSpawnDelay() override { return spawnDelay; }                                        \
    void HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params) override {       \
      HandleRulesEvent(eventId, params);                                                         \
    }                                                                                            \
    void OnGameEnd(const MMO::Common::GameEnd& data) override { ReportGameEnd(data); }           \
                                                                                                 \
    BASE_DERIVED_MEMBER_LIST(Name, SceneRules,                                                   \
                             BASE_MARKED_FIELD(spawnDelay, SynchPropertyAttribute),              \
                             BASE_MARKED_FIELD(roundTime, SynchPropertyAttribute))               \
  };

FERROWIND_RULE_OBJECT(TeamDeathmatch, TEAM_DEATHMATCH)
FERROWIND_RULE_OBJECT(CTF, CTF)
FERROWIND_RULE_OBJECT(Deathmatch, DEATHMATCH)
FERROWIND_RULE_OBJECT(Domination, DOMINATION)
FERROWIND_RULE_OBJECT(TeamBattleRoyale, TEAM_BATTLE_ROYALE)

#undef FERROWIND_RULE_OBJECT

}  // namespace World::RuleObjects
