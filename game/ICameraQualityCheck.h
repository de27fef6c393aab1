#pragma once
// What the battle camera's shadow-quality check offers the camera code: re-applying the
// render-quality option, and the shadow projector's node, which the camera may switch off
// itself. Implemented by the check on the battle camera; found there as a component.

#include "engine/GameObject.h"

class ICameraQualityCheck {
 public:
  virtual ~ICameraQualityCheck() = default;

  // Reads the render-quality option again and switches the shadow projector by it.
  virtual void UpdateQuality() = 0;
  // The shadow projector's node; empty when the check has no projector.
  virtual engine::Ref<engine::GameObject> ProjectorNode() const = 0;
};
