/*
 * Shares one ManualInput between the scope and the global input slot.
 */
#include "engine/testing/InputScope.h"

namespace engine::testing {

InputScope::InputScope() : m_input(std::make_shared<ManualInput>()) {
  Input::Install(m_input);
}

InputScope::~InputScope() {
  Input::Install(nullptr);
}

}  // namespace engine::testing
