/*
 * Derives the visible squad buttons from the account's squad on every frame, so presses change no
 * button themselves. A press only sends a request; the buttons follow once the squad data shows
 * the new ready flag. The update picks one state for the player's role and readiness, and the
 * state setter turns it into visible objects when it differs from the last one.
 */
#include "screens/MainScreen.h"

#include "client/Rc.h"
#include "client/ops/SocialOperations.h"
#include "game/RcClient.h"
#include "platform/gameservices/GameServices.h"

namespace UI2::Angar::Main {

namespace {

base::Ptr<Reseption::Rc> Account() {
  return Reseption::RcClient::Instance()->m_rc;
}

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// This player's entry of the squad, or none.
base::Ptr<Reseption::Group::MemberInfo> OwnEntry(const Reseption::Rc& rc) {
  // The caller must have checked that a squad exists. Empty member slots are skipped.
  for (const auto& member : rc.Group->Members())
    if (member && member->accountId == rc.AccountId) return member;
  return nullptr;
}

}  // namespace

void MainScreen::Start() {
  // This picture matches the initial START state, for which SetButtonsState returns early and
  // would show nothing.
  Show(m_battle, true);
  Show(m_ready, false);
  Show(m_notReady, false);
  Show(m_groupUi, false);
}

void MainScreen::Update() {
  auto rc = Account();
  if (!rc || !rc->Group) {
    Show(m_groupUi, false);
    SetButtonsState(StartButtonsState::START);
    return;
  }
  Show(m_groupUi, true);
  const auto& members = rc->Group->Members();
  // The first slot is taken as the leader, so the squad must have at least one slot.
  const auto& leader = members[0];
  if (!leader || leader->accountId != rc->AccountId) {
    if (auto own = OwnEntry(*rc))
      SetButtonsState(own->ready ? StartButtonsState::NOT_READY : StartButtonsState::READY);
    return;
  }
  if (!leader->ready) {
    SetButtonsState(StartButtonsState::READY);
    return;
  }
  bool allReady = true;
  // Empty slots do not hold the battle back. With a ready leader, one ready member and one who is
  // not, the result is MEMBERS_NOT_READY.
  for (const auto& member : members)
    if (member && !member->ready) allReady = false;
  SetButtonsState(allReady ? StartButtonsState::START : StartButtonsState::MEMBERS_NOT_READY);
}

void MainScreen::SetButtonsState(StartButtonsState state) {
  // The update calls this every frame; without the test the objects would be switched off and on
  // each time.
  if (state == m_buttonsState) return;
  m_buttonsState = state;
  Show(m_battle, true);
  Show(m_ready, false);
  Show(m_notReady, false);
  switch (state) {
    case StartButtonsState::NOT_READY:
      Show(m_notReady, true);
      Show(m_battle, false);
      break;
    case StartButtonsState::READY:
      Show(m_ready, true);
      Show(m_battle, false);
      break;
    case StartButtonsState::START:
      break;
    case StartButtonsState::MEMBERS_NOT_READY:
      // Looks the same as NOT_READY: the leader is ready here, so the button lets him withdraw
      // while the others are awaited.
      Show(m_battle, false);
      Show(m_notReady, true);
      break;
  }
}

void MainScreen::OnPressReady() {
  auto rc = Account();
  if (!rc->Group) return;
  auto own = OwnEntry(*rc);
  if (!own) return;
  // The action is the opposite of the current flag, which is how one method serves both buttons.
  Reseption::Operations::Cl2Rc_GroupAction::SendRequest(
      *rc, own->ready ? MMO::Common::EGroupAction::eNOT_READY : MMO::Common::EGroupAction::eREADY,
      nullptr);
}

void MainScreen::OnPressLeaveGroup() {
  auto rc = Account();
  if (!rc->Group) return;
  Reseption::Operations::Cl2Rc_GroupAction::SendRequest(*rc, MMO::Common::EGroupAction::eEXIT,
                                                        nullptr);
}

void AchievementsView::Update() {
  if (m_activeGp)
    m_activeGp->SetActive(platform::gameservices::GameServices::Current().IsAuthenticated());
}

void AchievementsView::OnPressShowAchievemtsUi() {
  platform::gameservices::GameServices::Current().ShowAchievementsUI();
}

}  // namespace UI2::Angar::Main
