// A plain control that holds children: it initialises and validates like the other controls and
// measures the bounds of its children (from its own origin); it places nothing.
#pragma once

#include "ctl/FeathersControl.h"

namespace ctl {

class LayoutGroup : public FeathersControl {
 public:
  LayoutGroup() = default;

 protected:
  void draw() override;
};

}  // namespace ctl
