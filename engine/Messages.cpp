/*
 * Passes physics and hierarchy events to the MonoBehaviour callbacks of the objects concerned.
 * Collider events go to the collider's object and then to its body's, while controller hits and
 * child changes go to a single object. Callbacks run inside Guard.
 */
#include "engine/detail/Messages.h"

#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "engine/detail/World.h"

namespace engine::detail {

namespace {

// The state is tested just before each call, so a component that an earlier callback destroyed is
// passed over.
template <class F>
void ToObject(GameObject& go, F&& call) {
  Messages::ForEachComponent(go, [&](Component& c) {
    auto* mb = dynamic_cast<MonoBehaviour*>(&c);
    if (mb && !mb->IsDestroyed() && Access::IsLiveStarted(*mb)) Guard([&] { call(*mb); });
  });
}

// `self`'s object, then its body's object when that is another one.
template <class F>
void ToSides(Collider& self, F&& call) {
  Ref<Rigidbody> body(self.AttachedBodyRaw());
  Ref<GameObject> own(self.gameObject());
  ToObject(*own, call);
  // A body on the collider's own object is skipped here, or its components would get the message
  // twice.
  if (body && own && &body->gameObject() != own.get()) ToObject(body->gameObject(), call);
}

}  // namespace

void Messages::TriggerEnter(Collider& self, Collider& other) {
  Ref<Collider> keep(other);
  ToSides(self, [&](MonoBehaviour& mb) {
    if (keep) mb.OnTriggerEnter(*keep);
  });
}

void Messages::TriggerExit(Collider& self, Collider& other) {
  Ref<Collider> keep(other);
  ToSides(self, [&](MonoBehaviour& mb) {
    if (keep) mb.OnTriggerExit(*keep);
  });
}

void Messages::CollisionEnter(Collider& self, const Collision& collision) {
  ToSides(self, [&](MonoBehaviour& mb) { mb.OnCollisionEnter(collision); });
}

void Messages::ControllerHit(GameObject& go, const ControllerColliderHit& hit) {
  ToObject(go, [&](MonoBehaviour& mb) { mb.OnControllerColliderHit(hit); });
}

void Messages::ChildrenChanged(Transform* parent) {
  if (!parent || parent->IsDestroyed()) return;
  GameObject& go = parent->gameObject();
  // An object being torn down is not told about the children it loses.
  if (go.IsDestroyed() || Access::IsDestroying(go)) return;
  ForEachComponent(go, [&](Component& c) {
    auto* mb = dynamic_cast<MonoBehaviour*>(&c);
    // Unlike the physics messages, this does not ask for a started component.
    if (mb && !mb->IsDestroyed() && mb->isActiveAndEnabled()) {
      Guard([&] { mb->OnTransformChildrenChanged(); });
    }
  });
}

}  // namespace engine::detail
