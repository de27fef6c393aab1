/*
 * Keeps the list of living colliders and gives each kind its world shape and its ray test. Raycast
 * is the common entry: it checks that the collider takes part, normalises the direction, calls the
 * kind's IntersectRay and fills the hit only on success. Shapes and ray tests are computed from
 * the transform at each call, so both must apply the same scale rules. Capsule colliders and the
 * character controller share CapsuleShape and RayCapsule.
 */
#include "engine/Collider.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Rigidbody.h"
#include "engine/detail/Colliders.h"

namespace engine {

namespace detail {

// Raw pointers without ownership, in creation order: the constructor appends and the destructor
// erases without reordering the rest.
std::vector<Collider*>& AllColliders() {
  static std::vector<Collider*> colliders;
  return colliders;
}

}  // namespace detail

namespace {

uint64_t g_nextCreationOrder = 1;

float MaxAbs(float a, float b) {
  return Mathf::Max(Mathf::Abs(a), Mathf::Abs(b));
}

Vector3 Axis(int index) {
  Vector3 v;
  v[index] = 1.0f;
  return v;
}

// Entry of a ray (direction normalised) into a sphere whose inside does not hold the origin.
bool RaySphere(const Vector3& origin, const Vector3& direction, const Vector3& center, float radius,
               float& distance, Vector3& normal) {
  Vector3 oc = origin - center;
  // Solves the quadratic for the nearer crossing. From 5 units away, straight at a sphere of
  // radius 1: b = -5, c = 24, disc = 1, so t = 5 - 1 = 4.
  float b = Vector3::Dot(oc, direction);
  float rr = radius * radius;
  float c = Vector3::Dot(oc, oc) - rr;
  if (c < 0.0f) return false;  // the origin is inside
  float bb = b * b;
  float disc = bb - c;
  if (disc < 0.0f) return false;
  float t = -b - Mathf::Sqrt(disc);
  // Negative when the sphere lies behind the origin.
  if (t < 0.0f) return false;
  distance = t;
  normal = (origin + direction * t - center).normalized();
  return true;
}

}  // namespace

Collider::Collider() : m_creationOrder(g_nextCreationOrder++) {
  detail::AllColliders().push_back(this);
}

Collider::~Collider() {
  auto& all = detail::AllColliders();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool Collider::IsQueryable() const {
  // Tested first, so that the game object of a destroyed collider is not touched.
  if (IsDestroyed() || !m_enabled) return false;
  return gameObject().activeInHierarchy();
}

bool Collider::IntersectRay(const Vector3&, const Vector3&, float&, Vector3&) const {
  return false;
}

// The object itself comes first, then its parents. The search does not ask whether the body's
// object is active.
Rigidbody* Collider::AttachedBodyRaw() const {
  if (IsDestroyed()) return nullptr;
  for (const Transform* t = &transform(); t; t = t->parentRaw())
    if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>().get()) return body;
  return nullptr;
}

Ref<Rigidbody> Collider::attachedRigidbody() const {
  return Ref<Rigidbody>(AttachedBodyRaw());
}

bool Collider::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                       float maxDistance) const {
  if (!IsQueryable()) return false;
  // With a unit direction, the distance and maxDistance are in world units whatever length the
  // caller passed. A zero direction has no ray to cast and is rejected below.
  Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0.0f) return false;
  float distance = 0.0f;
  Vector3 normal;
  if (!IntersectRay(origin, d, distance, normal) || distance > maxDistance) return false;
  hitInfo.point = origin + d * distance;
  hitInfo.normal = normal;
  hitInfo.distance = distance;
  hitInfo.collider = Ref<Collider>(const_cast<Collider*>(this));
  return true;
}

detail::Shape SphereCollider::WorldShape() const {
  const Transform& t = transform();
  Vector3 s = t.lossyScale();
  detail::Shape shape;
  shape.kind = detail::Shape::Kind::Point;
  shape.a = t.TransformPoint(m_center);
  // Radius 0.5 under scale (1, -3, 2) gives 1.5; absolute values keep a mirrored scale from making
  // the radius negative.
  shape.radius = m_radius * Mathf::Max(MaxAbs(s.x, s.y), Mathf::Abs(s.z));
  return shape;
}

detail::Shape BoxCollider::WorldShape() const {
  const Transform& t = transform();
  Vector3 s = t.lossyScale();
  detail::Shape shape;
  shape.kind = detail::Shape::Kind::Box;
  shape.a = t.TransformPoint(m_center);
  shape.rotation = t.rotation();
  shape.inverse = Quaternion::Inverse(shape.rotation);
  // Half extents already include the scale, so the shape needs only a rotation and a centre: size
  // 2 under scale -3 gives 3.
  for (int i = 0; i < 3; ++i) shape.half[i] = Mathf::Abs(m_size[i] * s[i]) * 0.5f;
  return shape;
}

detail::Shape CapsuleCollider::WorldShape() const {
  return detail::CapsuleShape(transform(), m_center, m_radius, m_height, m_direction);
}

detail::Shape PlaneCollider::WorldShape() const {
  const Transform& t = transform();
  detail::Shape shape;
  shape.kind = detail::Shape::Kind::Plane;
  shape.a = t.position();
  shape.normal = t.up();
  return shape;
}

namespace detail {

Shape CapsuleShape(const Transform& tr, const Vector3& center, float radius, float height,
                   int direction) {
  Vector3 s = tr.lossyScale();
  // The two axes across the capsule: for direction 1 these are 2 and 0.
  int a1 = (direction + 1) % 3;
  int a2 = (direction + 2) % 3;
  Shape shape;
  shape.kind = Shape::Kind::Segment;
  shape.radius = radius * MaxAbs(s[a1], s[a2]);
  float halfHeight = height * Mathf::Abs(s[direction]) * 0.5f;
  // The segment joins the centres of the round ends, so each end takes one radius off the half
  // height: height 2 and radius 0.5 leave 0.5. A height below twice the radius gives 0, and the
  // capsule becomes a sphere.
  float halfSegment = Mathf::Max(halfHeight - shape.radius, 0.0f);
  Vector3 c = tr.TransformPoint(center);
  Vector3 axis = tr.rotation() * Axis(direction);
  shape.a = c - axis * halfSegment;
  shape.b = c + axis * halfSegment;
  return shape;
}

// Takes the nearest entry into three parts: the sphere at each end and the cylinder side between
// them. The direction must be normalised, and the outputs are written only on a hit.
bool RayCapsule(const Vector3& origin, const Vector3& direction, const Shape& capsule,
                float& distance, Vector3& normal) {
  const Vector3& pa = capsule.a;
  const Vector3& pb = capsule.b;
  float radius = capsule.radius;
  Vector3 ba = pb - pa;
  Vector3 oa = origin - pa;
  float baba = Vector3::Dot(ba, ba);
  float rr = radius * radius;

  // A ray that starts inside does not hit.
  float along = 0.0f;
  if (baba > 0.0f) along = Mathf::Clamp01(Vector3::Dot(oa, ba) / baba);
  // The whole capsule has to be tested here: an origin inside the cylinder but outside both end
  // spheres would otherwise hit one of those spheres from within.
  Vector3 closest = pa + ba * along;
  if ((origin - closest).sqrMagnitude() < rr) return false;

  bool hit = false;
  float best = Mathf::Infinity;
  Vector3 bestNormal;
  float t;
  Vector3 n;
  if (RaySphere(origin, direction, pa, radius, t, n) && t < best) {
    best = t;
    bestNormal = n;
    hit = true;
  }
  if (RaySphere(origin, direction, pb, radius, t, n) && t < best) {
    best = t;
    bestNormal = n;
    hit = true;
  }
  if (baba > 0.0f) {
    // The side of the cylinder between the two end centres.
    float bard = Vector3::Dot(ba, direction);
    float baoa = Vector3::Dot(ba, oa);
    float rdoa = Vector3::Dot(direction, oa);
    float oaoa = Vector3::Dot(oa, oa);
    // The terms are multiplied by the squared axis length, which avoids normalising the axis. For
    // a ray parallel to the axis this one is 0; such a ray cannot enter through the side, and the
    // end spheres decide.
    float a = baba - bard * bard;
    float b = baba * rdoa - baoa * bard;
    float c = baba * oaoa - baoa * baoa - rr * baba;
    if (a > 0.0f) {
      float h = b * b - a * c;
      if (h >= 0.0f) {
        // With ends at y -0.5 and 0.5, radius 0.5 and a ray from (-3, 0, 0) along +X: a = 1, b =
        // -3, c = 8.75, h = 0.25, so tc = 2.5 and the hit is at x = -0.5.
        float tc = (-b - Mathf::Sqrt(h)) / a;
        // Position along the axis times its squared length: 0 at one end centre, baba at the
        // other. Outside that range the hit is on the endless cylinder but not on the capsule.
        float y = baoa + tc * bard;
        if (tc >= 0.0f && y >= 0.0f && y <= baba && tc < best) {
          Vector3 p = origin + direction * tc;
          Vector3 onAxis = pa + ba * (y / baba);
          best = tc;
          bestNormal = (p - onAxis).normalized();
          hit = true;
        }
      }
    }
  }
  if (!hit) return false;
  distance = best;
  normal = bestNormal;
  return true;
}

}  // namespace detail

bool SphereCollider::IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                                  Vector3& normal) const {
  const Transform& t = transform();
  Vector3 s = t.lossyScale();
  // The same rule as in WorldShape; a change to one needs the other, or rays and contacts would
  // see different spheres.
  float scale = Mathf::Max(MaxAbs(s.x, s.y), Mathf::Abs(s.z));
  float radius = m_radius * scale;
  return RaySphere(origin, direction, t.TransformPoint(m_center), radius, distance, normal);
}

bool BoxCollider::IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                               Vector3& normal) const {
  const Transform& tr = transform();
  Quaternion rotation = tr.rotation();
  Quaternion inverse = Quaternion::Inverse(rotation);
  Vector3 s = tr.lossyScale();
  Vector3 center = tr.TransformPoint(m_center);
  // The ray is turned into the box's frame but not scaled, so distances along it stay in world
  // units.
  Vector3 o = inverse * (origin - center);
  Vector3 d = inverse * direction;
  float tNear = Mathf::NegativeInfinity;
  float tFar = Mathf::Infinity;
  int nearAxis = -1;
  float nearSign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    float half = Mathf::Abs(m_size[i] * s[i]) * 0.5f;
    // Parallel to this pair of faces: the ray stays between them for its whole length or misses
    // the box, and dividing by zero is avoided.
    if (d[i] == 0.0f) {
      if (o[i] < -half || o[i] > half) return false;
      continue;
    }
    float t1 = (-half - o[i]) / d[i];
    float t2 = (half - o[i]) / d[i];
    float lo = Mathf::Min(t1, t2);
    float hi = Mathf::Max(t1, t2);
    // The ray is inside the box once it has entered all three slabs, so the latest entry counts.
    // From (-5, 0, 0) along +X at a box of half size 1, X gives 4 to 6: distance 4, normal -X.
    if (lo > tNear) {
      tNear = lo;
      nearAxis = i;
      nearSign = d[i] > 0.0f ? -1.0f : 1.0f;  // the face the ray enters through
    }
    if (hi < tFar) tFar = hi;
    if (tNear > tFar) return false;
  }
  // No axis limits the ray (a flat box seen edge-on), the box lies behind, or holds the origin.
  if (nearAxis < 0 || tFar < 0.0f || tNear < 0.0f) return false;
  distance = tNear;
  normal = rotation * (Axis(nearAxis) * nearSign);
  return true;
}

void CapsuleCollider::SetDirection(int axis) {
  // The axis is used as a vector index in CapsuleShape, so other values must not be stored.
  if (axis < 0 || axis > 2)
    throw base::ArgumentOutOfRange("The capsule direction must be 0, 1 or 2", "direction");
  m_direction = axis;
}

bool CapsuleCollider::IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                                   Vector3& normal) const {
  return detail::RayCapsule(origin, direction, WorldShape(), distance, normal);
}

bool PlaneCollider::IntersectRay(const Vector3& origin, const Vector3& direction, float& distance,
                                 Vector3& normal) const {
  const Transform& tr = transform();
  Vector3 n = tr.up();
  float height = Vector3::Dot(n, origin - tr.position());
  float approach = Vector3::Dot(n, direction);
  // Rays from behind, parallel to the plane or leading away from it miss, which also keeps the
  // divisor below above zero. At height 3 with approach -0.5 the distance is 6.
  if (height < 0.0f || approach >= 0.0f) return false;
  distance = height / -approach;
  normal = n;
  return true;
}

}  // namespace engine
