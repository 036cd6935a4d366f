// The one way game code reads a JSON table: the tables live in the engine asset manager under their
// names; by default each read hands out a private deep copy.
#pragma once

#include <string>

#include "rt/Value.h"

class JsonManager {
 public:
  static JsonManager* o();

  // A deep copy of the table (withClone), or the shared table itself; null for an unknown name.
  rt::Value getJson(const std::string& name, bool withClone = true) const;

 private:
  JsonManager() = default;
};
