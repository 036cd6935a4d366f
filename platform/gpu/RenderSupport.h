// What an object's GPU drawing needs of the frame: the model-view matrix (local -> the target's
// pixels), the projection onto the target, the pending quad batch and the draw-count statistic.
// Objects of the scene graph draw with cairo at once, so no quad batch is ever pending; an object that
// draws through the GPU context flushes it all the same and counts its draw call.
#pragma once

#include <cairo.h>

#include "fl/Geom.h"
#include "gpu/Context3D.h"

namespace gpu {

class RenderSupport {
 public:
  RenderSupport() = default;
  // A support for drawing into cr with m (local -> cr's device): the projection covers the pixels of
  // cr's target, and the count goes to the current engine's statistic.
  static RenderSupport forCairo(cairo_t* cr, const fl::Matrix& m);

  const fl::Matrix& modelViewMatrix() const { return modelView_; }
  void setModelViewMatrix(const fl::Matrix& m) { modelView_ = m; }
  void scaleMatrix(double sx, double sy) { modelView_ = modelView_ * fl::Matrix::scaling(sx, sy); }
  // Maps the rectangle onto clip space (-1..1, y up).
  void setOrthographicProjection(double x, double y, double width, double height);
  // Projection x model-view, row-major (clip = m x (x, y, 0, 1)).
  Matrix3D mvpMatrix3D() const;

  void finishQuadBatch() {}
  void raiseDrawCount(int n = 1) {
    drawCount_ += n;
    if (sink_) *sink_ += n;
  }
  int drawCount() const { return drawCount_; }
  cairo_t* cairo() const { return cr_; }

 private:
  fl::Matrix modelView_;
  double px_ = 0, py_ = 0, pw_ = 1, ph_ = 1;
  int drawCount_ = 0;
  int* sink_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace gpu
