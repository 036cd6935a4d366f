/*
 * Draws display objects straight into the bitmap behind the texture, through a cairo context made
 * for each call. Drawing and clearing both do nothing once the texture is disposed or has no
 * surface; otherwise they call fl::pixelsChanged before touching pixels and flush the surface
 * afterwards.
 */
#include "gpu/RenderTexture.h"

#include <algorithm>

#include "fl/Bitmap.h"

namespace gpu {

const rt::ClassInfo& RenderTexture::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<RenderTexture>("starling.textures.RenderTexture", &Texture::cls());
  return c;
}

RenderTexture::RenderTexture(int width, int height, bool persistent, double scale, const std::string& format,
                             bool repeat, bool mipMaps)
    : persistent_(persistent) {
  initRoot(std::make_shared<fl::BitmapData>(std::max(1, width), std::max(1, height), true, 0), mipMaps, scale,
           format, repeat);
}

void RenderTexture::draw(const DisplayObject& object, const Matrix* matrix, double alpha,
                         int /*antiAliasing*/) {
  const auto& data = rootData();
  if (disposed() || !data || !data->surface()) return;
  if (!persistent_) clear();
  // The container's drawing applies the object's own transformation after the parent's matrix: a
  // matrix given here stands in for it.
  Matrix parent;
  if (matrix) {
    const Matrix& own = object.transformationMatrix();
    // A singular matrix has no inverse, so nothing is drawn, though a texture that is not
    // persistent has already been cleared.
    if (own.determinant() == 0) return;
    // The object's own matrix cancels out: with own scale 2 and matrix scale 3, parent is 1.5, and
    // 1.5 x 2 gives 3.
    parent = *matrix * own.inverted();
  }
  fl::pixelsChanged();
  cairo_t* cr = cairo_create(data->surface());
  DisplayObjectContainer::drawChild(cr, object, parent, alpha);
  cairo_destroy(cr);
  cairo_surface_flush(data->surface());
}

void RenderTexture::clear() {
  const auto& data = rootData();
  if (disposed() || !data || !data->surface()) return;
  fl::pixelsChanged();
  cairo_t* cr = cairo_create(data->surface());
  // Painting transparency with the default OVER operator would change nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(data->surface());
}

}  // namespace gpu
