#include "game/Game.h"

namespace Core {

namespace {
engine::Ref<Game> s_game;
}

Game::Game() = default;
Game::~Game() = default;

engine::Ref<Game> Game::Instance() {
  if (!s_game) {
    s_game = engine::Resources::Load<Game>("Game");
    if (!s_game) s_game = engine::ScriptableObject::CreateInstance<Game>();
  }
  return s_game;
}

bool Game::Exists() {
  return s_game.alive();
}

void Game::OnUpdate() {
  if (auto net = m_netProxy) net->OnUpdate();
}

void Game::OnQuit() {
  if (auto net = m_netProxy) net->OnQuit();
}

}  // namespace Core
