#pragma once
// The base of game components: callbacks (from Component), step routines and delayed calls.

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace engine {

class Collider;
class Collision;
struct ControllerColliderHit;
namespace detail {
struct Messages;
}

class MonoBehaviour : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(MonoBehaviour, Behaviour)

  ~MonoBehaviour() override;

  // Runs the routine at once until its first wait; refused (logged) on an inactive or
  // destroyed object, which gives a Coroutine that is not running.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  void StopAllCoroutines();

  // Calls `fn` once, `delay` seconds of scaled time from now.
  void Invoke(std::string name, std::function<void()> fn, float delay);
  // Calls `fn` `time` seconds from now and then every `repeatRate` seconds (which must be
  // positive), at most once per frame: after a late call the next one is due a whole number of
  // intervals after the previous due time, past now.
  void InvokeRepeating(std::string name, std::function<void()> fn, float time, float repeatRate);
  // Cancels this component's delayed calls of that name (all of them without a name).
  void CancelInvoke();
  void CancelInvoke(const std::string& name);
  bool IsInvoking() const;
  bool IsInvoking(const std::string& name) const;

 protected:
  // Physics messages, to started components that are active and enabled: a trigger pair began
  // or ended (the other collider), a body touched a collider, or this object's character
  // controller hit a collider during its Move.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) { (void)hit; }
  // A child was added to this object's transform, removed from it (reparented or destroyed).
  // To active and enabled components.
  virtual void OnTransformChildrenChanged() {}

 private:
  friend struct detail::Messages;
};

}  // namespace engine
