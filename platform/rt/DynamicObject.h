// An open record: a runtime object whose class may declare typed properties and which keeps every
// other key it is given under its own name, in the order the keys first arrived.
//
// set() and get() go through the class's property table for a declared name (with its conversion) and
// through the record's own keys for any other name. keys() lists the record's own keys only; declared
// properties are read by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/Object.h"
#include "rt/Value.h"

namespace rt {

class DynamicObject : public Object {
 public:
  const ClassInfo& classInfo() const override { return cls(); }
  static const ClassInfo& cls();

  // A declared property through its getter; else the record's own key (undefined when absent).
  Value get(std::string_view key) const;
  // A declared property through its setter (read-only ones are left as they are); else the record's own
  // key, added at the end when new.
  void set(std::string_view key, const Value& value);
  // A declared property, or an own key of the record.
  bool has(std::string_view key) const;
  // Removes an own key (declared properties stay).
  bool remove(std::string_view key);
  // The record's own keys, in insertion order.
  std::vector<std::string> keys() const { return _dynamic.keys(); }
  // The record's own keys and values as one live object.
  const Value& dynamicValues() const { return _dynamic; }

 private:
  Value _dynamic = Value::object();
};

}  // namespace rt
