/*
 * Fills a rectangle of the object's own size with a repeating cairo pattern made from the tinted
 * texture. The pattern and surface are obtained anew on each render and released at its end, so a
 * changed tint or scale needs no cache to be cleared.
 */
#include "ctl/TiledImage.h"

#include "fl/Render.h"

namespace ctl {

const rt::ClassInfo& TiledImage::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<TiledImage>("feathers.display.TiledImage", &gpu::DisplayObject::cls())
          .prop("smoothing", &TiledImage::smoothing, &TiledImage::setSmoothing)
          .prop("color", &TiledImage::color, &TiledImage::setColor);
  return c;
}

TiledImage::TiledImage(std::shared_ptr<gpu::Texture> texture, double textureScale)
    : texture_(std::move(texture)), textureScale_(textureScale > 0 ? textureScale : 1) {
  if (texture_) w_ = texture_->width(), h_ = texture_->height();
}

void TiledImage::render(cairo_t* cr, const gpu::Matrix& m, double alpha) const {
  if (!texture_ || w_ <= 0 || h_ <= 0) return;
  cairo_surface_t* s = texture_->copyPixels(color_);
  if (!s) return;
  fl::Renderer::setMatrix(cr, m);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, smoothing_ == "none" ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_matrix_t pm;
  // A pattern matrix maps drawing space to the texture, hence the inverse: at textureScale 2, x =
  // 100 reads texture position 50, so tiles come out twice as large.
  cairo_matrix_init_scale(&pm, 1 / textureScale_, 1 / textureScale_);
  cairo_pattern_set_matrix(p, &pm);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w_, h_);
  fl::Renderer::fillWithAlpha(cr, alpha);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(s);
}

}  // namespace ctl
