/*
 * Keeps the selected flag of a toggle. A press runs the button's own trigger first and then flips
 * the flag through the setter, which asks for a redraw before it sends the event.
 */
#include "ctl/Check.h"

namespace ctl {

const rt::ClassInfo& Check::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<Check>("feathers.controls.Check", &Button::cls())
                                     .prop("isSelected", &Check::isSelected, &Check::setIsSelected);
  return c;
}

void Check::setIsSelected(bool v) {
  if (v == selected_) return;
  selected_ = v;
  invalidate(INVALIDATION_FLAG_SELECTED);
  dispatchEventWith(gpu::Event::CHANGE);
}

void Check::trigger() {
  // Listeners run by the button's trigger may drop the last outside reference; this one keeps the
  // object alive for the flip below.
  auto keep = weak_from_this().lock();
  Button::trigger();
  setIsSelected(!selected_);
}

bool isToolkitControl(const gpu::DisplayObject* object) {
  return dynamic_cast<const FeathersControl*>(object) != nullptr;
}

}  // namespace ctl
