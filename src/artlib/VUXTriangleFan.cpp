/*
 * Builds the vertices of a textured fan from a point list or, without one, from the texture's
 * rectangle. Setting the texture or the point list rebuilds the vertices, because texture
 * coordinates depend on both. Initialization takes the texture from the content's first child, and
 * the editable properties carry the point list in and out.
 */
#include "artlib/VUXTriangleFan.h"

#include <vector>

#include "artlib/SwfSprite.h"

namespace {

// The size texture coordinates divide by: that of the picture a region was cut from, else its own.
void baseSize(const gpu::Texture& texture, double& w, double& h) {
  const gpu::Texture& of = texture.parent() ? *texture.parent() : texture;
  w = of.width(), h = of.height();
}

}  // namespace

// Empty content, or a first child that is not an image, leaves the current texture and vertices as
// they were.
void VUXTriangleFan::initialization(const std::shared_ptr<SwfSprite>& componetContent) {
  if (!componetContent || componetContent->numChildren() < 1) return;
  _image = std::dynamic_pointer_cast<gpu::Image>(componetContent->getChildAt(0));
  if (_image) setTexture(_image->texture());
}

rt::Value VUXTriangleFan::editableProperties() const {
  return rt::Value::object({{"pointList", _pointList ? rt::Value(*_pointList) : rt::Value(nullptr)}});
}

void VUXTriangleFan::setEditableProperties(const rt::Value& properties) {
  rt::Value v = properties["pointList"];
  setPointList(v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString()));
}

void VUXTriangleFan::setPointList(std::optional<std::string> value) {
  _pointList = std::move(value);
  if (!_texture) return;
  if (!_pointList || _pointList->empty()) {
    _initVertex();
    return;
  }
  clear();
  double W, H;
  baseSize(*_texture, W, H);
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t comma = _pointList->find(',', from);
    parts.push_back(_pointList->substr(from, comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // "0,0,10,5,7" gives the points (0,0) and (10,5), and the 7 is dropped. On a picture of 100 by
  // 50 the second point gets the texture coordinates 0.1, 0.1.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    double x = rt::Value(parts[i]).toNumber(), y = rt::Value(parts[i + 1]).toNumber();
    addVertex(x, y, x / W, y / H, 1, 1, 1, 1);
  }
}

void VUXTriangleFan::setTexture(std::shared_ptr<gpu::Texture> value) {
  _texture = std::move(value);
  setMaterial(std::make_shared<gpu::TextureMaterial>(_texture, 0xffffff));
  // The stored list is applied again because its texture coordinates were divided by the former
  // picture's size.
  setPointList(_pointList);
}

void VUXTriangleFan::setFilterAlpha(double value) {
  // Kept even when no blur is set; a filter put in the slot later does not get it until the next
  // call.
  _filterAlpha = value;
  // Only a blur itself: the colour-matrix filter shares the slot's type but blurs nothing.
  const auto& f = filter();
  if (f && &f->classInfo() == &gpu::BlurFilter::cls()) f->setUniformColor(true, _filtercolor, _filterAlpha);
}

void VUXTriangleFan::_initVertex() {
  if (!_texture) return;
  clear();
  double w = _texture->width(), h = _texture->height(), W, H;
  baseSize(*_texture, W, H);
  // The corners run around the rectangle from the top left. A 50 by 20 region of a 100 by 80
  // picture reaches the texture coordinates 0.5 and 0.25.
  addVertex(0, 0, 0, 0, 1, 1, 1, 1);
  addVertex(w, 0, w / W, 0, 1, 1, 1, 1);
  addVertex(w, h, w / W, h / H, 1, 1, 1, 1);
  addVertex(0, h, 0, h / H, 1, 1, 1, 1);
}
