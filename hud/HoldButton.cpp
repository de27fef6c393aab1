/*
 * Turns pointer events into hold events, changing the held flag before each raise so that a
 * listener reading IsHeld can tell press from release.
 */
#include "hud/HoldButton.h"

namespace UI::Buttons {

// Clears a hold whose release never arrived, so Update does not go on ticking.
void HoldButton::OnEnable() {
  m_onHoldActive = false;
  engine::Button::OnEnable();
}

void HoldButton::OnPointerDown(engine::PointerEventData& eventData) {
  m_onHoldActive = true;
  engine::Button::OnPointerDown(eventData);
  m_onHold.Raise();
}

void HoldButton::OnPointerUp(engine::PointerEventData& eventData) {
  m_onHoldActive = false;
  engine::Button::OnPointerUp(eventData);
  m_onHold.Raise();
}

void HoldButton::OnPointerClick(engine::PointerEventData&) {
  m_onHold.Raise();
  m_onHold.Raise();
}

void HoldButton::Update() {
  if (m_onHoldActive && m_tickSend) m_onHold.Raise();
}

}  // namespace UI::Buttons
