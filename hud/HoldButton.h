#pragma once
// A button that raises its hold event while it is used instead of a click: once when the
// pointer goes down, once when it goes up, twice on the click that follows, and every frame while
// held when `m_tickSend` is set. Its own click event is never raised. `IsHeld` tells a listener
// whether the event came from a press or from the release.

#include "base/Event.h"
#include "engine/Controls.h"

namespace UI::Buttons {

class HoldButton : public engine::Button {
 public:
  BASE_DERIVED_MEMBERS(HoldButton, engine::Button, m_tickSend)

  // The hold event (its listeners are set by the scene).
  base::Event<> m_onHold;
  // Raise the hold event every frame while held.
  bool m_tickSend = false;

  bool IsHeld() const { return m_onHoldActive; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  bool m_onHoldActive = false;
};

}  // namespace UI::Buttons
