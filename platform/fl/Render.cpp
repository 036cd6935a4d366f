/*
 * Walks the display list and draws each object with cairo, multiplying matrices and alpha on the
 * way down. render() places an object under its parent and renderAt() chooses between direct
 * drawing and a detour through a temporary image for filters; both routes meet in drawPlain, which
 * clips, draws the object's content and then hands its children to renderChildren, and so back to
 * render(). Siblings share a context that is replaced after a refusal. Between steps the context's
 * matrix is identity, and code that sets another one puts it back.
 */
#include "fl/Render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "fl/Filters.h"
#include "fl/FrameRecord.h"
#include "fl/SymbolLibrary.h"

namespace fl {

// The absolute value lets mirrored objects, whose determinant is negative, through. A scale of
// 0.001 both ways gives 1e-6 and is drawn; 0.00001 both ways gives 1e-10 and is not.
bool drawableTransform(const Matrix& m) {
  double det = m.determinant();
  return std::isfinite(det) && std::fabs(det) >= kMinDrawnDeterminant && std::isfinite(m.tx) &&
         std::isfinite(m.ty);
}

SiblingContext::SiblingContext(cairo_t* cr) : parent_(cr) {
  // With a parent already in error both pointers stay null, so get() hands out the parent itself.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
  // Listed in device space: the rectangles stay rectangles whatever cr's matrix.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  clip_ = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  // Not only a failure: cairo also answers this way for a clip that is not made of rectangles.
  // Without a list the clip cannot be rebuilt, so no own context is opened.
  if (clip_->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(clip_);
    clip_ = nullptr;
    return;
  }
  own_ = open();
}

SiblingContext::~SiblingContext() {
  if (own_) cairo_destroy(own_);
  if (clip_) cairo_rectangle_list_destroy(clip_);
}

// Needs clip_ to be set. It copies the parent's state as it is now, so a replacement opened by
// settle() starts from the same state as the first one.
cairo_t* SiblingContext::open() const {
  cairo_t* c = cairo_create(cairo_get_group_target(parent_));
  cairo_new_path(c);
  for (int i = 0; i < clip_->num_rectangles; ++i) {
    const auto& r = clip_->rectangles[i];
    cairo_rectangle(c, r.x, r.y, r.width, r.height);
  }
  // The rectangles are added while the new context's matrix is still identity, matching the space
  // they were listed in. An empty list leaves an empty path, and clipping to that shows nothing,
  // as in the parent.
  cairo_clip(c);
  cairo_matrix_t m;
  cairo_get_matrix(parent_, &m);
  cairo_set_matrix(c, &m);
  cairo_set_operator(c, cairo_get_operator(parent_));
  cairo_set_source(c, cairo_get_source(parent_));
  cairo_set_antialias(c, cairo_get_antialias(parent_));
  cairo_set_fill_rule(c, cairo_get_fill_rule(parent_));
  cairo_set_tolerance(c, cairo_get_tolerance(parent_));
  return c;
}

bool SiblingContext::mayShow(const Rectangle& device) const {
  if (!clip_) return true;
  for (int i = 0; i < clip_->num_rectangles; ++i) {
    const auto& r = clip_->rectangles[i];
    // The comparisons are strict, so rectangles that merely share an edge do not meet: one ending
    // at x = 10 misses a clip starting at 10.
    if (device.x < r.x + r.width && r.x < device.x + device.width && device.y < r.y + r.height &&
        r.y < device.y + device.height)
      return true;
  }
  return false;
}

// A cairo error is permanent for its context, so the only way on is a new one. When the siblings
// draw straight into the parent, the status is reported but nothing can be renewed.
cairo_status_t SiblingContext::settle() {
  cairo_status_t status = cairo_status(get());
  if (status != CAIRO_STATUS_SUCCESS && own_) {
    cairo_destroy(own_);
    own_ = open();
  }
  return status;
}

namespace {

// One line for the first object cairo refuses; later refusals are the same fault again.
void reportRefused(const DisplayObject& obj, cairo_status_t status) {
  static std::atomic<bool> told{false};
  // The exchange is atomic, so of several threads arriving together only one writes the line.
  if (told.exchange(true)) return;
  libraryLog("drawing: cairo refused " + obj.classInfo().name() +
             (obj.name().empty() ? "" : " \"" + obj.name() + "\"") + " (" + cairo_status_to_string(status) +
             "); the rest of the frame is drawn without it");
}

}  // namespace

void Renderer::renderChildren(RenderState& rs, cairo_t* cr,
                              const std::vector<std::shared_ptr<DisplayObject>>& kids, const Matrix& m,
                              double alpha) {
  SiblingContext siblings(cr);
  for (const auto& c : kids) {
    render(rs, siblings.get(), *c, m, alpha);
    // Has to run after each child, or a refusal would silence all the siblings that follow.
    cairo_status_t status = siblings.settle();
    if (status != CAIRO_STATUS_SUCCESS) reportRefused(*c, status);
  }
}

void Renderer::setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_set_matrix(cr, &cm);
}

void Renderer::addShape(cairo_t* cr, const DisplayObject& obj, const Matrix& m) {
  if (!obj.visible() || !drawableTransform(m)) return;
  if (obj.scrollRect()) {
    const auto& r = *obj.scrollRect();
    // cairo transforms points as they are added, so the rectangle keeps its place when the matrix
    // goes back to identity. The scroll rectangle stands for the whole subtree, whose children are
    // not visited.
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
  // An object on the list is placed by its own ancestors, however far it is from the object it
  // masks.
  if (mask.parent() || mask.stage()) return rs.globalToDevice * mask.concatenatedMatrix();
  Matrix parentDevice = maskedObject * masked.matrix().inverted();
  return parentDevice * mask.matrix();
}

void drawFiltered(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha);

void drawPlain(RenderState& rs, cairo_t* cr, const DisplayObject& obj, Matrix m, double alpha) {
  // Saving is needed only when a clip is added, since a clip can be widened again only by
  // restoring.
  bool clipped = obj.mask() || obj.scrollRect();
  if (clipped) {
    cairo_save(cr);
    if (obj.scrollRect()) {
      const auto& r = *obj.scrollRect();
      Renderer::setMatrix(cr, m);
      cairo_rectangle(cr, 0, 0, r.width, r.height);
      cairo_identity_matrix(cr);
      cairo_clip(cr);
      // Moves the scrolled corner to the object's origin: with r.x = 30, content at local x 30
      // appears at 0. It comes after the clip, which stays at the origin while the content moves.
      m = m * Matrix::translation(-r.x, -r.y);
    }
    if (const auto& mask = obj.mask()) {
      // Drops whatever path is pending, which would otherwise join the mask's outline.
      cairo_new_path(cr);
      Renderer::addShape(cr, *mask, maskMatrix(rs, *mask, m, obj));
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr);
    }
  }
  obj.drawContent(rs, cr, m, alpha);
  // A snapshot is not needed: drawing never changes the tree.
  if (auto kids = obj.childList()) Renderer::renderChildren(rs, cr, *kids, m, alpha);
  if (clipped) cairo_restore(cr);
}

void drawFiltered(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha) {
  int pad = 0;
  // Paddings add up because each filter works on the previous one's result: two filters of 4 and 6
  // pixels can spread 10.
  for (const auto& f : obj.drawnFilters()) pad += f ? f->padding() : 0;
  Rectangle b = obj.boundsIn(m);
  if (b.isEmpty()) return;
  double cx1, cy1, cx2, cy2;
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  // The extra pixel makes up for rounding the origin down. With b.x = 10.6, a width of 20 and no
  // padding, the area starts at 10; 20 pixels would end at 30, short of the edge at 30.6.
  Rectangle area{std::floor(b.x) - pad, std::floor(b.y) - pad, std::ceil(b.width) + 2.0 * pad + 1,
                 std::ceil(b.height) + 2.0 * pad + 1};
  // Keep the blur margin around what is visible so that edges glow as they would uncut.
  Rectangle visible{cx1 - pad, cy1 - pad, cx2 - cx1 + 2.0 * pad, cy2 - cy1 + 2.0 * pad};
  // Limits the temporary image to what can show, so a huge object does not need a huge surface.
  area = area.intersection(visible);
  if (area.isEmpty()) return;
  int w = int(area.width), h = int(area.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* sub = cairo_create(s);
  Matrix shift = Matrix::translation(-area.x, -area.y);
  // Masks on the display list are placed through globalToDevice, so it must be shifted by the same
  // amount as the object.
  RenderState subState{shift * rs.globalToDevice};
  // Drawn opaque, with alpha applied once when the result is painted, so overlapping children do
  // not show through each other. Mask and scroll rectangle act here, before the filters, which
  // therefore work on the clipped outline.
  drawPlain(subState, sub, obj, shift * m, 1.0);
  cairo_destroy(sub);
  // The filters read and write the pixels directly, so cairo must finish first and be told of the
  // changes afterwards.
  cairo_surface_flush(s);
  PixelBuffer px{cairo_image_surface_get_data(s), w, h, cairo_image_surface_get_stride(s)};
  for (const auto& f : obj.drawnFilters())
    if (f) f->apply(px);
  cairo_surface_mark_dirty(s);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, s, area.x, area.y);
  FrameRecord::paint(cr, alpha);
  cairo_paint_with_alpha(cr, alpha);
  cairo_surface_destroy(s);
}

}  // namespace

void Renderer::fillWithAlpha(cairo_t* cr, double alpha) {
  // Told before drawing, while the path is still there.
  FrameRecord::fill(cr, alpha);
  if (alpha >= 1) {
    cairo_fill(cr);
    return;
  }
  cairo_save(cr);
  // cairo_clip consumes the path just as cairo_fill does, and the restore brings back the clip but
  // not the path, so both branches end without one.
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void Renderer::renderAt(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha,
                        bool ownAlpha) {
  if (ownAlpha) alpha *= obj.alpha();
  // Tested after the object's own alpha is multiplied in, so a fully transparent object skips its
  // whole subtree, filters included.
  if (alpha <= 0 || !drawableTransform(m)) return;
  if (!obj.drawnFilters().empty()) {
    drawFiltered(rs, cr, obj, m, alpha);
    return;
  }
  drawPlain(rs, cr, obj, m, alpha);
}

}  // namespace fl
