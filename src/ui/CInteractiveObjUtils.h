// Greys out and disables a display-list control, or gives it back its look and input.
#pragma once

#include <memory>

#include "fl/DisplayObject.h"

class CInteractiveObjUtils {
 public:
  // enable true: no filters, mouse input for the target and its children. false: the grey filter
  // (brightness 0) and no mouse input for the target and its children.
  static void setGreyAndDisable(const std::shared_ptr<fl::InteractiveObject>& target, bool enable);
};
