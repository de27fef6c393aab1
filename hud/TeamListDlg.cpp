#include "hud/TeamListDlg.h"

#include "game/Game.h"
#include "world/GameRules.h"

namespace UI {

void TeamListDlg::Show(bool show) {
  if (show) gameObject().SetActive(true);
  // The fade runs on this object: a hidden dialog has nothing to fade out.
  if (!gameObject().activeInHierarchy()) return;
  if (m_fade.running()) StopCoroutine(m_fade);
  m_fade = StartCoroutine(Fade(show));
  bool enemies = false;
  if (Core::Game::Exists())
    if (auto* rules = dynamic_cast<GameRules*>(Core::Game::Instance()->Rules.get()))
      enemies = rules->HaveEnamyTeam();
  if (m_enamyTeam) m_enamyTeam->SetActive(enemies);
}

engine::Routine TeamListDlg::Fade(bool show) {
  while (m_group) {
    co_await engine::WaitForSeconds(kFadeStepSeconds);
    if (!m_group) break;
    const float alpha = m_group->alpha() + (show ? kFadeStep : -kFadeStep);
    m_group->SetAlpha(alpha);
    if (show && alpha >= 0.9f) {
      m_group->SetAlpha(1.0f);
      break;
    }
    if (!show && alpha <= 0.1f) {
      gameObject().SetActive(false);
      break;
    }
  }
}

}  // namespace UI
