#pragma once
// The triggers of the hangar shell that this screen set owns, each reacting to one name, and
// their dialogs: the name change (which hosts the profile dialog), the game found, the rate-us
// counter of hangar entries and the OK/cancel request.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Graphic.h"
#include "screens/ModalDlg.h"

namespace UI2::Angar {

class ChangeNameDlgTrigger : public ModalDlgTrigger {
 public:
  BASE_DERIVED_MEMBERS(ChangeNameDlgTrigger, ModalDlgTrigger)
  static constexpr const char* TRIGGER_NAME = "change_name";

  class Data : public Dlg::UserData {
   public:
    bool m_autoClickSynch = false;
  };

  void OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks) override;
};

class GameFoundDlgTrigger : public ModalDlgTrigger {
 public:
  BASE_DERIVED_MEMBERS(GameFoundDlgTrigger, ModalDlgTrigger)
  static constexpr const char* TRIGGER_NAME = "game_found";

  void OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks) override;
};

// Counts hangar entries ("enter") in the preference "rateus" and shows the dialog on the tenth.
class RateUsDlgTrigger : public ModalDlgTrigger {
 public:
  BASE_DERIVED_MEMBERS(RateUsDlgTrigger, ModalDlgTrigger)
  static constexpr const char* TRIGGER_NAME = "enter";

  std::string HeaderText() const override { return "Having fun?"; }
  void OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks) override;
};

class RequestOkCancelDlgTrigger : public ModalDlgTrigger {
 public:
  BASE_DERIVED_MEMBERS(RequestOkCancelDlgTrigger, ModalDlgTrigger)
  static constexpr const char* TRIGGER_NAME = "request_ok_cancel";

  void OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks) override;
};

// Its dialog comes with the shop; the hangar root raises its name with this data.
class NotMoneyToBuyDlgTrigger : public ModalDlgTrigger {
 public:
  BASE_DERIVED_MEMBERS(NotMoneyToBuyDlgTrigger, ModalDlgTrigger)
  static constexpr const char* TRIGGER_NAME = "not_have_money";

  class Data : public Dlg::UserData {
   public:
    int32_t m_moneyNeed = 0;
    std::function<void()> m_onSuccessBuy;
  };

  void OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks) override;
};

class RequestOkCancelDlg : public ModalDlg {
 public:
  BASE_DERIVED_MEMBERS(RequestOkCancelDlg, ModalDlg)

  engine::Ref<engine::Text> m_bodyText;

  void Init() override;
  void OnPressOk();
  void OnPressCancel();
};

class RateUsDlg : public ModalDlg {
 public:
  BASE_DERIVED_MEMBERS(RateUsDlg, ModalDlg)

  // One to four stars.
  void OnPressRate14();
  // Five stars: the store page, and the dialog is kept away for good.
  void OnPressRate5();
};

namespace Dlg {

// The profile dialog's side that the name-change dialog calls; the profile dialog implements it.
class IUserProfileDlg {
 public:
  virtual ~IUserProfileDlg() = default;
  virtual void OnPressSynchGooglePlay() = 0;
};

class ChangeNameDlg : public ModalDlg {
 public:
  BASE_DERIVED_MEMBERS(ChangeNameDlg, ModalDlg)

  // The profile dialog placed inside this dialog; absent until the profile dialog exists.
  engine::Ref<IUserProfileDlg> m_profileDlg;

  void Init() override;
};

}  // namespace Dlg

}  // namespace UI2::Angar
