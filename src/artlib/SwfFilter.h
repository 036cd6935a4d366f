// Filters of art-library records. createFilter makes the one GPU filter of a filter object: glow
// (a uniform-coloured blur below), drop shadow (the same, offset by cos/sin(angle) x distance, angle in
// radians) or blur; of several known keys the last in document order wins, and other keys are
// ignored. createTextFieldFilter makes a display-list filter per key from the filter table (no class is
// made from any other name: an unknown key raises a ReferenceError), its properties set by name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/Filters.h"
#include "gpu/BlurFilter.h"
#include "rt/Value.h"

class SwfFilter {
 public:
  static const std::vector<std::string>& filters();
  static std::shared_ptr<gpu::BlurFilter> createFilter(const rt::Value& filterObjects);
  static std::optional<std::vector<std::shared_ptr<fl::BitmapFilter>>> createTextFieldFilter(
      const rt::Value& filterObjects);
  // Sets each key that names a property of the filter; other keys are ignored.
  static void setPropertys(rt::Object& filter, const rt::Value& propertys);
};
