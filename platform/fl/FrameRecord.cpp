/*
 * Takes a snapshot of each primitive that is about to reach one cairo surface, and can later draw
 * the list again into another context. The static hooks pass draws to the single active record,
 * where add() filters them and stores the graphics state with its own copies or references.
 * replay() restores that state item by item, in the order recorded. The record owns its items and
 * frees them in clear(), which the destructor also calls.
 */
#include "fl/FrameRecord.h"

#include <pango/pangocairo.h>

namespace fl {

// One recorded draw with the state it needs. Path and text members are filled in only for the
// operations that use them, and the item releases whatever it holds.
struct FrameRecord::Item {
  Op op;
  Kind kind;
  double alpha;
  cairo_matrix_t ctm;
  cairo_path_t* path = nullptr;       // user space (fill, stroke)
  cairo_pattern_t* source = nullptr;  // an own copy (the drawing code reuses and changes its patterns)
  cairo_operator_t op_ = CAIRO_OPERATOR_OVER;
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
  cairo_fill_rule_t fillRule = CAIRO_FILL_RULE_WINDING;
  double lineWidth = 1;
  std::vector<cairo_rectangle_t> clip;  // device space; empty with clipped false: none
  bool clipped = false;
  double x = 0, y = 0;                 // text: the current point
  PangoLayout* layout = nullptr;       // text: the line's layout, held
  PangoLayoutLine* line = nullptr;     // text: held

  ~Item() {
    // The pointers are tested because a paint has neither path nor line, and a line may have come
    // without a layout.
    if (path) cairo_path_destroy(path);
    if (source) cairo_pattern_destroy(source);
    if (line) pango_layout_line_unref(line);
    if (layout) g_object_unref(layout);
  }
};

namespace {

// A copy of a pattern as it stands (its matrix, filter and extend; a surface is shared, not copied).
cairo_pattern_t* copyPattern(cairo_pattern_t* p) {
  cairo_pattern_t* out = nullptr;
  switch (cairo_pattern_get_type(p)) {
    case CAIRO_PATTERN_TYPE_SOLID: {
      double r, g, b, a;
      cairo_pattern_get_rgba(p, &r, &g, &b, &a);
      // A plain colour looks the same under every matrix, filter and extend, so those needn't be
      // copied.
      return cairo_pattern_create_rgba(r, g, b, a);
    }
    case CAIRO_PATTERN_TYPE_SURFACE: {
      cairo_surface_t* s = nullptr;
      // The surface is only borrowed here; the new pattern takes its own reference to it.
      cairo_pattern_get_surface(p, &s);
      out = cairo_pattern_create_for_surface(s);
      break;
    }
    case CAIRO_PATTERN_TYPE_LINEAR: {
      double x0, y0, x1, y1;
      cairo_pattern_get_linear_points(p, &x0, &y0, &x1, &y1);
      out = cairo_pattern_create_linear(x0, y0, x1, y1);
      break;
    }
    case CAIRO_PATTERN_TYPE_RADIAL: {
      double x0, y0, r0, x1, y1, r1;
      cairo_pattern_get_radial_circles(p, &x0, &y0, &r0, &x1, &y1, &r1);
      out = cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1);
      break;
    }
    default:
      // Other pattern types are shared by reference, which still gives the item one reference to
      // release.
      return cairo_pattern_reference(p);
  }
  int stops = 0;
  // For a surface pattern this call reports an error instead of a count, so the loop runs for
  // gradients only.
  if (cairo_pattern_get_color_stop_count(p, &stops) == CAIRO_STATUS_SUCCESS)
    for (int i = 0; i < stops; ++i) {
      double o, r, g, b, a;
      cairo_pattern_get_color_stop_rgba(p, i, &o, &r, &g, &b, &a);
      cairo_pattern_add_color_stop_rgba(out, o, r, g, b, a);
    }
  cairo_matrix_t m;
  cairo_pattern_get_matrix(p, &m);
  cairo_pattern_set_matrix(out, &m);
  cairo_pattern_set_filter(out, cairo_pattern_get_filter(p));
  cairo_pattern_set_extend(out, cairo_pattern_get_extend(p));
  return out;
}

}  // namespace

FrameRecord::FrameRecord(cairo_surface_t* target) : target_(target) {
  // A second record leaves active_ alone and own_ false, so the hooks keep feeding the first and
  // the second's destructor doesn't switch it off.
  if (active_) return;
  active_ = this;
  own_ = true;
}

FrameRecord::~FrameRecord() {
  clear();
  if (own_) active_ = nullptr;
}

void FrameRecord::clear() {
  for (Item* i : items_) delete i;
  items_.clear();
}

size_t FrameRecord::count(Kind kind) const {
  size_t n = 0;
  for (const Item* i : items_) n += i->kind == kind;
  return n;
}

void FrameRecord::add(cairo_t* cr, Op op, double alpha, PangoLayoutLine* line) {
  // Inside a pushed group the group target is a different surface, so such draws are skipped until
  // the group's result is painted onto the target.
  if (cairo_get_group_target(cr) != target_ || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
  auto* item = new Item;
  item->op = op;
  item->alpha = alpha;
  cairo_get_matrix(cr, &item->ctm);
  cairo_pattern_t* source = cairo_get_source(cr);
  item->source = copyPattern(source);
  // Text is decided first, so a line filled from a surface still counts as text.
  item->kind = op == Op::Text ? Kind::Text
               : cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_SURFACE ? Kind::Picture
                                                                               : Kind::Path;
  item->op_ = cairo_get_operator(cr);
  item->antialias = cairo_get_antialias(cr);
  item->fillRule = cairo_get_fill_rule(cr);
  item->lineWidth = cairo_get_line_width(cr);
  if (op == Op::Fill || op == Op::Stroke) item->path = cairo_copy_path(cr);
  if (op == Op::Text) {
    cairo_get_current_point(cr, &item->x, &item->y);
    item->line = pango_layout_line_ref(line);
    if (line->layout) item->layout = PANGO_LAYOUT(g_object_ref(line->layout));
  }
  cairo_save(cr);
  // The clip list comes back in user space, so the identity matrix makes it device space. Save and
  // restore give the caller its matrix back, and its current path, which the coming draw still
  // needs, isn't touched by them.
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  if (clip->status == CAIRO_STATUS_SUCCESS) {
    // An empty list with clipped set means that everything was clipped away, and replay then draws
    // nothing for the item.
    item->clip.assign(clip->rectangles, clip->rectangles + clip->num_rectangles);
    item->clipped = true;
  } else {
    // A clip that is no list of rectangles (a mask's shape): its extents.
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    item->clip.push_back({x1, y1, x2 - x1, y2 - y1});
    item->clipped = true;
  }
  cairo_rectangle_list_destroy(clip);
  cairo_restore(cr);
  items_.push_back(item);
}

void FrameRecord::replay(cairo_t* cr) const {
  for (const Item* i : items_) {
    // Clips can only shrink, so each item gets its own save and restore, or its clip would also
    // cut the items after it.
    cairo_save(cr);
    if (i->clipped) {
      cairo_identity_matrix(cr);
      cairo_new_path(cr);
      for (const auto& r : i->clip) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
      cairo_clip(cr);
    }
    // The matrix comes after the device-space clip but before the source and path: cairo fixes a
    // source to the user space in force when it is set, and the path and text position were stored
    // in user space.
    cairo_set_matrix(cr, &i->ctm);
    cairo_set_operator(cr, i->op_);
    cairo_set_antialias(cr, i->antialias);
    cairo_set_fill_rule(cr, i->fillRule);
    cairo_set_source(cr, i->source);
    switch (i->op) {
      case Op::Fill:
        cairo_new_path(cr);
        cairo_append_path(cr, i->path);
        if (i->alpha >= 1) {
          cairo_fill(cr);
        } else {
          // cairo_fill takes no alpha, so a translucent fill clips to the path and paints the
          // source through it.
          cairo_clip(cr);
          cairo_paint_with_alpha(cr, i->alpha);
        }
        break;
      case Op::Stroke:
        cairo_new_path(cr);
        cairo_append_path(cr, i->path);
        cairo_set_line_width(cr, i->lineWidth);
        cairo_stroke(cr);
        break;
      case Op::Paint:
        cairo_paint_with_alpha(cr, i->alpha);
        break;
      case Op::Text:
        cairo_move_to(cr, i->x, i->y);
        pango_cairo_show_layout_line(cr, i->line);
        break;
    }
    cairo_restore(cr);
  }
}

}  // namespace fl
