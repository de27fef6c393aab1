#pragma once

#include <functional>
#include <vector>

#include "engine/Input.h"
#include "engine/MonoBehaviour.h"

// Runs its configured calls, in order, in each frame in which its key went down.
class InputKeyHandler : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(InputKeyHandler, engine::MonoBehaviour, m_keyCode)

  engine::KeyCode m_keyCode = engine::KeyCode::None;
  std::vector<std::function<void()>> m_onKeyDown;

 protected:
  void Update() override;
};
