/*
 * Sends each key to the property the class declares or, failing that, to the record's own value.
 * The lookup uses the virtual classInfo(), so a subclass's table counts.
 */
#include "rt/DynamicObject.h"

namespace rt {

const ClassInfo& DynamicObject::cls() {
  static const ClassInfo c = ClassInfo::make<DynamicObject>("Object.dynamic", &Object::cls());
  return c;
}

Value DynamicObject::get(std::string_view key) const {
  // A declared property without a getter reads as undefined; an own key is not tried.
  if (const Property* p = classInfo().find(key)) return p->get ? p->get(*this) : Value();
  return _dynamic.get(key);
}

void DynamicObject::set(std::string_view key, const Value& value) {
  if (const Property* p = classInfo().find(key)) {
    if (p->set) p->set(*this, value);
    return;
  }
  _dynamic.set(key, value);
}

bool DynamicObject::has(std::string_view key) const {
  return classInfo().find(key) != nullptr || _dynamic.has(key);
}

bool DynamicObject::remove(std::string_view key) { return _dynamic.remove(key); }

}  // namespace rt
