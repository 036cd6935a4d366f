// Deep copies through the object serialisation (AMF3): nothing of the copy is shared with the
// original, while references shared inside the original stay shared inside the copy.
#pragma once

#include "rt/Value.h"

class CToolClone {
 public:
  // Null for null; a value that cannot be serialised is logged and gives null.
  static rt::Value clone(const rt::Value& obj);
};
