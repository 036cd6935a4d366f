// 4 x 4 matrices of the GPU context. A matrix maps column vectors (v' = M v), stored row-major: m[r * 4 + c]
// is row r, column c, so the translation sits in m[3], m[7] and m[11]. A new matrix is the identity.
//
// append(lhs) makes this lhs x this: lhs applies after what the matrix did so far, and so do the
// appendRotation and appendTranslation shorthands. Rotations are in degrees, about an axis through the
// origin, counter-clockwise when the axis points at the viewer (about Z: x' = x cos - y sin).
//
// PerspectiveMatrix3D::perspectiveFieldOfViewLH makes a left-handed perspective: the eye looks along +z,
// w takes the depth, and z / w runs 0 at the near plane to 1 at the far plane.
// MatrixUtil::convertTo3D gives a 2D matrix its 3D form: x and y mapped as in 2D, z and w kept.
#pragma once

#include <array>
#include <cstddef>

#include "fl/Geom.h"

namespace gpu {

struct Vector3D {
  double x = 0, y = 0, z = 0;
  static const Vector3D X_AXIS, Y_AXIS, Z_AXIS;
};

struct Matrix3D {
  std::array<double, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  double operator[](size_t i) const { return m[i]; }
  double& operator[](size_t i) { return m[i]; }

  void identity() { *this = Matrix3D{}; }
  void append(const Matrix3D& lhs);
  void appendTranslation(double x, double y, double z);
  // A zero axis leaves the matrix as it is.
  void appendRotation(double degrees, const Vector3D& axis);
  // (x, y, z, w) -> M (x, y, z, w).
  std::array<double, 4> transform(double x, double y, double z, double w = 1) const;
};

struct PerspectiveMatrix3D : Matrix3D {
  // fieldOfViewY in radians; aspectRatio = width / height.
  void perspectiveFieldOfViewLH(double fieldOfViewY, double aspectRatio, double zNear, double zFar);
};

namespace MatrixUtil {
Matrix3D convertTo3D(const fl::Matrix& matrix);
}

}  // namespace gpu
