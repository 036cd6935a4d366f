// One armed click on a display object: the first click takes the listener off, then calls the
// callback. Arming again drops the click armed before; drop() (also from the destructor) takes it off,
// so an owner that goes away leaves nothing listening on a clip that outlives it (a shared guide clip).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/Event.h"

namespace fl {
class DisplayObject;
}

class OnceClick {
 public:
  OnceClick() = default;
  ~OnceClick() { drop(); }
  OnceClick(const OnceClick&) = delete;
  OnceClick& operator=(const OnceClick&) = delete;

  // A null target arms nothing (the earlier click is dropped all the same).
  void arm(const std::shared_ptr<fl::DisplayObject>& target, std::function<void()> callback);
  void drop();
  bool armed() const { return !_target.expired(); }
  std::shared_ptr<fl::DisplayObject> target() const { return _target.lock(); }

 private:
  std::weak_ptr<fl::DisplayObject> _target;
  rt::EventListener _listener;
};
