/*
 * A listener takes over the whole exit; the battle ends here only when there is none.
 */
#include "hud/GroupDeathUI.h"

#include "engine/SceneManager.h"
#include "game/Game.h"

namespace UI {

void GroupDeathUI::OnLeveFromBattle() {
  if (onLeave.HasSubscribers()) {
    onLeave.Raise();
    return;
  }
  Core::Game::Instance()->EndGame();
  engine::SceneManager::LoadScene("ZareDevid");
}

}  // namespace UI
