// Reads the tutorial overlays' state for tests: the lock's rectangle and armed callback, a hand's
// frame, place, parent and ring, a bubble's text and visibility, a guide picture's frame and parent.
#pragma once

#include <memory>
#include <string>

#include "fl/Display.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "guide/GestureView.h"
#include "guide/GuideAlert.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "guide/TextIntroduceView.h"

struct GuideProbe {
  static GuideManager& guides() { return *GuideManager::inst(); }
  static LockButtonView& lock() { return *guides().lockButtonView(); }
  static fl::Rectangle lockRect() { return lock().targetRect(); }
  static bool lockArmed() { return lock().armed(); }
  static bool lockDrawn() { return !lock().bg()->graphics().empty(); }

  // The lock's own hand (0), the first (1) or the second (2) hand of the manager.
  static GestureView& hand(int which) {
    return which == 0 ? *lock().gesture() : which == 1 ? *guides().gestureView() : *guides().gestureView2();
  }
  static bool handShown(int which) { return hand(which).visible(); }
  static int handFrame(int which) {
    auto clip = hand(which).gesture();
    return clip ? clip->currentFrame() : 0;
  }
  static bool handPlaying(int which) {
    auto clip = hand(which).gesture();
    return clip && clip->isPlaying();
  }
  static fl::Point handPlace(int which) {
    auto clip = hand(which).gesture();
    return clip ? fl::Point{clip->x(), clip->y()} : fl::Point{};
  }
  static const fl::DisplayObjectContainer* handParent(int which) { return hand(which).parent(); }
  static bool ringDrawn(int which) { return !hand(which).circle()->graphics().empty(); }
  static fl::Rectangle ringBounds(int which) { return hand(which).circle()->graphics().bounds(); }

  // The manager's bubble (false) or the lock's own (true).
  static GuideAlert& bubble(bool lockOwn) { return lockOwn ? *lock().guideAlert() : *guides().guideAlert(); }
  static std::string bubbleText(bool lockOwn) {
    auto t = bubble(lockOwn).contentTxt();
    return t ? t->text() : std::string();
  }
  static bool bubbleShown(bool lockOwn) { return bubble(lockOwn).visible(); }

  static int pictureFrame(const std::string& name) {
    auto clip = std::dynamic_pointer_cast<fl::MovieClip>(guides().getGuideAsset(name));
    return clip ? clip->currentFrame() : 0;
  }
  static const fl::DisplayObjectContainer* pictureParent(const std::string& name) {
    auto p = guides().getGuideAsset(name);
    return p ? p->parent() : nullptr;
  }
};
