// Blend names of art-library records: a name of the set is applied, anything else (null included)
// changes nothing.
#pragma once

#include <set>
#include <string>

#include "gpu/DisplayObject.h"
#include "rt/Value.h"

class SwfBlendMode {
 public:
  static const std::set<std::string>& modes();
  static void setBlendMode(gpu::DisplayObject& display, const rt::Value& blendMode);
};
