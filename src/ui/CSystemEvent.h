// The stage event hub: views register plain functions for the frame and for the stage's mouse press,
// release and click instead of listening themselves. A function registered twice is called twice.
//
// A dispatch calls the functions registered when it starts, each once: one removed during the
// dispatch (by itself or by another) is not called after its removal, and one added during it waits
// for the next event (each list is an rt::CallbackList). Functions may be registered before init();
// init() only changes where the events come from.
//
// The hub's state (the root, the stage, the lists, frameRate, _index) belongs to the current runtime's
// game slot (kernel/GameSlot.h): a fresh runtime starts a fresh hub, and the hub goes with the game.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fl/DisplayObject.h"
#include "fl/Sprite.h"
#include "rt/CallbackList.h"
#include "rt/Fn.h"

class CSystemEvent {
  struct State;

 public:
  using FrameFunction = rt::Fn<void()>;
  using MouseFunction = rt::Fn<void(fl::MouseEvent&)>;

  // A number of the hub's state, read and written like an int.
  class Number {
   public:
    explicit constexpr Number(int State::*field) : field_(field) {}
    operator int() const;
    Number& operator=(int v);

   private:
    int State::*field_;
  };

  // Listens for "enterFrame" on the root and for the mouse press, release and click on its stage
  // (the application's stage when the root is not on one yet). Stops listening on a previous root;
  // registered functions stay.
  static void init(const std::shared_ptr<fl::Sprite>& root);
  // Drops the root, the listeners and every registered function (tests).
  static void reset();

  static void addEnterFrame(const FrameFunction& fn);
  static void removeEnterFrame(const FrameFunction& fn);
  static bool hasEnterFrame(const FrameFunction& fn);
  static void addStageMouseDown(const MouseFunction& fn);
  static void removeStageMouseDown(const MouseFunction& fn);
  static void addStageMouseUp(const MouseFunction& fn);
  static void removeStageMouseUp(const MouseFunction& fn = nullptr);
  static void addStageClick(const MouseFunction& fn);
  static void removeStageClick(const MouseFunction& fn);

  static std::shared_ptr<fl::Sprite> root();
  static int startTimer();
  static Number frameRate;
  // The position found by the last removal or look-up (-1: none).
  static Number _index;

 private:
  template <class F>
  struct Entry {
    F fn;
    bool removed = false;
  };
  template <class F>
  using List = rt::CallbackList<Entry<F>>;

  template <class F>
  static void add(List<F>& list, const F& fn, const char* checkText);
  template <class F>
  static void remove(List<F>& list, const F& fn);
  static void detach();
  static void onEnterFrame(rt::Event& e);
  static void onStageMouse(rt::Event& e);
  static const rt::EventListener& frameListener();
  static const rt::EventListener& mouseListener();

  struct State {
    std::weak_ptr<fl::Sprite> _root;
    std::weak_ptr<fl::DisplayObject> _stage;
    int _startTimer = 0;
    int frameRate = 24;
    int _index = -1;
    List<FrameFunction> _updateFrameFunArr;
    List<MouseFunction> _stageMouseDownArr;
    List<MouseFunction> _stageMouseUpArr;
    List<MouseFunction> _stageClickArr;
  };
  static State& state();
};
