#pragma once
// Shows or hides its object by the local player's team: it waits for the scene's rule view,
// then follows every team change of the local player.

#include <cstdint>

#include "base/Event.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

class GameRules;

namespace Rules {

class TeamVisibleChange : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TeamVisibleChange, engine::MonoBehaviour)

  // ---- Set by the scene ----
  int32_t m_iTeamId = 0;
  // Shown exactly to the team `m_iTeamId` (when m_bVisibleIfEnamy is not set).
  bool m_bVisibleIfFriend = false;
  // Shown exactly to the other teams; wins over m_bVisibleIfFriend.
  bool m_bVisibleIfEnamy = false;

  // The rule view it follows, none before it found one.
  const engine::Ref<GameRules>& Followed() const { return m_followed; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitForRules();
  void OnChangeLocalPlayerTeam();

  engine::Ref<GameRules> m_followed;
  base::Event<>::Token m_token = 0;
};

}  // namespace Rules
