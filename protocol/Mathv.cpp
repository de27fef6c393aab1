/*
 * Computes vector lengths, distances, interpolation and headings, and packs a float into a signed
 * byte and back.
 */
#include "protocol/Mathv.h"

#include <cmath>

namespace Mathv {

// The static is built on the first call, once even when threads race for it.
const base::Ptr<const Vec3>& Vec3::ZERO() {
  static const base::Ptr<const Vec3> zero = base::New<const Vec3>(0.0f, 0.0f, 0.0f);
  return zero;
}

const base::Ptr<const Vec3>& Vec3::ONE() {
  static const base::Ptr<const Vec3> one = base::New<const Vec3>(1.0f, 1.0f, 1.0f);
  return one;
}

float Vec3::Len() const {
  float xx = x * x;
  float yy = y * y;
  float zz = z * z;
  float sum = xx + yy;
  sum = sum + zz;
  return std::sqrt(sum);
}

// Needs a nonzero length: for the zero vector each component is 0/0, which is NaN.
Vec3 Vec3::normalized() const {
  float len = Len();
  return Vec3(x / len, y / len, z / len);
}

float Vec3::Normalize() {
  float len = Len();
  x = x / len;
  y = y / len;
  z = z / len;
  return len;
}

Vec3 Vec3::Lerp(const Vec3& a, const Vec3& b, float progress) {
  Vec3 d = b - a;
  return a + d * progress;
}

float Vec3::Distance(const Vec3& a, const Vec3& b) {
  return (a - b).Len();
}

// From (0, 5, 0) to (3, 9, 4) this is 5, as the height difference drops out.
float Vec3::Distance2D(const Vec3& a, const Vec3& b) {
  return Vec3(a.x - b.x, 0.0f, a.z - b.z).Len();
}

float Vec3::ToRotation() const {
  return std::atan2(x, z);
}

const base::Ptr<const Vec4>& Vec4::ZERO() {
  static const base::Ptr<const Vec4> zero = base::New<const Vec4>(0.0f, 0.0f, 0.0f, 0.0f);
  return zero;
}

const base::Ptr<const Vec4>& Vec4::ONE() {
  static const base::Ptr<const Vec4> one = base::New<const Vec4>(1.0f, 1.0f, 1.0f, 1.0f);
  return one;
}

float Flt::Clamp(float val, float min, float max) {
  // NaN fails both comparisons and comes back unchanged.
  if (val < min) return min;
  if (val > max) return max;
  return val;
}

float Flt::Lerp(float value1, float value2, float amount) {
  float d = value2 - value1;
  float scaled = d * amount;
  return scaled + value1;
}

int8_t Flt::PackSByte(float val) {
  if (std::isnan(val)) return 0;
  // 0.5 gives 63.5, so 63, and -0.5 gives -64. Values past the ends saturate before the cast,
  // which is undefined for a float outside the target's range.
  float scaled = val > 0.0f ? val * 127.0f : val * 128.0f;
  if (scaled >= 127.0f) return 127;
  if (scaled <= -128.0f) return -128;
  return static_cast<int8_t>(scaled);
}

float Flt::UnPackSByte(int8_t val) {
  if (val > 0) return static_cast<float>(val) / 127.0f;
  return static_cast<float>(val) / 128.0f;
}

}  // namespace Mathv
