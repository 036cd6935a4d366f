// The graphics extension's triangle fan and its texture material.
//
// A fan holds vertices (x, y, u, v, r, g, b, a) in its own points; the first is the centre, and the
// triangles are (0, i, i + 1) for every later pair. Under a texture material each triangle is filled
// with the texture through the one affine map between its points and its texture coordinates, as
// images with moved texture coordinates draw. Texture coordinates are those of the texture's base
// (0..1 across the whole picture the texture was cut from), as the GPU samples them: a region adds
// no offset of its own. The material's colour multiplies the texture's colours; vertex colours are
// kept but not drawn. Without a texture material, or with its texture disposed, the fan draws
// nothing. A triangle with a coordinate that is not a finite number draws nothing either, and such
// vertices stay out of the bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gpu/DisplayObject.h"
#include "gpu/Texture.h"

namespace gpu {

class TextureMaterial {
 public:
  explicit TextureMaterial(std::shared_ptr<Texture> texture, uint32_t color = 0xFFFFFF)
      : texture_(std::move(texture)), color_(color & 0xFFFFFF) {}
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  uint32_t color() const { return color_; }

 private:
  std::shared_ptr<Texture> texture_;
  uint32_t color_;
};

class TriangleFan : public DisplayObject {
 public:
  struct Vertex {
    double x, y, u, v, r, g, b, a;
  };

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  void addVertex(double x, double y, double u = 0, double v = 0, double r = 1, double g = 1, double b = 1,
                 double a = 1);
  void clear() {
    if (!vertices_.empty()) pictureChanged();
    vertices_.clear();
  }
  const std::vector<Vertex>& vertices() const { return vertices_; }

  const std::shared_ptr<TextureMaterial>& material() const { return material_; }
  void setMaterial(std::shared_ptr<TextureMaterial> m) { changePicture(material_, std::move(m)); }

  Rectangle localBounds() const override;
  void render(cairo_t* cr, const Matrix& m, double alpha) const override;

 private:
  std::vector<Vertex> vertices_;
  std::shared_ptr<TextureMaterial> material_;
};

}  // namespace gpu
