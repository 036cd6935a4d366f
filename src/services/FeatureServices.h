// What one feature asks of another that is built beside it: small interfaces that the named modules
// implement, reached through the module registry by name (a missing module, or one without the
// interface, is simply not there). The placeholders of screens not built yet record how they were
// entered, so the callers' tests can read it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

// The friends module ("CModulFriend").
class IFriendRequester {
 public:
  virtual ~IFriendRequester() = default;
  // Asks the server to send targetId a friend request behind the wait overlay, shows the outcome in a
  // message box and then calls cb (when set), whatever the answer.
  virtual void requestBeFriend(const std::string& targetId, std::function<void()> cb) = 0;
};

// The friends module ("CModulFriend") for the player's own profile: the hero card (cb gets the reply's
// heroCard) and a ladder standing (cb gets the whole reply: rank, score). A failure shows the friends
// module's message and calls nothing.
class IFriendProfileSource {
 public:
  virtual ~IFriendProfileSource() = default;
  virtual void getHeroCardInfo(std::function<void(const rt::Value&)> cb) = 0;
  virtual void requestFriendRank(std::function<void(const rt::Value&)> cb, const rt::Value& uid) = 0;
};

// A screen that is not built yet: it remembers each entry's parameters (null for none), in order.
class CModuleRecordingPlaceholder : public CModuleBase {
 public:
  explicit CModuleRecordingPlaceholder(std::string name) : CModuleBase(std::move(name)) {}
  const std::vector<rt::Value>& entries() const { return _entries; }

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    _entries.push_back(params);
  }
  std::vector<rt::Value> _entries;
};

// The module registered under name as I, or null.
std::shared_ptr<CModuleBase> registeredModule(const std::string& name);
template <class I>
std::shared_ptr<I> featureService(const std::string& name) {
  return std::dynamic_pointer_cast<I>(registeredModule(name));
}
