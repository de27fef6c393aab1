/*
 * Computes lengths, angles, interpolation and stepping for the 2D, 3D and 4D vectors. Lengths go
 * through SqrtF, and normalizing, distances and clamping build on those lengths. The 2D and 3D
 * versions share their formulas, so a change to one usually belongs in the other. Results depend
 * on the arguments alone, except that the short SmoothDamp reads the frame's delta time.
 * SmoothDamp also updates the caller's velocity, which must be kept from one call to the next.
 */
#include <cmath>

#include "base/Failure.h"
#include "base/Format.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace engine {

namespace {

// Callers pass sums of squares or products of them, so the argument is not negative; a negative
// one would give NaN.
float SqrtF(float v) {
  return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

// Being noreturn, it lets the index switches end in `default` without returning a reference.
[[noreturn]] void BadIndex(const char* type) {
  throw base::IndexOutOfRange(std::string("Invalid ") + type + " index!");
}

}  // namespace

// ---- Vector2
// -------------------------------------------------------------------------------------

float Vector2::operator[](int index) const {
  // Shares the range check with the mutable overload. The const_cast does not lead to a write,
  // because the reference is read into the returned float at once.
  return const_cast<Vector2*>(this)->operator[](index);
}

float& Vector2::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    default:
      BadIndex("Vector2");
  }
}

float Vector2::magnitude() const {
  return SqrtF(x * x + y * y);
}

Vector2 Vector2::normalized() const {
  float mag = magnitude();
  // The threshold keeps a near-zero vector from being divided by its tiny length, which would turn
  // rounding noise into a full-length direction.
  if (mag > kEpsilon) return *this / mag;
  return zero();
}

std::string Vector2::ToString() const {
  return base::Format("({0:F1}, {1:F1})", x, y);
}

float Vector2::Distance(const Vector2& a, const Vector2& b) {
  return (a - b).magnitude();
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
  // One root of the product replaces two separate lengths. From (1, 0) to (1, 1) it is about 1.414
  // and the dot product is 1, so the cosine is 0.707 and the angle 45 degrees.
  float denominator = SqrtF(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  // Rounding can push the quotient of parallel vectors just past 1 or -1, where the arc cosine is
  // NaN.
  float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
  float unsignedAngle = Angle(from, to);
  // The 2D cross product is positive for a counterclockwise turn with Y up: from (1, 0) to (0, 1)
  // it is 1, giving +90.
  float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
  return unsignedAngle * sign;
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
  t = Mathf::Clamp01(t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A t outside [0, 1] extrapolates along the line: from 2 to 4 with t = 1.5 gives 5.
Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target,
                             float maxDistanceDelta) {
  float dx = target.x - current.x;
  float dy = target.y - current.y;
  float sqDist = dx * dx + dy * dy;
  // Returning the target itself makes arrival exact and keeps a zero distance out of the division
  // below. A negative step skips the reach test and moves away from the target.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
    return target;
  float dist = SqrtF(sqDist);
  // From (0, 0) to (3, 4) with a step of 2.5 the distance is 5, so the result is (1.5, 2).
  return {current.x + dx / dist * maxDistanceDelta, current.y + dy / dist * maxDistanceDelta};
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
  // Comparing squares spares the root for vectors already short enough, which come back unchanged.
  if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
  return v;
}

Vector2 Vector2::Min(const Vector2& a, const Vector2& b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
}

Vector2 Vector2::Max(const Vector2& a, const Vector2& b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
}

// ---- Vector3
// -------------------------------------------------------------------------------------

Vector3::Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
Vector3::operator Vector2() const {
  return {x, y};
}

float Vector3::operator[](int index) const {
  return const_cast<Vector3*>(this)->operator[](index);
}

float& Vector3::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    default:
      BadIndex("Vector3");
  }
}

float Vector3::magnitude() const {
  return SqrtF(x * x + y * y + z * z);
}

std::string Vector3::ToString() const {
  return base::Format("({0:F1}, {1:F1}, {2:F1})", x, y, z);
}

Vector3 Vector3::Normalize(const Vector3& v) {
  float mag = v.magnitude();
  if (mag > kEpsilon) return v / mag;
  return zero();
}

float Vector3::Distance(const Vector3& a, const Vector3& b) {
  return (a - b).magnitude();
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  float denominator = SqrtF(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

// The sign comes from the cross product measured along `axis`; the axis length does not affect the
// size of the angle. From forward to right around up, crossY is 1, so the result is +90.
float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float unsignedAngle = Angle(from, to);
  float crossX = from.y * to.z - from.z * to.y;
  float crossY = from.z * to.x - from.x * to.z;
  float crossZ = from.x * to.y - from.y * to.x;
  float sign = Mathf::Sign(axis.x * crossX + axis.y * crossY + axis.z * crossZ);
  return unsignedAngle * sign;
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target,
                             float maxDistanceDelta) {
  float dx = target.x - current.x;
  float dy = target.y - current.y;
  float dz = target.z - current.z;
  float sqDist = dx * dx + dy * dy + dz * dz;
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
    return target;
  float dist = SqrtF(sqDist);
  return {current.x + dx / dist * maxDistanceDelta, current.y + dy / dist * maxDistanceDelta,
          current.z + dz / dist * maxDistanceDelta};
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
  return v;
}

// Dividing by the squared length lets `onNormal` have any length: (3, 4, 0) onto (2, 0, 0) gives a
// dot of 6 over 4, so x = 2 * 6 / 4 = 3. A near-zero normal gives zero.
Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero();
  float dot = Dot(v, onNormal);
  return {onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag};
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  float sqrMag = Dot(planeNormal, planeNormal);
  // A near-zero normal defines no plane, so the vector comes back unchanged rather than as zero,
  // as it does in Project.
  if (sqrMag < Mathf::Epsilon) return v;
  float dot = Dot(v, planeNormal);
  return {v.x - planeNormal.x * dot / sqrMag, v.y - planeNormal.y * dot / sqrMag,
          v.z - planeNormal.z * dot / sqrMag};
}

// Expects a unit normal, since nothing here divides by its length. (1, -1, 0) against (0, 1, 0)
// gives a factor of 2 and the result (1, 1, 0).
Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
  float factor = -2.0f * Dot(inNormal, inDirection);
  return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
          factor * inNormal.z + inDirection.z};
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& targetIn,
                            Vector3& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  // The floor keeps omega finite when the caller passes zero or a negative time.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - targetIn;
  Vector3 originalTarget = targetIn;
  float maxChange = maxSpeed * smoothTime;
  // Limits how far ahead the spring pulls, and so its speed. An infinite maxSpeed leaves the
  // change untouched, since no finite squared length exceeds infinity.
  change = ClampMagnitude(change, maxChange);
  Vector3 target = current - change;
  // Must read the old velocity before the next line replaces it. At rest, 10 short of the target,
  // with smoothTime 0.5 and deltaTime 0.25, omega is 4 and temp -10; the velocity becomes about
  // 14.7 and the output lies about 2.6 along the way.
  Vector3 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  Vector3 output = target + (change + temp) * decay;
  // Never overshoot the original target.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    // The output now equals the target, so the velocity becomes zero and the next call starts from
    // rest.
    currentVelocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime) {
  return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity,
                    Time::deltaTime());
}

// ---- Vector4
// -------------------------------------------------------------------------------------

float Vector4::operator[](int index) const {
  return const_cast<Vector4*>(this)->operator[](index);
}

float& Vector4::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      BadIndex("Vector4");
  }
}

float Vector4::magnitude() const {
  return SqrtF(Dot(*this, *this));
}

Vector4 Vector4::normalized() const {
  float mag = magnitude();
  // Same threshold as Vector3::kEpsilon, written out because Vector4 has no constant of its own.
  if (mag > 1e-05f) return *this / mag;
  return zero();
}

std::string Vector4::ToString() const {
  return base::Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
}

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) {
  t = Mathf::Clamp01(t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
          a.w + (b.w - a.w) * t};
}

}  // namespace engine
