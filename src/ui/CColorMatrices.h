// The colour matrices of the grey and darkened looks (4 rows of 5: R, G, B, A weights and an offset).
// The image helpers and the grey-out helper share them.
#pragma once

#include <vector>

class CColorMatrices {
 public:
  // Three equal rows 0.3086, 0.694, 0.082 (weights summing to 1.0846: a little brighter than the
  // luminance) with the brightness as offset, and alpha kept.
  static std::vector<double> grey(double brightness = 0) {
    return {0.3086, 0.694, 0.082, 0, brightness, 0.3086, 0.694, 0.082, 0, brightness,
            0.3086, 0.694, 0.082, 0, brightness, 0,      0,     0,     1, 0};
  }
  // Adds the brightness to each colour channel (the default darkens).
  static std::vector<double> brightness(double b = -100) {
    return {1, 0, 0, 0, b, 0, 1, 0, 0, b, 0, 0, 1, 0, b, 0, 0, 0, 1, 0};
  }
};
