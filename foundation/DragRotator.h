#pragma once
// Turns a 3-D preview while it is dragged: a drag across the whole screen width turns the
// target 400 degrees about the up axis, to the left for a drag to the right.

#include "engine/EventSystem.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace Utils {

class DragRotator : public engine::MonoBehaviour,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
 public:
  BASE_DERIVED_MEMBERS(DragRotator, engine::MonoBehaviour)

  static constexpr float kDegreesPerWidth = -400.0f;

  engine::Ref<engine::Transform> m_rotateTarget;

  bool isDragging() const { return m_bInGrag; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

 protected:
  void Update() override;

 private:
  // The held pointer's screen position: the mouse for -1, else the touch of that finger (the
  // last known position once it is gone).
  engine::Vector3 PointerPosition();
  static engine::Vector3 ToViewport(const engine::Vector3& screen);

  bool m_bInGrag = false;
  int m_pointerId = -1;
  engine::Quaternion m_qStartRotation;
  engine::Vector3 m_startMousePos;
  engine::Vector3 m_vStartPressPos;
  engine::Vector3 m_lastPosition;
};

}  // namespace Utils
