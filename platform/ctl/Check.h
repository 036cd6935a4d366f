// A check box: a toggle button whose icon is the box. Each completed press flips isSelected and sends
// "change"; writing isSelected sends "change" when it differs. The icon follows the state and the
// selection through the state-to-icon function.
#pragma once

#include "ctl/Button.h"

namespace ctl {

class Check : public Button {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  bool isSelected() const { return selected_; }
  void setIsSelected(bool v);

 protected:
  void trigger() override;

 private:
  bool selected_ = false;
};

// Whether a control is a toolkit control (needs its added-to-stage notifications to initialise).
bool isToolkitControl(const gpu::DisplayObject* object);

}  // namespace ctl
