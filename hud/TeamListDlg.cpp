/*
 * Fades the team dialog in and out and fills it with player rows. The connector listens for
 * connecting players on the dialog's behalf and passes each one to OnConnectPlayer, which adds a
 * row. Show starts the fade and also has the existing rows react to the local player's current
 * team.
 */
#include "hud/TeamListDlg.h"

#include <vector>

#include "game/Game.h"
#include "hud/InGameTeamListElement.h"
#include "world/GameRules.h"

namespace UI {

void TeamListDlg::Show(bool show) {
  if (show) gameObject().SetActive(true);
  // The fade runs on this object: a hidden dialog has nothing to fade out.
  if (!gameObject().activeInHierarchy()) return;
  // A fade still running the other way would pull the alpha against the new one.
  if (m_fade.running()) StopCoroutine(m_fade);
  m_fade = StartCoroutine(Fade(show));
  // Stays false without battle rules, which hides the enemy panel.
  bool enemies = false;
  if (Core::Game::Exists())
    if (auto* rules = dynamic_cast<GameRules*>(Core::Game::Instance()->Rules.get()))
      enemies = rules->HaveEnamyTeam();
  for (const auto& list : {m_myTeamList, m_enamyTeamList}) {
    if (!list) continue;
    // The rows are gathered before they are notified, so a row that moves to the other list cannot
    // disturb the walk by index.
    std::vector<engine::Ref<InGameTeamListElement>> rows;
    for (int i = 0; i < list->childCount(); ++i)
      if (auto row = list->GetChild(i).gameObject().GetComponent<InGameTeamListElement>())
        rows.push_back(row);
    for (const auto& row : rows)
      if (row) row->OnLocalPlayerChangeTeam();
  }
  if (m_enamyTeam) m_enamyTeam->SetActive(enemies);
}

void TeamListConnector::Start() {
  if (!Core::Game::Exists()) return;
  engine::Ref<TeamListConnector> self(this);
  m_onConnectPlayer =
      Core::Game::Instance()->OnConnectPlayer.Add([self](const base::Ptr<Item>& item) {
        if (self && self->m_dlg) self->m_dlg->OnConnectPlayer(item);
      });
  m_subscribed = true;
}

void TeamListConnector::OnDestroy() {
  if (m_subscribed && Core::Game::Exists())
    Core::Game::Instance()->OnConnectPlayer.Remove(m_onConnectPlayer);
  m_subscribed = false;
}

void TeamListDlg::OnConnectPlayer(const base::Ptr<Item>& item) {
  if (!item || item->IsServerAiUser() || !m_elementPref) return;
  // A row starts out in the local team's list; Init receives both lists.
  auto row = engine::Instantiate<InGameTeamListElement>(m_elementPref, m_myTeamList, false);
  if (row) row->Init(item, m_myTeamList, m_enamyTeamList);
}

engine::Routine TeamListDlg::Fade(bool show) {
  while (m_group) {
    co_await engine::WaitForSeconds(kFadeStepSeconds);
    if (!m_group) break;
    const float alpha = m_group->alpha() + (show ? kFadeStep : -kFadeStep);
    m_group->SetAlpha(alpha);
    // Within 0.1 of the end the fade snaps to it, so it ends even if the steps never hit the limit
    // exactly.
    if (show && alpha >= 0.9f) {
      m_group->SetAlpha(1.0f);
      break;
    }
    if (!show && alpha <= 0.1f) {
      // The object is switched off only here, at the end, because the fade needs it active to run.
      gameObject().SetActive(false);
      break;
    }
  }
}

}  // namespace UI
