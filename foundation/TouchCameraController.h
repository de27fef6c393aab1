#pragma once
// The drag surface over the battle view: each drag step adds the pointer's movement, scaled,
// to a process-wide delta that the camera reads and consumes; the end of a drag zeroes it.

#include "engine/EventSystem.h"
#include "engine/MonoBehaviour.h"
#include "engine/UiEvent.h"
#include "engine/Vector2.h"

namespace Utils {

class TouchCameraController : public engine::MonoBehaviour,
                              public engine::IBeginDragHandler,
                              public engine::IDragHandler,
                              public engine::IEndDragHandler {
 public:
  BASE_DERIVED_MEMBERS(TouchCameraController, engine::MonoBehaviour)

  static constexpr float kPixelScale = 0.016f;

  static engine::Vector2 Delta() { return s_delta; }
  static void SetDelta(const engine::Vector2& value) { s_delta = value; }
  // Raised after every change of Delta; subscribe with an owner so that a destroyed
  // subscriber is never called.
  static inline engine::UiEvent<> onDeltaChange;
  // Zeroes the delta and drops every subscriber.
  static void Reset();

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

 private:
  static inline engine::Vector2 s_delta;
};

}  // namespace Utils
