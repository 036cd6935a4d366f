/*
 * Searches an event's touches in their order, passing over those whose target object no longer
 * exists.
 */
#include "gpu/Touch.h"

namespace gpu {

const Touch* TouchEvent::getTouch(const DisplayObject* target, const std::string& phase) const {
  for (const auto& t : touches_) {
    if (!phase.empty() && t.phase != phase) continue;
    auto o = t.target.lock();
    if (o && o->isDescendantOf(target)) return &t;
  }
  return nullptr;
}

}  // namespace gpu
