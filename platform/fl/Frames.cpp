#include "fl/Frames.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "fl/DisplayObject.h"
#include "rt/Loop.h"

namespace fl::frames {

namespace {

struct Register {
  std::vector<Stepper*> steppers;
  std::vector<DisplayObject*> listeners;
  // Alive while the main loop holds our frame handler; the loop drops it on reset.
  std::weak_ptr<int> installed;
};

Register& reg() {
  static Register r;
  return r;
}

void ensureInstalled() {
  Register& r = reg();
  if (!r.installed.expired()) return;
  auto token = std::make_shared<int>(0);
  r.installed = token;
  rt::Loop::main().addFrameHandler([token] { broadcast(); });
}

template <class T>
void drop(std::vector<T*>& list, T* p) {
  auto it = std::find(list.begin(), list.end(), p);
  if (it != list.end()) list.erase(it);
}

}  // namespace

void addStepper(Stepper* s) {
  ensureInstalled();
  auto& list = reg().steppers;
  if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

void removeStepper(Stepper* s) { drop(reg().steppers, s); }

void addListener(DisplayObject* o) {
  ensureInstalled();
  auto& list = reg().listeners;
  if (std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
}

void removeListener(DisplayObject* o) { drop(reg().listeners, o); }

void broadcast() {
  Register& r = reg();
  // Snapshots: a step or a listener may add or drop others; dropped ones are skipped.
  std::vector<Stepper*> steppers = r.steppers;
  for (Stepper* s : steppers)
    if (std::find(r.steppers.begin(), r.steppers.end(), s) != r.steppers.end()) s->stepFrame();
  std::vector<DisplayObject*> listeners = r.listeners;
  for (DisplayObject* o : listeners) {
    if (std::find(r.listeners.begin(), r.listeners.end(), o) == r.listeners.end()) continue;
    auto keep = o->weak_from_this().lock();
    if (!keep) continue;
    rt::Event e(rt::Event::ENTER_FRAME);
    o->dispatchEvent(e);
  }
}

}  // namespace fl::frames
