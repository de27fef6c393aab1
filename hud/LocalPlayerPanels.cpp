/*
 * The health bar and the lock-on indicator poll: their Update fetches the local player again
 * through the current rules and leaves the widgets as they are when there is none. The
 * control-layout panel works by event instead: Start applies the stored choice once and then
 * subscribes to layout changes, and OnDestroy hands the token back.
 */
#include "hud/LocalPlayerPanels.h"

#include <string>

#include "engine/PlayerPrefs.h"
#include "game/Game.h"
#include "game/GsInventory.h"
#include "game/Player.h"
#include "game/TargeringModule.h"
#include "game/WeaponController.h"

namespace UI {

namespace {

LevelObjects::Player* LocalPlayer() {
  if (!Core::Game::Exists()) return nullptr;
  auto game = Core::Game::Instance();
  return game->Rules ? game->Rules->LocalPlayer.get() : nullptr;
}

}  // namespace

// ---- LocalPlayerHpBar ----

void LocalPlayerHpBar::Start() {
  if (m_progress) m_progress->SetFillAmount(1.0f);
}

void LocalPlayerHpBar::Update() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  if (m_progress) m_progress->SetFillAmount(player->HpProgress);
  if (!player->Item()) return;
  const std::optional<int32_t> hp = player->Item()->IntProperty("hp");
  const std::optional<int32_t> hpMax = player->Item()->IntProperty("hp.max");
  if (!hp || !hpMax) return;
  const int32_t shown = *hp < 0 ? 0 : *hp;
  // The clamp comes before this test, so hp going from -5 to -20 compares as 0 both times and
  // leaves the text alone. The stored values start at -1, which a clamped hp can't equal, so the
  // first reading writes the label.
  if (shown == oldHpVal && *hpMax == oldHpMaxVal) return;
  oldHpVal = shown;
  oldHpMaxVal = *hpMax;
  if (m_hpValue)
    m_hpValue->SetText(std::to_string(shown) + "<size=14> / " + std::to_string(*hpMax) + "</size>");
}

// ---- ControlsPanel ----

void ControlsPanel::Start() {
  gameObject().SetActive(engine::PlayerPrefs::GetInt(kControlIdKey, 0) == m_iId);
  engine::Ref<ControlsPanel> self(this);
  // Hiding the panel does not unsubscribe it, so an inactive panel still gets the event and can
  // show itself again.
  m_token = Core::Game::Instance()->OnChangeControlsMode.Add(Life(), [self](int32_t id) {
    if (ControlsPanel* panel = self.get()) panel->gameObject().SetActive(id == panel->m_iId);
  });
}

void ControlsPanel::OnDestroy() {
  if (m_token && Core::Game::Exists()) Core::Game::Instance()->OnChangeControlsMode.Remove(m_token);
  m_token = 0;
}

// ---- SniperAutoAttackIndicator ----

void SniperAutoAttackIndicator::Update() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player || !m_progress) return;
  WeaponController* controller =
      player->ActiveWeaponSlot ? player->ActiveWeaponSlot->Controller().get() : nullptr;
  if (!controller || !controller->TargeringModule()) return;
  m_progress->SetFillAmount(controller->TargeringModule()->GetProgress());
}

}  // namespace UI
