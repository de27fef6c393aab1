/*
 * Holds two floats and the arithmetic on them. The compound operators assign the result of the
 * binary ones, so a change to a binary operator reaches both. Equality comes in two kinds: Equals
 * is exact, while == and != allow a small distance.
 */
#pragma once
// A 2D vector with the engine's semantics (approximate equality, zero-safe normalisation).

#include <string>

#include "base/Type.h"

namespace engine {

struct Vector2 {
  // Its square, 1e-10, matches the limit that operator== writes out as a literal, so changing this
  // value alone does not change equality.
  static constexpr float kEpsilon = 1e-05f;
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  float x = 0.0f, y = 0.0f;
  BASE_MEMBERS(Vector2, x, y)

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }

  // Component by index 0..1; throws base::IndexOutOfRange otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  float magnitude() const;
  // Skips the square root, so a limit compared with it must be squared: (3, 4) gives 25 for a
  // length of 5.
  float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }
  void Set(float newX, float newY) {
    x = newX;
    y = newY;
  }
  // Exact, unlike ==: (0, 0) and (0.000005, 0) differ here. A vector holding NaN does not even
  // equal itself.
  bool Equals(const Vector2& o) const { return x == o.x && y == o.y; }
  // "(x, y)" with one decimal each.
  std::string ToString() const;

  static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b);
  static float Angle(const Vector2& from, const Vector2& to);  // unsigned, degrees
  static float SignedAngle(const Vector2& from, const Vector2& to);
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);  // t clamped to [0, 1]
  static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
  static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Min(const Vector2& a, const Vector2& b);
  static Vector2 Max(const Vector2& a, const Vector2& b);
  // A quarter turn anticlockwise with y up, keeping the length: (1, 0) becomes (0, 1).
  static Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }

  Vector2 operator-() const { return {-x, -y}; }
  Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
  Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
  Vector2& operator*=(float d) { return *this = *this * d; }
  Vector2& operator/=(float d) { return *this = *this / d; }

  friend Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
  // Component by component, as in Scale, and not a dot product: (2, 3) * (4, 5) is (8, 15), where
  // Dot gives 23.
  friend Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  friend Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
  friend Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
  friend Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
  // Dividing by 0 does not throw; with IEEE floats it gives infinities, or NaN for 0 / 0.
  friend Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
  // Approximate: the squared distance is below 1e-10.
  friend bool operator==(const Vector2& a, const Vector2& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    // A gap of 0.000005 on one axis squares to 2.5e-11 and passes; 0.00002 gives 4e-10 and fails.
    // This is not transitive: a and c can differ although both equal b.
    return dx * dx + dy * dy < 9.99999944e-11f;
  }
  friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

}  // namespace engine
