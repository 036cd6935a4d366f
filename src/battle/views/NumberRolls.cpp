/*
 * Steps the running number rolls once per frame of the owner. Adding a roll starts the frame
 * listener; each frame moves the rolls, keeps the unfinished ones and drops the listener when none
 * is left. End callbacks run last, so they can add new rolls.
 */
#include "views/NumberRolls.h"

#include <algorithm>
#include <utility>

NumberRolls::NumberRolls(rt::EventDispatcher* owner, std::function<double()> pace)
    : _owner(owner), _pace(std::move(pace)) {}

NumberRolls::~NumberRolls() { listen(false); }

void NumberRolls::add(double from, double to, double frames, OnFrame onFrame, OnEnd onEnd) {
  push({from, to, false, frames, 0, 0, std::move(onFrame), std::move(onEnd)});
}

void NumberRolls::addPaced(double from, double to, OnFrame onFrame, OnEnd onEnd) {
  push({from, to, true, 0, 0, 0, std::move(onFrame), std::move(onEnd)});
}

void NumberRolls::push(Roll roll) {
  _rolls.push_back(std::move(roll));
  listen(true);
}

void NumberRolls::clear() {
  _rolls.clear();
  listen(false);
}

void NumberRolls::listen(bool on) {
  if (on == _listening || !_owner) return;
  _listening = on;
  if (on)
    _owner->addEventListener(rt::Event::ENTER_FRAME, _onFrame);
  else
    _owner->removeEventListener(rt::Event::ENTER_FRAME, _onFrame);
}

void NumberRolls::onFrame(rt::Event&) {
  const double step = _pace ? _pace() : 0;
  // The list is moved out first, so a roll added by an onFrame callback cannot disturb this loop
  // and takes its first step on the next frame.
  auto rolls = std::move(_rolls);
  _rolls.clear();
  std::vector<OnEnd> ended;
  for (auto& r : rolls) {
    bool done;
    double value;
    if (!r.paced) {
      ++r.counter;
      done = r.counter >= r.frames - 1e-9;
      value = done ? r.to : r.from + (r.to - r.from) / r.frames * r.counter;
    } else {
      r.progress = std::min(1.0, r.progress + step);
      // Twelve steps of 1/12 may add up to slightly less than 1; the margin still ends the roll on
      // the twelfth.
      done = r.progress >= 1 - 1e-9;
      value = done ? r.to : r.from + (r.to - r.from) * r.progress;
    }
    if (r.onFrame) r.onFrame(value);
    if (done)
      ended.push_back(std::move(r.onEnd));
    else
      _rolls.push_back(std::move(r));
  }
  if (_rolls.empty()) listen(false);
  for (auto& f : ended)
    if (f) f();
}
