#pragma once
// The rule object of a game mode: a replicated scene object below the map's Scene, one per mode.
// The battle server sets its match state, spawn delay and round time and sends it the mode's
// rule events.

#include <any>
#include <cstdint>
#include <string>

#include "client/SceneObjectWrapper.h"
#include "protocol/WorldObjects.h"
#include "protocol/WorldScene.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {
class GameEnd;
}

namespace World {

class SceneRules : public SceneObjectWrapper, public ISceneRules {
 public:
  // The match state (Rules::Base::EStates: PRE_BATTLE 0, BATTLE 1, mode states from 2).
  int32_t state = 0;

  MMO::Common::EGameRules RulesType() override { return GameRules(); }

  // ISceneRules.
  MMO::Common::EGameRules GameRules() const override { return MMO::Common::EGameRules::UNDEFINED; }
  int32_t State() const override { return state; }
  void OnRulesPropertyChanged(const std::string& name, const std::any& value) override;

  virtual float GetSpawnDelay() { return 0.0f; }
  virtual void OnGameEnd(const MMO::Common::GameEnd& data);

  BASE_DERIVED_MEMBER_LIST(SceneRules, SceneObjectWrapper,
                           BASE_MARKED_FIELD(state, SynchPropertyAttribute))

 protected:
  // Reads the stored field and hands it to OnRulesPropertyChanged.
  void OnPropertyChanged(const std::string& name) override;

  // What every mode does with a rule event: a kill (ON_KILL, with the texts "killer" and
  // "target", none when absent or not texts, and the integer "wid", which must be there) is
  // shown through ShowKillInfo; then every event goes to the listener's OnGameRulerEvent.
  void HandleRulesEvent(int32_t eventId, const MMO::Common::PropertyTable& params);
  // What every mode does at the match's end: one PlayerInfo per result whose account has an
  // avatar the client knows, in the results' order, handed to the listener with the winner.
  void ReportGameEnd(const MMO::Common::GameEnd& data);
};

}  // namespace World
