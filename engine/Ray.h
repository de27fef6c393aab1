#pragma once
// A half-line: an origin and a direction (normalised when the ray is made).

#include "engine/Vector3.h"

namespace engine {

struct Ray {
  Ray() = default;
  Ray(const Vector3& origin, const Vector3& direction)
      : m_origin(origin), m_direction(direction.normalized()) {}

  Vector3 origin() const { return m_origin; }
  void SetOrigin(const Vector3& v) { m_origin = v; }
  Vector3 direction() const { return m_direction; }
  void SetDirection(const Vector3& v) { m_direction = v.normalized(); }
  // The point `distance` along the ray.
  Vector3 GetPoint(float distance) const { return m_origin + m_direction * distance; }

 private:
  Vector3 m_origin;
  Vector3 m_direction = Vector3::forward();
};

}  // namespace engine
