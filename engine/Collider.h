#pragma once
// Colliders: the shapes that physics queries see. A collider takes part while it is enabled, its
// game object is active in the hierarchy and it has not been destroyed; its layer is its game
// object's layer. Shapes follow their transform (position, rotation and scale) at query time.
// A collider takes no frame calls. Colliders meet bodies (Rigidbody.h) and character
// controllers in the fixed step: contacts and triggers reach the components of both objects.

#include <cstdint>

#include "engine/Component.h"
#include "engine/Physics.h"
#include "engine/Vector3.h"
#include "engine/detail/Shapes.h"

namespace engine {

class Physics;
class Rigidbody;

class Collider : public Component {
 public:
  BASE_DERIVED_MEMBERS(Collider, Component)

  Collider();
  ~Collider() override;

  bool enabled() const { return m_enabled; }
  void SetEnabled(bool value) { m_enabled = value; }
  bool isTrigger() const { return m_isTrigger; }
  void SetIsTrigger(bool value) { m_isTrigger = value; }

  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool IsQueryable() const;
  // Increases with every collider made; orders hits at equal distances.
  uint64_t CreationOrder() const { return m_creationOrder; }

  // The body on this object, or else on the nearest parent (empty without one).
  Ref<Rigidbody> attachedRigidbody() const;
  // Casts a ray against this collider alone (any layer, trigger or not); a collider that does
  // not take part in queries is not hit. Fills `hitInfo` only on a hit.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
               float maxDistance) const;

  // The shape in world space now (internal to physics).
  virtual detail::Shape WorldShape() const = 0;
  // The body raw, for the physics step (nullptr without one).
  Rigidbody* AttachedBodyRaw() const;

 protected:
  bool ReceivesFrameCalls() const override { return false; }
  // Intersects a world ray (`direction` normalised) with the shape: the distance along the ray
  // to the first surface point and the surface normal there. A ray that starts inside the
  // shape, or whose hit lies behind its origin, does not hit.
  virtual bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                            Vector3& normal) const;

 private:
  friend class Physics;
  bool m_enabled = true;
  bool m_isTrigger = false;
  uint64_t m_creationOrder;
};

// A sphere of `radius` around `center` (local); the radius scales with the largest absolute
// scale component.
class SphereCollider final : public Collider {
 public:
  BASE_DERIVED_MEMBERS(SphereCollider, Collider)

  Vector3 center() const { return m_center; }
  void SetCenter(const Vector3& v) { m_center = v; }
  float radius() const { return m_radius; }
  void SetRadius(float r) { m_radius = r; }

 protected:
  bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                    Vector3& normal) const override;

 public:
  detail::Shape WorldShape() const override;

 private:
  Vector3 m_center;
  float m_radius = 0.5f;
};

// A box of `size` around `center` (both local), turned with its transform.
class BoxCollider final : public Collider {
 public:
  BASE_DERIVED_MEMBERS(BoxCollider, Collider)

  Vector3 center() const { return m_center; }
  void SetCenter(const Vector3& v) { m_center = v; }
  Vector3 size() const { return m_size; }
  void SetSize(const Vector3& v) { m_size = v; }

 protected:
  bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                    Vector3& normal) const override;

 public:
  detail::Shape WorldShape() const override;

 private:
  Vector3 m_center;
  Vector3 m_size = Vector3::one();
};

// A capsule around `center` along the local axis `direction` (0 X, 1 Y, 2 Z): `height` from end
// to end, `radius` for the body and the two half-sphere ends. The height scales with the scale
// along the axis, the radius with the larger absolute scale of the two others.
class CapsuleCollider final : public Collider {
 public:
  BASE_DERIVED_MEMBERS(CapsuleCollider, Collider)

  Vector3 center() const { return m_center; }
  void SetCenter(const Vector3& v) { m_center = v; }
  float radius() const { return m_radius; }
  void SetRadius(float r) { m_radius = r; }
  float height() const { return m_height; }
  void SetHeight(float h) { m_height = h; }
  int direction() const { return m_direction; }
  // 0..2; throws base::ArgumentOutOfRange otherwise.
  void SetDirection(int axis);

 protected:
  bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                    Vector3& normal) const override;

 public:
  detail::Shape WorldShape() const override;

 private:
  Vector3 m_center;
  float m_radius = 0.5f;
  float m_height = 2.0f;
  int m_direction = 1;
};

// An endless flat plane through the transform's position, facing the transform's up direction.
// It is one-sided: only rays that come from the side it faces hit it.
class PlaneCollider final : public Collider {
 public:
  BASE_DERIVED_MEMBERS(PlaneCollider, Collider)

  detail::Shape WorldShape() const override;

 protected:
  bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                    Vector3& normal) const override;
};

}  // namespace engine
