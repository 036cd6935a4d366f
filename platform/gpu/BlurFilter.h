// The filter slot's one filter: a blur of what the object draws, optionally in one uniform colour,
// shifted by an offset, and drawn in place of the object ("replace"), beneath it ("below") or above it
// ("above"). A glow is a uniform-coloured blur below the object; a drop shadow the same with an offset.
// Blur amounts are box-blur radii in points (the display list's blur), offsets in points.
// A filter of the slot may change the drawn pixels before the blur (transformPixels): the colour
// matrix filter is such a filter without blur.
#pragma once

#include <cstdint>
#include <string>

#include "fl/Filters.h"
#include "rt/Object.h"

namespace gpu {

class BlurFilter : public rt::Object {
 public:
  static constexpr const char* MODE_REPLACE = "replace";
  static constexpr const char* MODE_BELOW = "below";
  static constexpr const char* MODE_ABOVE = "above";

  explicit BlurFilter(double blurX = 1, double blurY = 1) : blurX(blurX), blurY(blurY) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // Every pixel of the blur takes color at alpha (its own coverage scaling it); off: the object's
  // own colours.
  void setUniformColor(bool enable, uint32_t color = 0, double alpha = 1) {
    uniform = enable, uniformColor = color & 0xFFFFFF, uniformAlpha = alpha;
  }

  // Runs on the object's drawn pixels (premultiplied), before the uniform colour and the blur.
  virtual void transformPixels(fl::PixelBuffer& /*px*/) const {}

  double blurX, blurY;
  std::string mode = MODE_REPLACE;
  double offsetX = 0, offsetY = 0;
  bool uniform = false;
  uint32_t uniformColor = 0;
  double uniformAlpha = 1;
};

}  // namespace gpu
