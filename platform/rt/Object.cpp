/*
 * Looks up properties along a chain of class tables and keeps a register of classes by name. The
 * by-name accessors start from the virtual classInfo(), so an object is served by its most derived
 * table first.
 */
#include "rt/Object.h"

#include <unordered_map>

namespace rt {

// The nearest table wins: a subclass entry hides its base's entry of the same name, even when its
// getter or setter is null.
const Property* ClassInfo::find(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->base_) {
    auto it = c->props_.find(name);
    if (it != c->props_.end()) return &it->second;
  }
  return nullptr;
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    if (c == &other) return true;
  return false;
}

const ClassInfo& Object::cls() {
  static const ClassInfo c("Object", nullptr);
  return c;
}

bool Object::setProperty(std::string_view name, const Value& v) {
  const Property* p = classInfo().find(name);
  if (!p || !p->set) return false;
  p->set(*this, v);
  return true;
}

std::optional<Value> Object::getProperty(std::string_view name) const {
  const Property* p = classInfo().find(name);
  if (!p || !p->get) return std::nullopt;
  return p->get(*this);
}

bool Object::hasProperty(std::string_view name) const { return classInfo().find(name) != nullptr; }

std::string Object::className() const {
  // "flash.net.Socket" gives "Socket"; a name without a dot is returned whole.
  const std::string& n = classInfo().name();
  auto dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(dot + 1);
}

std::string Object::toString() const { return "[object " + className() + "]"; }

namespace {
std::unordered_map<std::string, const ClassInfo*>& classTable() {
  static std::unordered_map<std::string, const ClassInfo*> t;
  return t;
}
}  // namespace

// The table keeps the address, so info must outlive it; registering a name again replaces the
// earlier entry.
void registerClass(const ClassInfo& info) { classTable()[info.name()] = &info; }

const ClassInfo* findClass(std::string_view qualifiedName) {
  auto it = classTable().find(std::string(qualifiedName));
  return it == classTable().end() ? nullptr : it->second;
}

}  // namespace rt
