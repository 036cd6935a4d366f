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
  texture_->draw(cr, alpha, smoothing_);
}

}  // namespace gpu
