/*
 * Plays the result of an upgrade as a chain of callbacks. PlayAnimation normalises the numbers,
 * builds the first sprite and the face, and starts the entry clip, whose end calls
 * _onCardEntryEnd. From there _tweenExpBarAndText takes one level off _overUpgrade per call, and
 * _onTweenComplete calls it again when the label clip has ended. Once the list is empty, the last
 * bar leads to _onTweenCompleteFinal, which shows the message and adds the closing button. Missing
 * art is logged or passed over, and a step that would wait for it goes on at once.
 */
#include "upgrade/CardUpgradeAnimationView.h"

#include <algorithm>
#include <cmath>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "cards/CardViewStarling.h"
#include "data/Card.h"
#include "gpu/AssetManager.h"
#include "gpu/ColorMatrixFilter.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "gpu/Tween.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXTextureImage.h"

namespace {

void warnAnimation(const std::string& what) { CToolLog::o()->warn("CardUpgradeAnimationView: " + what); }

// Cuts the fraction off instead of rounding, so a running counter at 99.97 reads 99; a non-finite
// value reads 0.
std::string wholeText(double v) { return rt::Value(std::isfinite(v) ? std::trunc(v) : 0.0).toString(); }

}  // namespace

const rt::ClassInfo& CardUpgradeAnimationView::cls() {
  // The casts choose between the two overloads of one name. The flash tweens animate this property
  // by its text name, so the string here and the one in _addBrightnessAnimation must stay the
  // same.
  static const rt::ClassInfo c =
      rt::ClassInfo::make<CardUpgradeAnimationView>("kestrove.cards.upgrade.CardUpgradeAnimationView",
                                                    &VUXSprite::cls())
          .prop("cardviewBrightness",
                static_cast<double (CardUpgradeAnimationView::*)() const>(&CardUpgradeAnimationView::cardviewBrightness),
                static_cast<void (CardUpgradeAnimationView::*)(double)>(&CardUpgradeAnimationView::cardviewBrightness));
  return c;
}

namespace {
// The comma expression calls registerClass for its effect during static initialisation; the value
// true only gives the constant something to hold.
const bool animationViewRegistered = (rt::registerClass(CardUpgradeAnimationView::cls()), true);
}

CardUpgradeAnimationView::CardUpgradeAnimationView() : CardResultAnimation("CardUpgradeAnimationView") {}

CardUpgradeAnimationView::~CardUpgradeAnimationView() = default;

// The value is stored even without a face, so the getter the tweens read stays in step. Each
// non-zero value gets a new filter, so no adjustment adds to an earlier one.
void CardUpgradeAnimationView::cardviewBrightness(double value) {
  _brightness = value;
  if (!_cardView) return;
  // Exactly 0 takes the filter off; the second flash tween ends on that value.
  if (value != 0) {
    auto filter = std::make_shared<gpu::ColorMatrixFilter>();
    filter->adjustBrightness(value);
    _cardView->setFilter(filter);
  } else {
    _cardView->setFilter(nullptr);
  }
}

std::shared_ptr<SwfMovieClip> CardUpgradeAnimationView::_createClip(const char* name) {
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  std::shared_ptr<SwfMovieClip> clip = swf && swf->hasMovieClip(name) ? swf->createMovieClip(name) : nullptr;
  if (!clip) {
    warnAnimation(std::string("no clip ") + name + " in " + LIBRARY);
    return nullptr;
  }
  // The clip is handed over at rest so that the caller can place it and set its complete function
  // before play.
  clip->setLoop(false);
  clip->stop();
  return clip;
}

namespace {

// A copy of the card for the face. The face finds its first grey star by the card's `maxlevel`, which
// cards made from the tables lack: the copy takes it from `cardmaxlevel`.
std::shared_ptr<Card> faceCard(const std::shared_ptr<Card>& card) {
  if (!card) return nullptr;
  // The caller's card stays unchanged; leadership and power are carried over through their own
  // accessors besides the keys.
  auto copy = std::make_shared<Card>();
  for (const auto& key : card->keys()) copy->set(key, card->get(key));
  copy->leadership(card->leadership());
  copy->power(card->power());
  if (!copy->has("maxlevel")) copy->set("maxlevel", card->get("cardmaxlevel"));
  return copy;
}

}  // namespace

void CardUpgradeAnimationView::PlayAnimation(std::shared_ptr<Card> cardInfoOld, std::shared_ptr<Card> cardInfoNew,
                                             double expOld, double expNew, double expMax, uint32_t cardIdNew,
                                             rt::Value overUpgrade, uint32_t expAdd, std::function<void()> cb) {
  // A disposed view neither stores nor calls cb.
  if (isDisposed()) return;
  _cardInfoOld = std::move(cardInfoOld);
  _cardInfoNew = std::move(cardInfoNew);
  // Making both values equal sends the last step into its level-reached branch, which tests expNew
  // == expMax. Without a new card both are 0.
  if (expMax == -1) expNew = expMax = _cardInfoNew ? _cardInfoNew->get("exp").toNumber() : 0;
  // These checks follow the -1 case so that a non-finite exp from the new card is caught too.
  if (!std::isfinite(expNew)) expNew = 0;
  if (!std::isfinite(expMax)) expMax = 0;
  if (!std::isfinite(expOld)) expOld = 0;
  _expOld = expOld;
  _expNew = expNew;
  _expMax = expMax;
  _cardIdNew = cardIdNew;
  _expAdd = expAdd;
  // Anything but an array counts as no completed level, and the last bar runs first.
  _overUpgrade = overUpgrade.isArray() ? overUpgrade : rt::Value::array();
  // Sums the experience over all bars. With expOld 30, expNew 20 and completed levels needing 100
  // and 150, it is 20 - 30 + 100 + 150 = 240, that is 70 + 150 + 20 as the bars show it.
  double total = expNew - expOld;
  for (const auto& level : _overUpgrade.items()) {
    const double need = level.get("needexp").toNumber();
    if (std::isfinite(need)) total += need;
  }
  // Converting a negative or too large double to uint32_t is undefined, so the total is bounded
  // before the cast.
  _expMaxAdd = total > 0 ? static_cast<uint32_t>(std::min(total, 4294967295.0)) : 0;
  _callback = std::move(cb);

  // The display-list half as a picture under the veil; the half itself hidden until the closing touch.
  _coverDisplayList(kVeilAlpha);

  _cardView = std::make_shared<CardViewStarling>();
  _cardView->refreshWithData(faceCard(_cardInfoOld));
  _cardView->setScaleX(kFaceScale);
  _cardView->setScaleY(kFaceScale);

  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (swf && swf->hasSprite("spr_upgrade_animP1")) _animationSpriteP1 = swf->createSprite("spr_upgrade_animP1");
  if (!_animationSpriteP1) {
    // Without its art the result cannot be shown: the closing touch comes at once.
    warnAnimation(std::string("no sprite spr_upgrade_animP1 in ") + LIBRARY + "; only the closing touch");
    // This can run before any sprite part is set, because the final step tests each of them for
    // null.
    _onTweenCompleteFinal(_expNew, _expMax);
    return;
  }
  _expbarMC = _animationSpriteP1->getMovie("expbar_animation");
  if (_expbarMC) {
    _expbarMC->setLoop(false);
    _expbarMC->stop();
    if (auto body = _expbarMC->getSprite("body")) {
      _expBar = body->getImage("bar");
      _beamHead = body->getImage("beamhead");
      _expFullMC = body->getMovie("expfull");
      if (auto exp = body->getSprite("exp")) _expTF = exp->getTextField("exp");
    }
  }
  if (_beamHead) _beamHead->setVisible(false);
  if (_expFullMC) {
    _expFullMC->setLoop(false);
    _expFullMC->stop();
    _expFullMC->setVisible(false);
  }
  _hintTF = _animationSpriteP1->getTextField("hint");
  _finalMsg = _animationSpriteP1->getTextField("finalMsg");
  // Both texts stay hidden until _onTweenCompleteFinal.
  if (_hintTF) _hintTF->setVisible(false);
  if (_finalMsg) _finalMsg->setVisible(false);
  for (const auto& tf : {_expTF, _hintTF, _finalMsg})
    if (tf) CFontUtils::setStarlingEmbeddedFonts(tf);
  if (!_expBar || !_expTF) warnAnimation("the bar clip lacks its bar or its counter");

  const double oldNeed = _cardInfoOld ? _cardInfoOld->get("needexp").toNumber() : 0;
  _refreshExpText(expOld, oldNeed);
  _refreshExpbar(expOld / oldNeed);

  _cardviewMC = _animationSpriteP1->getMovie("cardview_animation");
  if (_cardviewMC) {
    _cardviewMC->setLoop(false);
    _cardviewMC->stop();
    // As a child of cardviewpos the face follows the clip's motion, while the tween below scales
    // the face itself.
    if (auto pos = _cardviewMC->getSprite("cardviewpos")) pos->addChild(_cardView);
    else warnAnimation("the card clip has no cardviewpos; the face is left out");
    auto entryEnd = guarded([](CardUpgradeAnimationView& self) { self._onCardEntryEnd(); });
    _cardviewMC->setCompleteFunction([entryEnd](SwfMovieClip&) { entryEnd(); });
  }
  addChild(_animationSpriteP1);

  _scaleTween = std::make_shared<gpu::Tween>(_cardView, kFaceSeconds, gpu::Transitions::LINEAR);
  _scaleTween->scaleTo(kFaceScaleEnd);
  // The tween owns its onComplete, so a shared pointer captured there would keep the tween alive
  // through itself. The label, star and flash callbacks use weak pointers for the same reason.
  std::weak_ptr<gpu::Tween> scaleWeak = _scaleTween;
  _scaleTween->onComplete = guarded([scaleWeak](CardUpgradeAnimationView& self) {
    if (auto t = scaleWeak.lock()) self._removeTween(t);
  });
  _addTween(_scaleTween);

  if (_cardviewMC) _cardviewMC->play();
  if (_expbarMC) _expbarMC->play();
  // Without the clip no complete function would ever start the bar. The call comes after play()
  // because _onCardEntryEnd stops the bar clip.
  if (!_cardviewMC) {
    warnAnimation("no card clip cardview_animation; the bar starts at once");
    _onCardEntryEnd();
  }
}

void CardUpgradeAnimationView::_onCardEntryEnd() {
  if (_expbarMC) _expbarMC->stop();
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (swf && swf->hasSprite("spr_upgrade_animP2")) _animationSpriteP2 = swf->createSprite("spr_upgrade_animP2");
  if (_animationSpriteP2) {
    addChild(_animationSpriteP2);
    if (auto beam = _animationSpriteP2->getMovie("beam")) {
      beam->setPivotX(0);
      beam->setPivotY(0);
      // With the pivot at 0, 0 the beam is cut to x from -122.9 to 202.5 and y from -230.3 to
      // 258.65.
      beam->setClipRect(gpu::Rectangle{-122.9, -230.3, 325.4, 488.95});
    }
  } else {
    warnAnimation("no sprite spr_upgrade_animP2; no beams");
  }
  _tweenExpBarAndText(_expOld, _expNew, _expMax);
}

// The full width comes from the texture because the tweens change the image's own width; that
// width serves only when there is no texture.
double CardUpgradeAnimationView::_barTextureWidth() const {
  if (!_expBar) return 0;
  return _expBar->texture() ? _expBar->texture()->width() : _expBar->width();
}

void CardUpgradeAnimationView::_tweenExpBarAndText(double expOld, double expNew, double expMax) {
  // Stays 0 for the last bar, whose face comes from _cardIdNew instead.
  _tempCardId = 0;
  if (_animationSpriteP2) {
    for (int i = 0; i < _animationSpriteP2->numChildren(); ++i) {
      auto child = _animationSpriteP2->getChildAt(i);
      child->setVisible(true);
      // _onTweenComplete hid and stopped the beams after the previous level, so each bar shows
      // them again from frame 0.
      if (auto clip = std::dynamic_pointer_cast<SwfMovieClip>(child)) clip->gotoAndPlay(0);
    }
    _animationSpriteP2->setVisible(true);
  }
  const double width = _barTextureWidth();
  std::shared_ptr<gpu::Tween> tween;
  std::weak_ptr<gpu::Tween> tweenWeak;
  if (!_overUpgrade.empty()) {
    const rt::Value level = _overUpgrade[0];
    rt::Value rest = rt::Value::array();
    // The remaining levels go into a new array, so the list the caller passed in keeps its
    // entries.
    for (size_t i = 1; i < _overUpgrade.size(); ++i) rest.push(_overUpgrade[i]);
    _overUpgrade = rest;
    const double need = level.get("needexp").toNumber();
    _currentLevelMaxExpL = std::isfinite(need) && need > 0 ? static_cast<uint32_t>(std::min(need, 4294967295.0)) : 0;
    _tempCardId = level.get("cardid").toUint();
    if (_expBar) {
      // Corners 1 and 3 are the right edge; at u = 1 the whole texture is shown, undoing an
      // earlier cut.
      _expBar->setTexCoords(1, {1, 0});
      _expBar->setTexCoords(3, {1, 1});
    }
    // Works out to max(0.45, 1) = 1 second whatever the level needs.
    const double duration = std::max(TWEEN_EXPBAR_MIN_TIME, TWEEN_EXPBAR_FIX_TIME);
    tween = std::make_shared<gpu::Tween>(_expBar, duration, gpu::Transitions::LINEAR);
    tween->animate("width", width);
    const double levelMax = _currentLevelMaxExpL;
    // The counter's step per update, reckoned at 30 updates a second: from 40 to 100 in one second
    // it is 2. At another rate the text may run early or late, but _tweenExpText caps it and the
    // completion step writes the exact value.
    const double delta = (levelMax - expOld) / duration / kFrameRate;
    tween->onUpdate = guarded([delta, levelMax](CardUpgradeAnimationView& self) { self._tweenExpText(delta, levelMax); });
    // The last level's numbers are passed along untouched until the list is empty.
    tween->onComplete = guarded([expNew, expMax](CardUpgradeAnimationView& self) {
      self._onTweenComplete(expNew, expMax);
    });
  } else {
    // 0 / 0 (the top level without experience) counts as a full bar.
    const double f = expMax > 0 ? expNew / expMax : 1;
    if (_expBar) {
      // The texture is cut to the same share as the target width, so the art is not squeezed when
      // the bar stops part way.
      const double u = std::clamp(f, 0.0, 1.0);
      _expBar->setTexCoords(1, {u, 0});
      _expBar->setTexCoords(3, {u, 1});
    }
    // A short bar still takes 0.45 seconds: f = 0.3 gives 0.45, f = 0.8 gives 0.8. Going from 0 to
    // 80 of 100 then takes 24 updates of about 3.33.
    const double duration = std::max(TWEEN_EXPBAR_MIN_TIME, f * TWEEN_EXPBAR_FIX_TIME);
    tween = std::make_shared<gpu::Tween>(_expBar, duration, gpu::Transitions::LINEAR);
    tween->animate("width", std::clamp(f, 0.0, 1.0) * width);
    const double delta = (expNew - expOld) / duration / kFrameRate;
    tween->onUpdate = guarded([delta, expMax](CardUpgradeAnimationView& self) { self._tweenExpText(delta, expMax); });
    tween->onComplete = guarded([expNew, expMax](CardUpgradeAnimationView& self) {
      self._onTweenCompleteFinal(expNew, expMax);
    });
  }
  // Set before the step can end, because both completion methods take _expTween off the juggler.
  _expTween = tween;
  _tempExp = expOld;
  if (_expBar) {
    _addTween(tween);
  } else {
    // Without a bar there is nothing to move: the step ends at once.
    tween->onComplete();
  }
  _playSound("upgrade_1");
}

void CardUpgradeAnimationView::_tweenExpText(double delta, double expMax) {
  _tempExp = std::min(_tempExp + delta, expMax);
  _refreshExpText(_tempExp, expMax);
  if (!_expBar || !_beamHead) return;
  // The beam head rides on the bar's right end and shows only once that end lies further right
  // than the head is wide. With the bar at x 10, 50 wide, and a head 40 wide, 60 > 40 puts it at
  // 60.
  const double end = _expBar->x() + _expBar->width();
  if (end > _beamHead->width()) {
    _beamHead->setVisible(true);
    _beamHead->setX(end);
  } else {
    _beamHead->setVisible(false);
  }
}

void CardUpgradeAnimationView::_refreshExpText(double exp, double expMax) {
  if (_expTF) _expTF->setText("经验值：" + wholeText(exp) + " / " + wholeText(expMax));
}

void CardUpgradeAnimationView::_refreshExpbar(double progress) {
  if (_expBar) CToolStarlingImage::cutImageWidth(_expBar, progress, _barTextureWidth());
}

// Both callers run this before _showFace, so the star's position is read from the face of the
// level just left.
void CardUpgradeAnimationView::_playLevelEffects() {
  _addStarAnimationAndPlay(_cardView ? _cardView->GetFirstGreyStarPostion() : std::nullopt);
  _addBrightnessAnimation();
}

void CardUpgradeAnimationView::_onTweenComplete(double expNew, double expMax) {
  // Writes the full requirement on both sides, wherever the counter stood.
  _refreshExpText(_currentLevelMaxExpL, _currentLevelMaxExpL);
  if (_expTween) _removeTween(_expTween);
  _refreshExpbar(0);
  // The next bar starts from 0 experience, since the level just filled used up the old amount.
  _addLabelAnimationAndPlay(guarded([expNew, expMax](CardUpgradeAnimationView& self) {
    self._tweenExpBarAndText(0, expNew, expMax);
  }));
  _playLevelEffects();
  if (_animationSpriteP2) {
    for (int i = 0; i < _animationSpriteP2->numChildren(); ++i) {
      auto child = _animationSpriteP2->getChildAt(i);
      child->setVisible(false);
      if (auto clip = std::dynamic_pointer_cast<SwfMovieClip>(child)) clip->stop();
    }
  }
  if (_beamHead) _beamHead->setVisible(false);
  // A level entry with card id 0 leaves the present face.
  if (_tempCardId != 0) _showFace(_tempCardId);
  if (_expFullMC) {
    _expFullMC->setVisible(true);
    // The callback touches nothing but the clip it is given, so it needs no guard.
    _expFullMC->setCompleteFunction([](SwfMovieClip& clip) { clip.setVisible(false); });
    _expFullMC->gotoAndPlay(0);
  }
  _playSound("upgrade_2");
}

// Levels passed on the way are known only by card id, so the card is made from the tables; an
// unknown id leaves the face as it is.
void CardUpgradeAnimationView::_showFace(uint32_t cardId) {
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(static_cast<int32_t>(cardId))) {
    warnAnimation("no card " + std::to_string(cardId) + " in the tables; the face stays");
    return;
  }
  if (_cardView) _cardView->refreshWithData(faceCard(card));
}

void CardUpgradeAnimationView::_onTweenCompleteFinal(double expNew, double expMax) {
  _refreshExpbar(expMax > 0 ? expNew / expMax : 1);
  _refreshExpText(expNew, expMax);
  if (_expTween) _removeTween(_expTween);
  if (_beamHead) _beamHead->setVisible(false);
  // Equal values mean the bar ended full, which is shown as one more level reached; otherwise the
  // bar simply stops part way.
  if (expNew == expMax) {
    _addLabelAnimationAndPlay();
    _playLevelEffects();
    _playSound("upgrade_2");
    _showFace(_cardIdNew);
    if (_expFullMC) {
      _expFullMC->setVisible(true);
      _expFullMC->setCompleteFunction([](SwfMovieClip& clip) { clip.setVisible(false); });
      _expFullMC->gotoAndPlay(0);
    }
    // On a full bar the message names the sum counted in PlayAnimation, not the amount passed in:
    // with 500 passed and 240 counted it says 240.
    _expAdd = _expMaxAdd;
  }
  if (_animationSpriteP2) {
    _animationSpriteP2->removeFromParent(true);
    // Clearing the pointer makes later null tests skip the beams that were just disposed.
    _animationSpriteP2.reset();
  }
  _addEndClickButton();
  if (_hintTF) _hintTF->setVisible(true);
  if (_expTF) _expTF->setVisible(false);
  if (_finalMsg) {
    _finalMsg->setText(CToolLanguage::o()->getLanguageString("CARD_UPGRADE_MSG_SUCCESS_ALT",
                                                             rt::Value::object({{"value1", _expAdd}})));
    _finalMsg->setVisible(true);
  }
}

void CardUpgradeAnimationView::_addLabelAnimationAndPlay(std::function<void()> onComplete) {
  auto label = _createClip("mc_label_animation");
  if (!label) {
    // The continuation starts the next bar, so it must run even without the label art or the
    // sequence would stop here.
    if (onComplete) onComplete();
    return;
  }
  addChild(label);
  std::weak_ptr<SwfMovieClip> labelWeak = label;
  auto ended = guarded([labelWeak, onComplete](CardUpgradeAnimationView&) {
    // The label goes first, so it is off the stage when the next bar begins.
    if (auto l = labelWeak.lock()) l->removeFromParent(true);
    if (onComplete) onComplete();
  });
  label->setCompleteFunction([ended](SwfMovieClip&) { ended(); });
  label->play();
}

void CardUpgradeAnimationView::_addStarAnimationAndPlay(const std::optional<fl::Point>& position) {
  if (!position) return;
  auto star = _createClip("mc_star_animation");
  if (!star) return;
  // The star is a child of this view, so the stage position is converted to the view's own
  // coordinates before the offset: 100, 50 becomes 108, 57.
  const gpu::Point local = globalToLocal(gpu::Point{position->x, position->y});
  star->setX(local.x + kStarOffsetX);
  star->setY(local.y + kStarOffsetY);
  addChild(star);
  std::weak_ptr<SwfMovieClip> starWeak = star;
  auto ended = guarded([starWeak](CardUpgradeAnimationView&) {
    if (auto s = starWeak.lock()) s->removeFromParent(true);
  });
  star->setCompleteFunction([ended](SwfMovieClip&) { ended(); });
  star->play();
}

// The brightness goes to 0.2 in 0.1 seconds, rests for 4 / 30 of a second, jumps to 0.8 and falls
// to 0 in another 0.1, about a third of a second in all.
void CardUpgradeAnimationView::_addBrightnessAnimation() {
  // Needs the view to be owned by a shared_ptr, as shared_from_this requires.
  auto self = std::static_pointer_cast<CardUpgradeAnimationView>(shared_from_this());
  auto first = std::make_shared<gpu::Tween>(self, kFlashSeconds, gpu::Transitions::LINEAR);
  first->animate("cardviewBrightness", kFlashFirst);
  std::weak_ptr<gpu::Tween> firstWeak = first;
  first->onComplete = guarded([firstWeak](CardUpgradeAnimationView& view) {
    if (auto t = firstWeak.lock()) view._removeTween(t);
    // After the pause the face jumps to the bright value and fades from there. The jump is its own step:
    // a tween reads its start values before its start callback, so a jump made there would be drawn
    // over in the same step and never be seen.
    auto* j = _juggler();
    if (!j) return;
    auto jump = j->delayCall(view.guarded([](CardUpgradeAnimationView& v) {
      v.cardviewBrightness(kFlashSecond);
      auto target = std::static_pointer_cast<CardUpgradeAnimationView>(v.shared_from_this());
      auto second = std::make_shared<gpu::Tween>(target, kFlashSeconds, gpu::Transitions::LINEAR);
      second->animate("cardviewBrightness", 0);
      std::weak_ptr<gpu::Tween> secondWeak = second;
      second->onComplete = v.guarded([secondWeak](CardUpgradeAnimationView& w) {
        if (auto t = secondWeak.lock()) w._removeTween(t);
      });
      v._brightnessTween = second;
      v._addTween(second);
    }), kFlashPause);
    view._keepTimed(jump);
  });
  _brightnessTween = first;
  _addTween(first);
}

void CardUpgradeAnimationView::dispose() {
  if (isDisposed()) return;
  // The resets drop only this view's references; they take nothing off the juggler themselves.
  _scaleTween.reset();
  _expTween.reset();
  _brightnessTween.reset();
  for (const auto& clip : {_cardviewMC, _expFullMC})
    if (clip) clip->setCompleteFunction(nullptr);
  // The base comes last, after the clips have lost their callbacks; a second call returns at the
  // top.
  CardResultAnimation::dispose();
}
