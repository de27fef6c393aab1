#pragma once

#include "engine/MonoBehaviour.h"

// Inert: its flag is set in the editor and never read.
class GameCameraFromEditor : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(GameCameraFromEditor, engine::MonoBehaviour, m_bEnable)

  bool m_bEnable = false;
};
