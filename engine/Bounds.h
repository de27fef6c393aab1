/*
 * Stores a box as centre and extents and derives the corners whenever they are needed. Growing the
 * box to hold something goes through SetMinMax, which turns two corners back into the stored form.
 * The queries compare corners axis by axis, so a box overlaps, contains or is hit only when all
 * three axes agree.
 */
#pragma once
// An axis-aligned box: its centre and extents (half the size).

#include <algorithm>
#include <cmath>

#include "engine/Ray.h"
#include "engine/Vector3.h"

namespace engine {

struct Bounds {
  Bounds() = default;
  Bounds(const Vector3& center, const Vector3& size) : m_center(center), m_extents(size * 0.5f) {}

  Vector3 center() const { return m_center; }
  void SetCenter(const Vector3& v) { m_center = v; }
  Vector3 extents() const { return m_extents; }
  void SetExtents(const Vector3& v) { m_extents = v; }
  Vector3 size() const { return m_extents * 2.0f; }
  void SetSize(const Vector3& v) { m_extents = v * 0.5f; }
  Vector3 min() const { return m_center - m_extents; }
  Vector3 max() const { return m_center + m_extents; }
  // Expects mn to be no greater than mx on each axis; swapped corners give negative extents. The
  // extents come first because the centre is built from them: corners 2 and 6 give extents 2 and
  // centre 4.
  void SetMinMax(const Vector3& mn, const Vector3& mx) {
    m_extents = (mx - mn) * 0.5f;
    m_center = mn + m_extents;
  }

  // Grows the box to hold the point (or the other box).
  void Encapsulate(const Vector3& p) {
    // Both corners are computed from the old box before SetMinMax writes either field.
    SetMinMax(Vector3(std::min(min().x, p.x), std::min(min().y, p.y), std::min(min().z, p.z)),
              Vector3(std::max(max().x, p.x), std::max(max().y, p.y), std::max(max().z, p.z)));
  }
  // Two opposite corners are enough, since the box is axis-aligned.
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  // Grows every side by half of `amount`.
  void Expand(float amount) { m_extents = m_extents + Vector3(amount, amount, amount) * 0.5f; }
  void Expand(const Vector3& amount) { m_extents = m_extents + amount * 0.5f; }

  // Faces count as inside.
  bool Contains(const Vector3& p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  // Boxes that only touch count as intersecting.
  bool Intersects(const Bounds& o) const {
    Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  // The closest point of the box to `p` (p itself when inside).
  Vector3 ClosestPoint(const Vector3& p) const {
    // std::clamp needs its low bound not above the high one, so the extents must not be negative.
    Vector3 a = min(), b = max();
    return {std::clamp(p.x, a.x, b.x), std::clamp(p.y, a.y, b.y), std::clamp(p.z, a.z, b.z)};
  }
  float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
  // Slab test; `distance` is where the ray enters the box (0 when it starts inside).
  bool IntersectRay(const Ray& ray, float& distance) const {
    Vector3 o = ray.origin(), d = ray.direction(), a = min(), b = max();
    float tMin = 0.0f, tMax = INFINITY;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float as[3] = {a.x, a.y, a.z}, bs[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i) {
      // A ray parallel to this pair of faces never crosses them, so it misses unless its origin
      // lies between them; this also avoids dividing by zero.
      if (ds[i] == 0.0f) {
        if (os[i] < as[i] || os[i] > bs[i]) return false;
        continue;
      }
      float t1 = (as[i] - os[i]) / ds[i];
      float t2 = (bs[i] - os[i]) / ds[i];
      if (t1 > t2) std::swap(t1, t2);
      // Keeps the span of the ray inside every slab so far. Entering x at 2 and leaving at 6, then
      // y at 3 and 8, leaves 3 to 6, so the hit is at 3. Starting tMin at 0 drops boxes behind the
      // origin.
      tMin = std::max(tMin, t1);
      tMax = std::min(tMax, t2);
      if (tMin > tMax) return false;
    }
    // Measured in multiples of the ray's direction, and written only on a hit.
    distance = tMin;
    return true;
  }
  bool IntersectRay(const Ray& ray) const {
    float d;
    return IntersectRay(ray, d);
  }

  friend bool operator==(const Bounds& x, const Bounds& y) {
    return x.m_center == y.m_center && x.m_extents == y.m_extents;
  }
  friend bool operator!=(const Bounds& x, const Bounds& y) { return !(x == y); }

 private:
  Vector3 m_center;
  Vector3 m_extents;
};

}  // namespace engine
