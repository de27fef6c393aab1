#pragma once
// The hangar shell's modal dialogs: the payload a trigger carries (texts, actions and typed data),
// the base of every dialog (close buttons, header, a back-navigation step while enabled) and the
// base of the trigger components that turn a trigger name into a dialog made from a template.

#include <functional>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "engine/Controls.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Template.h"

namespace UI2::Angar {

class AngarRoot;

namespace Dlg {

// The base of typed per-dialog data.
class UserData {
 public:
  virtual ~UserData() = default;
};

struct TriggerCallbacks {
  std::string m_headerText;
  std::string m_bodyText;
  std::function<void()> m_onOK;
  std::function<void()> m_onCancel;
  // No dialog reads it.
  std::function<void()> m_onClose;
  base::Ptr<UserData> m_data;
};

}  // namespace Dlg

class ModalDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ModalDlg, engine::MonoBehaviour)

  std::vector<engine::Ref<engine::Button>> m_closeBtns;
  engine::Ref<engine::GameObject> m_closeIcon;
  engine::Ref<engine::Text> m_header;

  // Hook of derived dialogs, called each time the dialog is enabled.
  virtual void OnEnableDlg() {}
  // Hook called once the dialog was made, configured and given its callbacks.
  virtual void Init() {}

  void SetUseCloseBtn(bool use);
  void SetHeaderText(const std::string& text);
  void SetCallbacks(Dlg::TriggerCallbacks callbacks) { m_callbacks = std::move(callbacks); }
  const Dlg::TriggerCallbacks& Callbacks() const { return m_callbacks; }
  // Destroys the dialog's object, then runs the cancel action.
  void OnClickClose();
  void Close() { OnClickClose(); }

 protected:
  void Start() override;
  void OnEnable() override;

  // Destroys the dialog's object; false when the dialog was already closed (its actions have
  // run or are running).
  bool BeginClose();

  Dlg::TriggerCallbacks m_callbacks;

 private:
  bool m_closed = false;
};

class ModalDlgTrigger : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ModalDlgTrigger, engine::MonoBehaviour)

  // The dialog template; its root holds a ModalDlg.
  engine::Ref<engine::Template> m_contentPrefab;
  engine::Ref<AngarRoot> m_root;

  virtual bool IsHaveCloseBtn() const { return true; }
  virtual std::string HeaderText() const { return ""; }
  virtual void Init(const engine::Ref<AngarRoot>& root) { m_root = root; }
  virtual void OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks);
  virtual void InstanceModal(const Dlg::TriggerCallbacks& callbacks);
};

}  // namespace UI2::Angar
