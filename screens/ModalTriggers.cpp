/*
 * Turns trigger names into dialogs and handles the answers given in them. A trigger compares the
 * raised name with its own and, on a match, has the dialog made with the caller's callbacks; the
 * rate-us trigger first consults a stored counter, which its dialog can also change. The request
 * dialog's buttons pass through BeginClose before running an action.
 */
#include "screens/ModalTriggers.h"

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "foundation/GameLinks.h"

namespace UI2::Angar {

void ChangeNameDlgTrigger::OnTrigger(const std::string& name,
                                     const Dlg::TriggerCallbacks& callbacks) {
  if (name == TRIGGER_NAME) InstanceModal(callbacks);
}

void GameFoundDlgTrigger::OnTrigger(const std::string& name,
                                    const Dlg::TriggerCallbacks& callbacks) {
  if (name == TRIGGER_NAME) InstanceModal(callbacks);
}

void RateUsDlgTrigger::OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks) {
  if (name != TRIGGER_NAME) return;
  int count = engine::PlayerPrefs::GetInt("rateus", 0);
  // The first nine entries store 1 to 9; the tenth reads 9 and shows the dialog. It then stores
  // -99, so the next showing comes 109 entries later.
  if (count > 8) {
    InstanceModal(callbacks);
    count = -100;
  }
  engine::PlayerPrefs::SetInt("rateus", count + 1);
  engine::PlayerPrefs::Save();
}

void RequestOkCancelDlgTrigger::OnTrigger(const std::string& name,
                                          const Dlg::TriggerCallbacks& callbacks) {
  if (name == TRIGGER_NAME) InstanceModal(callbacks);
}

void NotMoneyToBuyDlgTrigger::OnTrigger(const std::string& name,
                                        const Dlg::TriggerCallbacks& callbacks) {
  if (name == TRIGGER_NAME) InstanceModal(callbacks);
}

void RequestOkCancelDlg::Init() {
  if (m_bodyText) m_bodyText->SetText(m_callbacks.m_bodyText);
  if (m_header) m_header->SetText(m_callbacks.m_headerText);
}

void RequestOkCancelDlg::OnPressOk() {
  // Shares its guard with cancel, so OK and cancel can never both run for one dialog.
  if (!BeginClose()) return;
  if (m_callbacks.m_onOK) m_callbacks.m_onOK();
}

void RequestOkCancelDlg::OnPressCancel() {
  if (!BeginClose()) return;
  if (m_callbacks.m_onCancel) m_callbacks.m_onCancel();
}

void RateUsDlg::OnPressRate14() {
  // Leaves the counter as the trigger set it, so the dialog returns after the long pause.
  OnClickClose();
}

void RateUsDlg::OnPressRate5() {
  engine::Application::OpenURL(GameLinks::Current().StorePage);
  // Replaces the -99 stored when the dialog was made. Counting from here up to 9 takes about ten
  // million entries.
  engine::PlayerPrefs::SetInt("rateus", -9999999);
  engine::PlayerPrefs::Save();
  OnClickClose();
}

namespace Dlg {

void ChangeNameDlg::Init() {
  auto data = base::As<ChangeNameDlgTrigger::Data>(m_callbacks.m_data);
  // The synchronisation press is made for the player only when the caller's data asks for it and a
  // profile dialog is in place; otherwise the dialog just opens.
  if (data && data->m_autoClickSynch && m_profileDlg) m_profileDlg->OnPressSynchGooglePlay();
}

}  // namespace Dlg

}  // namespace UI2::Angar
