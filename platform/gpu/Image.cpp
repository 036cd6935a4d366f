#include "gpu/Image.h"

#include "fl/Render.h"

namespace gpu {

const rt::ClassInfo& Quad::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<Quad>("starling.display.Quad", &DisplayObject::cls())
                                     .prop("color", &Quad::color, &Quad::setColor);
  return c;
}

void Quad::render(cairo_t* cr, const Matrix& m, double alpha) const {
  fl::Renderer::setMatrix(cr, m);
  cairo_set_source_rgba(cr, ((color_ >> 16) & 0xFF) / 255.0, ((color_ >> 8) & 0xFF) / 255.0,
                        (color_ & 0xFF) / 255.0, alpha);
  cairo_rectangle(cr, 0, 0, w_, h_);
  cairo_fill(cr);
}

const rt::ClassInfo& Image::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<Image>("starling.display.Image", &Quad::cls())
                                     .prop("smoothing", &Image::smoothing, &Image::setSmoothing);
  return c;
}

Image::Image(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) { readjustSize(); }

void Image::setTexture(std::shared_ptr<Texture> t) {
  if (t == texture_) return;
  texture_ = std::move(t);
  readjustSize();
}

void Image::readjustSize() {
  if (texture_) setSize(texture_->width(), texture_->height());
}

void Image::render(cairo_t* cr, const Matrix& m, double alpha) const {
  if (!texture_) return;
  fl::Renderer::setMatrix(cr, m);
  if (color() == 0xFFFFFF) {
    texture_->draw(cr, alpha, smoothing_);
    return;
  }
  // A colour other than white multiplies the texture's colours.
  cairo_surface_t* s = texture_->copyPixels(color());
  if (!s) return;
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), smoothing_ ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, texture_->width(), texture_->height());
  fl::Renderer::fillWithAlpha(cr, alpha);
  cairo_surface_destroy(s);
}

}  // namespace gpu
