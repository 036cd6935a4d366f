// Drawing of the display list with cairo. The cairo context keeps the identity transform; every object
// sets the matrix it needs (local -> device) while it draws.
#pragma once

#include <cairo.h>

#include "fl/DisplayObject.h"

namespace fl {

struct RenderState {
  // Global (stage) coordinates -> device: masks that sit on the display list are placed with it.
  Matrix globalToDevice;
};

struct Renderer {
  // Draws obj (with its own transform applied after parent) and its subtree.
  static void render(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& parent,
                     double alpha);
  // Draws obj's content and subtree with m as its complete transform (filters included); ownAlpha
  // false leaves the object's own alpha out (drawing into bitmap data).
  static void renderAt(RenderState& rs, cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha,
                       bool ownAlpha = true);
  // Sets cairo's matrix (the helper every drawContent uses).
  static void setMatrix(cairo_t* cr, const Matrix& m);
  // Fills the current path with the current source at alpha (a plain fill when opaque); the path
  // is consumed.
  static void fillWithAlpha(cairo_t* cr, double alpha);
  // Adds the shape of obj and its subtree to the current path (clip of a mask).
  static void addShape(cairo_t* cr, const DisplayObject& obj, const Matrix& m);
};

}  // namespace fl
