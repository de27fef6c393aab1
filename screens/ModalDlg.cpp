/*
 * Gives dialogs one way to close, shared by the close buttons and the back step. Both end in
 * OnClickClose, and BeginClose lets only the first call through, so at most one closing action
 * runs. The triggers' base hands the making of a dialog to the hangar root, which must have been
 * set by Init before.
 */
#include "screens/ModalDlg.h"

#include "screens/AngarRoot.h"

namespace UI2::Angar {

void ModalDlg::SetUseCloseBtn(bool use) {
  if (m_closeIcon) m_closeIcon->SetActive(use);
  for (const auto& button : m_closeBtns)
    if (button) button->SetInteractable(use);
}

void ModalDlg::SetHeaderText(const std::string& text) {
  if (m_header) m_header->SetText(text);
}

bool ModalDlg::BeginClose() {
  if (m_closed || IsDestroyed()) return false;
  // Set before any action runs, so an action that closes the dialog again has no further effect.
  m_closed = true;
  engine::Destroy(gameObject());
  return true;
}

void ModalDlg::OnClickClose() {
  if (!BeginClose()) return;
  if (m_callbacks.m_onCancel) m_callbacks.m_onCancel();
}

void ModalDlg::Start() {
  engine::Ref<ModalDlg> self(this);
  for (const auto& button : m_closeBtns)
    if (button)
      button->onClick.Add([self] {
        if (self) self->OnClickClose();
      });
}

void ModalDlg::OnEnable() {
  engine::Ref<ModalDlg> self(this);
  if (auto root = AngarRoot::Instance())
    root->PushNavigationStep(engine::Ref<engine::GameObject>(&gameObject()), gameObject().name(),
                             [self] {
                               if (self) self->OnClickClose();
                             });
  OnEnableDlg();
}

// The base reacts to no name; derived triggers compare the name themselves.
void ModalDlgTrigger::OnTrigger(const std::string&, const Dlg::TriggerCallbacks&) {}

void ModalDlgTrigger::InstanceModal(const Dlg::TriggerCallbacks& callbacks) {
  m_root->InstamceModal(*this, callbacks);
}

}  // namespace UI2::Angar
