#pragma once
// The hangar's squad invitation dialog: while shown it lists the online friends and, under a
// clan header, the clan members seen online in the last two minutes, each row with an invite
// button that sends the invitation and rests for 5 s. The back key hides it.

#include <cstdint>
#include <string>

#include "engine/Controls.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace GroupBattleInvite::UI {

// One row: a player who can be invited.
class Invite2GroupDlgItem : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Invite2GroupDlgItem, engine::MonoBehaviour)

  engine::Ref<engine::Text> m_name;
  int32_t m_accId = 0;
  engine::Ref<engine::Button> m_inviteBtn;

  // Sends the invitation; the button rests for 5 s.
  void OnPressInvite();
  void ActivateBtn();
};

class Invite2GroupDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Invite2GroupDlg, engine::MonoBehaviour)

  // ---- Set by the scene ----
  engine::Ref<engine::Template> m_friendsDirPref;
  engine::Ref<engine::Template> m_clanDirPref;
  // The row template; its root holds an Invite2GroupDlgItem.
  engine::Ref<engine::Template> m_memberPref;
  engine::Ref<engine::Transform> m_content;

  // Hides the dialog.
  void OnPressClose();

 protected:
  void OnEnable() override;

 private:
  void Rebuild();
  void AddRow(int32_t accId, const std::string& name);
};

}  // namespace GroupBattleInvite::UI
