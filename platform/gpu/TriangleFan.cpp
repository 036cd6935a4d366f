/*
 * Collects a fan's vertices as given and tests them for finite values only when bounds or drawing
 * need them, handing each good triangle to the base texture of the material.
 */
#include "gpu/TriangleFan.h"

#include <algorithm>
#include <cmath>

#include "fl/Render.h"

namespace gpu {

namespace {

bool finite(const TriangleFan::Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

}  // namespace

const rt::ClassInfo& TriangleFan::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<TriangleFan>("starling.display.graphics.TriangleFan", &DisplayObject::cls());
  return c;
}

void TriangleFan::addVertex(double x, double y, double u, double v, double r, double g, double b, double a) {
  vertices_.push_back({x, y, u, v, r, g, b, a});
  pictureChanged();
}

Rectangle TriangleFan::localBounds() const {
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  for (const auto& p : vertices_) {
    if (!finite(p)) continue;
    // The first finite vertex seeds the box, so that the origin is not drawn into it: (2, 3) and
    // (5, 7) give {2, 3, 3, 4}.
    if (!any) {
      left = right = p.x, top = bottom = p.y, any = true;
      continue;
    }
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  return any ? Rectangle{left, top, right - left, bottom - top} : Rectangle{};
}

void TriangleFan::render(cairo_t* cr, const Matrix& m, double alpha) const {
  if (!material_ || !material_->texture() || vertices_.size() < 3) return;
  const Texture& base = material_->texture()->base();
  if (base.disposed()) return;
  fl::Renderer::setMatrix(cr, m);
  const Vertex& c = vertices_[0];
  // The centre belongs to every triangle, so a bad one leaves nothing to draw.
  if (!finite(c)) return;
  // Five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4); a bad outer vertex drops just the
  // triangles that use it.
  for (size_t i = 1; i + 1 < vertices_.size(); ++i) {
    const Vertex &p = vertices_[i], &q = vertices_[i + 1];
    if (!finite(p) || !finite(q)) continue;
    base.drawTriangle(cr, {{c.x, c.y}, {p.x, p.y}, {q.x, q.y}}, {{c.u, c.v}, {p.u, p.v}, {q.u, q.v}}, alpha,
                      true, material_->color());
  }
}

}  // namespace gpu
