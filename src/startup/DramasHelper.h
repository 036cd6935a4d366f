// The dialogue cut-scenes' records by name, from the table "drama" (rows {name, dramaid}).
#pragma once

#include <string>

#include "rt/Value.h"

class DramasHelper {
 public:
  // The first row of that name, or null.
  static rt::Value getDramaByName(const std::string& dramaName);
};
