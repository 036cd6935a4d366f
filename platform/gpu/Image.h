// Quads (a coloured rectangle) and images (a rectangle showing a texture).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gpu/DisplayObject.h"
#include "gpu/Texture.h"

namespace gpu {

class Quad : public DisplayObject {
 public:
  Quad(double width = 0, double height = 0, uint32_t color = 0xFFFFFF)
      : w_(width), h_(height), color_(color & 0xFFFFFF) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  uint32_t color() const { return color_; }
  void setColor(uint32_t c) { changePicture(color_, c & 0xFFFFFF); }

  Rectangle localBounds() const override { return {0, 0, w_, h_}; }
  void render(cairo_t* cr, const Matrix& m, double alpha) const override;
  std::optional<Rectangle> drawnBounds(const Matrix& m) const override { return m.transformRect(localBounds()); }

 protected:
  void setSize(double w, double h) {
    changePicture(w_, w);
    changePicture(h_, h);
  }

 private:
  double w_, h_;
  uint32_t color_;
};

// An image takes the size of its first texture; a texture set later keeps the size (the new texture is
// stretched over it) until readjustSize(). A trimmed atlas region (a texture with a frame) counts as its
// frame's size: its pixels are drawn offset by -frame.x, -frame.y inside the frame, the frame stretched
// over the image as a whole texture would be. A disposed texture leaves the size and draws nothing.
// Texture coordinates, one point a corner (vertex 0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right), are relative to the image's texture (its region, for a texture cut from an atlas): 0 to
// 1 across it by default. Other coordinates draw as two triangles (0, 1, 2) and (1, 3, 2), each through
// one affine map; a new texture keeps them.
// Its colour (white at first) multiplies the texture's colours. An image never disposes its texture:
// the texture's store owns it.
class Image : public Quad {
 public:
  explicit Image(std::shared_ptr<Texture> texture = nullptr);
  // Smoothing by name: "none" draws the nearest pixel, "bilinear" and "trilinear" smooth.
  void setTextureSmoothing(const std::string& mode) { setSmoothing(mode != "none"); }
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void setTexture(std::shared_ptr<Texture> t);
  // Sets the size from the texture's.
  void readjustSize();
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool v) { changePicture(smoothing_, v); }
  // A vertex outside 0..3 is ignored (answered as (0, 0)).
  void setTexCoords(int vertexID, const Point& coords);
  Point getTexCoords(int vertexID) const;

  void render(cairo_t* cr, const Matrix& m, double alpha) const override;
  std::optional<Rectangle> drawnBounds(const Matrix& m) const override;
  Rectangle damageBoundsIn(const Matrix& m) const override;
  // The local rectangle the texture's pixels fill: the whole image, or for a trimmed region its
  // trimmed part within the frame.
  Rectangle textureArea() const;
  // Whether the texture coordinates are the default ones (the whole texture once across).
  bool plainTexCoords() const;

 private:
  std::shared_ptr<Texture> texture_;
  bool smoothing_ = true;
  Point texCoords_[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
};

}  // namespace gpu
