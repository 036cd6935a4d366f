/*
 * Cuts one texture into three rows of three sub-textures and places an image for each at its
 * cell's origin. The images are stored row by row, so index = row * 3 + col, and both size setters
 * pick their column or row by that order.
 */
#include "artlib/SwfScale9Image.h"

#include "rt/Error.h"

const rt::ClassInfo& SwfScale9Image::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<SwfScale9Image>("tqv.starling.display.SwfScale9Image", &gpu::Sprite::cls());
  return c;
}

SwfScale9Image::SwfScale9Image(std::shared_ptr<gpu::Texture> texture, const fl::Rectangle& scale9Grid)
    : _texture(std::move(texture)), _scale9Grid(scale9Grid) {
  if (!_texture) throw rt::Error("Parameter texture must be non-null.", 2007, "TypeError");
  _width = _texture->width();
  _height = _texture->height();
  init();
}

void SwfScale9Image::init() {
  double W = _texture->width(), H = _texture->height();
  double gx = _scale9Grid.x, gy = _scale9Grid.y, gw = _scale9Grid.width, gh = _scale9Grid.height;
  // With W = 100, gx = 20 and gw = 50 the columns start at 0, 20 and 70 and are 20, 50 and 30
  // wide.
  double xs[3] = {0, gx, gx + gw}, ws[3] = {gx, gw, W - gx - gw};
  double ys[3] = {0, gy, gy + gh}, hs[3] = {gy, gh, H - gy - gh};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      auto sub = gpu::Texture::fromTexture(_texture, {xs[col], ys[row], ws[col], hs[row]});
      auto image = std::make_shared<gpu::Image>(sub);
      image->setX(xs[col]);
      image->setY(ys[row]);
      _images.push_back(image);
      addChild(image);
    }
}

void SwfScale9Image::setWidth(double v) {
  _width = v;
  // With side columns of 20 and 30, v = 200 gives c = 150, and the right column moves to x = 170.
  double c = v - _scale9Grid.x - _images[2]->width();
  for (int i : {7, 4, 1}) _images[size_t(i)]->setWidth(c);
  for (int i : {8, 5, 2}) _images[size_t(i)]->setX(c + _scale9Grid.x);
}

void SwfScale9Image::setHeight(double v) {
  _height = v;
  double c = v - _scale9Grid.y - _images[6]->height();
  for (int i : {5, 4, 3}) _images[size_t(i)]->setHeight(c);
  for (int i : {8, 7, 6}) _images[size_t(i)]->setY(c + _scale9Grid.y);
}
