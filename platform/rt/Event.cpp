/*
 * Carries an event along the chain of propagationParent() links. dispatchEvent() records the path
 * from the target upwards, walks it backwards for the capture phase, runs the target, then walks
 * it forwards for bubbling. At each object invoke() works on a snapshot, so listeners may be added
 * or removed while it runs. Target, phase and stop flags live in the event and are shared by the
 * whole walk.
 */
#include "rt/Event.h"

#include "rt/Error.h"

namespace rt {

const ClassInfo& EventDispatcher::cls() {
  static const ClassInfo c = ClassInfo::make<EventDispatcher>("flash.events.EventDispatcher", &Object::cls());
  return c;
}

void EventDispatcher::addEventListener(const std::string& type, EventListener listener, bool useCapture,
                                       int priority, bool /*useWeakReference*/) {
  listeners_.add(type, std::move(listener), useCapture, priority);
}

void EventDispatcher::removeEventListener(const std::string& type, const EventListener& listener,
                                          bool useCapture) {
  listeners_.remove(type, listener, useCapture);
}

bool EventDispatcher::hasEventListener(const std::string& type) const { return listeners_.has(type); }

bool EventDispatcher::willTrigger(const std::string& type) const {
  for (const EventDispatcher* d = this; d; d = d->propagationParent())
    if (d->hasEventListener(type)) return true;
  return false;
}

void EventDispatcher::invoke(Event& event, bool capture) {
  auto snapshot = listeners_.snapshot(event.type(), capture);
  if (snapshot.empty()) return;
  bool sawExpired = false;
  for (const auto& entry : snapshot) {
    // An entry marked as removed after the snapshot was taken is skipped, although the snapshot
    // still holds it.
    if (entry->removed) continue;
    if (entry->fn.expired()) {
      sawExpired = true;
      continue;
    }
    event.currentTarget_ = this;
    guarded(event.type().c_str(), [&] { entry->fn(event); });
    if (event.stoppedNow_) break;
  }
  // Expired listeners are dropped once, after the walk.
  if (sawExpired) listeners_.prune(event.type());
}

bool EventDispatcher::dispatchEvent(Event& event) {
  if (event.target_) {
    std::unique_ptr<Event> copy = event.clone();
    // With its target null again, the copy takes the ordinary path in the call below and is not
    // cloned a second time.
    copy->target_ = copy->currentTarget_ = nullptr;
    copy->phase_ = EventPhase::None;
    copy->stopped_ = copy->stoppedNow_ = copy->prevented_ = false;
    return dispatchEvent(*copy);
  }
  // Keep every object on the path alive while the event travels: a handler may remove or drop them.
  std::vector<std::shared_ptr<Object>> keep;
  std::vector<EventDispatcher*> path;
  for (EventDispatcher* p = propagationParent(); p; p = p->propagationParent()) {
    path.push_back(p);
    if (auto s = p->weak_from_this().lock()) keep.push_back(std::move(s));
  }
  if (auto self = weak_from_this().lock()) keep.push_back(std::move(self));

  event.target_ = this;
  event.stopped_ = event.stoppedNow_ = false;
  event.phase_ = EventPhase::Capturing;
  // For a target C inside B inside A the path is B, A; walking it in reverse runs A, then B.
  for (auto it = path.rbegin(); it != path.rend() && !event.stopped_; ++it) (*it)->invoke(event, true);
  if (!event.stopped_) {
    event.phase_ = EventPhase::AtTarget;
    // Only non-capture listeners run on the target itself.
    invoke(event, false);
  }
  if (event.bubbles()) {
    event.phase_ = EventPhase::Bubbling;
    for (auto it = path.begin(); it != path.end() && !event.stopped_; ++it) (*it)->invoke(event, false);
  }
  event.phase_ = EventPhase::None;
  event.currentTarget_ = nullptr;
  return !event.prevented_;
}

}  // namespace rt
