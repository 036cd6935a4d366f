// Runtime objects with a class-level property table.
//
// Parameters, tweens and component properties assign properties by name. Each runtime class describes
// its properties once (name -> getter and setter on Value); subclasses inherit their base's table.
// An unknown name is reported to the caller (setProperty answers false).
//
//   const rt::ClassInfo& Sprite::classInfo() const { return cls(); }
//   const rt::ClassInfo& Sprite::cls() {
//     static const rt::ClassInfo c = rt::ClassInfo::make<Sprite>("flash.display.Sprite", &Base::cls())
//         .prop("buttonMode", &Sprite::buttonMode, &Sprite::setButtonMode);
//     return c;
//   }
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "rt/Value.h"

namespace rt {

class Object;

// Conversions between C++ field types and Value, used by the property tables.
template <class T>
T fromValue(const Value& v) {
  if constexpr (std::is_same_v<T, Value>) {
    return v;
  } else if constexpr (std::is_same_v<T, bool>) {
    return v.truthy();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.isNullish() ? std::string() : v.toString();
  } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>) {
    return v.toInt();
  } else if constexpr (std::is_same_v<T, unsigned> || std::is_same_v<T, uint32_t>) {
    return v.toUint();
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v.toNumber());
  } else {
    static_assert(std::is_same_v<T, void>, "no conversion from Value");
  }
}

struct Property {
  std::function<Value(const Object&)> get;         // null: write-only
  std::function<void(Object&, const Value&)> set;  // null: read-only
};

class ClassInfo {
 public:
  ClassInfo(std::string name, const ClassInfo* base) : name_(std::move(name)), base_(base) {}

  template <class T>
  static ClassInfo make(std::string name, const ClassInfo* base = nullptr) {
    ClassInfo c(std::move(name), base);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      c.factory_ = [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
    }
    return c;
  }

  // A property with a typed getter and setter (either may be null). The class is taken from the
  // member pointers.
  template <class G, class S>
  ClassInfo&& prop(const std::string& name, G getter, S setter) && {
    using C = typename MemberClass<std::conditional_t<std::is_null_pointer_v<G>, S, G>>::type;
    Property p;
    if constexpr (!std::is_null_pointer_v<G>) {
      p.get = [getter](const Object& o) { return Value(std::invoke(getter, static_cast<const C&>(o))); };
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      using Arg = std::decay_t<typename MemberClass<S>::arg>;
      p.set = [setter](Object& o, const Value& v) {
        std::invoke(setter, static_cast<C&>(o), fromValue<Arg>(v));
      };
    }
    props_[name] = std::move(p);
    return std::move(*this);
  }
  // A property written as plain functions over Value.
  ClassInfo&& raw(const std::string& name, Property p) && {
    props_[name] = std::move(p);
    return std::move(*this);
  }

  const std::string& name() const { return name_; }
  const ClassInfo* base() const { return base_; }
  const Property* find(std::string_view name) const;
  bool isSubclassOf(const ClassInfo& other) const;
  // A new instance made without arguments, or null when the class cannot be made so.
  std::shared_ptr<Object> create() const { return factory_ ? factory_() : nullptr; }
  void setFactory(std::function<std::shared_ptr<Object>()> f) { factory_ = std::move(f); }

 private:
  template <class M>
  struct MemberClass;
  template <class C, class R>
  struct MemberClass<R (C::*)() const> {
    using type = C;
  };
  template <class C, class R>
  struct MemberClass<R (C::*)() const noexcept> {
    using type = C;
  };
  template <class C, class R, class A>
  struct MemberClass<R (C::*)(A)> {
    using type = C;
    using arg = A;
  };
  template <class C, class R, class A>
  struct MemberClass<R (C::*)(A) noexcept> {
    using type = C;
    using arg = A;
  };

  std::string name_;
  const ClassInfo* base_;
  std::map<std::string, Property, std::less<>> props_;
  std::function<std::shared_ptr<Object>()> factory_;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  virtual const ClassInfo& classInfo() const { return cls(); }
  static const ClassInfo& cls();

  // Property access by name through the class table. setProperty answers false for an unknown or
  // read-only name; getProperty answers nothing for an unknown or write-only one.
  bool setProperty(std::string_view name, const Value& v);
  std::optional<Value> getProperty(std::string_view name) const;
  bool hasProperty(std::string_view name) const;
  // "[object ClassName]" by default.
  virtual std::string toString() const;
  // The short class name (after the last ".").
  std::string className() const;
};

// A class as a value, for registries that accept "a class" (constructed without arguments).
class ClassRef : public Object {
 public:
  explicit ClassRef(const ClassInfo& info) : info_(&info) {}
  const ClassInfo& info() const { return *info_; }
  static Value of(const ClassInfo& info) { return Value(std::make_shared<ClassRef>(info)); }
  std::string toString() const override { return "[class " + info_->name() + "]"; }

 private:
  const ClassInfo* info_;
};

// Classes by fully qualified name, for look-ups from texts.
void registerClass(const ClassInfo& info);
const ClassInfo* findClass(std::string_view qualifiedName);

}  // namespace rt
