// What the upgrade and the awakening results share on the GPU half: a picture of the display-list half
// (hidden meanwhile) under a black veil, timed steps on the GPU juggler that leave with the view, the
// sounds of the library "card_upgrade_item", and the closing touch that shows the display-list half
// again, calls back once and removes and disposes the view. A disposed view takes its tweens off the
// juggler; callbacks made through `_guarded` do nothing after disposal.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "ui/VUXSprite.h"

namespace gpu {
class IAnimatable;
class Image;
class Juggler;
class Quad;
class Tween;
}  // namespace gpu
namespace tqv {
class Button;
}

class CardResultAnimation : public VUXSprite {
 public:
  static constexpr const char* LIBRARY = "card_upgrade_item";

  ~CardResultAnimation() override;

  void dispose() override;
  bool isDisposed() const { return _disposed; }

  const std::shared_ptr<gpu::Image>& snapshot() const { return _snapshot; }
  const std::shared_ptr<gpu::Quad>& veil() const { return _veil; }
  const std::shared_ptr<tqv::Button>& clickLayer() const { return _clickLayer; }

 protected:
  // name: the view's name, also the prefix of its log lines.
  explicit CardResultAnimation(const std::string& name);

  // The picture of the display-list half and the veil over it; the half is hidden until the closing touch.
  void _coverDisplayList(double veilAlpha);
  void _addTween(const std::shared_ptr<gpu::Tween>& tween);
  void _removeTween(const std::shared_ptr<gpu::Tween>& tween);
  // Something put on the juggler by other means, taken off with the view.
  void _keepTimed(std::shared_ptr<gpu::IAnimatable> animatable);
  void _playSound(const char* name);
  // The invisible stage-wide button whose touch ends the view; added once.
  void _addEndClickButton();
  void _onEndTouch(gpu::Event& e);
  void _warn(const std::string& what) const;
  // The GPU engine's juggler; null without an engine.
  static gpu::Juggler* _juggler();

  // f(Self&) runs only while the view lives and is not disposed.
  template <class Self, class F>
  std::function<void()> _guarded(F f) {
    std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
    return [weak, f]() mutable {
      auto self = weak.lock();
      if (self && !self->isDisposed()) f(*self);
    };
  }

  std::function<void()> _callback;

 private:
  std::string _logName;
  std::shared_ptr<gpu::Image> _snapshot;
  std::shared_ptr<gpu::Quad> _veil;
  std::shared_ptr<tqv::Button> _clickLayer;
  // Everything this view put on the juggler and that may still be there. The juggler owns them: a
  // tween whose target is this view holds the view, so a strong handle here would make a cycle that
  // only dispose() breaks, and a view the stage drops undisposed (the program ending mid-animation)
  // would never be freed.
  std::vector<std::weak_ptr<gpu::IAnimatable>> _timed;
  bool _disposed = false;
  gpu::EventListener _onEnd = gpu::EventListener::bind(this, &CardResultAnimation::_onEndTouch);
};
