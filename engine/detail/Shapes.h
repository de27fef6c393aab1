#pragma once
// Collider shapes as a core (a point, a segment, a turned box or a plane) grown by a radius, and
// the distance between two of them (internal to physics). Everything works on the stack: no
// query allocates.

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {
class Transform;
}

namespace engine::detail {

struct Shape {
  enum class Kind { Point, Segment, Box, Plane };
  Kind kind = Kind::Point;
  Vector3 a;  // point, segment start, box centre, or a point of the plane
  Vector3 b;  // segment end
  Quaternion rotation = Quaternion::identity();  // box
  Quaternion inverse = Quaternion::identity();   // box
  Vector3 half;                                  // box half extents
  Vector3 normal = Vector3::up();                // plane
  float radius = 0.0f;

  // A sphere around the whole shape (endless for a plane).
  Vector3 BoundCenter() const;
  float BoundRadius() const;
  Shape Moved(const Vector3& offset) const;
  // The point of the core nearest to `p` (`p` itself inside a box).
  Vector3 ClosestCorePoint(const Vector3& p) const;
};

// The separation of `a` from `b` (negative: how deep they overlap) and the direction that
// leads from `b` out toward `a`. `pointOnB` is the nearest surface point of `b`.
float Separation(const Shape& a, const Shape& b, Vector3& normal, Vector3& pointOnB);

// A capsule along the local axis `direction` (0 X, 1 Y, 2 Z) of the transform.
Shape CapsuleShape(const Transform& tr, const Vector3& center, float radius, float height,
                   int direction);
// The entry of a ray (direction normalised) into a capsule whose inside does not hold the origin.
bool RayCapsule(const Vector3& origin, const Vector3& direction, const Shape& capsule,
                float& distance, Vector3& normal);

inline bool Overlaps(const Shape& a, const Shape& b) {
  Vector3 n, p;
  return Separation(a, b, n, p) <= 0.0f;
}

}  // namespace engine::detail
