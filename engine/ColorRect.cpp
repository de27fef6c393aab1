/*
 * Implements the out-of-line parts of Color and the text form of Rect.
 */
#include "base/Format.h"
#include "engine/Color.h"
#include "engine/Mathf.h"
#include "engine/Rect.h"

namespace engine {

// Alpha is left out, so clear() and black() both give 0.
float Color::maxColorComponent() const {
  return Mathf::Max(Mathf::Max(r, g), b);
}

std::string Color::ToString() const {
  return base::Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}

Color Color::Lerp(const Color& x, const Color& y, float t) {
  return LerpUnclamped(x, y, Mathf::Clamp01(t));
}

Color Color::LerpUnclamped(const Color& x, const Color& y, float t) {
  // A t outside [0, 1] extrapolates: from 0.2 to 0.6, t = 1.5 gives 0.8.
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

std::string Rect::ToString() const {
  return base::Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", x, y, width, height);
}

}  // namespace engine
