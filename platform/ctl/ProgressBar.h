// A horizontal progress bar: a background skin sized to the bar and a fill skin whose width shows
// (value - minimum) / (maximum - minimum) of the bar's width; while disabled the disabled skins, when
// set, stand in. The bar measures itself from its background skin. Skins set here become children.
#pragma once

#include <memory>

#include "ctl/FeathersControl.h"

namespace ctl {

class ProgressBar : public FeathersControl {
 public:
  using Slot = std::shared_ptr<gpu::DisplayObject>;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  double minimum() const { return minimum_; }
  void setMinimum(double v);
  double maximum() const { return maximum_; }
  void setMaximum(double v);
  // Kept within minimum..maximum.
  double value() const { return value_; }
  void setValue(double v);

  const Slot& backgroundSkin() const { return skins_[0]; }
  void setBackgroundSkin(Slot s) { setSkin(0, std::move(s)); }
  const Slot& backgroundDisabledSkin() const { return skins_[1]; }
  void setBackgroundDisabledSkin(Slot s) { setSkin(1, std::move(s)); }
  const Slot& fillSkin() const { return skins_[2]; }
  void setFillSkin(Slot s) { setSkin(2, std::move(s)); }
  const Slot& fillDisabledSkin() const { return skins_[3]; }
  void setFillDisabledSkin(Slot s) { setSkin(3, std::move(s)); }

 protected:
  void draw() override;

 private:
  void setSkin(int i, Slot s);
  double minimum_ = 0, maximum_ = 1, value_ = 0;
  Slot skins_[4];
};

}  // namespace ctl
