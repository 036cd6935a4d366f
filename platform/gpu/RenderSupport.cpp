/*
 * Derives the model-view and projection from a cairo target, then joins them into one matrix that
 * takes local points to clip space.
 */
#include "gpu/RenderSupport.h"

#include "gpu/Starling.h"

namespace gpu {

RenderSupport RenderSupport::forCairo(cairo_t* cr, const fl::Matrix& m) {
  RenderSupport s;
  s.cr_ = cr;
  double ox = 0, oy = 0, w = 1, h = 1;
  // With no context, or a target that is not an image surface, the projection stays 1 x 1.
  if (cairo_surface_t* target = cr ? cairo_get_group_target(cr) : nullptr) {
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
      w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    }
  }
  // The device offset applies after m.
  s.modelView_ = fl::Matrix::translation(ox, oy) * m;
  s.setOrthographicProjection(0, 0, w, h);
  if (Starling* engine = Starling::current()) s.sink_ = &engine->drawCountStatistic();
  return s;
}

void RenderSupport::setOrthographicProjection(double x, double y, double width, double height) {
  // A side that is not positive becomes 1, since mvpMatrix3D divides by both.
  px_ = x, py_ = y, pw_ = width > 0 ? width : 1, ph_ = height > 0 ? height : 1;
}

Matrix3D RenderSupport::mvpMatrix3D() const {
  // Projection: cx = 2 (x - px) / pw - 1, cy = 1 - 2 (y - py) / ph.
  const fl::Matrix& m = modelView_;
  // For px 0 and pw 200, x = 0 gives -1 and x = 200 gives 1; sy is negative because pixel rows run
  // downwards.
  double sx = 2 / pw_, sy = -2 / ph_, tx = -2 * px_ / pw_ - 1, ty = 2 * py_ / ph_ + 1;
  return {sx * m.a, sx * m.c, 0, sx * m.tx + tx,  //
          sy * m.b, sy * m.d, 0, sy * m.ty + ty,  //
          0,        0,        1, 0,               //
          0,        0,        0, 1};
}

}  // namespace gpu
