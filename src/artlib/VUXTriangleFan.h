// The "comp_trifan" component: a textured polygon drawn as a triangle fan. The texture comes from the
// image that is the first child of the component's content sprite (the image itself is not shown);
// the editable property "pointList" outlines the polygon as comma-separated x,y pairs in the fan's
// own points, the centre first. Texture coordinates are the points divided by the size of the
// picture the texture was cut from (its own size for a whole texture), with no offset: right for a
// whole texture and for a region at its picture's top-left corner. Without a point list the fan
// shows the texture's rectangle; a point list set before any texture is kept and applied when one
// comes. A trailing odd number is ignored.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "artlib/ISwfComponent.h"
#include "gpu/Image.h"
#include "gpu/TriangleFan.h"

class VUXTriangleFan : public gpu::TriangleFan, public ISwfComponent {
 public:
  std::string componentName() const override { return name(); }
  void setComponentName(const std::string& n) override { setName(n); }
  void initialization(const std::shared_ptr<SwfSprite>& componetContent) override;
  rt::Value editableProperties() const override;
  // A record without "pointList" (or with null there) sets no point list.
  void setEditableProperties(const rt::Value& properties) override;

  // Null when none was set.
  const std::optional<std::string>& pointList() const { return _pointList; }
  void setPointList(std::optional<std::string> value);
  const std::shared_ptr<gpu::Texture>& texture() const { return _texture; }
  void setTexture(std::shared_ptr<gpu::Texture> value);
  double filterAlpha() const { return _filterAlpha; }
  // Also gives a blur filter in the filter slot (a glow) the uniform colour at this alpha.
  void setFilterAlpha(double value);

  const std::shared_ptr<gpu::Image>& image() const { return _image; }

 private:
  // The texture's rectangle as four vertices.
  void _initVertex();

  std::shared_ptr<gpu::Image> _image;
  std::shared_ptr<gpu::Texture> _texture;
  std::optional<std::string> _pointList;
  double _filterAlpha = std::numeric_limits<double>::quiet_NaN();
  uint32_t _filtercolor = 0xffcc00;
};
