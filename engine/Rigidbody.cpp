/*
 * Holds the motion state of bodies and the contacts reported about them. Setters and the relative
 * push methods only record values: pushes are turned into world axes, divided by mass where the
 * mode asks for it, and summed in four accumulators. Each body enters itself in the shared list of
 * bodies when built and leaves it when destroyed.
 */
#include "engine/Rigidbody.h"

#include <cmath>

#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/detail/Space.h"

namespace engine {

// An empty or dead collider gives an empty Ref instead of a failure.
Ref<GameObject> Collision::gameObject() const {
  Collider* c = collider.get();
  return c ? Ref<GameObject>(c->gameObject()) : Ref<GameObject>();
}

Ref<Transform> Collision::transform() const {
  Collider* c = collider.get();
  return c ? Ref<Transform>(c->transform()) : Ref<Transform>();
}

// The reference points into this Collision's own array, so it must not outlive the Collision.
const ContactPoint& Collision::GetContact(int index) const {
  if (index < 0 || index >= m_count) throw base::IndexOutOfRange("contact index");
  return m_contacts[index];
}

void Collision::AddContact(const ContactPoint& contact) {
  if (m_count < kMaxContacts) m_contacts[m_count++] = contact;
}

Rigidbody::Rigidbody() {
  detail::Bodies().Add(this);
}

Rigidbody::~Rigidbody() {
  detail::Bodies().Remove(this);
}

void Rigidbody::SetMass(float value) {
  // Written as a negated comparison so that NaN is refused too; the old mass stays in force.
  if (!(value > 0.0f) || !std::isfinite(value)) {
    Debug::LogWarning("Rigidbody: the mass must be a positive number");
    return;
  }
  m_mass = value;
}

void Rigidbody::SetIsKinematic(bool value) {
  // Setting the same value again must not stop a moving body or drop its queued pushes.
  if (m_isKinematic == value) return;
  m_isKinematic = value;
  m_velocity = m_angularVelocity = Vector3();
  m_force = m_impulse = m_torque = m_angularImpulse = Vector3();
}

void Rigidbody::SetVelocity(const Vector3& v) {
  m_velocity = v;
  m_sleeping = false;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  m_angularVelocity = w;
  m_sleeping = false;
}

// The direction is taken from the body's rotation at the time of the call, so turning the body
// afterwards does not redirect a push already queued.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  if (m_isKinematic) return;
  Vector3 world = transform().TransformDirection(force);
  switch (mode) {
    case ForceMode::Force:
      // Dividing now fixes the result: a force of 10 on mass 2 adds 5, and a later SetMass does
      // not change it.
      m_force = m_force + world / m_mass;
      break;
    case ForceMode::Acceleration:
      m_force = m_force + world;
      break;
    case ForceMode::Impulse:
      m_impulse = m_impulse + world / m_mass;
      break;
    case ForceMode::VelocityChange:
      m_impulse = m_impulse + world;
      break;
  }
  m_sleeping = false;
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  if (m_isKinematic) return;
  Vector3 world = transform().TransformDirection(torque);
  switch (mode) {
    case ForceMode::Force:
      // The mass itself stands in for the moment of inertia on all axes: a torque of 6 on mass 3
      // adds 2.
      m_torque = m_torque + world / m_mass;
      break;
    case ForceMode::Acceleration:
      m_torque = m_torque + world;
      break;
    case ForceMode::Impulse:
      m_angularImpulse = m_angularImpulse + world / m_mass;
      break;
    case ForceMode::VelocityChange:
      m_angularImpulse = m_angularImpulse + world;
      break;
  }
  m_sleeping = false;
}

void Rigidbody::Sleep() {
  m_sleeping = true;
  m_velocity = m_angularVelocity = Vector3();
}

bool Rigidbody::IsSimulated() const {
  return !IsDestroyed() && gameObject().activeInHierarchy();
}

}  // namespace engine
