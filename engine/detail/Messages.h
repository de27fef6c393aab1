#pragma once
// Delivery of physics and animation messages to the components of an object (internal).
// A message reaches the MonoBehaviours of the object that are active, enabled and started.

#include <memory>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/detail/World.h"

namespace engine {
class Collider;
class Collision;
struct ControllerColliderHit;
}  // namespace engine

namespace engine::detail {

struct Messages {
  // Calls `call` on every component of the object, in order, without copying the list; a
  // component added or removed by a call neither repeats nor skips the others.
  template <class F>
  static void ForEachComponent(GameObject& go, F&& call);

  // To `self`'s object and, when its body is on another object, to that object too.
  static void TriggerEnter(Collider& self, Collider& other);
  static void TriggerExit(Collider& self, Collider& other);
  static void CollisionEnter(Collider& self, const Collision& collision);
  // To the controller's object.
  static void ControllerHit(GameObject& go, const ControllerColliderHit& hit);
  // To the parent's object, unless it is being destroyed.
  static void ChildrenChanged(Transform* parent);
};

template <class F>
void Messages::ForEachComponent(GameObject& go, F&& call) {
  const std::vector<std::shared_ptr<Component>>& list = Access::ComponentList(go);
  for (size_t i = 0; i < list.size(); ++i) {
    std::shared_ptr<Component> keep = list[i];
    call(*keep);
    if (i < list.size() && list[i] == keep) continue;
    // The list changed under the call: go on after this component, or at its successor.
    size_t j = 0;
    while (j < list.size() && list[j] != keep) ++j;
    if (j < list.size())
      i = j;
    else
      --i;  // removed: its successor moved into its place (wraps to the start from 0)
  }
}

}  // namespace engine::detail
