/*
 * Shows a press on a button without a down icon by scaling its default icon, and undoes the scale
 * when the button comes up again. The constructor installs _stateToIcon as the toolkit's
 * state-to-icon callback, so the scaling is a side effect of choosing the icon.
 */
#include "ui/VUXButton.h"

const rt::ClassInfo& VUXButton::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<VUXButton>("vuxt.engine.starling.ui.VUXButton", &ctl::Button::cls())
          .prop("scaleWhenDown", static_cast<double (VUXButton::*)() const>(&VUXButton::scaleWhenDown),
                static_cast<void (VUXButton::*)(double)>(&VUXButton::scaleWhenDown));
  return c;
}

VUXButton::VUXButton() {
  setStateToIconFunction([this](ctl::Button& target, const std::string& state, const Slot& oldIcon) {
    return _stateToIcon(target, state, oldIcon);
  });
}

void VUXButton::initialize() {
  ctl::Button::initialize();
  setMinTouchHeight(90);
  setMinTouchWidth(90);
}

ctl::Button::Slot VUXButton::_stateToIcon(ctl::Button& target, const std::string& state, const Slot&) {
  Slot icon;
  if (state == STATE_DOWN) {
    if (!downIcon() && defaultIcon()) {
      // The size is read before the icon shrinks and set again after, so a 100-wide icon draws 90
      // wide at 0.9 while the button keeps its width.
      double w = target.width(), h = target.height();
      defaultIcon()->setScaleX(_scaleWhenDown);
      defaultIcon()->setScaleY(_scaleWhenDown);
      target.setWidth(w);
      target.setHeight(h);
    }
    icon = downIcon() ? downIcon() : defaultIcon();
  } else if (state == STATE_UP) {
    if (defaultIcon()) {
      defaultIcon()->setScaleX(1);
      defaultIcon()->setScaleY(1);
    }
    icon = defaultIcon();
  } else if (state == STATE_HOVER) {
    icon = hoverIcon();
  } else if (state == STATE_DISABLED) {
    icon = disabledIcon();
  }
  // A state without its own icon borrows the default one, which may still carry the pressed scale.
  if (!icon) {
    icon = defaultIcon();
    if (icon) {
      icon->setScaleX(1), icon->setScaleY(1);
      icon->setPivotX(0), icon->setPivotY(0);
    }
  }
  return icon;
}
