#pragma once
// Installs a fresh ManualInput for the life of the scope and puts the default input source (no
// keys) back at its end, so that no key state outlives a test.

#include <memory>

#include "engine/Input.h"

namespace engine::testing {

class InputScope {
 public:
  InputScope();
  ~InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;

  ManualInput& input() { return *m_input; }
  void Press(KeyCode key) { m_input->Press(key); }
  void Release(KeyCode key) { m_input->Release(key); }

 private:
  std::shared_ptr<ManualInput> m_input;
};

}  // namespace engine::testing
