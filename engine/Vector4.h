/*
 * Holds four floats by value; the arithmetic works component by component and returns a new
 * vector, leaving its operands as they were. A Vector3 converts implicitly with w set to 0, and
 * converting back drops w, so a round trip through Vector3 loses it. Length, dot product and
 * equality count w on the same footing as x, y and z.
 */
#pragma once
// A 4D vector (shader parameters, plane equations) with approximate equality.

#include <string>

#include "base/Type.h"
#include "engine/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  BASE_MEMBERS(Vector4, x, y, z, w)

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  // With w = 0 a 4x4 matrix does not translate the vector, which suits directions; a position
  // needs w = 1 through the four-value constructor.
  constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}  // w = 0
  operator Vector3() const { return {x, y, z}; }

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // Component by index 0..3; throws base::IndexOutOfRange otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  float magnitude() const;
  float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  Vector4 normalized() const;
  // "(x, y, z, w)" with one decimal each.
  std::string ToString() const;

  static float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);  // t clamped to [0, 1]
  static Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }

  Vector4 operator-() const { return {-x, -y, -z, -w}; }
  friend Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  }
  friend Vector4 operator*(const Vector4& a, float d) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
  }
  friend Vector4 operator*(float d, const Vector4& a) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
  }
  friend Vector4 operator/(const Vector4& a, float d) {
    return {a.x / d, a.y / d, a.z / d, a.w / d};
  }
  // Approximate: the squared distance is below 1e-10.
  friend bool operator==(const Vector4& a, const Vector4& b) {
    // Not transitive: with x at 0, 9e-6 and 1.8e-5 the neighbours compare equal (8.1e-11) but the
    // ends do not (3.24e-10), so this equality does not suit hash keys. A NaN component makes the
    // vectors unequal.
    Vector4 d = a - b;
    return Dot(d, d) < 9.99999944e-11f;
  }
  friend bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
};

}  // namespace engine
