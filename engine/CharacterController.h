#pragma once
// The character controller: an upright capsule that game code moves with `Move`. The capsule
// slides along the non-trigger colliders in its way (its own object's and those below aside) and
// never stays inside one; it is itself a collider for queries and triggers, on its object's
// layer.

#include <cstdint>
#include <vector>

#include "engine/Collider.h"

namespace engine {

// Where the capsule was blocked during the last Move (bits).
enum class CollisionFlags : int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
inline bool HasFlag(CollisionFlags set, CollisionFlags flag) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

class CharacterController;

// A collider the controller ran into during a Move.
struct ControllerColliderHit {
  Ref<CharacterController> controller;
  Ref<Collider> collider;
  Vector3 point;   // on the collider's surface
  Vector3 normal;  // of that surface, toward the capsule
  Vector3 moveDirection;
  float moveLength = 0.0f;

  Ref<GameObject> gameObject() const;
  Ref<Transform> transform() const;
};

class CharacterController final : public Collider {
 public:
  BASE_DERIVED_MEMBERS(CharacterController, Collider)

  CharacterController();
  ~CharacterController() override;

  Vector3 center() const { return m_center; }
  void SetCenter(const Vector3& v) { m_center = v; }
  float radius() const { return m_radius; }
  void SetRadius(float r) { m_radius = r; }
  float height() const { return m_height; }
  void SetHeight(float h) { m_height = h; }
  float slopeLimit() const { return m_slopeLimit; }
  void SetSlopeLimit(float degrees) { m_slopeLimit = degrees; }
  float stepOffset() const { return m_stepOffset; }
  void SetStepOffset(float value) { m_stepOffset = value; }
  float skinWidth() const { return m_skinWidth; }
  void SetSkinWidth(float value) { m_skinWidth = value; }

  // Moves the capsule by `motion` (world units), sliding along what blocks it, and reports every
  // collider it ran into to the components of its object (`OnControllerColliderHit`, once per
  // collider and move, before this returns). A disabled controller, one on an inactive object,
  // or a motion that is not finite gets a warning and does not move.
  CollisionFlags Move(const Vector3& motion);

  // Blocked from below during the last Move.
  bool isGrounded() const { return HasFlag(m_flags, CollisionFlags::Below); }
  CollisionFlags collisionFlags() const { return m_flags; }
  // The displacement of the last Move over that frame's delta time (zero for a zero delta).
  Vector3 velocity() const { return m_velocity; }

  detail::Shape WorldShape() const override;

 protected:
  bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                    Vector3& normal) const override;

 private:
  // Pushes the capsule out of what it overlaps; adds the blocked sides to `flags`.
  void Resolve(const Vector3& moveDirection, float moveLength, CollisionFlags& flags);
  bool Ignores(const Collider& other) const;

  Vector3 m_center;
  float m_radius = 0.5f;
  float m_height = 2.0f;
  float m_slopeLimit = 45.0f;
  float m_stepOffset = 0.3f;
  float m_skinWidth = 0.08f;
  CollisionFlags m_flags = CollisionFlags::None;
  Vector3 m_velocity;
  std::vector<ControllerColliderHit> m_hits;  // of the Move under way, reused
};

}  // namespace engine
