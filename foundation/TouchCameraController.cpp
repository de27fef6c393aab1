/*
 * Turns drag events into a running static sum and calls the subscribers after each drag step and
 * once more at the end.
 */
#include "foundation/TouchCameraController.h"

namespace Utils {

void TouchCameraController::Reset() {
  s_delta = engine::Vector2();
  onDeltaChange.Clear();
}

void TouchCameraController::OnBeginDrag(engine::PointerEventData& eventData) {
  (void)eventData;  // the start of a drag changes nothing
}

void TouchCameraController::OnDrag(engine::PointerEventData& eventData) {
  // A movement of 100 adds 1.6.
  s_delta = s_delta + eventData.delta * kPixelScale;
  onDeltaChange.Raise();
}

void TouchCameraController::OnEndDrag(engine::PointerEventData& eventData) {
  (void)eventData;
  s_delta = engine::Vector2();
  onDeltaChange.Raise();
}

}  // namespace Utils
