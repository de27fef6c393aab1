/*
 * Builds the invitation list from the account model each time the dialog is enabled; nothing
 * refreshes it while it stays open. Enabling registers the back step first and then throws away
 * the old rows and makes new ones. From then on each row works alone: it holds its own account id,
 * sends its own request and times its own button.
 */
#include "screens/Invite2GroupDlg.h"

#include <vector>

#include "client/Rc.h"
#include "client/ops/SocialOperations.h"
#include "engine/Clock.h"
#include "game/RcClient.h"
#include "screens/AngarRoot.h"

namespace GroupBattleInvite::UI {

namespace {

constexpr const char* kActivate = "ActivateBtn";
constexpr float kRestSeconds = 5.0f;
// A clan member seen online less than this long ago is listed.
const base::TimeSpan kOnlineWindow(0, 2, 0);

}  // namespace

void Invite2GroupDlgItem::OnPressInvite() {
  // A press during the rest is dropped here, before a second request can go out.
  if (m_inviteBtn && !m_inviteBtn->interactable()) return;
  auto rc = Reseption::RcClient::Instance()->m_rc;
  if (rc) Reseption::Operations::Cl2Rc_TryAddToGroup::SendRequest(*rc, m_accId, nullptr);
  if (m_inviteBtn) m_inviteBtn->SetInteractable(false);
  // A rebuild may destroy this row within the 5 s, so the delayed call tests the reference first.
  engine::Ref<Invite2GroupDlgItem> self(this);
  Invoke(
      kActivate,
      [self] {
        if (self) self->ActivateBtn();
      },
      kRestSeconds);
}

void Invite2GroupDlgItem::ActivateBtn() {
  if (m_inviteBtn) m_inviteBtn->SetInteractable(true);
}

void Invite2GroupDlg::OnPressClose() {
  gameObject().SetActive(false);
}

void Invite2GroupDlg::OnEnable() {
  engine::Ref<Invite2GroupDlg> self(this);
  if (auto root = UI2::Angar::AngarRoot::Instance())
    root->PushNavigationStep(engine::Ref<engine::GameObject>(&gameObject()), gameObject().name(),
                             [self] {
                               if (self) self->OnPressClose();
                             });
  Rebuild();
}

void Invite2GroupDlg::Rebuild() {
  if (!m_content) return;
  // The children are collected before the first one is destroyed, so the index walk does not
  // depend on when a destroyed child leaves its parent.
  std::vector<engine::GameObject*> rows;
  for (int i = 0; i < m_content->childCount(); ++i)
    rows.push_back(&m_content->GetChild(i).gameObject());
  for (engine::GameObject* row : rows) engine::Destroy(row);

  auto rc = Reseption::RcClient::Instance()->m_rc;
  // The friends header needs no account, so it is placed before the account test; the clan header
  // waits for clan data.
  if (m_friendsDirPref) engine::Instantiate(m_friendsDirPref, m_content, false);
  if (!rc) return;
  if (rc->Friends)
    for (const auto& f : *rc->Friends)
      if (f && f->m_isOnline) AddRow(f->m_id, f->m_name.ValueOrEmpty());

  if (!rc->ClanInfo) return;
  if (m_clanDirPref) engine::Instantiate(m_clanDirPref, m_content, false);
  if (!rc->ClanInfo->m_members) return;
  const base::DateTime now = engine::Clock::UtcNow();
  for (const auto& member : *rc->ClanInfo->m_members) {
    if (!member || member->m_id == rc->AccountId) continue;
    // The comparison is strict: a member seen 1:59 ago is listed, one seen exactly 2:00 ago is
    // not.
    if (now - member->m_onlineUtf < kOnlineWindow)
      AddRow(member->m_id, member->m_name.ValueOrEmpty());
  }
}

void Invite2GroupDlg::AddRow(int32_t accId, const std::string& name) {
  if (!m_memberPref) return;
  auto row = engine::Instantiate<Invite2GroupDlgItem>(m_memberPref, m_content, false);
  if (!row) return;
  row->m_accId = accId;
  if (row->m_name) row->m_name->SetText(name);
}

}  // namespace GroupBattleInvite::UI
