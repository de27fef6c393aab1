#pragma once
// One-of-many buttons: the clicked one takes the active colour, the others the inactive one.
// Button 0 starts active.

#include <vector>

#include "engine/Color.h"
#include "engine/Controls.h"
#include "engine/MonoBehaviour.h"

namespace Utils::UiControls {

class ButtonsGrid : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ButtonsGrid, engine::MonoBehaviour)

  using ListenerToken = engine::UiEvent<>::Token;

  std::vector<engine::Ref<engine::Button>> m_buttons;
  engine::Color m_active;
  engine::Color m_noActive;

  int ActiveButtonId() const { return m_activeButtonId; }
  void SetActiveButtonId(int index) { m_activeButtonId = index; }

  void OnButtonClick(int index);
  // A click listener of button `index`; throws base::IndexOutOfRange for an index outside the
  // buttons.
  ListenerToken AddListner(int index, std::function<void()> action);
  void RemoveListner(int index, ListenerToken token);

 protected:
  void Awake() override;

 private:
  engine::Button& At(int index) const;

  int m_activeButtonId = 0;
};

}  // namespace Utils::UiControls
