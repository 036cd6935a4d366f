/*
 * Registers the filter's class under BlurFilter's and edits its matrix through a copy.
 */
#include "gpu/ColorMatrixFilter.h"

namespace gpu {

const rt::ClassInfo& ColorMatrixFilter::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ColorMatrixFilter>("starling.filters.ColorMatrixFilter", &BlurFilter::cls());
  return c;
}

void ColorMatrixFilter::adjustBrightness(double value) {
  const auto& m = matrix_.matrix();
  std::vector<double> next(m.begin(), m.end());
  // These are the offset columns of the first three rows; 0.2 adds 51, and repeated calls add up.
  for (int offset : {4, 9, 14}) next[static_cast<size_t>(offset)] += value * 255;
  matrix_.setMatrix(std::move(next));
}

}  // namespace gpu
