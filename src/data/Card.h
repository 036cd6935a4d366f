// The game-wide card record (battle, card faces, library, hero card): an open record with three typed
// members, `power` and `leadership` (32-bit integers, 0 at first, a decimal text written to them is
// converted) and `used` (false at construction); every other key is kept under its own name, in the
// order it first arrived. Its two filling operations read the card tables.
#pragma once

#include <cstdint>

#include "rt/DynamicObject.h"

class Card : public rt::DynamicObject {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int power() const { return _power; }
  void power(int v) { _power = v; }
  int leadership() const { return _leadership; }
  void leadership(int v) { _leadership = v; }
  bool used() const { return _used; }
  void used(bool v) { _used = v; }

  // Copies every key of the card type's enhanced record (CardDataManager) onto the card; false, the card
  // unchanged, when the table has no such card.
  bool initWithCardid(int32_t cardid);
  // initWithCardid(int(data.cardid)), then every key of data over it (the server's values win); false,
  // nothing copied, for an unknown card. Null or undefined data raises a TypeError.
  bool initWithData(const rt::Value& data);

 private:
  int _power = 0;
  int _leadership = 0;
  bool _used = false;
};
