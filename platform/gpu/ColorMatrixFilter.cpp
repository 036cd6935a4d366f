#include "gpu/ColorMatrixFilter.h"

namespace gpu {

const rt::ClassInfo& ColorMatrixFilter::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ColorMatrixFilter>("starling.filters.ColorMatrixFilter", &BlurFilter::cls());
  return c;
}

}  // namespace gpu
