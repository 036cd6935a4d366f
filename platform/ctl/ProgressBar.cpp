/*
 * Turns a value within a range into the width of a fill skin laid over a background skin. A
 * changed bound sends the value through setValue again, and the setters only invalidate, so sizes
 * and visibility are settled in draw(). The skin array holds pairs, enabled then disabled:
 * background at 0 and 1, fill at 2 and 3.
 */
#include "ctl/ProgressBar.h"

#include <algorithm>

namespace ctl {

const rt::ClassInfo& ProgressBar::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ProgressBar>("feathers.controls.ProgressBar", &FeathersControl::cls())
          .prop("minimum", &ProgressBar::minimum, &ProgressBar::setMinimum)
          .prop("maximum", &ProgressBar::maximum, &ProgressBar::setMaximum)
          .prop("value", &ProgressBar::value, &ProgressBar::setValue);
  return c;
}

void ProgressBar::setMinimum(double v) {
  minimum_ = v;
  setValue(value_);
  // Needed even though setValue can invalidate: it returns early when the value still fits, yet
  // the filled fraction has changed.
  invalidate(INVALIDATION_FLAG_DATA);
}

void ProgressBar::setMaximum(double v) {
  maximum_ = v;
  setValue(value_);
  invalidate(INVALIDATION_FLAG_DATA);
}

void ProgressBar::setValue(double v) {
  // std::clamp needs ordered bounds, so a reversed range leaves the value alone: from 0..1 with
  // value 0, minimum 10 keeps 0, and maximum 20 then lifts it to 10.
  if (maximum_ >= minimum_) v = std::clamp(v, minimum_, maximum_);
  if (v == value_) return;
  value_ = v;
  invalidate(INVALIDATION_FLAG_DATA);
}

void ProgressBar::setSkin(int i, Slot s) {
  if (skins_[i] == s) return;
  if (skins_[i] && skins_[i]->parent() == this) removeChild(skins_[i]);
  skins_[i] = std::move(s);
  if (skins_[i] && skins_[i]->parent() != this) addChild(skins_[i]);
  invalidate(INVALIDATION_FLAG_STYLES);
}

void ProgressBar::draw() {
  bool enabled = isEnabled();
  const Slot& bg = !enabled && skins_[1] ? skins_[1] : skins_[0];
  const Slot& fill = !enabled && skins_[3] ? skins_[3] : skins_[2];
  for (const auto& s : skins_)
    if (s) s->setVisible(s == bg || s == fill);
  double w = bg ? bg->width() : 0, h = bg ? bg->height() : 0;
  setSizeInternal(w, h);
  if (bg) {
    bg->setX(0), bg->setY(0);
    bg->setWidth(actualWidth());
    bg->setHeight(actualHeight());
  }
  if (fill) {
    double range = maximum_ - minimum_;
    // An empty or reversed range counts as 0. Value 50 in 0..200 gives 0.25, which fills 75 of a
    // bar 300 wide.
    double part = range > 0 ? (value_ - minimum_) / range : 0;
    fill->setX(0), fill->setY(0);
    fill->setWidth(std::max(0.0, part * actualWidth()));
    fill->setHeight(actualHeight());
    fill->setVisible(part > 0);
  }
  // Children stand in the order their skins were set, so the background goes to the bottom to keep
  // it from covering the fill.
  if (bg && bg->parent() == this) setChildIndex(bg, 0);
}

}  // namespace ctl
