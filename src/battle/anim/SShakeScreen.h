// Screen shakes of a card crash's impact. A shake moves the table's GPU overlay (BattleStarlingView) for
// a fixed number of its display frames while the display-list table is hidden ("KBattleHideFlashLayer"
// at the start, "KBattleShowFlashLayer" at the end), then calls its callback. The strength starts at 45
// (critical: 70) and loses 3 each frame; each frame with strength left jitters, the first frame without
// ends the shake. Jitter is int(r x s - s x 0.5) towards zero for a fresh r of rt::random() each.
//
// The critical shakes also swing the children of one player panel's GPU content (CritMine: the
// opponent's panel; CritOppo: the local player's) and the overlay's buttons of one half of the stage
// (CritMine: y < half the stage height; CritOppo: y > it); each child gets a full turn, a swing about its
// pivot or a swing about its right edge (rotation tweens that run on after the shake), and is pulled
// 20% towards the panel's origin (buttons: towards the stage's right edge) while jittering. At the end
// every moved x is restored and a pivotX above 0 is folded back into x. The panel twin is unflattened
// and left so.
//
// A shake holds itself through its frame listener on the overlay and holds what it moves; it is not
// reused. Without an overlay it only sends its two events and calls back on the spot.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gpu/Event.h"

class BattleStarlingView;
class BattleView;
class PlayerPanel;
namespace gpu {
class DisplayObject;
}

class SShakeScreenBase : public std::enable_shared_from_this<SShakeScreenBase> {
 public:
  SShakeScreenBase(const std::shared_ptr<BattleView>& battleView, std::function<void()> onComplete = nullptr);
  virtual ~SShakeScreenBase() = default;

  virtual void showEffect();
  virtual void _onShakeFrame(gpu::Event& e);
  virtual void _initShake() {}
  virtual void _onShake() {}
  virtual void _endShake() {}

  double cameraShake() const { return _cameraShake; }

 protected:
  // A fresh jitter at the current strength.
  int jitter() const;

  std::shared_ptr<BattleStarlingView> _battleStarlingView;
  std::weak_ptr<BattleView> _battleView;
  std::function<void()> _onComplete;
  double _cameraShake = 45;
  double _shakeSpeed = 3;
  bool _listening = false;
};

class SShakeScreenNormal : public SShakeScreenBase {
 public:
  using SShakeScreenBase::SShakeScreenBase;
  void _onShake() override;
  void _endShake() override;
};

// The common code of the two critical shakes.
class SShakeScreenCrit : public SShakeScreenBase {
 public:
  SShakeScreenCrit(const std::shared_ptr<BattleView>& battleView, std::function<void()> onComplete, bool mine);
  void _initShake() override;
  void _onShake() override;
  void _endShake() override;
  virtual void _shakeRotationTween(const std::shared_ptr<gpu::DisplayObject>& child);
  virtual void _shakeRotationTweenRight(const std::shared_ptr<gpu::DisplayObject>& child);

  const std::vector<double>& shakeXArray() const { return _shakeXArray; }
  const std::vector<std::shared_ptr<gpu::DisplayObject>>& shakeButtonArray() const { return _shakeButtonArray; }

 protected:
  void swing(const std::shared_ptr<gpu::DisplayObject>& child, double sign);
  void restore(gpu::DisplayObject& child, double x);

  bool _mine;
  std::vector<double> _shakeXArray;
  std::vector<std::shared_ptr<gpu::DisplayObject>> _shakeButtonArray;
  std::vector<std::shared_ptr<gpu::DisplayObject>> _panelChildren;
  std::shared_ptr<PlayerPanel> _panel;
};

class SShakeScreenCritMine : public SShakeScreenCrit {
 public:
  explicit SShakeScreenCritMine(const std::shared_ptr<BattleView>& battleView, std::function<void()> onComplete = nullptr)
      : SShakeScreenCrit(battleView, std::move(onComplete), true) {}
};

class SShakeScreenCritOppo : public SShakeScreenCrit {
 public:
  explicit SShakeScreenCritOppo(const std::shared_ptr<BattleView>& battleView, std::function<void()> onComplete = nullptr)
      : SShakeScreenCrit(battleView, std::move(onComplete), false) {}
};
