/*
 * Passes a root's frame event and its stage's mouse events on to lists of registered functions.
 * Two shared listeners are attached by init and taken off by detach; on an event they pick the
 * list and run it. Registration and removal work on the lists alone and match functions with
 * sameAs. The state is reached through state(), so a call works on the hub of the game slot that
 * is current at that moment.
 */
#include "ui/CSystemEvent.h"

#include "fl/Stage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Loop.h"
#include "ui/CSetting.h"

namespace {

// Prefixes for the duplicate check, one for each list; they say that a function is registered
// already, usually because it was not removed.
constexpr const char* kFrameCheck = "EnterFrame相关的Function已注册（一般是此事件没移除干净导致）：";
constexpr const char* kDownCheck = "舞台MouseDown相关的Function已注册（一般是此事件没移除干净导致）：";
constexpr const char* kUpCheck = "舞台MouseUp相关的Function已注册（一般是此事件没移除干净导致）：";
constexpr const char* kClickCheck = "舞台CLICK相关的Function已注册（一般是此事件没移除干净导致）：";
// The string form of a registered function, as the duplicate check writes it.
constexpr const char* kFunctionText = "function Function() {}";

}  // namespace

CSystemEvent::State& CSystemEvent::state() {
  return GameSlot::current().single<State>([] { return std::make_shared<State>(); });
}

// Only a member pointer is held, so one static Number reads and writes whichever slot is current
// at the time of use.
CSystemEvent::Number::operator int() const { return state().*field_; }
CSystemEvent::Number& CSystemEvent::Number::operator=(int v) {
  state().*field_ = v;
  return *this;
}

CSystemEvent::Number CSystemEvent::frameRate{&State::frameRate};
CSystemEvent::Number CSystemEvent::_index{&State::_index};

std::shared_ptr<fl::Sprite> CSystemEvent::root() { return state()._root.lock(); }
int CSystemEvent::startTimer() { return state()._startTimer; }

const rt::EventListener& CSystemEvent::frameListener() {
  // One static object, so that detach removes the very listener that init added.
  static const rt::EventListener l = [](rt::Event& e) { onEnterFrame(e); };
  return l;
}

const rt::EventListener& CSystemEvent::mouseListener() {
  static const rt::EventListener l = [](rt::Event& e) { onStageMouse(e); };
  return l;
}

void CSystemEvent::init(const std::shared_ptr<fl::Sprite>& root) {
  // Runs before the root test, so a null root leaves the hub detached with its functions still
  // registered.
  detach();
  if (!root) {
    CToolLog::o()->error("CSystemEvent.init without a root");
    return;
  }
  state()._root = root;
  state()._startTimer = rt::getTimer();
  root->addEventListener(rt::Event::ENTER_FRAME, frameListener());
  std::shared_ptr<fl::DisplayObject> stage;
  if (auto* s = root->stage())
    stage = s->self();
  else
    stage = fl::Stage::main();
  // Remembered so that detach reaches the stage that was listened to, even if the root has moved
  // to another since.
  state()._stage = stage;
  for (const char* type : {fl::MouseEvent::MOUSE_DOWN, fl::MouseEvent::MOUSE_UP, fl::MouseEvent::CLICK})
    stage->addEventListener(type, mouseListener());
  frameRate = CSetting::frameRate;
}

void CSystemEvent::detach() {
  if (auto root = state()._root.lock()) root->removeEventListener(rt::Event::ENTER_FRAME, frameListener());
  if (auto stage = state()._stage.lock())
    for (const char* type : {fl::MouseEvent::MOUSE_DOWN, fl::MouseEvent::MOUSE_UP, fl::MouseEvent::CLICK})
      stage->removeEventListener(type, mouseListener());
  state()._root.reset();
  state()._stage.reset();
}

void CSystemEvent::reset() {
  detach();
  for (auto* list : {&state()._stageMouseDownArr, &state()._stageMouseUpArr, &state()._stageClickArr})
    list->clear();
  state()._updateFrameFunArr.clear();
  frameRate = 24;
  _index = -1;
}

template <class F>
void CSystemEvent::add(List<F>& list, const F& fn, const char* checkText) {
  if (CSetting::isCheckEvent && list.contains([&](const Entry<F>& e) { return e.fn.sameAs(fn); }))
    CToolLog::o()->info(std::string(checkText) + kFunctionText);
  list.add(Entry<F>{fn, false});
}

template <class F>
void CSystemEvent::remove(List<F>& list, const F& fn) {
  // Takes out one entry: after adding A, B, A, a removal of A leaves B, A and sets _index to 0.
  _index = list.removeFirst([&](const Entry<F>& e) { return e.fn.sameAs(fn); });
}

void CSystemEvent::addEnterFrame(const FrameFunction& fn) {
  add(state()._updateFrameFunArr, fn, kFrameCheck);
}
void CSystemEvent::removeEnterFrame(const FrameFunction& fn) { remove(state()._updateFrameFunArr, fn); }
bool CSystemEvent::hasEnterFrame(const FrameFunction& fn) {
  // The look-up overwrites _index, just as a removal does.
  _index = state()._updateFrameFunArr.indexOf([&](const Entry<FrameFunction>& e) { return e.fn.sameAs(fn); });
  return _index >= 0;
}
void CSystemEvent::addStageMouseDown(const MouseFunction& fn) {
  add(state()._stageMouseDownArr, fn, kDownCheck);
}
void CSystemEvent::removeStageMouseDown(const MouseFunction& fn) { remove(state()._stageMouseDownArr, fn); }
void CSystemEvent::addStageMouseUp(const MouseFunction& fn) { add(state()._stageMouseUpArr, fn, kUpCheck); }
void CSystemEvent::removeStageMouseUp(const MouseFunction& fn) {
  // An empty function, which is the default argument, ends here and leaves _index as it was.
  if (fn) remove(state()._stageMouseUpArr, fn);
}
void CSystemEvent::addStageClick(const MouseFunction& fn) { add(state()._stageClickArr, fn, kClickCheck); }
void CSystemEvent::removeStageClick(const MouseFunction& fn) { remove(state()._stageClickArr, fn); }

void CSystemEvent::onEnterFrame(rt::Event&) {
  state()._updateFrameFunArr.run([](const Entry<FrameFunction>& e) {
    // Registration accepts an empty function, so it is skipped at the call.
    if (e.fn) e.fn();
  });
}

void CSystemEvent::onStageMouse(rt::Event& e) {
  List<MouseFunction>* list = nullptr;
  if (e.type() == fl::MouseEvent::MOUSE_DOWN)
    list = &state()._stageMouseDownArr;
  else if (e.type() == fl::MouseEvent::MOUSE_UP)
    list = &state()._stageMouseUpArr;
  else if (e.type() == fl::MouseEvent::CLICK)
    list = &state()._stageClickArr;
  if (!list) return;
  auto* me = dynamic_cast<fl::MouseEvent*>(&e);
  // Declared outside the test below because the functions use it until run returns; they share one
  // event object.
  fl::MouseEvent plain(e.type());
  if (!me) me = &plain;  // an event sent by hand without mouse data
  list->run([me](const Entry<MouseFunction>& entry) {
    if (entry.fn) entry.fn(*me);
  });
}
