// A record of what one frame drew on its target, primitive by primitive, for a plain cairo program to
// draw again (the drawing benchmarks compare the two). While a FrameRecord lives, the drawing code of
// both trees reports each primitive that reaches the recorded surface just before it draws it:
//   picture  a fill or paint whose source is a surface (its pattern matrix, alpha and clip),
//   path     a fill or stroke with a colour or gradient,
//   text     a line of a text layout.
// Draws into other surfaces (filters, caches, groups) are the renderer's own work and are left out;
// their result shows as a picture when it is put on the target. The software GPU context's triangles
// (particle emitters) are written into the pixels and not recorded.
//
//   fl::FrameRecord record(surface);
//   engine->render(cr);                  // recorded
//   record.replay(plainCr);               // the same primitives with plain cairo calls
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

typedef struct _PangoLayoutLine PangoLayoutLine;

namespace fl {

class FrameRecord {
 public:
  enum class Kind { Picture, Path, Text };
  enum class Op { Fill, Paint, Stroke, Text };

  // Records the draws that reach target until it goes (one record at a time: a second is refused and
  // records nothing).
  explicit FrameRecord(cairo_surface_t* target);
  ~FrameRecord();
  FrameRecord(const FrameRecord&) = delete;
  FrameRecord& operator=(const FrameRecord&) = delete;

  // Drops what was recorded so far (the next frame starts a fresh list).
  void clear();
  size_t size() const { return items_.size(); }
  size_t count(Kind kind) const;
  // Draws the recorded primitives into cr (identity matrix, no clip), in order.
  void replay(cairo_t* cr) const;

  // The drawing code's hooks: cr's current path (or, for paint, the clip) is about to be filled with
  // cr's source at alpha, stroked, or painted; or line is about to be shown at cr's current point.
  // Each is a no-op unless a record is active.
  static void fill(cairo_t* cr, double alpha = 1) {
    if (active_) active_->add(cr, Op::Fill, alpha, nullptr);
  }
  static void stroke(cairo_t* cr) {
    if (active_) active_->add(cr, Op::Stroke, 1, nullptr);
  }
  static void paint(cairo_t* cr, double alpha = 1) {
    if (active_) active_->add(cr, Op::Paint, alpha, nullptr);
  }
  static void text(cairo_t* cr, PangoLayoutLine* line) {
    if (active_) active_->add(cr, Op::Text, 1, line);
  }

 private:
  struct Item;
  void add(cairo_t* cr, Op op, double alpha, PangoLayoutLine* line);

  static inline FrameRecord* active_ = nullptr;
  cairo_surface_t* target_;
  bool own_ = false;
  std::vector<Item*> items_;
};

}  // namespace fl
