#pragma once
// Rigid bodies: objects that the fixed step moves under gravity and forces, and the contacts
// they report.
//
// A body integrates in `float`, step by step: velocity += gravity * dt (with `useGravity`) plus
// the forces added since the last step, then the body moves by velocity * dt. A body stops at the
// first non-trigger collider in its way (its own colliders and those of its object's subtree
// aside), without bounce: its velocity and angular velocity become zero. A kinematic body is
// moved only by its transform; a sleeping body does not move until a force, a velocity or
// `WakeUp` wakes it. The colliders of the body are those on its object and below whose nearest
// body it is (`Collider::attachedRigidbody`).

#include <cstdint>
#include <span>

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace engine {

class Collider;

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // from the other collider toward this side
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// A contact as one side sees it: the other side's collider and body, and where they touch.
class Collision {
 public:
  Ref<Collider> collider;
  Ref<class Rigidbody> rigidbody;  // the other side's body (empty for a static collider)
  Vector3 relativeVelocity;

  Ref<GameObject> gameObject() const;
  Ref<Transform> transform() const;
  int contactCount() const { return m_count; }
  // Throws base::IndexOutOfRange outside 0..contactCount-1.
  const ContactPoint& GetContact(int index) const;
  std::span<const ContactPoint> contacts() const { return {m_contacts, size_t(m_count)}; }

  void AddContact(const ContactPoint& contact);  // at most kMaxContacts; further ones dropped
  static constexpr int kMaxContacts = 4;

 private:
  ContactPoint m_contacts[kMaxContacts];
  int m_count = 0;
};

class Rigidbody final : public Component {
 public:
  BASE_DERIVED_MEMBERS(Rigidbody, Component)

  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return m_mass; }
  // Must be positive; otherwise the call is refused with a warning.
  void SetMass(float value);
  bool useGravity() const { return m_useGravity; }
  void SetUseGravity(bool value) { m_useGravity = value; }
  bool isKinematic() const { return m_isKinematic; }
  // A change clears the velocity, the angular velocity and the forces not yet applied.
  void SetIsKinematic(bool value);

  Vector3 velocity() const { return m_velocity; }
  void SetVelocity(const Vector3& v);  // wakes the body
  // Radians per second around each world axis.
  Vector3 angularVelocity() const { return m_angularVelocity; }
  void SetAngularVelocity(const Vector3& w);  // wakes the body

  // A force (or impulse, velocity change, acceleration) in the body's own axes, applied at the
  // next fixed step; it wakes the body. Ignored on a kinematic body.
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // A torque in the body's own axes (the body turns as a unit sphere of its mass would).
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp() { m_sleeping = false; }
  bool IsSleeping() const { return m_sleeping; }

  // Whether the body takes part in the step: on an object active in the hierarchy, not
  // destroyed.
  bool IsSimulated() const;

 protected:
  bool ReceivesFrameCalls() const override { return false; }

 private:
  friend struct PhysicsStepAccess;
  float m_mass = 1.0f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  bool m_sleeping = false;
  Vector3 m_velocity;
  Vector3 m_angularVelocity;
  Vector3 m_force;           // acceleration to apply over the next step
  Vector3 m_impulse;         // velocity change at the next step
  Vector3 m_torque;          // angular acceleration over the next step
  Vector3 m_angularImpulse;  // angular velocity change at the next step
};

}  // namespace engine
