// Fitting one rectangle into another, as the engine fits the stage into the window.
#pragma once

#include <string>

#include "fl/Geom.h"

namespace gpu {

struct RectangleUtil {
  // The rectangle of rect's proportions scaled to fit into `into` and centred in it. "showAll" (the
  // default, and what an unknown mode does) shows all of rect; "noBorder" fills `into`, cutting off
  // what overflows; "none" keeps rect's size. pixelPerfect floors the scale to a whole number n, or
  // when it is below 1 to 1/n, so that source pixels map onto whole screen pixels.
  static fl::Rectangle fit(const fl::Rectangle& rect, const fl::Rectangle& into,
                           const std::string& scaleMode = "showAll", bool pixelPerfect = false);
};

}  // namespace gpu
