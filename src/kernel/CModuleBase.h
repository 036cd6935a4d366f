// Modules, states and data modules: named objects with a four-step lifecycle (init, enter, exit,
// destroy) whose steps run protected hooks that subclasses override.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "rt/Object.h"
#include "rt/Value.h"

// Declares the class table of a class: its qualified name (the package followed by the class's own
// name, so the name is written once), its base, and construction without arguments (so that a
// registry can make it from the class or from its qualified name).
//   KESTROVE_CLASS(CModuleShop, CModuleBase, "kestrove.shop")  // "kestrove.shop.CModuleShop"
#define KESTROVE_CLASS(Cls, Base, package)                                                   \
 public:                                                                                     \
  const rt::ClassInfo& classInfo() const override { return cls(); }                          \
  static const rt::ClassInfo& cls() {                                                        \
    static const rt::ClassInfo c = rt::ClassInfo::make<Cls>(package "." #Cls, &Base::cls()); \
    return c;                                                                                \
  }                                                                                          \
                                                                                             \
 private:                                                                                    \
  static inline const bool kestroveClassRegistered_ = (rt::registerClass(Cls::cls()), true);

class IGameModule {
 public:
  virtual ~IGameModule() = default;
  virtual std::string name() const = 0;
  virtual void init(const rt::Value& params = nullptr) = 0;
  virtual void enter(const rt::Value& params = nullptr) = 0;
  virtual void exit(const rt::Value& params = nullptr) = 0;
  virtual void destroy(const rt::Value& params = nullptr) = 0;
};

// What a registry accepts: a class-name text, a class (rt::ClassRef) or an object of its kind.
class IRegister {
 public:
  virtual ~IRegister() = default;
  virtual bool register_(const rt::Value& reg) = 0;
  virtual bool unregister(const rt::Value& reg) = 0;
};

class IGameModuleManager : public IRegister {
 public:
  virtual bool initModule(const std::string& moduleName, const rt::Value& params = nullptr) = 0;
  virtual bool enterModule(const std::string& moduleName, const rt::Value& params = nullptr) = 0;
  virtual bool exitModule(const std::string& moduleName, const rt::Value& params = nullptr) = 0;
  virtual bool destroyModule(const std::string& moduleName, const rt::Value& params = nullptr) = 0;
};

// A scene the director stacks: it can detach itself.
class IScene {
 public:
  virtual ~IScene() = default;
  virtual void removeFromParent(bool dispose = false) = 0;
};

class IDialog {
 public:
  virtual ~IDialog() = default;
  virtual void open(const rt::Value& params = nullptr) = 0;
  virtual void close(const rt::Value& params = nullptr) = 0;
};

class CModuleBase : public rt::Object, public IGameModule {
 public:
  explicit CModuleBase(std::string name) : _name(std::move(name)) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // The registry that holds the module (set by the module registry only; null when none).
  std::shared_ptr<CModuleBase> owner() const { return _owner.lock(); }
  void owner(const std::shared_ptr<CModuleBase>& value) { _owner = value; }
  bool isEnter() const { return _isEnter; }
  std::string name() const override { return _name; }
  bool isInit() const { return _isInit; }

  // init runs onInit once until the next destroy; enter and exit are not guarded (entering an
  // entered module runs onEnter again); destroy clears the init flag and leaves isEnter as it is.
  // These steps write the lifecycle log lines themselves (before onInit/onEnter, after
  // onExit/onDestroy), so a hook that does not call its base loses nothing.
  void init(const rt::Value& params = nullptr) override;
  void enter(const rt::Value& params = nullptr) override;
  void exit(const rt::Value& params = nullptr) override;
  void destroy(const rt::Value& params = nullptr) override;

 protected:
  // Hooks for subclasses; the base versions do nothing.
  virtual void onInit(const rt::Value&) {}
  virtual void onEnter(const rt::Value&) {}
  virtual void onExit(const rt::Value&) {}
  virtual void onDestroy(const rt::Value&) {}

  // The module's entries, for answers that arrive after the module moved on: newEntry() starts another
  // (a module calls it as it enters and as it leaves), and an answer asked for in an earlier entry is
  // dropped. entryNumber() is the current one; inEntry(n) whether n still is.
  void newEntry() { ++_entryNumber; }
  unsigned entryNumber() const { return _entryNumber; }
  bool inEntry(unsigned entry) const { return _entryNumber == entry; }
  // Wraps f(self, args...), self being the module as its own class (the type of f's first parameter),
  // so that it runs only while the module lives and the entry it was made in is the current one. The
  // handler takes f's other parameters (an answer, a load's arguments, none).
  template <class F>
  auto forThisEntry(F f);

  bool _isInit = false;
  bool _isEnter = false;
  std::string _name;
  std::weak_ptr<CModuleBase> _owner;

 private:
  unsigned _entryNumber = 0;
};

namespace module_entry {
// The class of the module that a guarded handler takes as its first parameter, and the handler its
// other parameters make.
template <class Call>
struct SelfOf;
template <class C, class R, class Self, class... Args>
struct SelfOf<R (C::*)(Self&, Args...) const> {
  using type = Self;
  using handler = std::function<void(Args...)>;
};
}  // namespace module_entry

template <class F>
auto CModuleBase::forThisEntry(F f) {
  using Call = module_entry::SelfOf<decltype(&F::operator())>;
  using Self = typename Call::type;
  std::weak_ptr<Self> me = std::static_pointer_cast<Self>(shared_from_this());
  return typename Call::handler([me, entry = _entryNumber, f = std::move(f)](auto&&... args) {
    auto self = me.lock();
    if (self && static_cast<const CModuleBase&>(*self).inEntry(entry))
      f(*self, std::forward<decltype(args)>(args)...);
  });
}

class CStateBase : public CModuleBase {
  KESTROVE_CLASS(CStateBase, CModuleBase, "vuxt.engine.state")
 public:
  explicit CStateBase(std::string name = "") : CModuleBase(std::move(name)) {}
};

class CDataModuleBase : public CModuleBase {
  KESTROVE_CLASS(CDataModuleBase, CModuleBase, "vuxt.engine.data")
 public:
  explicit CDataModuleBase(std::string name = "") : CModuleBase(std::move(name)) {}

  // Base versions: getData and getRemoteData answer null, setData does nothing.
  virtual rt::Value getData(const rt::Value& params = nullptr);
  virtual void setData(const rt::Value& data, const rt::Value& params = nullptr);
  virtual rt::Value getRemoteData(const rt::Value& params = nullptr);
  // The local data store, by key.
  virtual void saveData(const rt::Value& data, const std::string& key, bool noCache = false);
  virtual rt::Value loadData(const std::string& key);

 protected:
  // Null, undefined and false: the values a record's setData passes over.
  static bool isNoData(const rt::Value& data) {
    return data.isNullish() || (data.isBool() && !data.asBool());
  }
  // Asks the server on route; onReply gets the reply only while this module lives, is initialised and
  // the entry it was asked in (newEntry) is still the current one. A reply of an earlier entry is dropped.
  void requestInEntry(const std::string& route, const rt::Value& body, std::function<void(const rt::Value&)> onReply);
};
