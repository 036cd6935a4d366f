/*
 * Turns touches into one of four state strings and draws the skin, icon and label that go with it.
 * onTouch and setIsEnabled both go through setCurrentState, which, like the skin, icon and label
 * setters, stores a changed value and invalidates a flag; draw later picks the children, measures
 * them and places them by the actual size. Skins and icons share the index from stateIndex, with
 * slot 0 as the fallback. A press released over the button ends in trigger.
 */
#include "ctl/Button.h"

#include <algorithm>
#include <cmath>

namespace ctl {

const rt::ClassInfo& Button::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Button>("feathers.controls.Button", &FeathersControl::cls())
          .prop("minTouchWidth", &Button::minTouchWidth, &Button::setMinTouchWidth)
          .prop("minTouchHeight", &Button::minTouchHeight, &Button::setMinTouchHeight)
          .prop("currentState", &Button::currentState, nullptr)
          .prop("label", &Button::label, &Button::setLabel);
  return c;
}

Button::Button() { addEventListener(gpu::TouchEvent::TOUCH, onTouch_); }

Button::~Button() { removeEventListener(gpu::TouchEvent::TOUCH, onTouch_); }

int Button::stateIndex(const std::string& state) {
  if (state == STATE_DOWN) return 1;
  if (state == STATE_HOVER) return 2;
  if (state == STATE_DISABLED) return 3;
  return 0;
}

void Button::setSlot(Slot& slot, Slot value) {
  if (slot == value) return;
  slot = std::move(value);
  invalidate(INVALIDATION_FLAG_STYLES);
}

void Button::setStateToIconFunction(StateToIcon f) {
  stateToIcon_ = std::move(f);
  invalidate(INVALIDATION_FLAG_STYLES);
}

void Button::setIsEnabled(bool v) {
  FeathersControl::setIsEnabled(v);
  setCurrentState(v ? STATE_UP : STATE_DISABLED);
}

void Button::setCurrentState(const std::string& s) {
  if (s == state_) return;
  state_ = s;
  invalidate(INVALIDATION_FLAG_STATE);
}

gpu::DisplayObject* Button::hitTest(const gpu::Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  double w = std::max(actualWidth(), minTouchWidth_), h = std::max(actualHeight(), minTouchHeight_);
  // With a width of 40 and a minimum of 60, x starts at (40 - 60) / 2 = -10 and the area runs to
  // 50, ten units past each side.
  gpu::Rectangle area{(actualWidth() - w) / 2, (actualHeight() - h) / 2, w, h};
  return area.contains(local.x, local.y) ? this : nullptr;
}

void Button::onTouch(gpu::Event& e) {
  auto* te = dynamic_cast<gpu::TouchEvent*>(&e);
  // Touches are ignored while disabled, so the state that setIsEnabled set stays.
  if (!te || !isEnabled()) return;
  if (const gpu::Touch* t = te->getTouch(this, gpu::Touch::BEGAN)) {
    releaseTouch(t->id);
    setCurrentState(STATE_DOWN);
    return;
  }
  // A touch a scroller took over is no press any more.
  if (const gpu::Touch* t = te->getTouch(this); t && t->phase != gpu::Touch::HOVER) {
    const void* claim = touchClaim(t->id);
    if (claim && claim != this) {
      setCurrentState(STATE_UP);
      return;
    }
  }
  if (const gpu::Touch* t = te->getTouch(this, gpu::Touch::MOVED)) {
    bool over = hitTest(t->getLocation(*this), true) != nullptr;
    setCurrentState(over ? STATE_DOWN : STATE_UP);
    return;
  }
  if (const gpu::Touch* t = te->getTouch(this, gpu::Touch::ENDED)) {
    bool over = hitTest(t->getLocation(*this), true) != nullptr;
    // A listener to the triggered event may drop the last outside reference to this button; the
    // local one keeps it alive until the handler returns.
    auto keep = weak_from_this().lock();
    setCurrentState(STATE_UP);
    if (over) trigger();
    return;
  }
  setCurrentState(te->getTouch(this, gpu::Touch::HOVER) ? STATE_HOVER : STATE_UP);
}

void Button::trigger() { dispatchEventWith(gpu::Event::TRIGGERED, true); }

void Button::setLabel(const std::string& t) {
  if (t == label_) return;
  label_ = t;
  invalidate(INVALIDATION_FLAG_DATA);
}

void Button::setLabelTextFormat(const fl::TextFormat& f) {
  labelFormat_ = f;
  invalidate(INVALIDATION_FLAG_STYLES);
}

void Button::show(Slot& current, const Slot& next, int index) {
  if (current == next) return;
  // The parent check leaves alone an object that has since been moved to another container.
  if (current && current->parent() == this) removeChild(current);
  current = next;
  if (current) addChildAt(current, std::min(index, numChildren()));
}

void Button::draw() {
  int i = stateIndex(state_);
  show(currentSkin_, skins_[i] ? skins_[i] : skins_[0], 0);
  // The state-to-icon function runs once per state change (and again when the icons or the function
  // change), not at every validation.
  if (!stateToIcon_) {
    show(currentIcon_, icons_[i] ? icons_[i] : icons_[0], currentSkin_ ? 1 : 0);
  } else if (state_ != iconState_ || isInvalid(INVALIDATION_FLAG_STYLES)) {
    iconState_ = state_;
    Slot icon = stateToIcon_(*this, state_, currentIcon_);
    show(currentIcon_, icon, currentSkin_ ? 1 : 0);
  }

  // Measure: the skin's size, or the icon's unscaled size.
  double iw = 0, ih = 0;
  if (currentIcon_) {
    double sx = std::abs(currentIcon_->scaleX()), sy = std::abs(currentIcon_->scaleY());
    // An icon 50 wide at scale 0.5 measures 100; a scale of zero gives 0 instead of a division by
    // zero.
    iw = sx > 0 ? currentIcon_->width() / sx : 0;
    ih = sy > 0 ? currentIcon_->height() / sy : 0;
  }
  double w = iw, h = ih;
  if (currentSkin_) {
    w = std::max(w, currentSkin_->width());
    h = std::max(h, currentSkin_->height());
  }
  setSizeInternal(w, h);

  if (currentSkin_) {
    currentSkin_->setX(0), currentSkin_->setY(0);
    currentSkin_->setWidth(actualWidth());
    currentSkin_->setHeight(actualHeight());
  }
  if (currentIcon_) {
    // Adding the pivot cancels its offset: an icon 40 wide with pivot 20 in a button 100 wide gets
    // x = 30 + 20 = 50, the button's centre.
    currentIcon_->setX((actualWidth() - iw) / 2 + currentIcon_->pivotX());
    currentIcon_->setY((actualHeight() - ih) / 2 + currentIcon_->pivotY());
  }

  // The field is created at the first non-empty label and then kept; clearing the label only hides
  // it.
  if (!label_.empty() && !labelRenderer_) {
    labelRenderer_ = std::make_shared<gpu::TextField>();
    labelRenderer_->setTouchable(false);
  }
  if (labelRenderer_) {
    labelRenderer_->setFontName(labelFormat_.font.value_or("Verdana"));
    labelRenderer_->setFontSize(labelFormat_.size.value_or(12));
    labelRenderer_->setColor(labelFormat_.color.value_or(0));
    labelRenderer_->setBold(labelFormat_.bold.value_or(false));
    labelRenderer_->setItalic(labelFormat_.italic.value_or(false));
    labelRenderer_->setText(label_);
    labelRenderer_->setWidth(actualWidth());
    labelRenderer_->setHeight(actualHeight());
    labelRenderer_->setVisible(!label_.empty());
    if (labelRenderer_->parent() != this)
      addChild(labelRenderer_);
    else
      setChildIndex(labelRenderer_, numChildren() - 1);
  }
}

}  // namespace ctl
