/*
 * Polls the local player's active weapon each frame and turns its scatter into the reticle's size.
 * Hits arrive separately through OnDamageToTarget, which only stamps the time; Update hides the
 * marker later.
 */
#include "hud/Reticle.h"

#include "engine/Mathf.h"
#include "engine/Time.h"
#include "game/Game.h"
#include "game/GsInventory.h"
#include "game/Player.h"
#include "game/ScatterController.h"
#include "game/WeaponController.h"

namespace UI::Battle {

void Reticle::OnDamageToTarget() {
  m_hitTime = engine::Time::time();
  if (m_hitDetect) m_hitDetect->SetActive(true);
}

void Reticle::Update() {
  float randomError = 0.0f;
  LevelObjects::Player* player = nullptr;
  if (Core::Game::Exists()) {
    auto game = Core::Game::Instance();
    if (game->Rules) player = game->Rules->LocalPlayer.get();
  }
  if (player) {
    if (m_hitDetect && engine::Time::time() - m_hitTime > kHitShowSeconds)
      m_hitDetect->SetActive(false);
    WeaponController* controller =
        player->ActiveWeaponSlot ? player->ActiveWeaponSlot->Controller().get() : nullptr;
    // Without a usable weapon the reticle keeps its last size, fill and alpha.
    if (!player->IsValidActiveWeapon() || !controller) return;
    // In a frame of 0.02 s the factor is 0.2, so a scatter of 0 heading for 5 becomes 1.
    m_currScater = engine::Mathf::Lerp(m_currScater, controller->GetCurrScatter(),
                                       engine::Time::deltaTime() * kSmoothing);
    if (controller->m_scatter) randomError = controller->m_scatter->m_currentRandomError;
    if (m_shootDelay) m_shootDelay->SetFillAmount(controller->ShootDelayProgress());
    if (m_canvasGroup) m_canvasGroup->SetAlpha(controller->IsInAim() ? 0.0f : 1.0f);
  }
  Resize(randomError);
}

void Reticle::Resize(float randomError) {
  if (!m_reticle) return;
  // The random error is added unsmoothed, so it shows at once. A sum of 5 is half of the maximum:
  // 25 + 75 * 0.5 = 62.5 with the default sizes.
  const float size = engine::Mathf::Lerp(m_minScaterSize, m_maxScaterSize,
                                         (randomError + m_currScater) / kMaxScatter);
  m_reticle->SetSizeDelta(engine::Vector2(size, size));
  m_reticle->SetAnchoredPosition(engine::Vector2(0.0f, 0.0f));
}

}  // namespace UI::Battle
