// Touches of the GPU scene graph. One finger (the mouse): a touch begins on the object under it and
// stays with that object (moved, ended) however far it moves; without a press the mouse hovers.
// "touch" bubbles from the touch's target.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gpu/DisplayObject.h"

namespace gpu {

class Touch {
 public:
  static constexpr const char* BEGAN = "began";
  static constexpr const char* MOVED = "moved";
  static constexpr const char* STATIONARY = "stationary";
  static constexpr const char* ENDED = "ended";
  static constexpr const char* HOVER = "hover";

  int id = 0;
  std::string phase;
  double globalX = 0, globalY = 0, previousGlobalX = 0, previousGlobalY = 0;
  std::weak_ptr<DisplayObject> target;

  // The touch's place in space's coordinates.
  Point getLocation(const DisplayObject& space) const { return space.globalToLocal({globalX, globalY}); }
};

class TouchEvent : public Event {
 public:
  static constexpr const char* TOUCH = "touch";

  explicit TouchEvent(std::vector<Touch> touches) : Event(TOUCH, true), touches_(std::move(touches)) {}
  const std::vector<Touch>& touches() const { return touches_; }
  // The first touch whose target is target or lies inside it, in that phase when one is given.
  const Touch* getTouch(const DisplayObject* target, const std::string& phase = "") const;

 private:
  std::vector<Touch> touches_;
};

}  // namespace gpu
