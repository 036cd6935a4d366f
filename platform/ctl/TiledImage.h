// A texture repeated to fill a size (setSize; at first the texture's size), from the top-left corner.
// textureScale scales the tiles; smoothing "none" keeps their seams sharp. A tint (white at first)
// multiplies the colours, as an image's colour does. The texture belongs to its store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gpu/DisplayObject.h"
#include "gpu/Texture.h"

namespace ctl {

class TiledImage : public gpu::DisplayObject {
 public:
  explicit TiledImage(std::shared_ptr<gpu::Texture> texture, double textureScale = 1);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::shared_ptr<gpu::Texture>& texture() const { return texture_; }
  double textureScale() const { return textureScale_; }
  const std::string& smoothing() const { return smoothing_; }
  void setSmoothing(const std::string& s) { changePicture(smoothing_, s); }
  uint32_t color() const { return color_; }
  void setColor(uint32_t c) { changePicture(color_, c & 0xFFFFFF); }

  void setSize(double w, double h) {
    changePicture(w_, w);
    changePicture(h_, h);
  }
  double width() const override { return w_ * scaleX(); }
  void setWidth(double w) override { changePicture(w_, w); }
  double height() const override { return h_ * scaleY(); }
  void setHeight(double h) override { changePicture(h_, h); }

  gpu::Rectangle localBounds() const override { return {0, 0, w_, h_}; }
  std::optional<gpu::Rectangle> drawnBounds(const gpu::Matrix& m) const override {
    return m.transformRect(localBounds());
  }
  void render(cairo_t* cr, const gpu::Matrix& m, double alpha) const override;

 private:
  std::shared_ptr<gpu::Texture> texture_;
  double textureScale_;
  std::string smoothing_ = "bilinear";
  uint32_t color_ = 0xFFFFFF;
  double w_ = 0, h_ = 0;
};

}  // namespace ctl
