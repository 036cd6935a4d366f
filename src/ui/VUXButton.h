// The GPU button of the game's art: its default icon shrinks to scaleWhenDown while pressed (the button
// keeps its size), and its touch area is at least 90 x 90 points.
#pragma once

#include "ctl/Button.h"
#include "kernel/CModuleBase.h"

class VUXButton : public ctl::Button {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  VUXButton();
  double scaleWhenDown() const { return _scaleWhenDown; }
  void scaleWhenDown(double v) { _scaleWhenDown = v; }

 protected:
  void initialize() override;
  virtual Slot _stateToIcon(ctl::Button& target, const std::string& state, const Slot& oldIcon);

  double _scaleWhenDown = 0.9;
};
