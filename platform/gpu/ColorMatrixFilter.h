// The colour-matrix filter of the filter slot: the object's pixels pass through a matrix of 4 rows of 5
// (weights of R, G, B, A and an offset in 0-255, for red, green, blue and alpha), without blur.
#pragma once

#include <array>
#include <vector>

#include "fl/Filters.h"
#include "gpu/BlurFilter.h"

namespace gpu {

class ColorMatrixFilter : public BlurFilter {
 public:
  // Fewer than 20 numbers are completed from the identity (none: the identity).
  explicit ColorMatrixFilter(std::vector<double> matrix = {})
      : BlurFilter(0, 0), matrix_(std::move(matrix)) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::array<double, 20>& matrix() const { return matrix_.matrix(); }
  void setMatrix(std::vector<double> matrix) { matrix_.setMatrix(std::move(matrix)); }
  // Brightens (value > 0) or darkens by value x 255 added to red, green and blue; alpha is left.
  void adjustBrightness(double value);
  void transformPixels(fl::PixelBuffer& px) const override { matrix_.apply(px); }

 private:
  fl::ColorMatrixFilter matrix_;
};

}  // namespace gpu
