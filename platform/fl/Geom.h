// Points, rectangles and 2D affine matrices of the display list.
#pragma once

#include <algorithm>
#include <cmath>

namespace fl {

// Holds the display list's plain geometry values, with no shared state: each operation returns a
// new value and leaves its operands alone. A Matrix maps a Point, or a Rectangle by way of its
// four corners, from an object's own space into the space around it, and inverted() leads back.
// Rectangles with no width or height count as empty, and the operations that combine or transform
// them test for that first.
struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rectangle {
  double x = 0, y = 0, width = 0, height = 0;

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool contains(double px, double py) const {
    // Half-open: the left and top edges are inside, the right and bottom ones are not, so two
    // rectangles side by side never both claim a point on their shared edge.
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  // The smallest rectangle holding both (an empty one counts as nothing).
  Rectangle united(const Rectangle& o) const {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return o;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  Rectangle intersection(const Rectangle& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Rectangles that only touch share no area and give the zero rectangle: x from 0 to 10 and
    // from 10 to 20 yield l = 10, r = 10.
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

// | a c tx |
// | b d ty |
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  Point apply(const Point& p) const { return apply(p.x, p.y); }
  // this * m: m applies first, then this.
  Matrix operator*(const Matrix& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
  }
  double determinant() const { return a * d - b * c; }
  Matrix inverted() const {
    double det = determinant();
    // A matrix that flattens the plane has no inverse; this result sends each point to (-tx, -ty)
    // instead of dividing by zero.
    if (det == 0) return {0, 0, 0, 0, -tx, -ty};
    // With a = 2, d = 4, tx = 10, ty = 20 the determinant is 8 and the inverse has a = 0.5, d =
    // 0.25, tx = -5, ty = -5; x = 2 maps to 14 and back to 2.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  // Bounds of a rectangle after the transformation.
  Rectangle transformRect(const Rectangle& r) const {
    if (r.isEmpty()) return {};
    Point p[4] = {apply(r.x, r.y), apply(r.right(), r.y), apply(r.x, r.bottom()),
                  apply(r.right(), r.bottom())};
    // Rotation or a negative scale can make any corner the leftmost or topmost, so the extremes
    // are taken over all four.
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (const auto& q : p) {
      l = std::min(l, q.x), t = std::min(t, q.y), rr = std::max(rr, q.x), bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace fl
