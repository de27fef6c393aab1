/*
 * Turns the HUD root's notifications into label text for the two kinds of mode. Both views
 * subscribe in Start and need m_owner set by then; the deathmatch view also polls its rank each
 * frame, as that comes from a static value and not from a notification.
 */
#include "hud/RulesInfoView.h"

#include <string>

#include "game/Game.h"
#include "hud/BattleUi.h"
#include "world/Deathmatch.h"

namespace UI::Battle::DM {

void RulesInfoView::Start() {
  if (!m_owner) return;
  engine::Ref<RulesInfoView> self(this);
  m_owner->onTimer.Add(Life(), [self](int32_t seconds) {
    if (self) self->OnTimer(seconds);
  });
}

void RulesInfoView::Update() {
  if (!Core::Game::Exists() || !Core::Game::Instance()->Rules) return;
  if (!Core::Game::Instance()->Rules->LocalPlayer) return;
  const int32_t rank = ::Rules::Deathmatch::LocalPlayerRank;
  // The text is changed only for a new rank, so its effect does not restart every frame.
  if (rank == m_oldRank) return;
  m_oldRank = rank;
  if (m_rank) m_rank->ChangeText("#" + std::to_string(rank));
}

void RulesInfoView::OnTimer(int32_t seconds) {
  if (!m_roundTime) return;
  // With the limit at 10, 11 still goes through Time2Str, while 10 shows as the bare number.
  if (seconds > kCountdownSeconds) {
    m_roundTime->SetText(BattleUi::Time2Str(seconds));
  } else if (m_roundTimeEffect) {
    m_roundTimeEffect->ChangeText(std::to_string(seconds));
  } else {
    m_roundTime->SetText(std::to_string(seconds));
  }
  m_roundTime->gameObject().SetActive(true);
}

}  // namespace UI::Battle::DM

namespace UI::Battle::TeamDM {

void RulesInfoView::Start() {
  if (!m_owner) return;
  // The notification reports changes only, so the scores reached before this view started are read
  // here.
  OnChangeScore(m_owner->MyTeamScore, m_owner->EnemyTeamScore);
  engine::Ref<RulesInfoView> self(this);
  m_owner->onTimer.Add(Life(), [self](int32_t seconds) {
    if (self) self->OnTimer(seconds);
  });
  m_owner->onChangeScore.Add(Life(), [self](int32_t my, int32_t enemy) {
    if (self) self->OnChangeScore(my, enemy);
  });
}

void RulesInfoView::OnChangeScore(int32_t my, int32_t enemy) {
  if (m_myScore) m_myScore->ChangeText(std::to_string(my));
  if (m_enamyScore) m_enamyScore->ChangeText(std::to_string(enemy));
}

void RulesInfoView::OnTimer(int32_t seconds) {
  if (!m_roundTime) return;
  m_roundTime->SetText(BattleUi::Time2Str(seconds));
  m_roundTime->gameObject().SetActive(true);
}

}  // namespace UI::Battle::TeamDM
