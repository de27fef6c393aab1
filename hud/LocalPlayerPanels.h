#pragma once
// Small panels of the battle screen that follow the local player: the health bar, the active
// slot's icon holder, the control-layout panels and the sniper lock-on indicator. Each reads the
// registered rule view's local player every frame and does nothing while there is none. Main
// thread only.

#include <cstdint>

#include "base/Event.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"

namespace UI {

// The fill follows the player's health fraction; the label shows hp over its maximum (the
// maximum at font size 14), rebuilt only when either changes. A negative hp shows as 0.
class LocalPlayerHpBar : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(LocalPlayerHpBar, engine::MonoBehaviour, oldHpVal, oldHpMaxVal)

  engine::Ref<engine::Image> m_progress;
  engine::Ref<engine::Text> m_hpValue;
  int32_t oldHpVal = -1;
  int32_t oldHpMaxVal = -1;

 protected:
  void Start() override;
  void Update() override;
};

// Holds the active slot's icon; no behaviour of its own.
class LocalPLayerActiveSlotView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(LocalPLayerActiveSlotView, engine::MonoBehaviour)

  engine::Ref<engine::Image> m_icon;
};

// Shown exactly while the chosen control layout ("Op2.ControlId", then the battle context's
// layout notification) is this panel's.
class ControlsPanel : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ControlsPanel, engine::MonoBehaviour, m_iId)

  static constexpr const char* kControlIdKey = "Op2.ControlId";

  int32_t m_iId = 0;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  base::Event<int32_t>::Token m_token = 0;
};

// The fill is the lock-on progress of the active weapon's targeting module, when it has one.
class SniperAutoAttackIndicator : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(SniperAutoAttackIndicator, engine::MonoBehaviour)

  engine::Ref<engine::Image> m_progress;

 protected:
  void Update() override;
};

}  // namespace UI
