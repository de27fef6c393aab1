#pragma once
// Delivery of physics and animation messages to the components of an object (internal).
// A message reaches the MonoBehaviours of the object that are active, enabled and started.

#include "engine/MonoBehaviour.h"

namespace engine {
class Collider;
class Collision;
struct ControllerColliderHit;
}  // namespace engine

namespace engine::detail {

struct Messages {
  // To `self`'s object and, when its body is on another object, to that object too.
  static void TriggerEnter(Collider& self, Collider& other);
  static void TriggerExit(Collider& self, Collider& other);
  static void CollisionEnter(Collider& self, const Collision& collision);
  // To the controller's object.
  static void ControllerHit(GameObject& go, const ControllerColliderHit& hit);
};

}  // namespace engine::detail
