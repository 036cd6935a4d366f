// Vertical drag scrolling through the node's own scroll rectangle (maskRect), with its own stage
// listeners and a frame clock on the wall clock: a step every 1000 / 30 ms of elapsed time (rounded
// half up at each frame, the remainder dropped). A drag moves the content with the finger, a release
// slides on with a per-step slow-down of 0.8, and content left out of range rolls back in steps of at
// most 70 pixels. Presses outside the viewport are ignored.
//
// CVerticalScroller shows one display object; CReuseVerticalList (CReuseVerticalList.h) shows data
// items through a sliding window of recycled renderers. CVerticalDrag holds what both share.
#pragma once

#include <memory>

#include "fl/Display.h"
#include "ui/VFlashNode.h"

class CVerticalDrag : public VFlashNode {
 public:
  ~CVerticalDrag() override;
  // One step of the mechanics.
  virtual void update();

  // The pointer's y at the previous step, now, and at the press (viewport coordinates).
  int oldMouse = 0, currentMouse = 0, startMouse = 0;
  // Movement a step in content pixels; positive scrolls towards later content.
  double speed = 0;
  bool isMove = false;
  bool isSlide = false;
  bool isAutoRoll = false;
  int startGap = 0;
  fl::Rectangle maskRect;
  int rollTimes = 0;

 protected:
  CVerticalDrag(int width, int height);

  // Moves the viewport by speed (after damping it where the subclass says so).
  virtual void move() = 0;
  // Whether content exists, and its top and bottom in content coordinates.
  virtual bool contentBounds(double& top, double& bottom) const = 0;
  // After each move step of a frame step (the list slides its window).
  virtual void afterMove() {}
  bool checkLocal() const;
  void roll();
  void assignRect() { setScrollRect(maskRect); }
  void stopWaitingForStage();

 private:
  void addListener(rt::Event& e);
  void removeListener(rt::Event& e);
  void onStartDrag(rt::Event& e);
  void onMove(rt::Event& e);
  void onStopDrag(rt::Event& e);
  void _onEnterFrame(rt::Event& e);
  void listenStage(bool on);
  fl::Point pointerInView() const;

  std::weak_ptr<fl::DisplayObject> _stage;
  double _lastTime = 0;
  bool _hasLastTime = false;
};

class CVerticalScroller : public CVerticalDrag {
 public:
  explicit CVerticalScroller(std::shared_ptr<fl::DisplayObject> display, int width = 100, int height = 100,
                             int stratGap = 0, int startX = 0);

  void scrollToY(int targetY);
  void dispose() override;

  std::shared_ptr<fl::DisplayObject> display;

 protected:
  void move() override;
  bool contentBounds(double& top, double& bottom) const override;

 private:
  // Kept as given; the scroller places nothing by it.
  [[maybe_unused]] int _startX;
};
