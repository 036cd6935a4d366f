/*
 * Records vector drawing commands and replays them with cairo. Each command is appended as a
 * segment to the open path, which carries its own fill and a copy of the line style in force;
 * adding one discards the cached bounds and tells the owner. Drawing, point tests and mask
 * outlines replay the list through the same trace(), so they agree on geometry. Shape and Sprite
 * draw by delegating to their graphics, and Sprite can also send point tests to another object.
 */
#include "fl/Sprite.h"

#include <cmath>
#include <numbers>

#include "fl/Bitmap.h"
#include "fl/FrameRecord.h"
#include "fl/Render.h"

namespace fl {

namespace {

// A scratch context for point-in-path tests.
cairo_t* scratch() {
  // One context is made on first use and kept for the life of the process. A single pixel is
  // enough because cairo's in-fill and in-stroke tests ignore surface size and clip. Callers share
  // its state, so each must set the matrix and start a new path.
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  static cairo_t* cr = cairo_create(s);
  return cr;
}

void rgba(cairo_t* cr, uint32_t color, double alpha) {
  // Splits 0xRRGGBB into fractions: 0xFF8000 gives 1.0, about 0.502 and 0.
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                        (color & 0xFF) / 255.0, alpha);
}

}  // namespace

// ---------------------------------------------------------------- Graphics

void Graphics::clear() {
  // Asked before the list is emptied; clearing graphics that hold no paths changes no picture and
  // tells nobody.
  if (owner_ && !paths_.empty()) owner_->pictureChanged();
  paths_.clear();
  open_ = false;
  // A negative width means no line, while 0 is a hairline, so the reset value must stay below
  // zero.
  lineWidth_ = -1;
  bounds_.reset();
}

void Graphics::beginFill(uint32_t color, double alpha) {
  // A fill always starts a path of its own, so what was drawn before keeps its earlier fill.
  paths_.emplace_back();
  Path& p = paths_.back();
  p.fill = Path::Fill::Solid;
  p.color = color & 0xFFFFFF;
  p.alpha = std::clamp(alpha, 0.0, 1.0);
  takeLine(p);
  open_ = true;
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, std::optional<Matrix> matrix, bool repeat,
                               bool smooth) {
  paths_.emplace_back();
  Path& p = paths_.back();
  // Without a bitmap the path has no fill, but it still collects segments and can be stroked.
  p.fill = bitmap ? Path::Fill::Bitmap : Path::Fill::None;
  p.bitmap = std::move(bitmap);
  p.bitmapMatrix = matrix.value_or(Matrix());
  p.repeat = repeat, p.smooth = smooth;
  takeLine(p);
  open_ = true;
}

// Only closes the path. The next command finds none open, and current() starts another.
void Graphics::endFill() { open_ = false; }

// Copied by value, so a later lineStyle() cannot restyle paths already drawn.
void Graphics::takeLine(Path& p) const {
  p.lineWidth = lineWidth_, p.lineColor = lineColor_, p.lineAlpha = lineAlpha_;
  p.caps = caps_, p.joints = joints_, p.miterLimit = miterLimit_;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool pixelHinting,
                         const std::string& scaleMode, const std::string& caps, const std::string& joints,
                         double miterLimit) {
  (void)pixelHinting;
  (void)scaleMode;
  // A thickness that is not a number turns the line off.
  lineWidth_ = std::isfinite(thickness) ? thickness : -1;
  lineColor_ = color & 0xFFFFFF;
  lineAlpha_ = alpha;
  // These codes are read back in draw(): for caps 1 is round and 2 square, for joints 1 is round,
  // 2 bevel and 3 miter. Any other text becomes 0, which draws as a butt cap or a miter join.
  caps_ = caps == "round" ? 1 : caps == "square" ? 2 : 0;
  joints_ = joints == "round" ? 1 : joints == "bevel" ? 2 : joints == "miter" ? 3 : 0;
  miterLimit_ = std::isfinite(miterLimit) ? std::clamp(miterLimit, 1.0, 255.0) : 3;
  // The new line applies to what is drawn from now on.
  if (open_ && !paths_.empty() && !paths_.back().segs.empty()) {
    // One path has one line style, so a change in the middle of a fill splits it. The copy keeps
    // the fill and drops the segments: a red rectangle, a new line style and a second rectangle
    // give two red paths with different outlines.
    Path copy = paths_.back();
    copy.segs.clear();
    takeLine(copy);
    paths_.push_back(std::move(copy));
  } else if (open_ && !paths_.empty()) {
    // Nothing has been drawn in the open path yet, so it is restyled in place and no empty path is
    // left behind.
    takeLine(paths_.back());
  }
}

// The reference points into paths_ and is good only until another path is added.
Graphics::Path& Graphics::current() {
  if (!open_ || paths_.empty()) {
    paths_.emplace_back();
    Path& p = paths_.back();
    takeLine(p);
    open_ = true;
  }
  return paths_.back();
}

void Graphics::add(Op op, std::initializer_list<double> v) {
  // A segment has room for six values, so no command may pass more; slots it does not fill stay 0.
  Seg s{op, {0, 0, 0, 0, 0, 0}};
  size_t i = 0;
  // Infinite or NaN coordinates become 0, since cairo would refuse them and stay in an error
  // state.
  for (double d : v) s.v[i++] = std::isfinite(d) ? d : 0;
  current().segs.push_back(s);
  bounds_.reset();
  if (owner_) owner_->pictureChanged();
}

void Graphics::moveTo(double x, double y) { add(Op::Move, {x, y}); }
void Graphics::lineTo(double x, double y) { add(Op::Line, {x, y}); }
void Graphics::curveTo(double cx, double cy, double x, double y) { add(Op::Curve, {cx, cy, x, y}); }
void Graphics::drawRect(double x, double y, double w, double h) { add(Op::Rect, {x, y, w, h}); }
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
  // Without a usable ellipse height the corners are circular, taking the width's value.
  if (!std::isfinite(eh)) eh = ew;
  add(Op::RoundRect, {x, y, w, h, ew, eh});
}
// Stored as its enclosing box: centre 50,40 with radius 10 becomes 40,30,20,20, and bounds() and
// trace() need no separate circle case.
void Graphics::drawCircle(double x, double y, double r) { add(Op::Ellipse, {x - r, y - r, 2 * r, 2 * r}); }
void Graphics::drawEllipse(double x, double y, double w, double h) { add(Op::Ellipse, {x, y, w, h}); }

// Appends to the current path under the matrix cr has at the time; starting a new path and
// choosing the matrix are the caller's part. It paints nothing.
void Graphics::trace(cairo_t* cr, const Path& p) {
  double lx = 0, ly = 0;  // the pen, for quadratic curves
  for (const Seg& s : p.segs) {
    const double* v = s.v;
    switch (s.op) {
      case Op::Move:
        cairo_move_to(cr, v[0], v[1]);
        lx = v[0], ly = v[1];
        break;
      case Op::Line:
        // With no current point cairo_line_to would act as a move and the segment would be lost. A
        // path that opens with a line therefore starts at the pen, 0,0 at first.
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, lx, ly);
        cairo_line_to(cr, v[0], v[1]);
        lx = v[0], ly = v[1];
        break;
      case Op::Curve: {
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, lx, ly);
        // cairo has only cubic curves. A quadratic one becomes the same curve when both control
        // points lie two thirds of the way from its ends to its control point: from 0,0 by 30,60
        // to 60,0 they are 20,40 and 40,40.
        double c1x = lx + 2.0 / 3 * (v[0] - lx), c1y = ly + 2.0 / 3 * (v[1] - ly);
        double c2x = v[2] + 2.0 / 3 * (v[0] - v[2]), c2y = v[3] + 2.0 / 3 * (v[1] - v[3]);
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, v[2], v[3]);
        lx = v[2], ly = v[3];
        break;
      }
      case Op::Rect:
        cairo_rectangle(cr, v[0], v[1], v[2], v[3]);
        break;
      case Op::RoundRect: {
        double x = v[0], y = v[1], w = v[2], h = v[3];
        // The arguments are full ellipse sizes, so they are halved, and capped at half the side so
        // that opposite corners cannot overlap. On a width of 100, 30 gives a radius of 15 and 300
        // gives 50.
        double rx = std::min(std::abs(v[4]) / 2, std::abs(w) / 2),
               ry = std::min(std::abs(v[5]) / 2, std::abs(h) / 2);
        if (rx <= 0 || ry <= 0) {
          cairo_rectangle(cr, x, y, w, h);
          break;
        }
        // Keeps the first arc from being joined by a line to whatever was drawn before. The four
        // quarter arcs run from the top right round to the top left, and cairo draws the straight
        // sides between them by itself.
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x + w - rx, y + ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, -std::numbers::pi / 2, 0);
        // The scaling is undone before anything is stroked, so the corners become elliptical but
        // the pen does not.
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, x + w - rx, y + h - ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, std::numbers::pi / 2);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, x + rx, y + h - ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, std::numbers::pi / 2, std::numbers::pi);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, x + rx, y + ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, std::numbers::pi, 3 * std::numbers::pi / 2);
        cairo_restore(cr);
        cairo_close_path(cr);
        break;
      }
      case Op::Ellipse: {
        double w = v[2], h = v[3];
        // Scaling by zero would put the context into an error state, so a flat ellipse adds
        // nothing.
        if (w == 0 || h == 0) break;
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, v[0] + w / 2, v[1] + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        cairo_close_path(cr);
        break;
      }
    }
  }
}

Rectangle Graphics::bounds() const {
  // The cached box is valid until add() or clear() drops it.
  if (bounds_) return *bounds_;
  Rectangle r;
  bool any = false;
  auto addPoint = [&](double x, double y) {
    // The first point sets the box; growing from the default rectangle instead would pull 0,0 into
    // every result.
    if (!any) {
      r = {x, y, 0, 0};
      any = true;
      return;
    }
    double l = std::min(r.x, x), t = std::min(r.y, y);
    r = {l, t, std::max(r.right(), x) - l, std::max(r.bottom(), y) - t};
  };
  for (const Path& p : paths_) {
    double half = p.lineWidth > 0 ? p.lineWidth / 2 : 0;
    double lx = 0, ly = 0;
    auto pt = [&](double x, double y) {
      addPoint(x - half, y - half);
      addPoint(x + half, y + half);
    };
    for (const Seg& s : p.segs) {
      const double* v = s.v;
      switch (s.op) {
        case Op::Move:
          // A move alone does not widen the box; its point counts once a line or curve leaves from
          // it.
          lx = v[0], ly = v[1];
          break;
        case Op::Line:
          pt(lx, ly), pt(v[0], v[1]);
          lx = v[0], ly = v[1];
          break;
        case Op::Curve:
          // A curve stays within the triangle of its ends and control point, so including all
          // three encloses it, sometimes with room to spare.
          pt(lx, ly), pt(v[0], v[1]), pt(v[2], v[3]);
          lx = v[2], ly = v[3];
          break;
        case Op::Rect:
        case Op::RoundRect:
        case Op::Ellipse:
          // Two opposite corners suffice, also for negative sizes, because addPoint takes the
          // minimum and maximum.
          pt(v[0], v[1]), pt(v[0] + v[2], v[1] + v[3]);
          break;
      }
    }
  }
  bounds_ = r;
  return r;
}

bool Graphics::hit(double x, double y) const {
  if (paths_.empty()) return false;
  // A cheap test that spares tracing for most distant points; the edges themselves count as
  // inside.
  Rectangle b = bounds();
  if (x < b.x || y < b.y || x > b.right() || y > b.bottom()) return false;
  cairo_t* cr = scratch();
  cairo_identity_matrix(cr);
  for (const Path& p : paths_) {
    cairo_new_path(cr);
    trace(cr, p);
    bool in = false;
    // The fill's alpha is not consulted, so a fully transparent fill can still be hit although
    // draw() leaves it out.
    if (p.fill != Path::Fill::None) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      in = cairo_in_fill(cr, x, y);
    }
    if (!in && p.lineWidth >= 0) {
      // Gives hairlines and very thin lines a width of at least one local unit for the test.
      cairo_set_line_width(cr, std::max(p.lineWidth, 1.0));
      in = cairo_in_stroke(cr, x, y);
    }
    if (in) {
      cairo_new_path(cr);
      return true;
    }
  }
  cairo_new_path(cr);
  return false;
}

void Graphics::addPath(cairo_t* cr, const Matrix& m) const {
  Renderer::setMatrix(cr, m);
  // Only filled paths count towards a mask; lines contribute nothing. The points are transformed
  // as they are added, so the path keeps its place after the matrix is reset.
  for (const Path& p : paths_)
    if (p.fill != Path::Fill::None) trace(cr, p);
  cairo_identity_matrix(cr);
}

void Graphics::draw(cairo_t* cr, const Matrix& m, double alpha) const {
  if (paths_.empty()) return;
  Renderer::setMatrix(cr, m);
  for (const Path& p : paths_) {
    if (p.segs.empty()) continue;
    cairo_new_path(cr);
    trace(cr, p);
    // Even-odd filling, as in hit(), makes the overlap of two rectangles in the same path a hole.
    if (p.fill == Path::Fill::Solid && p.alpha > 0) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      rgba(cr, p.color, p.alpha * alpha);
      FrameRecord::fill(cr);
      // The path is preserved because the line below is stroked along it.
      cairo_fill_preserve(cr);
    } else if (p.fill == Path::Fill::Bitmap && p.bitmap && p.bitmap->surface()) {
      cairo_pattern_t* pat = cairo_pattern_create_for_surface(p.bitmap->surface());
      // cairo's pattern matrix runs from drawing space to bitmap pixels, the opposite of
      // bitmapMatrix. With a bitmap scaled by 2 the inverse is 0.5, so x = 20 reads pixel column
      // 10.
      Matrix inv = p.bitmapMatrix.inverted();
      cairo_matrix_t cm{inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
      cairo_pattern_set_matrix(pat, &cm);
      // Without repeat the edge pixels are stretched over the rest of the shape.
      cairo_pattern_set_extend(pat, p.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(pat, p.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
      // cairo fixes the pattern to the matrix in force at this call, so it must come while m is
      // set. The context takes its own reference, which lets the pattern be released below.
      cairo_set_source(cr, pat);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      FrameRecord::fill(cr, alpha);
      if (alpha >= 1) {
        cairo_fill_preserve(cr);
      } else {
        // A pattern source has no alpha argument of its own, so the shape becomes a temporary clip
        // and the bitmap is painted through it; the restore removes the clip and the preserved
        // path remains for the line.
        cairo_save(cr);
        cairo_clip_preserve(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
      }
      cairo_pattern_destroy(pat);
    }
    if (p.lineWidth >= 0 && p.lineAlpha > 0) {
      // A hairline (0) is one device pixel wide.
      if (p.lineWidth == 0) {
        // The path is already in device coordinates, so only the pen is affected: one pixel wide
        // at any scale of the object.
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 1);
      } else {
        cairo_set_line_width(cr, p.lineWidth);
      }
      cairo_set_line_cap(cr, p.caps == 1 ? CAIRO_LINE_CAP_ROUND : p.caps == 2 ? CAIRO_LINE_CAP_SQUARE
                                                                              : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, p.joints == 1 ? CAIRO_LINE_JOIN_ROUND : p.joints == 2 ? CAIRO_LINE_JOIN_BEVEL
                                                                                  : CAIRO_LINE_JOIN_MITER);
      // The recorded limit counts only when a miter join was asked for by name; otherwise it is
      // cairo's default of 10.
      cairo_set_miter_limit(cr, p.joints == 3 ? p.miterLimit : 10);
      rgba(cr, p.lineColor, p.lineAlpha * alpha);
      FrameRecord::stroke(cr);
      cairo_stroke_preserve(cr);
      // The hairline branch left the identity matrix, and the next path has to be traced under m
      // again.
      Renderer::setMatrix(cr, m);
    }
    cairo_new_path(cr);
  }
  cairo_identity_matrix(cr);
}

// ---------------------------------------------------------------- Shape, Sprite

const rt::ClassInfo& Shape::cls() {
  // Built on the first call and shared from then on; the parent's description is fetched at that
  // moment, so no order of start-up between classes is needed.
  static const rt::ClassInfo c = rt::ClassInfo::make<Shape>("flash.display.Shape", &DisplayObject::cls());
  return c;
}

void Shape::drawContent(RenderState&, cairo_t* cr, const Matrix& m, double alpha) const {
  graphics_.draw(cr, m, alpha);
}

const rt::ClassInfo& Sprite::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Sprite>("flash.display.Sprite", &DisplayObjectContainer::cls())
          .prop("buttonMode", &Sprite::buttonMode, &Sprite::setButtonMode)
          .prop("useHandCursor", &Sprite::useHandCursor, &Sprite::setUseHandCursor);
  return c;
}

void Sprite::drawContent(RenderState&, cairo_t* cr, const Matrix& m, double alpha) const {
  graphics_.draw(cr, m, alpha);
}

bool Sprite::hitArea(double x, double y) const {
  // The reference is weak, so a hit area that no longer exists, or was never set, falls back to
  // the sprite's own shape.
  auto area = hitArea_.lock();
  if (!area) return hitOwn(x, y);
  // The point arrives in this sprite's coordinates, goes up to global ones and then down into the
  // area's, so the two objects need not share a parent.
  Point l = area->globalToLocal(concatenatedMatrix().apply(x, y));
  if (area->hitOwn(l.x, l.y)) return true;
  if (auto kids = area->childList())
    for (const auto& c : *kids) {
      if (c->matrix().determinant() == 0) continue;  // scaled to nothing: covers no point
      // Each child is asked in its own coordinates, which takes the inverse of its matrix; the
      // first child that covers the point settles the answer.
      Point cl = c->matrix().inverted().apply(l.x, l.y);
      if (c->hitShape(cl.x, cl.y)) return true;
    }
  return false;
}

}  // namespace fl
