// The upgrade result on the GPU half, over the whole stage: a picture of the display-list half (which is
// hidden meanwhile) under a black veil, the card growing in, then the experience bar running through
// every level the upgrade completed (one whole bar of a second each, with a level label, a flying star,
// a flash of the card and its next face after each; the label gates the next bar) and last to the
// experience reached. A closing touch then shows the display-list half again, calls back once, and
// removes and disposes the view.
//
// Art from the library "card_upgrade_item": "spr_upgrade_animP1" (the bar clip "expbar_animation" with
// its "body", the texts "hint" and "finalMsg", the card clip "cardview_animation"), "spr_upgrade_animP2"
// (the beams), "mc_label_animation", "mc_star_animation" and the sounds "upgrade_1" (a bar starts) and
// "upgrade_2" (a level is reached). Timed steps are linear tweens on the GPU juggler; clips play once at
// the library's 30 frames a second.
//
// A last bar of 0 / 0 (a top level without experience) counts as full, so the view always ends. The
// faces shown carry `maxlevel` (from `cardmaxlevel` where a table card lacks it) so that the star finds
// the face's first grey star. The bright flash jumps in a step of its own after the pause and fades
// from there. A disposed view takes its tweens off the juggler and ignores every later clip end: nothing
// is called back after disposal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/Geom.h"
#include "rt/Value.h"
#include "upgrade/CardResultAnimation.h"

class Card;
class CardViewStarling;
class SwfMovieClip;
class SwfSprite;
namespace gpu {
class Image;
class TextField;
class Tween;
}  // namespace gpu

class CardUpgradeAnimationView : public CardResultAnimation {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  static constexpr double TWEEN_EXPBAR_MIN_TIME = 0.45;
  static constexpr double TWEEN_EXPBAR_FIX_TIME = 1;
  static constexpr double kFrameRate = 30;
  static constexpr double kFaceScale = 0.62, kFaceScaleEnd = 0.85, kFaceSeconds = 20 / kFrameRate;
  static constexpr double kVeilAlpha = 0.7;
  static constexpr double kStarOffsetX = 8, kStarOffsetY = 7;
  static constexpr double kFlashFirst = 0.2, kFlashSecond = 0.8, kFlashSeconds = 0.1, kFlashPause = 4 / kFrameRate;

  CardUpgradeAnimationView();
  ~CardUpgradeAnimationView() override;

  // expMax -1: the new level is the card's last (the bar then ends full at the new card's exp).
  // overUpgrade: one {needexp, cardid} per level completed, taken out as the bars run.
  void PlayAnimation(std::shared_ptr<Card> cardInfoOld, std::shared_ptr<Card> cardInfoNew, double expOld,
                     double expNew, double expMax, uint32_t cardIdNew, rt::Value overUpgrade, uint32_t expAdd,
                     std::function<void()> cb);

  // The card face's brightness: 0 is the plain face (no filter).
  double cardviewBrightness() const { return _brightness; }
  void cardviewBrightness(double value);

  void dispose() override;

  const std::shared_ptr<CardViewStarling>& cardView() const { return _cardView; }
  const std::shared_ptr<gpu::Image>& expBar() const { return _expBar; }
  const std::shared_ptr<gpu::Image>& beamHead() const { return _beamHead; }
  const std::shared_ptr<gpu::TextField>& expTF() const { return _expTF; }
  const std::shared_ptr<gpu::TextField>& hintTF() const { return _hintTF; }
  const std::shared_ptr<gpu::TextField>& finalMsg() const { return _finalMsg; }
  const std::shared_ptr<SwfMovieClip>& expFullMC() const { return _expFullMC; }
  const std::shared_ptr<SwfSprite>& animationSpriteP2() const { return _animationSpriteP2; }
  const std::shared_ptr<gpu::Tween>& expTween() const { return _expTween; }
  uint32_t expAdd() const { return _expAdd; }
  uint32_t expMaxAdd() const { return _expMaxAdd; }
  uint32_t tempCardId() const { return _tempCardId; }

 protected:
  // The card's entry clip ended: the beams, then the first bar.
  void _onCardEntryEnd();
  void _tweenExpBarAndText(double expOld, double expNew, double expMax);
  // One counter step of a running bar.
  void _tweenExpText(double delta, double expMax);
  void _refreshExpText(double exp, double expMax);
  void _refreshExpbar(double progress);
  void _onTweenComplete(double expNew, double expMax);
  void _onTweenCompleteFinal(double expNew, double expMax);
  void _addLabelAnimationAndPlay(std::function<void()> onComplete = nullptr);
  void _addStarAnimationAndPlay(const std::optional<fl::Point>& position);
  void _addBrightnessAnimation();

 private:
  // A clip of the library, not looping, stopped; null (logged) when the library lacks it.
  std::shared_ptr<SwfMovieClip> _createClip(const char* name);
  void _showFace(uint32_t cardId);
  // The level-up effects: star, flash, full-bar effect.
  void _playLevelEffects();
  double _barTextureWidth() const;
  template <class F>
  std::function<void()> guarded(F f) {
    return _guarded<CardUpgradeAnimationView>(std::move(f));
  }

  std::shared_ptr<Card> _cardInfoOld, _cardInfoNew;
  std::shared_ptr<CardViewStarling> _cardView;
  std::shared_ptr<SwfSprite> _animationSpriteP1, _animationSpriteP2;
  std::shared_ptr<SwfMovieClip> _expbarMC, _cardviewMC, _expFullMC;
  std::shared_ptr<gpu::Image> _expBar, _beamHead;
  std::shared_ptr<gpu::TextField> _expTF, _hintTF, _finalMsg;
  std::shared_ptr<gpu::Tween> _scaleTween, _expTween;
  // The flashes' target is this view: the juggler owns them (see CardResultAnimation::_timed).
  std::weak_ptr<gpu::Tween> _brightnessTween;
  rt::Value _overUpgrade = rt::Value::array();
  double _expOld = 0, _expNew = 0, _expMax = 0;
  double _tempExp = 0;
  uint32_t _cardIdNew = 0, _tempCardId = 0;
  uint32_t _expAdd = 0, _expMaxAdd = 0, _currentLevelMaxExpL = 0;
  double _brightness = 0;
};
