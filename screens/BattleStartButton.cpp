/*
 * Switches the battle button between idle and searching by activating one of two scene objects,
 * and that active state decides what a press does. A search has its own lobby made from the
 * template; when the lobby reports a battle, the hangar root is asked for the "game_found" dialog,
 * whose cancel ends the search. Update keeps the elapsed time on screen.
 */
#include "screens/BattleStartButton.h"

#include "client/Rc.h"
#include "client/ops/SocialOperations.h"
#include "engine/Time.h"
#include "foundation/AnalyticsManager.h"
#include "game/Game.h"
#include "game/RcClient.h"
#include "screens/AngarRoot.h"

namespace UI2::Angar::Main {

void BattleStartButton::Start() {
  if (m_stateIdle) m_stateIdle->SetActive(true);
  if (m_stateSearchGame) m_stateSearchGame->SetActive(false);
}

void BattleStartButton::OnPress() {
  if (m_stateIdle && m_stateIdle->activeSelf())
    OnBeginSearch();
  else if (IsSearching())
    OnEndSearch();
}

void BattleStartButton::OnBeginSearch(bool announceToSquad) {
  AnalyticsManager::Instance().OnCustomEvent("anger_begin_search_game");
  if (m_stateIdle) m_stateIdle->SetActive(false);
  if (m_stateSearchGame) m_stateSearchGame->SetActive(true);
  // The squad's start can call this during a running search, so an earlier lobby is destroyed
  // first and its reference replaced.
  if (m_currLobby) engine::Destroy(m_currLobby->gameObject());
  m_currLobby = engine::Instantiate<Lobby>(m_lobbyPref);
  engine::Ref<BattleStartButton> self(this);
  if (m_currLobby)
    m_currLobby->onSuccessFound.Add(m_currLobby->Life(), [self](const std::string& level) {
      if (self) self->OnSuccessGameFound(level);
    });
  m_startSearchTime = engine::Time::time();
  auto rc = Reseption::RcClient::Instance()->m_rc;
  if (announceToSquad && rc->Group)
    Reseption::Operations::Cl2Rc_GroupAction::SendRequest(
        *rc, MMO::Common::EGroupAction::eSTART_LOBBY, nullptr);
}

void BattleStartButton::OnEndSearch() {
  AnalyticsManager::Instance().OnCustomEvent("anger_end_search_game");
  if (m_stateIdle) m_stateIdle->SetActive(true);
  if (m_stateSearchGame) m_stateSearchGame->SetActive(false);
  // The cancel request is sent only while a lobby is held. A second call finds the reference
  // already reset and stops here.
  if (!m_currLobby) return;
  Lobby::SendCancelRequest();
  engine::Destroy(m_currLobby->gameObject());
  m_currLobby.reset();
}

void BattleStartButton::OnSuccessGameFound(const std::string&) {
  AnalyticsManager::Instance().OnCustomEvent("anger_search_game_success");
  Dlg::TriggerCallbacks callbacks;
  engine::Ref<BattleStartButton> self(this);
  callbacks.m_onOK = [self] {
    if (self) self->OnAcceptPressed();
  };
  callbacks.m_onCancel = [self] {
    if (self) self->OnCancelPressed();
  };
  if (auto root = AngarRoot::Instance()) root->OnTrigger("game_found", callbacks);
}

void BattleStartButton::Update() {
  if (!IsSearching() || !m_searchingTime) return;
  // The cast cuts off the fraction, so 59.9 elapsed seconds are passed on as 59.
  const int32_t seconds = static_cast<int32_t>(engine::Time::time() - m_startSearchTime);
  m_searchingTime->SetText(Core::Game::Time2Str(seconds));
}

}  // namespace UI2::Angar::Main
