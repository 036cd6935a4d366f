// A highlight that draws the eye to a control: the child "effectMC" of one of the guide art's highlight
// symbols, built when the view is made. Its width and height size the animation, not the view. The four
// variants differ only in their art.
#pragma once

#include <memory>

#include "ui/VFlashNode.h"

class TipEffect : public VFlashNode {
 public:
  static constexpr const char* LIBRARY = "guide.swf";

  void setWidth(double w) override;
  void setHeight(double h) override;
  // The animation (null when the art is not loaded).
  const std::shared_ptr<fl::DisplayObject>& ui() const { return _ui; }
  const char* symbol() const { return _symbol; }

 protected:
  explicit TipEffect(const char* symbol);

 private:
  const char* _symbol;
  std::shared_ptr<fl::DisplayObject> _ui;
};

class TipEffect1 : public TipEffect {
 public:
  TipEffect1() : TipEffect("vux.game.view.guide.TipEffect") {}
};
class TipEffect2 : public TipEffect {
 public:
  TipEffect2() : TipEffect("vux.game.view.guide.TipEffectButton") {}
};
class TipEffect3 : public TipEffect {
 public:
  TipEffect3() : TipEffect("vux.game.view.guide.TipEffectButton2") {}
};
class TipEffect4 : public TipEffect {
 public:
  TipEffect4() : TipEffect("vux.game.view.guide.TipEffectButton3") {}
};
