// The two friendly-fight dialogs, one of each per game (inst(); making a second raises "singleton err"):
// the waiting dialog of the player's own challenge and the dialog of a friend's challenge.
#pragma once

#include <memory>

#include "rt/Value.h"

class FriendItemBaseData;

class CXXXFightWait {
 public:
  static CXXXFightWait* inst();
  CXXXFightWait();
  virtual ~CXXXFightWait() = default;

  // Shows the dialog and sends the challenge of that friend.
  virtual void show(const std::shared_ptr<FriendItemBaseData>& record);
  virtual void hide();
  // Whether the dialog shows; false before any.
  bool isShow() const { return _shown; }

 private:
  bool _shown = false;
};

class CXXXFightRequest {
 public:
  static CXXXFightRequest* inst();
  CXXXFightRequest();
  virtual ~CXXXFightRequest() = default;

  // Opens the dialog of a friend's challenge.
  virtual void enter(const rt::Value& friendInfo);
  virtual void exit();
  bool isShow() const { return _shown; }
  const rt::Value& friendInfo() const { return _friendInfo; }

 private:
  bool _shown = false;
  rt::Value _friendInfo;
};
