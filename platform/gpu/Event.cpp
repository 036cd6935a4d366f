/*
 * Delivers an event to the listeners of its target and, if it bubbles, to those of each object up
 * the bubbleParent() chain. dispatchEvent walks the chain and invoke runs one object's listeners;
 * both steer by the event's stop flags. Changes that may affect "enterFrame" listeners call the
 * frameListenersTouched() hook, which does nothing in this class, while the generation counter
 * moves only through frameListenersChanged().
 */
#include "gpu/Event.h"

#include "rt/Error.h"

namespace gpu {

const rt::ClassInfo& EventDispatcher::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<EventDispatcher>("starling.events.EventDispatcher", &rt::Object::cls());
  return c;
}

namespace {
uint64_t frameListenersGen = 1;
bool isFrameType(const std::string& type) { return type == Event::ENTER_FRAME; }
}  // namespace

uint64_t frameListenersGeneration() { return frameListenersGen; }
void frameListenersChanged() { ++frameListenersGen; }

void EventDispatcher::addEventListener(const std::string& type, EventListener listener) {
  listeners_.add(type, std::move(listener));
  if (isFrameType(type)) frameListenersTouched();
}

void EventDispatcher::removeEventListener(const std::string& type, const EventListener& listener) {
  listeners_.remove(type, listener);
  if (isFrameType(type)) frameListenersTouched();
}

void EventDispatcher::removeEventListeners(const std::string& type) {
  if (type.empty())
    listeners_.clear();
  else
    listeners_.removeType(type);
  if (type.empty() || isFrameType(type)) frameListenersTouched();
}

bool EventDispatcher::hasEventListener(const std::string& type) const { return listeners_.has(type); }

void EventDispatcher::invoke(Event& event) {
  // Listeners may add or remove others as they run, so the loop walks a snapshot and skips entries
  // marked removed since.
  auto snapshot = listeners_.snapshot(event.type(), false);
  bool sawExpired = false;
  for (const auto& entry : snapshot) {
    if (entry->removed) continue;
    if (entry->fn.expired()) {
      sawExpired = true;
      continue;
    }
    event.currentTarget_ = this;
    rt::guarded(event.type().c_str(), [&] { entry->fn(event); });
    // stopPropagation() alone lets this object's remaining listeners finish; only the immediate
    // form breaks here.
    if (event.stoppedNow_) break;
  }
  if (sawExpired) listeners_.prune(event.type());
}

void EventDispatcher::dispatchEvent(Event& event) {
  // Strong references keep the target and visited parents alive if a listener drops the last
  // outside one; objects without a shared owner are not held.
  std::vector<std::shared_ptr<rt::Object>> keep;
  if (auto self = weak_from_this().lock()) keep.push_back(std::move(self));
  event.target_ = this;
  event.stopped_ = event.stoppedNow_ = false;
  invoke(event);
  if (event.bubbles()) {
    for (EventDispatcher* p = bubbleParent(); p && !event.stopped_; p = p->bubbleParent()) {
      if (auto s = p->weak_from_this().lock()) keep.push_back(std::move(s));
      p->invoke(event);
    }
  }
  event.currentTarget_ = nullptr;
}

void EventDispatcher::dispatchEventWith(const std::string& type, bool bubbles, rt::Value data) {
  Event e(type, bubbles, std::move(data));
  dispatchEvent(e);
}

}  // namespace gpu
