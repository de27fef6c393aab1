/*
 * Measures the signed distance between shapes made of a core (point, segment, box or plane) and a
 * radius around it. Separation finds the nearest points of two cores, then subtracts both radii,
 * so a negative result means overlap. Planes are handled apart through the deepest point of the
 * other shape. The normal points from B towards A, the direction that moves A out of B.
 */
#include "engine/detail/Shapes.h"

#include "engine/Mathf.h"

namespace engine::detail {

namespace {

// Limits the work per pair. Stopping early can only overestimate the core distance, because both
// points still lie in their cores.
constexpr int kProjectionRounds = 12;

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
  Vector3 ab = b - a;
  float len2 = Vector3::Dot(ab, ab);
  // A segment of zero length acts as a point, which avoids dividing by zero.
  if (len2 <= 0.0f) return a;
  float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
  return a + ab * t;
}

// Inside a box: the nearest face (outward normal) and the distance to it.
void NearestFace(const Shape& box, const Vector3& p, Vector3& normal, float& depth) {
  Vector3 local = box.inverse * (p - box.a);
  depth = Mathf::Infinity;
  Vector3 n;
  for (int i = 0; i < 3; ++i) {
    float toPos = box.half[i] - local[i];
    float toNeg = box.half[i] + local[i];
    // With half x = 1 and local x = 0.8 the +x face is 0.2 away and the -x face 1.8. The strict
    // comparison lets the first face found win a tie.
    if (toPos < depth) {
      depth = toPos;
      n = Vector3();
      n[i] = 1.0f;
    }
    if (toNeg < depth) {
      depth = toNeg;
      n = Vector3();
      n[i] = -1.0f;
    }
  }
  normal = box.rotation * n;
}

// The lowest point of a core along -n (the nearest to a plane of normal n).
Vector3 DeepestAlong(const Shape& s, const Vector3& n) {
  switch (s.kind) {
    case Shape::Kind::Point:
      return s.a;
    case Shape::Kind::Segment:
      return Vector3::Dot(s.a, n) <= Vector3::Dot(s.b, n) ? s.a : s.b;
    case Shape::Kind::Box: {
      Vector3 local = s.inverse * n;
      Vector3 corner;
      // Takes the corner opposite to n on each axis: for half (1, 2, 3) and a local n of (0, 1, 0)
      // it is (1, -2, 3). On a zero component either side is equally deep.
      for (int i = 0; i < 3; ++i) corner[i] = local[i] > 0.0f ? -s.half[i] : s.half[i];
      return s.a + s.rotation * corner;
    }
    case Shape::Kind::Plane:
      break;
  }
  return s.a;
}

float AgainstPlane(const Shape& s, const Shape& plane, Vector3& normal, Vector3& pointOnB) {
  Vector3 deepest = DeepestAlong(s, plane.normal);
  // A true distance only for a plane normal of unit length; negative when the core reaches below
  // the plane.
  float height = Vector3::Dot(plane.normal, deepest - plane.a);
  normal = plane.normal;
  pointOnB = deepest - plane.normal * height;
  return height - s.radius;
}

}  // namespace

Vector3 Shape::BoundCenter() const {
  return kind == Kind::Segment ? (a + b) * 0.5f : a;
}

// Together with BoundCenter this gives a sphere around the whole shape. A box uses its half
// diagonal: half (1, 2, 2) gives 3 plus the radius.
float Shape::BoundRadius() const {
  switch (kind) {
    case Kind::Point:
      return radius;
    case Kind::Segment:
      return (b - a).magnitude() * 0.5f + radius;
    case Kind::Box:
      return half.magnitude() + radius;
    case Kind::Plane:
      return Mathf::Infinity;
  }
  return radius;
}

// Shifts a copy; rotation, extents and normal do not depend on position and stay as they are.
Shape Shape::Moved(const Vector3& offset) const {
  Shape s = *this;
  s.a = a + offset;
  s.b = b + offset;
  return s;
}

// Ignores the radius. A point inside a box comes back as itself, which is how Separation detects
// cores that meet.
Vector3 Shape::ClosestCorePoint(const Vector3& p) const {
  switch (kind) {
    case Kind::Point:
      return a;
    case Kind::Segment:
      return ClosestOnSegment(a, b, p);
    case Kind::Box: {
      Vector3 local = inverse * (p - a);
      for (int i = 0; i < 3; ++i) local[i] = Mathf::Clamp(local[i], -half[i], half[i]);
      return a + rotation * local;
    }
    case Kind::Plane:
      return p - normal * Vector3::Dot(normal, p - a);
  }
  return a;
}

float Separation(const Shape& a, const Shape& b, Vector3& normal, Vector3& pointOnB) {
  // Two planes are reported as infinitely far apart, so they never count as touching.
  if (a.kind == Shape::Kind::Plane && b.kind == Shape::Kind::Plane) {
    normal = b.normal;
    pointOnB = b.a;
    return Mathf::Infinity;
  }
  if (b.kind == Shape::Kind::Plane) return AgainstPlane(a, b, normal, pointOnB);
  if (a.kind == Shape::Kind::Plane) {
    Vector3 n, pa;
    float sep = AgainstPlane(b, a, n, pa);
    // The helper's normal points from plane A towards B, so it is reversed to point towards A.
    normal = -n;
    pointOnB = DeepestAlong(b, a.normal) + a.normal * b.radius;
    return sep;
  }

  // Alternate between the two convex cores; the pair of points settles on the nearest ones.
  Vector3 pa = a.BoundCenter();
  Vector3 pb = b.ClosestCorePoint(pa);
  for (int i = 0; i < kProjectionRounds; ++i) {
    Vector3 next = a.ClosestCorePoint(pb);
    Vector3 nextB = b.ClosestCorePoint(next);
    // Both points must have moved less than about 1e-6, hence the squared limit.
    bool settled = (next - pa).sqrMagnitude() < 1e-12f && (nextB - pb).sqrMagnitude() < 1e-12f;
    pa = next;
    pb = nextB;
    if (settled) break;
  }
  Vector3 d = pa - pb;
  float dist = d.magnitude();
  // Below this distance the difference is too small to give a reliable direction.
  if (dist > 1e-6f) {
    normal = d / dist;
    pointOnB = pb + normal * b.radius;
    return dist - a.radius - b.radius;
  }
  // The cores meet: push out through the nearest face of a box, or apart along the centres.
  float depth = 0.0f;
  if (b.kind == Shape::Kind::Box) {
    NearestFace(b, pa, normal, depth);
  } else if (a.kind == Shape::Kind::Box) {
    NearestFace(a, pb, normal, depth);
    // The face normal leads B out of A; A has to move the opposite way.
    normal = -normal;
  } else {
    Vector3 c = a.BoundCenter() - b.BoundCenter();
    // Coinciding centres give no direction, so up is used.
    normal = c.sqrMagnitude() > 1e-12f ? c.normalized() : Vector3::up();
  }
  pointOnB = pb + normal * b.radius;
  // Without a box the depth is 0: two spheres of radius 0.5 at the same centre give -1.
  return -(depth + a.radius + b.radius);
}

}  // namespace engine::detail
