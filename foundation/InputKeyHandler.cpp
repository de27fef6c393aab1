#include "foundation/InputKeyHandler.h"

void InputKeyHandler::Update() {
  if (!engine::Input::GetKeyDown(m_keyCode)) return;
  // The calls as they are now, even if one of them changes the list.
  std::vector<std::function<void()>> calls = m_onKeyDown;
  for (const auto& call : calls)
    if (call) call();
}
