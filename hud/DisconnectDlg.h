#pragma once
// The connection-lost dialog, shown by the HUD root when the battle connection drops. The first
// time it becomes active it stays invisible for a frame, reports the loss once and becomes
// visible 2 s later, so a scene left right after the drop never shows it. Its button leaves for
// the hangar as the final dialog does.

#include "engine/Canvas.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

class DisconnectDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(DisconnectDlg, engine::MonoBehaviour)

  static constexpr float kShowDelaySeconds = 2.0f;
  // The ping reported without a battle-server list.
  static constexpr int32_t kNoServerPing = 1000;

  engine::Ref<engine::CanvasGroup> m_group;

  // The dialog's button: back to the hangar.
  void OnPressExit();

 protected:
  void OnEnable() override;

 private:
  engine::Routine Appear();

  bool m_reported = false;
};
