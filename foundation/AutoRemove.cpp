/*
 * A coroutine started on waking waits, then destroys the whole game object.
 */
#include "foundation/AutoRemove.h"

namespace Utils {

void AutoRemove::Awake() {
  StartCoroutine(Remove());
}

engine::Routine AutoRemove::Remove() {
  co_await engine::WaitForSeconds(m_time);
  engine::Object::Destroy(gameObject());
}

}  // namespace Utils
