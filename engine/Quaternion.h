#pragma once
// A rotation with the engine's semantics. Euler angles are degrees applied about Z, then X, then
// Y (q = qY * qX * qZ); `eulerAngles` gives each angle in [0, 360). Equality is approximate (the
// dot product exceeds 0.999999).

#include <string>

#include "base/Type.h"
#include "engine/Vector3.h"

namespace engine {

struct Quaternion {
  static constexpr float kEpsilon = 1e-06f;

  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  BASE_MEMBERS(Quaternion, x, y, z, w)

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Component by index 0..3 (x, y, z, w); throws base::IndexOutOfRange otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  // Degrees about each axis, each in [0, 360).
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  // Angle in degrees and unit axis; axis (1, 0, 0) for the identity.
  void ToAngleAxis(float& angle, Vector3& axis) const;
  // "(x, y, z, w)" with one decimal each.
  std::string ToString() const;

  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
  // Rotation by `angle` degrees about `axis` (normalised here); identity for a zero axis.
  static Quaternion AngleAxis(float angle, const Vector3& axis);
  // Rotation whose +Z looks along `forward` and whose +Y lies toward `upwards`; identity for a
  // zero forward; when forward is parallel to upwards, the shortest turn from +Z to forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
  // The shortest rotation that turns `from` onto `to`.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t in [0, 1]
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);  // normalised
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to,
                                  float maxDegreesDelta);
  static Quaternion Inverse(const Quaternion& q);
  static Quaternion Normalize(const Quaternion& q);
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle between two rotations in degrees.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // The rotation whose 3x3 matrix has these columns (an orthonormal basis).
  static Quaternion FromBasis(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);

  friend Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs) {
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
  }
  // Rotates a point.
  friend Vector3 operator*(const Quaternion& q, const Vector3& point);
  Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
  friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 0.999999f; }
  friend bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
};

}  // namespace engine
