#include "fl/Render.h"

#include <algorithm>
#include <cmath>

#include "fl/Filters.h"

namespace fl {

void Renderer::setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_set_matrix(cr, &cm);
}

void Renderer::addShape(cairo_t* cr, const DisplayObject& obj, const Matrix& m) {
  if (!obj.visible()) return;
  if (obj.scrollRect()) {
    const auto& r = *obj.scrollRect();
    setMatrix(cr, m);
    cairo_rectangle(cr, 0, 0, r.width, r.height);
    cairo_identity_matrix(cr);
    return;
  }
  obj.addOwnPath(cr, m);
  if (auto kids = obj.childList())
    for (const auto& c : *kids)
      if (!c->isMask()) addShape(cr, *c, m * c->matrix());
}

void Renderer::render(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& parent,
                      double alpha) {
  if (!obj.visible() || obj.isMask()) return;
  renderAt(rs, cr, obj, parent * obj.matrix(), alpha);
}

namespace {

// The device matrix of a mask: its place on the display list, or beside the masked object when it is
// not on the list.
Matrix maskMatrix(const RenderState& rs, const DisplayObject& mask, const Matrix& maskedObject,
                  const DisplayObject& masked) {
  if (mask.parent() || mask.stage()) return rs.globalToDevice * mask.concatenatedMatrix();
  Matrix parentDevice = maskedObject * masked.matrix().inverted();
  return parentDevice * mask.matrix();
}

void drawFiltered(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha);

void drawPlain(RenderState& rs, cairo_t* cr, const DisplayObject& obj, Matrix m, double alpha) {
  bool clipped = obj.mask() || obj.scrollRect();
  if (clipped) {
    cairo_save(cr);
    if (obj.scrollRect()) {
      const auto& r = *obj.scrollRect();
      Renderer::setMatrix(cr, m);
      cairo_rectangle(cr, 0, 0, r.width, r.height);
      cairo_identity_matrix(cr);
      cairo_clip(cr);
      m = m * Matrix::translation(-r.x, -r.y);
    }
    if (const auto& mask = obj.mask()) {
      cairo_new_path(cr);
      Renderer::addShape(cr, *mask, maskMatrix(rs, *mask, m, obj));
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr);
    }
  }
  obj.drawContent(rs, cr, m, alpha);
  if (auto kids = obj.childList()) {
    // A snapshot is not needed: drawing never changes the tree.
    for (const auto& c : *kids) Renderer::render(rs, cr, *c, m, alpha);
  }
  if (clipped) cairo_restore(cr);
}

void drawFiltered(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha) {
  int pad = 0;
  for (const auto& f : obj.filters()) pad += f ? f->padding() : 0;
  Rectangle b = obj.boundsIn(m);
  if (b.isEmpty()) return;
  double cx1, cy1, cx2, cy2;
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  Rectangle area{std::floor(b.x) - pad, std::floor(b.y) - pad, std::ceil(b.width) + 2.0 * pad + 1,
                 std::ceil(b.height) + 2.0 * pad + 1};
  // Keep the blur margin around what is visible so that edges glow as they would uncut.
  Rectangle visible{cx1 - pad, cy1 - pad, cx2 - cx1 + 2.0 * pad, cy2 - cy1 + 2.0 * pad};
  area = area.intersection(visible);
  if (area.isEmpty()) return;
  int w = int(area.width), h = int(area.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* sub = cairo_create(s);
  Matrix shift = Matrix::translation(-area.x, -area.y);
  RenderState subState{shift * rs.globalToDevice};
  drawPlain(subState, sub, obj, shift * m, 1.0);
  cairo_destroy(sub);
  cairo_surface_flush(s);
  PixelBuffer px{cairo_image_surface_get_data(s), w, h, cairo_image_surface_get_stride(s)};
  for (const auto& f : obj.filters())
    if (f) f->apply(px);
  cairo_surface_mark_dirty(s);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, s, area.x, area.y);
  cairo_paint_with_alpha(cr, alpha);
  cairo_surface_destroy(s);
}

}  // namespace

void Renderer::fillWithAlpha(cairo_t* cr, double alpha) {
  if (alpha >= 1) {
    cairo_fill(cr);
    return;
  }
  cairo_save(cr);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void Renderer::renderAt(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha,
                        bool ownAlpha) {
  if (ownAlpha) alpha *= obj.alpha();
  if (alpha <= 0) return;
  if (!obj.filters().empty()) {
    drawFiltered(rs, cr, obj, m, alpha);
    return;
  }
  drawPlain(rs, cr, obj, m, alpha);
}

}  // namespace fl
