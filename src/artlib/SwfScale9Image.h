// A nine-slice image: nine images on cells of one texture (no copy), the grid rectangle being the
// centre cell. Corners keep their size; writing width stretches the centre column and moves the right
// one, writing height likewise for rows. Sizes are not clamped (a narrow width gives the centre a
// negative width). Reading width or height answers the last value written (at first the texture's).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fl/Geom.h"
#include "gpu/DisplayObject.h"
#include "gpu/Image.h"

class SwfScale9Image : public gpu::Sprite {
 public:
  SwfScale9Image(std::shared_ptr<gpu::Texture> texture, const fl::Rectangle& scale9Grid);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  std::string classLink;
  const std::shared_ptr<gpu::Texture>& texture() const { return _texture; }
  const std::shared_ptr<gpu::Image>& cell(int i) const { return _images[size_t(i)]; }

  double width() const override { return _width; }
  void setWidth(double v) override;
  double height() const override { return _height; }
  void setHeight(double v) override;

 private:
  void init();
  std::shared_ptr<gpu::Texture> _texture;
  fl::Rectangle _scale9Grid;
  std::vector<std::shared_ptr<gpu::Image>> _images;
  double _width = 0, _height = 0;
};
