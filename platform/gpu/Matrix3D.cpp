/*
 * Builds 4 x 4 transforms by multiplying each new step onto the left of the matrix so far. The
 * translation and rotation shorthands fill a fresh identity matrix and hand it to append, which
 * forms the product. The perspective setter overwrites the whole matrix instead, so call it before
 * appending anything that should follow the projection.
 */
#include "gpu/Matrix3D.h"

#include <cmath>
#include <numbers>

namespace gpu {

const Vector3D Vector3D::X_AXIS{1, 0, 0};
const Vector3D Vector3D::Y_AXIS{0, 1, 0};
const Vector3D Vector3D::Z_AXIS{0, 0, 1};

void Matrix3D::append(const Matrix3D& lhs) {
  // The product is gathered apart from m because each output row reads all four old rows; writing
  // in place would feed changed values into later rows.
  std::array<double, 16> out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out[r * 4 + c] += lhs.m[r * 4 + k] * m[k * 4 + c];
  m = out;
}

void Matrix3D::appendTranslation(double x, double y, double z) {
  Matrix3D t;
  t.m[3] = x, t.m[7] = y, t.m[11] = z;
  append(t);
}

void Matrix3D::appendRotation(double degrees, const Vector3D& axis) {
  double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  // The negated test also catches a NaN length.
  if (!(len > 0)) return;
  double x = axis.x / len, y = axis.y / len, z = axis.z / len;
  double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
  // c I + s [k]x + (1 - c) k kT, k the unit axis.
  const double k[3] = {x, y, z}, cross[3][3] = {{0, -z, y}, {z, 0, -x}, {-y, x, 0}};
  Matrix3D r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i * 4 + j] = (i == j ? c : 0) + s * cross[i][j] + t * k[i] * k[j];
  append(r);
}

std::array<double, 4> Matrix3D::transform(double x, double y, double z, double w) const {
  std::array<double, 4> out{};
  for (int r = 0; r < 4; ++r) out[r] = m[r * 4] * x + m[r * 4 + 1] * y + m[r * 4 + 2] * z + m[r * 4 + 3] * w;
  return out;
}

void PerspectiveMatrix3D::perspectiveFieldOfViewLH(double fieldOfViewY, double aspectRatio, double zNear,
                                                   double zFar) {
  double yScale = 1 / std::tan(fieldOfViewY / 2), xScale = yScale / aspectRatio;
  double depth = zFar / (zFar - zNear);
  // With zNear 1 and zFar 101, depth is 1.01: z = 1 gives (1.01 - 1.01) / 1 = 0, and z = 101 gives
  // (102.01 - 1.01) / 101 = 1.
  m = {xScale, 0,      0,     0,               //
       0,      yScale, 0,     0,               //
       0,      0,      depth, -zNear * depth,  //
       0,      0,      1,     0};
}

Matrix3D MatrixUtil::convertTo3D(const fl::Matrix& t) {
  Matrix3D out;
  out.m = {t.a, t.c, 0, t.tx,  //
           t.b, t.d, 0, t.ty,  //
           0,   0,   1, 0,     //
           0,   0,   0, 1};
  return out;
}

}  // namespace gpu
