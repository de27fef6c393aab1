#pragma once
// The squad spectator view, shown after the match has ended for a player in a squad. Leaving it
// hands over to whoever listens to `onLeave` (the HUD root opens the final dialog); with no
// listener it ends the battle and loads the hangar.

#include "base/Event.h"
#include "engine/MonoBehaviour.h"

namespace UI {

class GroupDeathUI : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(GroupDeathUI, engine::MonoBehaviour)

  base::Event<> onLeave;

  // The leave button.
  void OnLeveFromBattle();
};

}  // namespace UI
