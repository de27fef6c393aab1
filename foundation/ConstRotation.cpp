/*
 * Each visible frame computes the rotation afresh from the starting angles and the elapsed time,
 * then copies it to the linked objects.
 */
#include "foundation/ConstRotation.h"

#include "engine/Quaternion.h"
#include "engine/Time.h"

namespace Utils {

void ConstRotation::Awake() {
  renderer = GetComponent<engine::Renderer>();
  fOldTime = engine::Time::time();
  vEl = transform().localEulerAngles();
  vAngl = engine::Vector3(xangle, yangle, zangle);
}

void ConstRotation::Update() {
  if (renderer && !renderer->isVisible()) return;
  const float elapsed = engine::Time::time() - fOldTime;
  // At 90 degrees per second, 2 seconds after waking add 180 to the starting angle.
  const engine::Quaternion rotation = engine::Quaternion::Euler(vEl + vAngl * elapsed);
  transform().SetLocalRotation(rotation);
  for (const engine::Ref<engine::GameObject>& object : m_synchObjects) {
    if (object) object->transform().SetLocalRotation(rotation);
  }
}

}  // namespace Utils
