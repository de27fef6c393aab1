/*
 * Waking hooks every button to one handler, then raises a click on the first. The handler stores
 * the index and recolours the whole row, while SetActiveButtonId changes the stored index alone.
 */
#include "foundation/ButtonsGrid.h"

#include <string>

#include "base/Failure.h"

namespace Utils::UiControls {

void ButtonsGrid::Awake() {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    // Captured by value, so each listener keeps its own index.
    const int index = static_cast<int>(i);
    m_buttons[i]->onClick.Add(weak_from_this(), [this, index] { OnButtonClick(index); });
  }
  // Raised as a click, so button 0's other listeners run too.
  if (!m_buttons.empty()) m_buttons[0]->onClick.Raise();
}

engine::Button& ButtonsGrid::At(int index) const {
  const int count = static_cast<int>(m_buttons.size());
  if (index < 0 || index >= count) {
    throw base::IndexOutOfRange("ButtonsGrid: button " + std::to_string(index) + " of " +
                                std::to_string(count));
  }
  return *m_buttons[static_cast<size_t>(index)];
}

void ButtonsGrid::OnButtonClick(int index) {
  // Looked up first: a bad index throws before the stored index or a colour changes.
  engine::Button& clicked = At(index);
  m_activeButtonId = index;
  for (const engine::Ref<engine::Button>& button : m_buttons) {
    if (engine::Ref<engine::Graphic> g = button->targetGraphic()) g->SetColor(m_noActive);
  }
  // Must follow the loop, which has just given this button the inactive colour too.
  if (engine::Ref<engine::Graphic> g = clicked.targetGraphic()) g->SetColor(m_active);
}

ButtonsGrid::ListenerToken ButtonsGrid::AddListner(int index, std::function<void()> action) {
  return At(index).onClick.Add(std::move(action));
}

void ButtonsGrid::RemoveListner(int index, ListenerToken token) {
  At(index).onClick.Remove(token);
}

}  // namespace Utils::UiControls
