/*
 * Builds, combines and converts rotations held as x, y, z, w, taking and giving angles in degrees
 * while computing in radians. Constructions from directions pass through an orthonormal basis or a
 * shortest turn, and Euler angles are read back from matrix elements. Interpolations end in
 * Normalize, so rounding does not build up when results are fed back in. Degenerate input, such as
 * a direction that is too short, mostly yields the identity.
 */
#include "engine/Quaternion.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "base/Failure.h"
#include "base/Format.h"
#include "engine/Mathf.h"
#include "engine/Matrix4x4.h"

namespace engine {

namespace {

// glm's constructor takes w first, while Quaternion lists it last; mixing them up would compile
// and give a different rotation.
glm::quat ToGlm(const Quaternion& q) {
  return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}

// An angle in degrees wrapped into [0, 360).
float Wrap360(float degrees) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative such as -0.000001
  // rounds to exactly 360 when 360 is added, which the second test turns into 0.
  float v = std::fmod(degrees, 360.0f);
  if (v < 0.0f) v += 360.0f;
  if (v >= 360.0f) v -= 360.0f;
  return v;
}

}  // namespace

// Shares the switch and its range check with the other overload; the cast is only used to read,
// and the result is a copy.
float Quaternion::operator[](int index) const {
  return const_cast<Quaternion*>(this)->operator[](index);
}

float& Quaternion::operator[](int index) {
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
      throw base::IndexOutOfRange("Invalid Quaternion index!");
  }
}

// Applied to a vector, the Z turn comes first, then X, then Y. Euler(0, 90, 0) has half angle 45
// and gives (0, 0.7071, 0, 0.7071).
Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  float hx = ex * Mathf::Deg2Rad * 0.5f;
  float hy = ey * Mathf::Deg2Rad * 0.5f;
  float hz = ez * Mathf::Deg2Rad * 0.5f;
  float cx = Mathf::Cos(hx), sx = Mathf::Sin(hx);
  float cy = Mathf::Cos(hy), sy = Mathf::Sin(hy);
  float cz = Mathf::Cos(hz), sz = Mathf::Sin(hz);
  // qY * qX * qZ written out.
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::eulerAngles() const {
  // Elements of the rotation matrix R = Ry * Rx * Rz.
  float m00 = 1.0f - 2.0f * (y * y + z * z);
  float m02 = 2.0f * (x * z + w * y);
  float m10 = 2.0f * (x * y + w * z);
  float m11 = 1.0f - 2.0f * (x * x + z * z);
  float m12 = 2.0f * (y * z - w * x);
  float m20 = 2.0f * (x * z - w * y);
  float m22 = 1.0f - 2.0f * (x * x + y * y);
  // m10 and m11 are cos X times the sine and cosine of Z, so this root is the size of cos X. Being
  // non-negative, it keeps X between -90 and 90 before wrapping.
  float cosX = Mathf::Sqrt(m10 * m10 + m11 * m11);
  float ax, ay, az;
  if (cosX > 1e-4f) {
    ax = Mathf::Atan2(-m12, cosX);
    ay = Mathf::Atan2(m02, m22);
    az = Mathf::Atan2(m10, m11);
  } else {
    // Looking straight up or down: the Z turn folds into the Y turn.
    ax = m12 < 0.0f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
    // With Z taken as 0, these two elements give Y alone. Euler(90, 30, 10) therefore reads back
    // as about (90, 20, 0), the same rotation.
    ay = Mathf::Atan2(-m20, m00);
    az = 0.0f;
  }
  return {Wrap360(ax * Mathf::Rad2Deg), Wrap360(ay * Mathf::Rad2Deg), Wrap360(az * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  // Rounding can push w just past 1, where Acos and the root below would give NaN.
  float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angle = 2.0f * Mathf::Acos(cw) * Mathf::Rad2Deg;
  float s = Mathf::Sqrt(1.0f - cw * cw);
  // With almost no turn the axis is undefined and the division would blow up, so a fixed axis is
  // given.
  if (s < 1e-6f) {
    axis = Vector3::right();
  } else {
    axis = Vector3(q.x / s, q.y / s, q.z / s);
  }
}

std::string Quaternion::ToString() const {
  return base::Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
  if (axis.sqrMagnitude() < Vector3::kEpsilonNormalSqrt) return identity();
  Vector3 n = axis.normalized();
  float half = angle * Mathf::Deg2Rad * 0.5f;
  float s = Mathf::Sin(half);
  return {n.x * s, n.y * s, n.z * s, Mathf::Cos(half)};
}

// The arguments are the matrix columns and must be unit length and at right angles. Each branch
// divides by four times a component that is not small. For a half turn about X (m00 = 1, m11 = m22
// = -1) the trace is -1; the second branch gets s = 4 and x = 1, where the first would divide by
// zero.
Quaternion Quaternion::FromBasis(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
  float m00 = c0.x, m10 = c0.y, m20 = c0.z;
  float m01 = c1.x, m11 = c1.y, m21 = c1.z;
  float m02 = c2.x, m12 = c2.y, m22 = c2.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Normalize(q);
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
  if (forward.sqrMagnitude() < Vector3::kEpsilonNormalSqrt) return identity();
  Vector3 zAxis = forward.normalized();
  Vector3 xAxis = Vector3::Cross(upwards, zAxis);
  // `upwards` is zero or parallel to `forward`, so it cannot fix the roll; the shortest turn is
  // used instead.
  if (xAxis.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), zAxis);
  xAxis = xAxis.normalized();
  // Already unit length, as both inputs are unit and perpendicular. `upwards` is only a hint: the
  // result's up is its part at right angles to `forward`.
  Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
  return FromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.normalized();
  Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - kEpsilon) return identity();
  if (d <= -1.0f + kEpsilon) {
    // Opposite directions: half a turn about any axis at right angles to `from`.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  // The cross product and 1 + d are the half-angle sine and cosine, both scaled by twice that
  // cosine, so normalizing finishes the job without trigonometry. Right to up gives (0, 0, 1, 1),
  // a 90-degree turn about Z. Opposite directions would give all zeros, hence the case above.
  Vector3 c = Vector3::Cross(a, b);
  return Normalize(Quaternion(c.x, c.y, c.z, 1.0f + d));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  return Normalize(FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t)));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  float u = 1.0f - t;
  Quaternion r;
  // q and -q are the same rotation. When the dot product is negative, b is negated so that the
  // blend takes the shorter way round.
  if (Dot(a, b) >= 0.0f) {
    r = {a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t};
  } else {
    r = {a.x * u - b.x * t, a.y * u - b.y * t, a.z * u - b.z * t, a.w * u - b.w * t};
  }
  return Normalize(r);
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Avoids dividing by zero below. With 90 degrees between them and a limit of 30, t is 1/3; a
  // negative limit gives a negative t and turns away from `to`.
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  return FromGlm(glm::inverse(ToGlm(q)));
}

// A length near zero has no direction to keep, so the identity is returned instead of dividing by
// it.
Quaternion Quaternion::Normalize(const Quaternion& q) {
  float mag = Mathf::Sqrt(Dot(q, q));
  if (mag < Mathf::Epsilon) return identity();
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // The absolute value treats q and -q as equal, and the cap keeps Acos in range. Angles below
  // about 0.16 degrees read as 0, which makes RotateTowards return its target exactly.
  float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
  return dot > 0.999999f ? 0.0f : Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Vector3 operator*(const Quaternion& q, const Vector3& point) {
  // The rotation matrix's terms, applied in the same order as a direct expansion would.
  return Matrix4x4::Rotate(q).MultiplyVector(point);
}

}  // namespace engine
