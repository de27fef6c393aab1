#pragma once
// The pause menu of the battle screen: a panel of the HUD shown and hidden in place (the match
// goes on). Escape closes the options dialog when it is open, else the menu; leaving the match
// from it shows an interstitial advertisement, loads the start scene and disconnects from both
// servers.

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

namespace UI::Battle {
class BattleUi;
}

namespace UI {

class BattleMenuDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(BattleMenuDlg, engine::MonoBehaviour)

  // The options dialog's panel.
  engine::Ref<engine::GameObject> m_optionsDlg;
  // Its canvas (read by nothing).
  engine::Ref<engine::GameObject> m_owner;

  const engine::Ref<UI::Battle::BattleUi>& BattleUi() const { return m_battleUi; }
  void SetBattleUi(engine::Ref<UI::Battle::BattleUi> value) { m_battleUi = std::move(value); }

  void OnShowOptionsDlg();
  void OnPressOk();
  void OnPressExitGame();

 protected:
  void Update() override;

 private:
  engine::Ref<UI::Battle::BattleUi> m_battleUi;
};

}  // namespace UI
