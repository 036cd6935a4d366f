/*
 * Picks one scale from the two side ratios, optionally snaps it, then centres the result, whose
 * offset goes negative where it overflows.
 */
#include "gpu/RectangleUtil.h"

#include <algorithm>
#include <cmath>

namespace gpu {

namespace {

double pixelPerfectScale(double factor) {
  if (factor >= 1) return std::floor(factor);
  // For 0.4, 2.5 rounds up to 3, giving 1/3; the small subtraction keeps rounding error in a
  // reciprocal from pushing it to the next whole number.
  double n = std::ceil(1 / factor - 1e-9);
  return 1 / n;
}

}  // namespace

fl::Rectangle RectangleUtil::fit(const fl::Rectangle& rect, const fl::Rectangle& into, const std::string& scaleMode,
                                 bool pixelPerfect) {
  double factor = 1;
  if (rect.width > 0 && rect.height > 0) {
    double fx = into.width / rect.width, fy = into.height / rect.height;
    if (scaleMode == "noBorder")
      factor = std::max(fx, fy);
    else if (scaleMode != "none")
      factor = std::min(fx, fy);
  }
  if (pixelPerfect && factor > 0) factor = pixelPerfectScale(factor);
  double w = rect.width * factor, h = rect.height * factor;
  return {into.x + (into.width - w) / 2, into.y + (into.height - h) / 2, w, h};
}

}  // namespace gpu
