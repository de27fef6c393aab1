/*
 * A repeating timer flips the content object each time, judging by its current state in the
 * hierarchy.
 */
#include "foundation/AnimationHide.h"

#include "engine/GameObject.h"

namespace Utils {

void AnimationHide::Start() {
  InvokeRepeating(
      "AnimateHide", [this] { AnimateHide(); }, m_fTime, m_fTime);
}

void AnimationHide::AnimateHide() {
  engine::GameObject& content = m_content->gameObject();
  content.SetActive(!content.activeInHierarchy());
}

}  // namespace Utils
