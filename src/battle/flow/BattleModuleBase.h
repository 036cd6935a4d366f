// The base of the battle's flow modules. A module counts as entered from the start of its entry: a step
// of the entry may already exit it (a request that fails at once exits the battle), and that exit is
// then taken and kept. entry() numbers the entries: a handler of an earlier entry (a timer, a load, a
// reply) compares it and does nothing.
#pragma once

#include <cstdint>

#include "kernel/CModuleBase.h"

class BattleModuleBase : public CModuleBase {
 public:
  explicit BattleModuleBase(std::string name) : CModuleBase(std::move(name)) {}
  void enter(const rt::Value& params = nullptr) override {
    newEntry();
    const unsigned entry = entryNumber();
    _isEnter = true;
    CModuleBase::enter(params);
    if (_exitedIn == entry) _isEnter = false;
  }
  void exit(const rt::Value& params = nullptr) override {
    if (_isEnter) _exitedIn = entryNumber();
    CModuleBase::exit(params);
    newEntry();
  }
  uint64_t entry() const { return entryNumber(); }
  // Whether a handler of entry may still act.
  bool current(uint64_t entry) const { return _isEnter && entry == entryNumber(); }

 private:
  unsigned _exitedIn = 0;
};
