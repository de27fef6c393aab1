#pragma once
// A 4x4 transformation matrix. Elements are named mRC (row R, column C) and stored column by
// column; points are column vectors (M * p).

#include <string>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace engine {

struct Matrix4x4 {
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

  static Matrix4x4 zero() { return {}; }
  static Matrix4x4 identity();
  static Matrix4x4 Translate(const Vector3& v);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& v);
  // Translation * rotation * scale.
  static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
  // OpenGL-style projections: view space looks down -z and depth maps to [-1, 1].
  static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }

  // Element by row and column 0..3; throws base::IndexOutOfRange otherwise.
  float operator()(int row, int column) const;
  float& operator()(int row, int column);
  // Element by index 0..15, column by column.
  float operator[](int index) const;
  float& operator[](int index);

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, const Vector4& column);
  void SetRow(int index, const Vector4& row);

  Matrix4x4 inverse() const;  // all zero for a singular matrix
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;

  // Full projective transform of a point (divides by w).
  Vector3 MultiplyPoint(const Vector3& point) const;
  // Affine transform of a point (the bottom row is ignored).
  Vector3 MultiplyPoint3x4(const Vector3& point) const;
  // Transform of a direction (no translation).
  Vector3 MultiplyVector(const Vector3& vector) const;

  std::string ToString() const;

  friend Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
  friend Vector4 operator*(const Matrix4x4& lhs, const Vector4& v);
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
  friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

}  // namespace engine
