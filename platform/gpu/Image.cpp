/*
 * Draws coloured rectangles and textured images through cairo, in local coordinates under the
 * matrix passed in. An image first works out textureArea(), the part of its rectangle that the
 * texture's pixels cover, then either draws the texture scaled into it or, with changed texture
 * coordinates, maps it as two triangles. The bounds methods use the same area, so they agree with
 * what render covers.
 */
#include "gpu/Image.h"

#include "fl/FrameRecord.h"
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
  // This comes before cairo_fill, which clears the current path.
  fl::FrameRecord::fill(cr);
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
  // A texture set after a null one counts as first again and resizes the image.
  bool first = !texture_;
  texture_ = std::move(t);
  pictureChanged();
  if (first) readjustSize();
}

void Image::setTexCoords(int vertexID, const Point& coords) {
  if (vertexID >= 0 && vertexID < 4) changePicture(texCoords_[vertexID], coords);
}

Point Image::getTexCoords(int vertexID) const {
  return vertexID >= 0 && vertexID < 4 ? texCoords_[vertexID] : Point{0, 0};
}

bool Image::plainTexCoords() const {
  static const Point plain[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // The comparison is exact, so even a tiny offset sends render down the triangle path.
  for (int i = 0; i < 4; ++i)
    if (texCoords_[i].x != plain[i].x || texCoords_[i].y != plain[i].y) return false;
  return true;
}

namespace {
// The frame of a trimmed region, when it has one with an area.
const fl::Rectangle* frameOf(const Texture& t) {
  const auto& f = t.frame();
  return f && f->width > 0 && f->height > 0 ? &*f : nullptr;
}
}  // namespace

void Image::readjustSize() {
  if (!texture_) return;
  if (const auto* f = frameOf(*texture_))
    setSize(f->width, f->height);
  else
    setSize(texture_->width(), texture_->height());
}

Rectangle Image::textureArea() const {
  Rectangle size = localBounds();
  const auto* f = texture_ ? frameOf(*texture_) : nullptr;
  if (!f) return size;
  // Scales the frame to the image, then places the trimmed pixels in it. With a frame of x -10, y
  // -5, 100 by 50, a texture of 80 by 40 and an image of 200 by 50, sx is 2 and sy is 1, giving
  // the area (20, 5, 160, 40).
  double sx = size.width / f->width, sy = size.height / f->height;
  return {-f->x * sx, -f->y * sy, texture_->width() * sx, texture_->height() * sy};
}

std::optional<Rectangle> Image::drawnBounds(const Matrix& m) const {
  return m.transformRect(localBounds().united(textureArea()));
}

Rectangle Image::damageBoundsIn(const Matrix& m) const {
  return boundsIn(m).united(m.transformRect(textureArea()));
}

void Image::render(cairo_t* cr, const Matrix& m, double alpha) const {
  if (!texture_) return;
  fl::Renderer::setMatrix(cr, m);
  Rectangle size = textureArea();
  if (size.width <= 0 || size.height <= 0) return;
  if (plainTexCoords()) {
    double tw = texture_->width(), th = texture_->height();
    if (tw <= 0 || th <= 0) return;
    // The offset is in image units, so it must be applied before the scale to texture pixels.
    if (size.x != 0 || size.y != 0) cairo_translate(cr, size.x, size.y);
    if (tw != size.width || th != size.height) cairo_scale(cr, size.width / tw, size.height / th);
    if (color() == 0xFFFFFF) {
      texture_->draw(cr, alpha, smoothing_);
      return;
    }
    // A colour other than white multiplies the texture's colours.
    cairo_surface_t* s = texture_->copyPixels(color());
    if (!s) return;
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(cr), smoothing_ ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, tw, th);
    fl::Renderer::fillWithAlpha(cr, alpha);
    // Drops this function's reference; the context's source pattern holds its own.
    cairo_surface_destroy(s);
    return;
  }
  // Corners follow the vertex order of texCoords_, so both arrays share indices; the two triangles
  // meet along the diagonal from vertex 1 to vertex 2.
  Point corner[4] = {{size.x, size.y}, {size.right(), size.y}, {size.x, size.bottom()}, {size.right(), size.bottom()}};
  texture_->drawTriangle(cr, {corner[0], corner[1], corner[2]}, {texCoords_[0], texCoords_[1], texCoords_[2]},
                         alpha, smoothing_, color());
  texture_->drawTriangle(cr, {corner[1], corner[3], corner[2]}, {texCoords_[1], texCoords_[3], texCoords_[2]},
                         alpha, smoothing_, color());
}

}  // namespace gpu
