#include "fl/Frames.h"

#include <memory>
#include <unordered_set>

#include "fl/DisplayObject.h"
#include "rt/CallbackList.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace fl::frames {

namespace {

template <class T>
struct Member {
  T* object;
  bool removed = false;
};

// A list with constant-time membership tests (objects add themselves each time they join a stage).
template <class T>
struct Members {
  rt::CallbackList<Member<T>> list;
  std::unordered_set<const T*> in;
};

struct Register : rt::Runtime::Service {
  Members<Stepper> early;
  Members<Stepper> steppers;
  Members<DisplayObject> listeners;
  uint64_t handler = 0;  // our frame handler on the main loop (which drops it on reset)
};

// The current runtime's register, made on first use. It goes after the stage and the game (see
// Runtime.h), so display objects that go with them still find it.
Register& reg() { return rt::Runtime::current().service<Register>(rt::Runtime::Rank::Frames); }
Register* regIfAny() { return rt::Runtime::current().find<Register>(); }

template <class T>
void put(Members<T>& m, T* p) {
  ensureInstalled();
  if (m.in.insert(p).second) m.list.add(Member<T>{p});
}

template <class T>
void drop(Members<T> Register::*members, T* p) {
  // An object that outlives the runtime it registered in has nothing left to leave.
  Register* r = regIfAny();
  if (!r) return;
  Members<T>& m = r->*members;
  if (m.in.erase(p)) m.list.removeFirst([p](const Member<T>& e) { return e.object == p; });
}

}  // namespace

void ensureInstalled() {
  Register& r = reg();
  auto& loop = rt::Loop::main();
  if (r.handler && loop.hasFrameHandler(r.handler)) return;
  r.handler = loop.addFrameHandler([] { broadcast(); });
}

void addStepper(Stepper* s) { put(reg().steppers, s); }

void removeStepper(Stepper* s) { drop(&Register::steppers, s); }

void addEarlyStepper(Stepper* s) { put(reg().early, s); }

void removeEarlyStepper(Stepper* s) { drop(&Register::early, s); }

void addListener(DisplayObject* o) { put(reg().listeners, o); }

void removeListener(DisplayObject* o) { drop(&Register::listeners, o); }

void broadcast() {
  Register& r = reg();
  r.early.list.run([](const Member<Stepper>& m) { m.object->stepFrame(); });
  r.steppers.list.run([](const Member<Stepper>& m) { m.object->stepFrame(); });
  r.listeners.list.run([](const Member<DisplayObject>& m) {
    auto keep = m.object->weak_from_this().lock();
    if (!keep) return;
    rt::Event e(rt::Event::ENTER_FRAME);
    m.object->dispatchEvent(e);
  });
}

}  // namespace fl::frames
