#include "data/Card.h"

const rt::ClassInfo& Card::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Card>("vuxt.game.ui.battle.object.Card", &rt::DynamicObject::cls())
          .prop("power", static_cast<int (Card::*)() const>(&Card::power), static_cast<void (Card::*)(int)>(&Card::power))
          .prop("leadership", static_cast<int (Card::*)() const>(&Card::leadership),
                static_cast<void (Card::*)(int)>(&Card::leadership))
          .prop("used", static_cast<bool (Card::*)() const>(&Card::used), static_cast<void (Card::*)(bool)>(&Card::used));
  return c;
}

namespace {
const bool registered = (rt::registerClass(Card::cls()), true);
}
