/*
 * Builds 4x4 transforms, applies them to points and directions, and gives checked access to their
 * elements. The table of member pointers fixes the order in which elements are numbered, and both
 * the index operators and the glm conversions go through it. Matrix product, inverse, transpose
 * and determinant are computed by glm on a converted copy, while the remaining arithmetic is
 * written out on the named elements.
 */
#include "engine/Matrix4x4.h"

#include <cmath>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "base/Failure.h"
#include "base/Format.h"

namespace engine {

namespace {

// The elements in storage order, column by column.
constexpr float Matrix4x4::*kElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

// Does no range check, so callers must pass 0..15; the index operators test their arguments first.
float& Element(Matrix4x4& m, int index) {
  return m.*kElements[index];
}

// glm also addresses a matrix as column, then row, so nothing is transposed on the way: m03 has
// index 12 and lands in g[3][0].
glm::mat4 ToGlm(const Matrix4x4& m) {
  glm::mat4 g;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) g[c][r] = m.*kElements[c * 4 + r];
  return g;
}

Matrix4x4 FromGlm(const glm::mat4& g) {
  Matrix4x4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m.*kElements[c * 4 + r] = g[c][r];
  return m;
}

}  // namespace

// Only the diagonal is set, because the member initialisers already zero the rest; the other
// builders rely on this too.
Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 m;
  m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
  Matrix4x4 m = identity();
  m.m03 = v.x;
  m.m13 = v.y;
  m.m23 = v.z;
  return m;
}

// Expects a unit quaternion, as nothing here normalises it. A quarter turn about y, (0, 0.7071, 0,
// 0.7071), gives yy = 1 and wy = 1, so the first column becomes (0, 0, -1) and +x turns to -z.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  float x2 = q.x * 2.0f;
  float y2 = q.y * 2.0f;
  float z2 = q.z * 2.0f;
  float xx = q.x * x2;
  float yy = q.y * y2;
  float zz = q.z * z2;
  float xy = q.x * y2;
  float xz = q.x * z2;
  float yz = q.y * z2;
  float wx = q.w * x2;
  float wy = q.w * y2;
  float wz = q.w * z2;
  Matrix4x4 m;
  m.m00 = 1.0f - (yy + zz);
  m.m10 = xy + wz;
  m.m20 = xz - wy;
  m.m01 = xy - wz;
  m.m11 = 1.0f - (xx + zz);
  m.m21 = yz + wx;
  m.m02 = xz + wy;
  m.m12 = yz - wx;
  m.m22 = 1.0f - (xx + yy);
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
  Matrix4x4 m;
  m.m00 = v.x;
  m.m11 = v.y;
  m.m22 = v.z;
  m.m33 = 1.0f;
  return m;
}

// `fov` is the full vertical angle in degrees; the factor pi/360 halves it and converts it to
// radians, so 90 gives a cotangent of 1. The -1 in the bottom row makes w equal to -z. With zNear
// 1 and zFar 3, m22 is -2 and m23 is -3: z = -1 gives -1/1 = -1, and z = -3 gives 3/3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  float cotangent = 1.0f / std::tan(fov * (3.14159265f / 360.0f));
  float deltaZ = zNear - zFar;
  Matrix4x4 m;
  m.m00 = cotangent / aspect;
  m.m11 = cotangent;
  m.m22 = (zFar + zNear) / deltaZ;
  m.m23 = 2.0f * zNear * zFar / deltaZ;
  m.m32 = -1.0f;
  return m;
}

// Maps each range linearly to [-1, 1], so the two ends of a range must differ. With left 0 and
// right 10, m00 is 0.2 and m03 is -1, which takes x = 10 to 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  m.m33 = 1.0f;
  return m;
}

// Multiplying the rotation's columns by the scale gives rotation * scale without a matrix product.
// The bottom row is already (0, 0, 0, 1) from Rotate.
Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
  Matrix4x4 m = Rotate(q);
  m.m00 *= s.x;
  m.m10 *= s.x;
  m.m20 *= s.x;
  m.m01 *= s.y;
  m.m11 *= s.y;
  m.m21 *= s.y;
  m.m02 *= s.z;
  m.m12 *= s.z;
  m.m22 *= s.z;
  m.m03 = pos.x;
  m.m13 = pos.y;
  m.m23 = pos.z;
  return m;
}

// Shares the range check of the non-const overload; the cast is harmless because the element is
// only read.
float Matrix4x4::operator()(int row, int column) const {
  return const_cast<Matrix4x4*>(this)->operator()(row, column);
}

// Row and column are tested separately, since a bad pair such as row 5, column 0 would otherwise
// yield index 5, a valid but different element. Row 2, column 3 is index 14, m23.
float& Matrix4x4::operator()(int row, int column) {
  if (row < 0 || row > 3 || column < 0 || column > 3)
    throw base::IndexOutOfRange("Invalid matrix index!");
  return Element(*this, column * 4 + row);
}

float Matrix4x4::operator[](int index) const {
  return const_cast<Matrix4x4*>(this)->operator[](index);
}

float& Matrix4x4::operator[](int index) {
  if (index < 0 || index > 15) throw base::IndexOutOfRange("Invalid matrix index!");
  return Element(*this, index);
}

Vector4 Matrix4x4::GetColumn(int index) const {
  return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
  return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)};
}

void Matrix4x4::SetColumn(int index, const Vector4& c) {
  (*this)(0, index) = c.x;
  (*this)(1, index) = c.y;
  (*this)(2, index) = c.z;
  (*this)(3, index) = c.w;
}

void Matrix4x4::SetRow(int index, const Vector4& r) {
  (*this)(index, 0) = r.x;
  (*this)(index, 1) = r.y;
  (*this)(index, 2) = r.z;
  (*this)(index, 3) = r.w;
}

// Only a determinant of exactly 0 counts as singular; a nearly singular matrix is still inverted
// and can give very large elements.
Matrix4x4 Matrix4x4::inverse() const {
  if (determinant() == 0.0f) return zero();
  return FromGlm(glm::inverse(ToGlm(*this)));
}

Matrix4x4 Matrix4x4::transpose() const {
  return FromGlm(glm::transpose(ToGlm(*this)));
}

float Matrix4x4::determinant() const {
  return glm::determinant(ToGlm(*this));
}

bool Matrix4x4::isIdentity() const {
  return *this == identity();
}

// With a bottom row of (0, 0, 0, 1) w is 1 and the result equals MultiplyPoint3x4. Where w is 0,
// as at z = 0 under a Perspective matrix, the result is not finite.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  Vector3 r;
  r.x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  r.y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  r.z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  w = 1.0f / w;
  r.x *= w;
  r.y *= w;
  r.z *= w;
  return r;
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
          m20 * v.x + m21 * v.y + m22 * v.z};
}

std::string Matrix4x4::ToString() const {
  std::string out;
  for (int r = 0; r < 4; ++r) {
    Vector4 row = GetRow(r);
    out += base::Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n", row.x, row.y, row.z, row.w);
  }
  return out;
}

// The right-hand matrix acts first: (lhs * rhs) * v corresponds to lhs * (rhs * v).
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) {
  return FromGlm(ToGlm(lhs) * ToGlm(rhs));
}

Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
          m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
          m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

// What counts as equal is decided by Vector4's comparison, one column at a time; isIdentity
// inherits that.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c)
    if (a.GetColumn(c) != b.GetColumn(c)) return false;
  return true;
}

}  // namespace engine
