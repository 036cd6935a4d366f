// The stage event hub: views register plain functions for the frame and for the stage's mouse press,
// release and click instead of listening themselves. A function registered twice is called twice.
//
// A dispatch calls the functions registered when it starts, each once: one removed during the
// dispatch (by itself or by another) is not called after its removal, and one added during it waits
// for the next event (each list is an rt::CallbackList). Functions may be registered before init();
// init() only changes where the events come from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fl/DisplayObject.h"
#include "fl/Sprite.h"
#include "rt/CallbackList.h"
#include "rt/Fn.h"

class CSystemEvent {
 public:
  using FrameFunction = rt::Fn<void()>;
  using MouseFunction = rt::Fn<void(fl::MouseEvent&)>;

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

  static std::shared_ptr<fl::Sprite> root() { return _root.lock(); }
  static int startTimer() { return _startTimer; }
  static inline int frameRate = 24;
  // The position found by the last removal or look-up (-1: none).
  static inline int _index = -1;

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

  static inline std::weak_ptr<fl::Sprite> _root;
  static inline std::weak_ptr<fl::DisplayObject> _stage;
  static inline int _startTimer = 0;
  static inline List<FrameFunction> _updateFrameFunArr;
  static inline List<MouseFunction> _stageMouseDownArr;
  static inline List<MouseFunction> _stageMouseUpArr;
  static inline List<MouseFunction> _stageClickArr;
};
