/*
 * A press records the pointer, its viewport position and the target's rotation; each frame then
 * turns the target from that recorded start by the horizontal distance dragged, so errors do not
 * build up.
 */
#include "foundation/DragRotator.h"

#include "base/Failure.h"
#include "engine/Camera.h"
#include "engine/Input.h"

namespace Utils {

engine::Vector3 DragRotator::ToViewport(const engine::Vector3& screen) {
  engine::Ref<engine::Camera> camera = engine::Camera::main();
  if (!camera) throw base::InvalidOperation("DragRotator: no main camera");
  return camera->ScreenToViewportPoint(screen);
}

void DragRotator::OnPointerDown(engine::PointerEventData& eventData) {
  // A second finger cannot take over a running drag.
  if (m_bInGrag) return;
  m_pointerId = eventData.pointerId;
  m_startMousePos = engine::Vector3(eventData.position);
  m_lastPosition = m_startMousePos;
  m_vStartPressPos = ToViewport(m_startMousePos);
  m_qStartRotation = m_rotateTarget->rotation();
  m_bInGrag = true;
}

void DragRotator::OnPointerUp(engine::PointerEventData& eventData) {
  // Only the pointer that began the drag ends it.
  if (eventData.pointerId == m_pointerId) m_bInGrag = false;
}

engine::Vector3 DragRotator::PointerPosition() {
  if (m_pointerId == -1) return engine::Input::mousePosition();
  for (const engine::Touch& touch : engine::Input::touches()) {
    if (touch.fingerId == m_pointerId) m_lastPosition = engine::Vector3(touch.position);
  }
  // A finger absent from this frame's touches keeps its last position, so the target holds its
  // angle.
  return m_lastPosition;
}

void DragRotator::Update() {
  if (!m_bInGrag) return;
  const float x = ToViewport(PointerPosition()).x;
  // A drag across half the screen's width turns by half of kDegreesPerWidth.
  const float angle = (x - m_vStartPressPos.x) * kDegreesPerWidth;
  m_rotateTarget->SetRotation(m_qStartRotation *
                              engine::Quaternion::AngleAxis(angle, engine::Vector3::up()));
}

}  // namespace Utils
