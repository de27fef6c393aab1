#pragma once
// The scoreboard of the battle screen. `Show` fades it in or out (every 0.05 s the alpha moves
// by 0.1 toward its goal) and shows the enemy half only when the mode has an enemy team. A new
// fade replaces a running one, so toggling during a fade turns it round from where it is.

#include "client/Item.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Template.h"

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

  // Rows of the local player's team and of the other team.
  engine::Ref<engine::Transform> m_myTeamList;
  engine::Ref<engine::Transform> m_enamyTeamList;
  // The row template (an `InGameTeamListElement`).
  engine::Ref<engine::Template> m_elementPref;

  void Show(bool show);
  // Adds a row for a player who is not server-controlled.
  void OnConnectPlayer(const base::Ptr<Item>& item);

  // Whether the dialog is shown now (also while it fades).
  bool IsShown() const { return gameObject().activeSelf(); }

 private:
  engine::Routine Fade(bool show);

  engine::Coroutine m_fade;
};

// Fills the scoreboard from the battle context's connected players while it lives. It sits on
// an object that stays active, since the dialog itself is hidden until first shown.
class TeamListConnector : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TeamListConnector, engine::MonoBehaviour)

  engine::Ref<TeamListDlg> m_dlg;

  void Start() override;
  void OnDestroy() override;

 private:
  uint64_t m_onConnectPlayer = 0;
  bool m_subscribed = false;
};

}  // namespace UI
