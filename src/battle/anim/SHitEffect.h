// Elemental hits of one card on another, one class per element. Common chain: both cards' continuous
// effects hide; the attacker's GPU twin lifts by 30 (up for the local player's card, down for the
// opponent's) while scaling to 1.1 (0.25 s), its selection glow fades in (7/60 s), the element's attack
// plays, the beaten card shatters (SBombCard; the dark element spins the card away instead), then the
// glow fades out (7/60 s), the twin goes back by 30 at scale 1 (0.25 s), the continuous effects show
// and the callback runs. Times are GPU juggler seconds and display frames, never the battle speed.
//
// The art library "smallcard" plays at 30 frames a second from construction until the end, then at
// its former rate (untouched when the library is missing). Display-list clips come from
// "battle_skill.swf" and are placed on a card view at its container plus an offset (on the attacker
// shifted by -30 own, +40 opponent's); each removes itself at its last frame. A missing clip calls its
// follow-up at once; a missing "smallcard" object is logged and its flight skipped as if it had
// arrived; a null clip is neither scaled nor moved. Each element's sound is a delayed call from
// showEffect (a delay at or below 0 plays on the next GPU frame).
//
// An effect holds itself through its callbacks and holds the two card views; the table and the overlay
// weakly (a battle left mid-hit frees its clips and the effect with them).
#pragma once

#include <functional>
#include <memory>
#include <string>

class BattleCardView;
class BattleStarlingView;
class BattleView;
class Swf;
class SwfMovieClip;
namespace fl {
class MovieClip;
}
namespace gpu {
class DisplayObject;
}

class SHitEffectBase : public std::enable_shared_from_this<SHitEffectBase> {
 public:
  static constexpr double FromDeltaY_Mine = -30;
  static constexpr double FromDeltaY_Oppo = 40;

  SHitEffectBase(const std::shared_ptr<BattleView>& battleView, const std::shared_ptr<BattleCardView>& fromCardView,
                 const std::shared_ptr<BattleCardView>& targetCardView, std::function<void()> onComplete = nullptr);
  virtual ~SHitEffectBase() = default;

  virtual void showEffect();
  virtual void _playSound() {}
  virtual void _start();
  virtual void _showEffect() {}
  virtual void bombCard();
  virtual void complete();
  virtual void _complete();
  virtual std::shared_ptr<fl::MovieClip> _showFlashEffect(const std::shared_ptr<BattleCardView>& cardView,
                                                          const std::string& className,
                                                          std::function<void()> callback = nullptr, double x = 0,
                                                          double y = 0, bool isFromCard = false);

  const std::shared_ptr<Swf>& starlingSwf() const { return _starlingSwf; }
  double oldFps() const { return _oldFps; }

 protected:
  // A callback that keeps the effect and runs f on it.
  std::function<void()> later(void (SHitEffectBase::*f)());
  void sound(const char* name, double delay);
  // A "smallcard" movie clip on top of the overlay at (x, y), scaled; null (logged) when missing.
  std::shared_ptr<SwfMovieClip> overlayClip(const std::string& name, double x, double y, double scale);
  // The attacker's twin plus its container: where its attacks leave from.
  double fromX() const;
  double fromY() const;
  double targetX() const;
  double targetY() const;

  std::weak_ptr<BattleView> _battleView;
  std::shared_ptr<BattleCardView> _fromCardView;
  std::shared_ptr<BattleCardView> _targetCardView;
  std::function<void()> _onComplete;
  std::string _swfName = "smallcard";
  double _speed = 1;
  std::shared_ptr<Swf> _starlingSwf;
  double _oldFps = 0;
  double _soundOffset = -11.0 / 30;
  // Weakly: the overlay holds the shatter clip whose end calls the effect back.
  std::weak_ptr<BattleStarlingView> _battleStarlingView;
  bool _completed = false;
};

class SHitEffectShui : public SHitEffectBase {
 public:
  using SHitEffectBase::SHitEffectBase;
  void _playSound() override;
  void _showEffect() override;
  virtual void _throwShui();
  virtual void _showEndAnim();
  // The flying image's angle from (fx, fy) towards (tx, ty).
  static double throwAngle(double fx, double fy, double tx, double ty);
};

class SHitEffectHuo : public SHitEffectBase {
 public:
  using SHitEffectBase::SHitEffectBase;
  void _playSound() override;
  void _showEffect() override;
};

class SHitEffectLei : public SHitEffectBase {
 public:
  using SHitEffectBase::SHitEffectBase;
  void _playSound() override;
  void _showEffect() override;
};

class SHitEffectFeng : public SHitEffectBase {
 public:
  using SHitEffectBase::SHitEffectBase;
  void _playSound() override;
  void _showEffect() override;
};

class SHitEffectTu : public SHitEffectBase {
 public:
  using SHitEffectBase::SHitEffectBase;
  void _playSound() override;
  void _showEffect() override;
};

class SHitEffectGuang : public SHitEffectBase {
 public:
  using SHitEffectBase::SHitEffectBase;
  void _playSound() override;
  void _showEffect() override;
};

class SHitEffectAn : public SHitEffectBase {
 public:
  using SHitEffectBase::SHitEffectBase;
  void _playSound() override;
  void _showEffect() override;
  virtual void _throwBall();
  virtual void _pullCard();

 protected:
  std::shared_ptr<SwfMovieClip> _anMC;
};

// The hit effect of an element id (1..7; anything else plays as 1).
std::shared_ptr<SHitEffectBase> makeHitEffect(int elementalid, const std::shared_ptr<BattleView>& battleView,
                                              const std::shared_ptr<BattleCardView>& fromCardView,
                                              const std::shared_ptr<BattleCardView>& targetCardView,
                                              std::function<void()> onComplete);
