// Chooses a display object for a control's state: a value per (state, selected), falling back to the
// default (selected) value. A texture value becomes an image of it (kept and reused for that texture);
// a display object value is used as it stands. updateValue serves as a button's state-to-icon function;
// the selection is read from a check box target.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "ctl/Button.h"
#include "gpu/Image.h"
#include "gpu/Texture.h"

namespace ctl {

class SmartDisplayObjectStateValueSelector {
 public:
  using Value =
      std::variant<std::monostate, std::shared_ptr<gpu::Texture>, std::shared_ptr<gpu::DisplayObject>>;

  void setDefaultValue(Value v) { default_ = std::move(v); }
  const Value& defaultValue() const { return default_; }
  void setDefaultSelectedValue(Value v) { defaultSelected_ = std::move(v); }
  const Value& defaultSelectedValue() const { return defaultSelected_; }
  void setValueForState(Value v, const std::string& state, bool isSelected = false) {
    values_[{state, isSelected}] = std::move(v);
  }
  Value valueForState(const std::string& state, bool isSelected) const;

  // The display object for target in state; oldValue is what target shows now.
  std::shared_ptr<gpu::DisplayObject> updateValue(Button& target, const std::string& state,
                                                  const std::shared_ptr<gpu::DisplayObject>& oldValue);

 private:
  Value default_, defaultSelected_;
  std::map<std::pair<std::string, bool>, Value> values_;
  std::map<const gpu::Texture*, std::shared_ptr<gpu::Image>> images_;
};

}  // namespace ctl
