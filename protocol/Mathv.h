#pragma once
// The float vectors carried in messages, and float helpers. Records hold vectors by reference
// (base::Ptr), so a vector member may be absent on the wire.

#include <limits>

#include "base/Ptr.h"
#include "base/Type.h"

namespace Mathv {

class Vec3 {
 public:
  float x = 0, y = 0, z = 0;

  Vec3() = default;
  Vec3(const Vec3& other) = default;
  Vec3& operator=(const Vec3& other) = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  // Shared instances, handed out by reference to const: no holder can change them for the others.
  static const base::Ptr<const Vec3>& ZERO();
  static const base::Ptr<const Vec3>& ONE();

  float Len() const;
  // A new vector of length 1 in the same direction; this one is unchanged.
  Vec3 normalized() const;
  // Divides by the length in place; returns the length measured before.
  float Normalize();

  Vec3 operator+(const Vec3& o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
  Vec3 operator-(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
  Vec3 operator*(float f) const { return Vec3(x * f, y * f, z * f); }
  Vec3 operator*(const Vec3& o) const { return Vec3(x * o.x, y * o.y, z * o.z); }

  // a + (b - a) * progress, componentwise; progress is not clamped.
  static Vec3 Lerp(const Vec3& a, const Vec3& b, float progress);
  static float Distance(const Vec3& a, const Vec3& b);
  // The distance on the ground plane (y ignored).
  static float Distance2D(const Vec3& a, const Vec3& b);
  // atan2(x, z): the heading in radians from the z axis towards the x axis.
  float ToRotation() const;

  friend bool operator==(const Vec3&, const Vec3&) = default;

  BASE_MEMBERS(Vec3, x, y, z)
};

class Vec4 {
 public:
  float x = 0, y = 0, z = 0, w = 0;

  Vec4() = default;
  Vec4(const Vec4& other) = default;
  Vec4& operator=(const Vec4& other) = default;
  Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static const base::Ptr<const Vec4>& ZERO();
  static const base::Ptr<const Vec4>& ONE();

  friend bool operator==(const Vec4&, const Vec4&) = default;

  BASE_MEMBERS(Vec4, x, y, z, w)
};

// Single-precision constants: these short decimal values rounded to float.
struct Const {
  static constexpr float Deg2Rad = 0.0174533f;
  static constexpr float PI = 3.14159f;
  static constexpr float Rad2Deg = 57.2958f;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
};

struct Flt {
  // min when val < min, else max when val > max, else val.
  static float Clamp(float val, float min, float max);
  // (value2 - value1) * amount + value1.
  static float Lerp(float value1, float value2, float amount);
  // A value in [-1, 1] packed into a signed byte: positive values times 127 (truncated), zero
  // and negative values times 128 (truncated), so -1 packs to -128.
  static int8_t PackSByte(float val);
  // The inverse: positive bytes divided by 127, zero and negative bytes by 128.
  static float UnPackSByte(int8_t val);
};

}  // namespace Mathv
