/*
 * Plays the awakening result as a chain in which the end of one clip starts the next step.
 * PlayAnimation builds the faces, takes the clips from the art and starts the entry clips and the
 * growth of the old face. The end of the left clip leads to _onCardEntryEnd, the end of the laser
 * to _onLaserEnd, and the end of the label to the closing touch. Where a clip that drives the
 * chain is missing, the next step is called directly, so the chain does not stall. The growth and
 * the reveal are tweens that run beside it, and no step waits for them.
 */
#include "upgrade/CardAwakenAnimationView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "cards/CardViewStarling.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "gpu/AssetManager.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

void warnAwaken(const std::string& what) { CToolLog::o()->warn("CardAwakenAnimationView: " + what); }

// A face of the card id at the scale; a card missing from the tables leaves the face empty (logged).
std::shared_ptr<CardViewStarling> faceOf(uint32_t cardId, double scale) {
  auto view = std::make_shared<CardViewStarling>();
  auto card = std::make_shared<Card>();
  if (card->initWithCardid(static_cast<int32_t>(cardId))) {
    // A card without "maxlevel" gets its "cardmaxlevel" under that name before the face takes the
    // data; a value already present is kept.
    if (!card->has("maxlevel")) card->set("maxlevel", card->get("cardmaxlevel"));
    view->refreshWithData(card);
  } else {
    warnAwaken("no card " + std::to_string(cardId) + " in the tables; its face stays empty");
  }
  view->setScaleX(scale);
  view->setScaleY(scale);
  return view;
}

}  // namespace

const rt::ClassInfo& CardAwakenAnimationView::cls() {
  // The reveal tween finds the height by the string "cardviewClipRectHeight", so this name and the
  // one in _onCardEntryEnd must stay equal. The casts pick the getter and the setter out of two
  // overloads.
  static const rt::ClassInfo c =
      rt::ClassInfo::make<CardAwakenAnimationView>("kestrove.cards.upgrade.CardAwakenAnimationView",
                                                   &VUXSprite::cls())
          .prop("cardviewClipRectHeight",
                static_cast<double (CardAwakenAnimationView::*)() const>(&CardAwakenAnimationView::cardviewClipRectHeight),
                static_cast<void (CardAwakenAnimationView::*)(double)>(&CardAwakenAnimationView::cardviewClipRectHeight));
  return c;
}

namespace {
const bool awakenViewRegistered = (rt::registerClass(CardAwakenAnimationView::cls()), true);
}

CardAwakenAnimationView::CardAwakenAnimationView() : CardResultAnimation("CardAwakenAnimationView") {}

CardAwakenAnimationView::~CardAwakenAnimationView() = default;

void CardAwakenAnimationView::cardviewClipRectHeight(double value) {
  // A negative or non-finite height becomes 0, which is an empty window. The reveal tween sets the
  // height through here: half way through its linear run from 0 to 583 the value is 291.5.
  _clipRect.height = std::isfinite(value) ? std::max(0.0, value) : 0;
  if (_cardViewAwaken) _cardViewAwaken->setClipRect(_clipRect);
}

std::shared_ptr<SwfMovieClip> CardAwakenAnimationView::_stopped(std::shared_ptr<SwfMovieClip> clip) {
  if (clip) {
    clip->setLoop(false);
    clip->stop();
  }
  return clip;
}

// The view must be owned by a shared_ptr, since _onCardEntryEnd calls shared_from_this. On a
// disposed view this returns before cb is stored, so cb is not called.
void CardAwakenAnimationView::PlayAnimation(uint32_t orginCardid, uint32_t selectedCardid, std::function<void()> cb) {
  if (isDisposed()) return;
  _callback = std::move(cb);

  // The display-list half as a picture under the veil; the half itself hidden until the closing touch.
  _coverDisplayList(kVeilAlpha);

  _cardView = faceOf(orginCardid, kFaceScale);
  _cardViewVictim = faceOf(selectedCardid, kFaceScale);
  const int32_t awakenedId = CardDataManager::getAwakendCardId(orginCardid);
  if (awakenedId > 0) {
    // Built at once at 0.82, the scale the old face grows to from 0.62, so the two faces match
    // when the growth is done. It stays hidden until the left clip ends.
    _cardViewAwaken = faceOf(static_cast<uint32_t>(awakenedId), kFaceScaleEnd);
    _cardViewAwaken->setVisible(false);
  } else {
    warnAwaken("card " + std::to_string(orginCardid) + " has no awakened form; no new face is revealed");
  }
  _clipRect = fl::Rectangle{0, 0, kClipWidth, 0};
  if (_cardViewAwaken) _cardViewAwaken->setClipRect(_clipRect);

  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (swf && swf->hasSprite("spr_awaken_animP1")) _animationSprite = swf->createSprite("spr_awaken_animP1");
  if (!_animationSprite) {
    // Without its art the result cannot be shown: the closing touch comes at once.
    warnAwaken(std::string("no sprite spr_awaken_animP1 in ") + LIBRARY + "; only the closing touch");
    _addEndClickButton();
    return;
  }
  _cardLeftMC = _stopped(_animationSprite->getMovie("card_left"));
  _cardRightMC = _stopped(_animationSprite->getMovie("card_right"));
  if (auto pos = _cardLeftMC ? _cardLeftMC->getSprite("cardViewPos") : nullptr) {
    // The awakened face is added after the old one and is therefore drawn over it; the growing
    // clip window can then cover the old face.
    pos->addChild(_cardView);
    if (_cardViewAwaken) pos->addChild(_cardViewAwaken);
  } else {
    warnAwaken("the left card clip has no cardViewPos; the faces are left out");
  }
  if (auto pos = _cardRightMC ? _cardRightMC->getSprite("cardviewPos") : nullptr) pos->addChild(_cardViewVictim);
  else warnAwaken("the right card clip has no cardviewPos; the consumed card is left out");
  // Only the left clip moves the chain on; the right one gets no end handler.
  if (_cardLeftMC) {
    auto entryEnd = guarded([](CardAwakenAnimationView& self) { self._onCardEntryEnd(); });
    _cardLeftMC->setCompleteFunction([entryEnd](SwfMovieClip&) { entryEnd(); });
  }
  if (auto group = _animationSprite->getSprite("laser_group")) {
    _laserMC = _stopped(group->getMovie("laser"));
    _laserFrame = _stopped(group->getMovie("frame"));
  }
  if (_laserMC) {
    _laserMC->setVisible(false);
    auto laserEnd = guarded([](CardAwakenAnimationView& self) { self._onLaserEnd(); });
    _laserMC->setCompleteFunction([laserEnd](SwfMovieClip&) { laserEnd(); });
  }
  if (_laserFrame) _laserFrame->setVisible(false);
  _rayMC = _stopped(_animationSprite->getMovie("awaken_ray"));
  if (_rayMC) _rayMC->setVisible(false);
  addChild(_animationSprite);

  _scaleTween = std::make_shared<gpu::Tween>(_cardView, kGrowSeconds, gpu::Transitions::LINEAR);
  _scaleTween->scaleTo(kFaceScaleEnd);
  // The tween owns onComplete, so a strong pointer to the tween captured there would make it keep
  // itself alive.
  std::weak_ptr<gpu::Tween> scaleWeak = _scaleTween;
  _scaleTween->onComplete = guarded([scaleWeak](CardAwakenAnimationView& self) {
    if (auto t = scaleWeak.lock()) self._leftCardTweenComplete(t);
  });
  _addTween(_scaleTween);

  if (_cardLeftMC) _cardLeftMC->play();
  if (_cardRightMC) _cardRightMC->play();
  if (!_cardLeftMC) {
    warnAwaken("no clip card_left; the reveal starts at once");
    _onCardEntryEnd();
  }
}

void CardAwakenAnimationView::_leftCardTweenComplete(const std::shared_ptr<gpu::Tween>& tween) {
  _playSound("awaken_3");
  _removeTween(tween);
}

void CardAwakenAnimationView::_onCardEntryEnd() {
  if (_cardViewAwaken) _cardViewAwaken->setVisible(true);
  auto self = std::static_pointer_cast<CardAwakenAnimationView>(shared_from_this());
  auto reveal = std::make_shared<gpu::Tween>(self, kRevealSeconds, gpu::Transitions::LINEAR);
  reveal->animate("cardviewClipRectHeight", kClipHeightEnd);
  _clipTween = reveal;
  reveal->onComplete = guarded([clipWeak = _clipTween](CardAwakenAnimationView& view) {
    if (auto t = clipWeak.lock()) view._removeTween(t);
  });
  _addTween(reveal);
  // Both clips start together, but only the laser has an end handler; the frame is not hidden
  // again when the laser ends.
  for (const auto& clip : {_laserMC, _laserFrame}) {
    if (!clip) continue;
    clip->setVisible(true);
    clip->play();
  }
  _playSound("awaken_2");
  if (!_laserMC) {
    warnAwaken("no clip laser; the ray follows at once");
    _onLaserEnd();
  }
}

// The label starts together with the ray and not after it, so a missing ray holds nothing up.
void CardAwakenAnimationView::_onLaserEnd() {
  if (_laserMC) _laserMC->setVisible(false);
  if (_rayMC) {
    _rayMC->setVisible(true);
    _rayMC->play();
  }
  _addLabelAnimationAndPlay();
}

void CardAwakenAnimationView::_addLabelAnimationAndPlay() {
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  _labelMC = _stopped(swf && swf->hasMovieClip("mc_label2_animation") ? swf->createMovieClip("mc_label2_animation")
                                                                        : nullptr);
  _playSound("awaken_4");
  if (!_labelMC) {
    warnAwaken(std::string("no clip mc_label2_animation in ") + LIBRARY + "; the closing touch comes at once");
    _addEndClickButton();
    return;
  }
  addChild(_labelMC);
  auto labelEnd = guarded([](CardAwakenAnimationView& self) { self._addEndClickButton(); });
  _labelMC->setCompleteFunction([labelEnd](SwfMovieClip&) { labelEnd(); });
  _labelMC->play();
}

void CardAwakenAnimationView::dispose() {
  if (isDisposed()) return;
  _scaleTween.reset();
  _clipTween.reset();
  // The handlers are cleared before the base class takes the view down, so a clip that ends during
  // or after that has nothing to call.
  for (const auto& clip : {_cardLeftMC, _cardRightMC, _laserMC, _laserFrame, _rayMC, _labelMC})
    if (clip) clip->setCompleteFunction(nullptr);
  CardResultAnimation::dispose();
}
