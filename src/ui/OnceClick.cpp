#include "ui/OnceClick.h"

#include "fl/DisplayObject.h"

void OnceClick::arm(const std::shared_ptr<fl::DisplayObject>& target, std::function<void()> callback) {
  drop();
  if (!target) return;
  _target = target;
  _listener = rt::EventListener([this, callback](rt::Event&) {
    auto then = callback;  // the callback may arm this click again, which replaces the listener
    drop();
    if (then) then();
  });
  target->addEventListener(fl::MouseEvent::CLICK, _listener);
}

void OnceClick::drop() {
  if (auto target = _target.lock()) target->removeEventListener(fl::MouseEvent::CLICK, _listener);
  _target.reset();
  _listener = nullptr;  // the callback may hold the owner (a dispatch in progress keeps its own copy)
}
