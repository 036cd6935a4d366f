// Copies: a byte array becomes a new one with the same bytes, read from its start; any other value a
// deep copy.
#pragma once

#include "rt/ByteArray.h"
#include "rt/Value.h"

class Clone {
 public:
  static rt::ByteArray clone(const rt::ByteArray& bytes) {
    rt::ByteArray copy(bytes.bytes());
    copy.setPosition(0);
    return copy;
  }
  static rt::Value clone(const rt::Value& v) { return v.clone(); }
};
