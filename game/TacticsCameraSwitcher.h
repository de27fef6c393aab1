#pragma once
// A switch between the two orthographic set-ups of a tactics camera: the game view re-applies
// the render quality and has a small view, the other view switches the shadow projector off and
// shows more.

#include "engine/MonoBehaviour.h"

namespace LevelObjects {

class TacticsCameraSwitcher : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TacticsCameraSwitcher, engine::MonoBehaviour, m_gameMode)

  bool m_gameMode = true;

  // Toggles the mode and sets this object's camera and its shadow check for it.
  void SwitchMode();
};

}  // namespace LevelObjects
