// The number rolls of a battle view: each shows a number going from one value to another on the
// view's frames, calling onFrame with each frame's value (the last frame's is the end value, and no
// value passes it) and onEnd once that frame's values are all shown. While a roll runs, the rolls
// listen on their owner's frames.
//
// A roll is paced one of two ways: over a number of frames fixed as it starts (add), or by a share
// of the way that pace() gives each frame, read again on every frame (addPaced).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "rt/Event.h"

class NumberRolls {
 public:
  using OnFrame = std::function<void(double)>;
  using OnEnd = std::function<void()>;

  // owner outlives the rolls (they are its member); pace gives the paced rolls' share of the way.
  NumberRolls(rt::EventDispatcher* owner, std::function<double()> pace = nullptr);
  ~NumberRolls();
  NumberRolls(const NumberRolls&) = delete;
  NumberRolls& operator=(const NumberRolls&) = delete;

  // A roll over frames frames: frame n shows from + (to - from) / frames * n.
  void add(double from, double to, double frames, OnFrame onFrame, OnEnd onEnd);
  // A roll that moves by pace() of the way each frame: it shows from + (to - from) * the way gone.
  void addPaced(double from, double to, OnFrame onFrame, OnEnd onEnd);
  // Ends every roll without calling it again.
  void clear();
  size_t size() const { return _rolls.size(); }

 private:
  struct Roll {
    double from, to;
    bool paced;
    double frames;    // the fixed frames (a roll of add)
    int counter;      // frames shown (a roll of add)
    double progress;  // the way gone (a paced roll)
    OnFrame onFrame;
    OnEnd onEnd;
  };
  void push(Roll roll);
  void onFrame(rt::Event&);
  void listen(bool on);

  rt::EventDispatcher* _owner;
  std::function<double()> _pace;
  std::vector<Roll> _rolls;
  bool _listening = false;
  rt::EventListener _onFrame = rt::EventListener::bind(this, &NumberRolls::onFrame);
};
