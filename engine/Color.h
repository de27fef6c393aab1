/*
 * Holds a colour as a plain value, with arithmetic that works channel by channel and treats alpha
 * like the other three. Nothing here clamps a result, so white() + white() has every channel at 2.
 * Interpolation and text output are only declared here, and equality is handed to Vector4 through
 * the conversion operator.
 */
#pragma once
// An RGBA colour with float channels in [0, 1] (not clamped). Equality is approximate, as for
// vectors.

#include <string>

#include "base/Type.h"
#include "engine/Vector4.h"

namespace engine {

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
  BASE_MEMBERS(Color, r, g, b, a)

  constexpr Color() = default;
  // Alpha defaults to 1, so three arguments give an opaque colour, while the default constructor
  // gives all zeros, the same as clear().
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  // Not pure (1, 1, 0): green is 235/255 and blue is 4/255.
  static constexpr Color yellow() { return {1.0f, 0.921568632f, 0.0156862754f, 1.0f}; }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // The weights add up to 1, so a grey keeps its own level: gray() gives 0.5. Alpha plays no part.
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const;
  // "RGBA(r, g, b, a)" with three decimals each.
  std::string ToString() const;

  static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to [0, 1]
  static Color LerpUnclamped(const Color& a, const Color& b, float t);

  operator Vector4() const { return {r, g, b, a}; }

  friend Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
  }
  friend Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
  }
  friend Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  // Alpha is scaled too, so white() * 0.5f is half transparent as well as darker.
  friend Color operator*(const Color& x, float f) { return {x.r * f, x.g * f, x.b * f, x.a * f}; }
  friend Color operator*(float f, const Color& x) { return {x.r * f, x.g * f, x.b * f, x.a * f}; }
  friend Color operator/(const Color& x, float f) { return {x.r / f, x.g / f, x.b / f, x.a / f}; }
  friend bool operator==(const Color& x, const Color& y) {
    return static_cast<Vector4>(x) == static_cast<Vector4>(y);
  }
  friend bool operator!=(const Color& x, const Color& y) { return !(x == y); }
};

}  // namespace engine
