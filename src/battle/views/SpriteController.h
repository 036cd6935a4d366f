// The registry of the table's views by the duel's names: "player1" / "player2" for the player panels,
// "card1_" / "card2_" + index for the card views. One per game; the table clears and refills it for
// each duel. An unknown name answers undefined.
#pragma once

#include <string>

#include "rt/Value.h"

class SpriteController {
 public:
  static SpriteController& o();
  void setSpriteMap(const std::string& name, const rt::Value& sprite);
  rt::Value getSpriteByName(const std::string& name) const;
  void clearSpriteMap();

 private:
  rt::Value _spriteMap = rt::Value::object();
};
