/*
 * One-shot start hook that signals the game before reporting the load, and destroys its whole
 * object last.
 */
#include "world/EnterToWorldListener.h"

#include "engine/Analytics.h"
#include "engine/GameObject.h"
#include "game/Game.h"

namespace LevelObjects {

void EnterToWorldListener::Start() {
  Core::Game::Instance()->OnLoadingWorldComplite();
  engine::Analytics::CustomEvent("map_load_success");
  engine::Destroy(gameObject());
}

}  // namespace LevelObjects
