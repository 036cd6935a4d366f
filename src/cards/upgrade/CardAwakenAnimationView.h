// The awakening result on the GPU half, over the whole stage: a picture of the display-list half (which
// is hidden meanwhile) under a black veil; the card to awaken and the card consumed come in side by side,
// the first growing; a laser runs and the awakened face is revealed over the old one from its top edge
// down, through a clip window that grows in the face's own coordinates; a ray and a closing label play.
// One touch after the label shows the display-list half again, calls back once, and removes and
// disposes the view.
//
// Art from the library "card_upgrade_item": "spr_awaken_animP1" (the entry clips "card_left", whose
// "cardViewPos" holds the old and the awakened face, and "card_right", whose "cardviewPos" holds the
// consumed card; "laser_group" with the clips "laser" and "frame"; the clip "awaken_ray"),
// "mc_label2_animation" and the sounds "awaken_2" (the reveal), "awaken_3" (the card has grown) and
// "awaken_4" (the label). Timed steps are linear tweens on the GPU juggler; clips play once at the
// library's 30 frames a second and keep their last frame.
//
// A card without an awakened form shows no awakened face (logged); missing art lets the step it gates
// follow at once, so the view always reaches its closing touch. A disposed view takes its tweens off
// the juggler and ignores every later clip end: nothing is called back after disposal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fl/Geom.h"
#include "upgrade/CardResultAnimation.h"

class CardViewStarling;
class SwfMovieClip;
class SwfSprite;
namespace gpu {
class Tween;
}

class CardAwakenAnimationView : public CardResultAnimation {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  static constexpr double kFrameRate = 30;
  static constexpr double kVeilAlpha = 0.7;
  static constexpr double kFaceScale = 0.62, kFaceScaleEnd = 0.82;
  static constexpr double kGrowSeconds = 16 / kFrameRate, kRevealSeconds = 35 / kFrameRate;
  static constexpr double kClipWidth = 388, kClipHeightEnd = 583;

  CardAwakenAnimationView();
  ~CardAwakenAnimationView() override;

  // orginCardid: the card before awakening; selectedCardid: the card consumed; cb after the closing touch.
  void PlayAnimation(uint32_t orginCardid, uint32_t selectedCardid, std::function<void()> cb);

  // The height of the awakened face's reveal window, in the face's own coordinates.
  double cardviewClipRectHeight() const { return _clipRect.height; }
  void cardviewClipRectHeight(double value);

  void dispose() override;

  const std::shared_ptr<CardViewStarling>& cardView() const { return _cardView; }
  const std::shared_ptr<CardViewStarling>& cardViewVictim() const { return _cardViewVictim; }
  const std::shared_ptr<CardViewStarling>& cardViewAwaken() const { return _cardViewAwaken; }
  const std::shared_ptr<SwfSprite>& animationSprite() const { return _animationSprite; }
  const std::shared_ptr<SwfMovieClip>& cardLeftMC() const { return _cardLeftMC; }
  const std::shared_ptr<SwfMovieClip>& cardRightMC() const { return _cardRightMC; }
  const std::shared_ptr<SwfMovieClip>& laserMC() const { return _laserMC; }
  const std::shared_ptr<SwfMovieClip>& laserFrame() const { return _laserFrame; }
  const std::shared_ptr<SwfMovieClip>& rayMC() const { return _rayMC; }
  const std::shared_ptr<SwfMovieClip>& labelMC() const { return _labelMC; }
  const std::shared_ptr<gpu::Tween>& scaleTween() const { return _scaleTween; }
  std::shared_ptr<gpu::Tween> clipTween() const { return _clipTween.lock(); }

 protected:
  void _leftCardTweenComplete(const std::shared_ptr<gpu::Tween>& tween);
  // The left card's clip ended: the reveal, the laser and its frame.
  void _onCardEntryEnd();
  // The laser ended: the ray and the closing label.
  void _onLaserEnd();
  void _addLabelAnimationAndPlay();

 private:
  // A clip taken from the art, not looping and stopped; null stays null.
  static std::shared_ptr<SwfMovieClip> _stopped(std::shared_ptr<SwfMovieClip> clip);
  template <class F>
  std::function<void()> guarded(F f) {
    return _guarded<CardAwakenAnimationView>(std::move(f));
  }

  std::shared_ptr<CardViewStarling> _cardView, _cardViewVictim, _cardViewAwaken;
  std::shared_ptr<SwfMovieClip> _cardLeftMC, _cardRightMC, _laserMC, _laserFrame, _rayMC, _labelMC;
  std::shared_ptr<gpu::Tween> _scaleTween;
  // The reveal's target is this view: the juggler owns it (see CardResultAnimation::_timed).
  std::weak_ptr<gpu::Tween> _clipTween;
  fl::Rectangle _clipRect{0, 0, kClipWidth, 0};
  std::shared_ptr<SwfSprite> _animationSprite;
};
