#include "hud/Reticle.h"

#include "engine/Time.h"
#include "game/Game.h"

namespace UI::Battle {

void Reticle::OnDamageToTarget() {
  m_hitTime = engine::Time::time();
  if (m_hitDetect) m_hitDetect->SetActive(true);
}

void Reticle::Update() {
  if (!Core::Game::Exists()) return;
  auto game = Core::Game::Instance();
  if (!game->Rules || !game->Rules->LocalPlayer) return;
  if (m_hitDetect && engine::Time::time() - m_hitTime > kHitShowSeconds)
    m_hitDetect->SetActive(false);
}

}  // namespace UI::Battle
