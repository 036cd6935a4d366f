// The "comp_gauge" component: a horizontal gauge that shows the left part of its bar image at its
// natural size. The bar is the first child of the component's content sprite; a ratio below 1 scales
// the gauge across to the ratio and narrows the bar's texture coordinates to the same share, so a
// ratio of 0.25 shows the left quarter of the bar, a quarter as wide. The editable property "ratio" is
// the filled share, kept within 0..1; a value that is not a number changes nothing.
#pragma once

#include <memory>
#include <string>

#include "artlib/ISwfComponent.h"
#include "artlib/SwfSprite.h"
#include "gpu/Image.h"

class Gauge : public SwfSprite, public ISwfComponent {
 public:
  std::string componentName() const override { return name(); }
  void setComponentName(const std::string& n) override { setName(n); }
  // Takes the content sprite's first child as the bar and adds it here; content without an image
  // there is logged and leaves the gauge without a bar.
  void initialization(const std::shared_ptr<SwfSprite>& componetContent) override;
  void update();

  double ratio() const { return _ratio; }
  void setRatio(double value);

  rt::Value editableProperties() const override;
  void setEditableProperties(const rt::Value& properties) override;

  const std::shared_ptr<gpu::Image>& gagueImage() const { return _gagueImage; }

 private:
  double _ratio = 1.0;
  std::shared_ptr<gpu::Image> _gagueImage;
};
