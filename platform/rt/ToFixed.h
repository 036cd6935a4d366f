// Number.prototype.toFixed, beside numberToText (rt/Value.h) and defined with it in Value.cpp.
#pragma once

#include <string>

namespace rt {

// digits (0 to 100, clamped) after the point, a tie rounded up in magnitude; NaN and magnitudes of
// 1e21 and more as numberToText.
std::string toFixed(double n, int digits);

}  // namespace rt
