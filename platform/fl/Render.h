// Drawing of the display list with cairo. The cairo context keeps the identity transform; every object
// sets the matrix it needs (local -> device) while it draws.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "fl/DisplayObject.h"

namespace fl {

// Below this determinant a transform squeezes the object flat: it covers nothing, cannot be inverted, and
// cairo would refuse it. Such an object is not drawn.
inline constexpr double kMinDrawnDeterminant = 1e-9;
bool drawableTransform(const Matrix& m);

// A run of siblings drawn through a context of their own on cr's target, with cr's matrix, clip,
// operator, source and antialiasing: whatever cairo refuses while one sibling draws stays in that context
// (the next sibling gets a fresh one), so cr is never left in an error state. A clip cairo cannot list as
// rectangles (a mask's shape) leaves the siblings drawing straight into cr.
class SiblingContext {
 public:
  explicit SiblingContext(cairo_t* cr);
  ~SiblingContext();
  SiblingContext(const SiblingContext&) = delete;
  SiblingContext& operator=(const SiblingContext&) = delete;
  // Where the next sibling draws.
  cairo_t* get() const { return own_ ? own_ : parent_; }
  // After a sibling: the status cairo gave its drawing (success, or the refusal, after which a fresh
  // context stands ready).
  cairo_status_t settle();
  // Whether a device rectangle may show: it meets the clip (always, when the clip is not a list of
  // rectangles).
  bool mayShow(const Rectangle& device) const;

 private:
  cairo_t* open() const;
  cairo_t* parent_;
  cairo_rectangle_list_t* clip_ = nullptr;
  cairo_t* own_ = nullptr;
};

struct RenderState {
  // Global (stage) coordinates -> device: masks that sit on the display list are placed with it.
  Matrix globalToDevice;
};

struct Renderer {
  // Draws obj (with its own transform applied after parent) and its subtree.
  static void render(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& parent,
                     double alpha);
  // Draws obj's content and subtree with m as its complete transform (filters included); ownAlpha
  // false leaves the object's own alpha out (drawing into bitmap data). A transform that is not
  // drawableTransform() draws nothing.
  static void renderAt(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha,
                       bool ownAlpha = true);
  // Draws a run of siblings, each as render() would, through a SiblingContext: a child cairo refuses
  // is logged (once) and the others still draw.
  static void renderChildren(RenderState& rs, cairo_t* cr,
                             const std::vector<std::shared_ptr<DisplayObject>>& kids, const Matrix& m,
                             double alpha);
  // Sets cairo's matrix (the helper every drawContent uses).
  static void setMatrix(cairo_t* cr, const Matrix& m);
  // Fills the current path with the current source at alpha (a plain fill when opaque); the path
  // is consumed.
  static void fillWithAlpha(cairo_t* cr, double alpha);
  // Adds the shape of obj and its subtree to the current path (clip of a mask).
  static void addShape(cairo_t* cr, const DisplayObject& obj, const Matrix& m);
};

}  // namespace fl
