#pragma once
// The respawn countdown: shows n, n - 1, ... down to 1, one second each, then hides itself.

#include <cstdint>

#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

namespace UI {

class RespTimeDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(RespTimeDlg, engine::MonoBehaviour)

  engine::Ref<engine::Text> m_text;

  // Shows the dialog and counts down from `count` (1 or less: `count` for one second).
  void ShowTimer(int32_t count);

 private:
  engine::Routine CountDown(int32_t count);

  engine::Coroutine m_countDown;
};

}  // namespace UI
