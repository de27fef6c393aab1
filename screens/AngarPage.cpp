/*
 * Pushes a back step on the hangar root whenever the page is enabled; without a live root it does
 * nothing.
 */
#include "screens/AngarPage.h"

#include "screens/AngarRoot.h"

namespace UI2::Angar {

void AngarPage::OnEnable() {
  auto root = AngarRoot::Instance();
  if (!root) return;
  engine::Ref<AngarPage> self(this);
  root->PushNavigationStep(engine::Ref<engine::GameObject>(&gameObject()), m_name, [self] {
    if (self) self->OnClose();
  });
}

}  // namespace UI2::Angar
