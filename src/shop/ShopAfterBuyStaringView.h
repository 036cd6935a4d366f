// The shop's after-buy strip on the GPU layer: the cards of the last opening.
#pragma once

#include "ui/VUXSprite.h"

class ShopAfterBuyStaringView : public VUXSprite {
  KESTROVE_CLASS(ShopAfterBuyStaringView, VUXSprite, "kestrove.shop")
 public:
  ShopAfterBuyStaringView() : VUXSprite("ShopAfterBuyStaringView") {}
  // Shows the cards (an array of card records).
  virtual void card(const rt::Value& cards) { _cards = cards; }
  const rt::Value& cards() const { return _cards; }
  void show() { setVisible(true); }
  void hide() { setVisible(false); }

 private:
  rt::Value _cards;
};
