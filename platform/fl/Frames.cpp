#include "fl/Frames.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "fl/DisplayObject.h"
#include "rt/Loop.h"

namespace fl::frames {

namespace {

struct Register {
  std::vector<Stepper*> steppers;
  std::vector<DisplayObject*> listeners;
  // The members of each list, for quick tests during a broadcast.
  std::unordered_set<const Stepper*> liveSteppers;
  std::unordered_set<const DisplayObject*> liveListeners;
  // Alive while the main loop holds our frame handler; the loop drops it on reset.
  std::weak_ptr<int> installed;
};

Register& reg() {
  static Register r;
  return r;
}

}  // namespace

void ensureInstalled() {
  Register& r = reg();
  if (!r.installed.expired()) return;
  auto token = std::make_shared<int>(0);
  r.installed = token;
  rt::Loop::main().addFrameHandler([token] { broadcast(); });
}

namespace {

template <class T>
void drop(std::vector<T*>& list, std::unordered_set<const T*>& live, T* p) {
  if (!live.erase(p)) return;
  auto it = std::find(list.begin(), list.end(), p);
  if (it != list.end()) list.erase(it);
}

template <class T>
void put(std::vector<T*>& list, std::unordered_set<const T*>& live, T* p) {
  ensureInstalled();
  if (live.insert(p).second) list.push_back(p);
}

}  // namespace

void addStepper(Stepper* s) { put(reg().steppers, reg().liveSteppers, s); }

void removeStepper(Stepper* s) { drop(reg().steppers, reg().liveSteppers, s); }

void addListener(DisplayObject* o) { put(reg().listeners, reg().liveListeners, o); }

void removeListener(DisplayObject* o) { drop(reg().listeners, reg().liveListeners, o); }

void broadcast() {
  Register& r = reg();
  // Snapshots: a step or a listener may add or drop others; dropped ones are skipped.
  std::vector<Stepper*> steppers = r.steppers;
  for (Stepper* s : steppers)
    if (r.liveSteppers.count(s)) s->stepFrame();
  std::vector<DisplayObject*> listeners = r.listeners;
  for (DisplayObject* o : listeners) {
    if (!r.liveListeners.count(o)) continue;
    auto keep = o->weak_from_this().lock();
    if (!keep) continue;
    rt::Event e(rt::Event::ENTER_FRAME);
    o->dispatchEvent(e);
  }
}

}  // namespace fl::frames
