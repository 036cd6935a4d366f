/*
 * Looks up the value kept for a control's state and turns it into something drawable, wrapping a
 * texture in an image that is built on first use and handed out again on later calls.
 */
#include "ctl/SmartDisplayObjectStateValueSelector.h"

#include "ctl/Check.h"

namespace ctl {

SmartDisplayObjectStateValueSelector::Value SmartDisplayObjectStateValueSelector::valueForState(
    const std::string& state, bool isSelected) const {
  auto it = values_.find({state, isSelected});
  // An entry that holds monostate counts as not set, so it falls through to the defaults just as a
  // missing one does.
  if (it != values_.end() && !std::holds_alternative<std::monostate>(it->second)) return it->second;
  if (isSelected && !std::holds_alternative<std::monostate>(defaultSelected_)) return defaultSelected_;
  return default_;
}

std::shared_ptr<gpu::DisplayObject> SmartDisplayObjectStateValueSelector::updateValue(
    Button& target, const std::string& state, const std::shared_ptr<gpu::DisplayObject>&) {
  auto* check = dynamic_cast<Check*>(&target);
  Value v = valueForState(state, check && check->isSelected());
  if (auto* t = std::get_if<std::shared_ptr<gpu::Texture>>(&v)) {
    if (!*t) return nullptr;
    auto& image = images_[t->get()];
    if (!image) image = std::make_shared<gpu::Image>(*t);
    return image;
  }
  if (auto* d = std::get_if<std::shared_ptr<gpu::DisplayObject>>(&v)) return *d;
  return nullptr;
}

}  // namespace ctl
