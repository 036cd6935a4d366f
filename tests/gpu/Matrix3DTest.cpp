/*
 * Checks the 3D matrix by sending one point through each of a table of matrices. Every case builds
 * its matrix in a function, transforms a four-part point and compares x, y, z and w before any
 * division by w. The cases cover single transforms, the order in which they are appended, a
 * left-handed perspective and 2D matrices in 3D form.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "gpu/Matrix3D.h"

using namespace gpu;

TEST(Matrix3DTest, TransformsAppendInOrderAndProjectLeftHanded) {
  // The cotangent of half the 45 degree field of view, about 2.414. The projection multiplies y by
  // it and puts z into w, so at this z the division by w gives y back unchanged.
  const double depth = 1 / std::tan(std::numbers::pi / 8);
  // Near is 0.1 and far 1000, so z becomes (z - 0.1) * 1000 / 999.9: 0 on the near plane and 1000,
  // equal to w, on the far one. The aspect divides x only.
  auto projection = [](double aspect) {
    PerspectiveMatrix3D p;
    p.perspectiveFieldOfViewLH(std::numbers::pi / 4, aspect, 0.1, 1000);
    return Matrix3D(p);
  };
  struct Case {
    const char* what;
    std::function<Matrix3D()> make;
    std::array<double, 4> in, want;
  } cases[] = {
      {"identity", [] { return Matrix3D{}; }, {1, 2, 3, 1}, {1, 2, 3, 1}},
      {"translation",
       [] {
         Matrix3D m;
         m.appendTranslation(1, 2, 3);
         return m;
       },
       {1, 1, 1, 1},
       {2, 3, 4, 1}},
      {"rotation about Z",
       [] {
         // Rotations take degrees, while the field of view above is in radians. A positive quarter
         // turn about Z takes +x to +y.
         Matrix3D m;
         m.appendRotation(90, Vector3D::Z_AXIS);
         return m;
       },
       {1, 0, 0, 1},
       {0, 1, 0, 1}},
      {"rotation about X",
       [] {
         Matrix3D m;
         m.appendRotation(90, Vector3D::X_AXIS);
         return m;
       },
       {0, 1, 0, 1},
       {0, 0, 1, 1}},
      {"rotation about Y",
       [] {
         Matrix3D m;
         m.appendRotation(90, Vector3D::Y_AXIS);
         return m;
       },
       {0, 0, 1, 1},
       {1, 0, 0, 1}},
      {"rotate, then translate",
       [] {
         // Appended steps act in the order written: (1, 0) turns to (0, 1) and then moves to (10,
         // 1).
         Matrix3D m;
         m.appendRotation(90, Vector3D::Z_AXIS);
         m.appendTranslation(10, 0, 0);
         return m;
       },
       {1, 0, 0, 1},
       {10, 1, 0, 1}},
      {"translate, then rotate",
       [] {
         // The other order moves (1, 0) to (11, 0) first, and the turn then swings it to (0, 11).
         Matrix3D m;
         m.appendTranslation(10, 0, 0);
         m.appendRotation(90, Vector3D::Z_AXIS);
         return m;
       },
       {1, 0, 0, 1},
       {0, 11, 0, 1}},
      {"projection at the one-to-one depth",
       [&] { return projection(1); },
       {1, -1, depth, 1},
       {1 * depth, -1 * depth, (depth - 0.1) * 1000 / 999.9, depth}},
      {"projection: near plane at z 0", [&] { return projection(1); }, {0, 0, 0.1, 1}, {0, 0, 0, 0.1}},
      {"projection: far plane at z = w", [&] { return projection(1); }, {0, 0, 1000, 1}, {0, 0, 1000, 1000}},
      {"projection: aspect 2 halves x",
       [&] { return projection(2); },
       {2, 1, depth, 1},
       {1 * depth, 1 * depth, (depth - 0.1) * 1000 / 999.9, depth}},
      {"2D matrix in 3D form keeps z and w",
       [] {
         // The offsets are multiplied by w, here 2: x is 2 * 1 + 4 * 2 = 10 and y is 3 * 1 + 5 * 2
         // = 13.
         return MatrixUtil::convertTo3D({2, 0, 0, 3, 4, 5});
       },
       {1, 1, 7, 2},
       {10, 13, 7, 2}},
      {"2D form appended after the projection moves the divided point",
       [&] {
         // The shift of 0.5 is multiplied by w, which is depth after the projection, so x is 1.5 *
         // depth and 1.5 once divided.
         Matrix3D m = projection(1);
         m.append(MatrixUtil::convertTo3D({1, 0, 0, 1, 0.5, 0}));
         return m;
       },
       {1, 0, depth, 1},
       {1.5 * depth, 0, (depth - 0.1) * 1000 / 999.9, depth}},
  };
  for (const auto& c : cases) {
    auto got = c.make().transform(c.in[0], c.in[1], c.in[2], c.in[3]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.what << " [" << i << "]";
  }
}
