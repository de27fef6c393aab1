#pragma once
// Scales the event system's drag threshold to the screen density, so that a drag needs the
// same physical distance as on a 160 dpi screen; it never lowers the threshold.

#include "engine/MonoBehaviour.h"

namespace Utils {

class DragTrash2DPI : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(DragTrash2DPI, engine::MonoBehaviour)

 protected:
  void Awake() override;
};

}  // namespace Utils
