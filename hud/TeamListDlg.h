#pragma once
// The scoreboard of the battle screen. `Show` fades it in or out (every 0.05 s the alpha moves
// by 0.1 toward its goal) and shows the enemy half only when the mode has an enemy team. A new
// fade replaces a running one, so toggling during a fade turns it round from where it is.

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

namespace UI {

class TeamListDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TeamListDlg, engine::MonoBehaviour)

  static constexpr float kFadeStepSeconds = 0.05f;
  static constexpr float kFadeStep = 0.1f;

  // The dialog's fade.
  engine::Ref<engine::CanvasGroup> m_group;
  // The enemy half.
  engine::Ref<engine::GameObject> m_enamyTeam;

  void Show(bool show);
  // Whether the dialog is shown now (also while it fades).
  bool IsShown() const { return gameObject().activeSelf(); }

 private:
  engine::Routine Fade(bool show);

  engine::Coroutine m_fade;
};

}  // namespace UI
