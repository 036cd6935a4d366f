/*
 * Places, selects, marks and refreshes one card slot, drawing through the GPU twin while the flash
 * side carries position and tweens. initStarlingView supplies the card face, so refreshWithData
 * does nothing before it. Timed slides run through tweenContainer, which gives back control by
 * callback. startTriggerSkill and stopTriggerSkill work as a pair and share _tempShow, which
 * records that a hidden card was brought out only for its skill. Labels, tips and the glow hang in
 * the twin's container rather than on this layer.
 */
#include "views/BattleCardView.h"

#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "gpu/ColorMatrixFilter.h"
#include "gpu/TextField.h"
#include "model/BattleConsts.h"
#include "rt/Loop.h"
#include "tw/TweenLite.h"
#include "views/SBattleCardView.h"
#include "views/SSmallCardView.h"
#include "views/TableArt.h"

namespace {

// Half the card's size, because the twin is placed by its centre and this view by its top left
// corner.
constexpr double kHalfWidth = SBattleCardView::Card_Width / 2, kHalfHeight = SBattleCardView::Card_Hegith / 2;

// With a base of 5, a shown 3 is red, 7 is blue and 5 is white.
uint32_t colourAgainst(int shown, int base) {
  if (shown < base) return BattleCardView::DebuffTextColor;
  if (shown > base) return BattleCardView::BuffTextColor;
  return BattleCardView::NormalTextColor;
}

// The value in force: int(card[actualKey]) when the record has that key of its own, else base.
int actualValue(const Card& card, const char* actualKey, int base) {
  return card.dynamicValues().has(actualKey) ? card.get(actualKey).toInt() : base;
}

void showValue(const std::shared_ptr<gpu::TextField>& text, int shown, int base) {
  if (!text) return;
  text->setText(std::to_string(shown));
  text->setColor(colourAgainst(shown, base));
}

}  // namespace

BattleCardView::BattleCardView()
    : VFlashLayer("BattleCardView"), _sBattleCardView(std::make_shared<SBattleCardView>(this)) {}

// The twin was given a plain pointer to this view and the overlay may keep the twin alive longer,
// so that pointer is reset here.
BattleCardView::~BattleCardView() {
  for (uint32_t id : _timers) rt::clearTimeout(id);
  if (_sBattleCardView) _sBattleCardView->flashCardView(nullptr);
}

void BattleCardView::setVisible(bool v) {
  VFlashLayer::setVisible(v);
  _sBattleCardView->setVisible(v);
}

// The scale in force now sets the offset: x 100 at scale 0.5 puts the twin at 100 + 96 x 0.5 =
// 148.
void BattleCardView::setX(double v) {
  VFlashLayer::setX(v);
  _sBattleCardView->setX(v + kHalfWidth * scaleX());
}

void BattleCardView::setY(double v) {
  VFlashLayer::setY(v);
  _sBattleCardView->setY(v + kHalfHeight * scaleY());
}

void BattleCardView::setScaleX(double v) {
  VFlashLayer::setScaleX(v);
  _sBattleCardView->setScaleX(v);
}

void BattleCardView::setScaleY(double v) {
  VFlashLayer::setScaleY(v);
  _sBattleCardView->setScaleY(v);
}

std::shared_ptr<gpu::Sprite> BattleCardView::twinContainer() const { return _sBattleCardView->scardContainer(); }

void BattleCardView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void BattleCardView::_initView() {
  _cardSelectedBg = tableart::image(LIBRARY, _isMyCard ? "img_cardSelectedBg" : "img_cardSelectedBg_oppo");
  if (_cardSelectedBg) {
    _cardSelectedBg->setVisible(false);
    _cardSelectedBg->setX(-28.3);
    _cardSelectedBg->setY(-25.85);
    // Index 0 keeps the glow behind whatever else the twin's container holds.
    twinContainer()->addChildAt(_cardSelectedBg, 0);
  }
  _cardContainer = std::make_shared<CardContainer>();
  _cardContainer->sCardContainer(twinContainer());
  addChild(_cardContainer);
  setMouseChildren(false);
}

// May run before or after _initView: whichever comes later hands the twin's container to the
// CardContainer.
void BattleCardView::initStarlingView(const std::shared_ptr<gpu::DisplayObjectContainer>& starlingView) {
  if (starlingView) starlingView->addChild(_sBattleCardView);
  _cardContent = _sBattleCardView->cardContent();
  if (_cardContainer) _cardContainer->sCardContainer(twinContainer());
}

void BattleCardView::selected(bool v) {
  _selected = v;
  // A chosen card shifts 10 towards the middle of the table, so an own card goes up to -10 and an
  // opponent's down to 10. It jumps there without a tween.
  if (_cardContainer) _cardContainer->setY(v ? (_isMyCard ? -Default_Selected_Offset : Default_Selected_Offset) : 0);
  if (_cardSelectedBg) _cardSelectedBg->setVisible(v);
}

// Needs the view to be owned by a shared pointer, so it can't be called from the constructor. If
// the view is gone when the tween completes, done is dropped.
void BattleCardView::tweenContainer(double y, double seconds, std::function<void(BattleCardView&)> done) {
  std::weak_ptr<BattleCardView> weak = std::static_pointer_cast<BattleCardView>(shared_from_this());
  auto finish = [weak, done = std::move(done)] {
    if (auto self = weak.lock(); self && done) done(*self);
  };
  // With no container there is nothing to move, but done still runs, so a caller waiting on it is
  // not left hanging.
  if (!_cardContainer) {
    finish();
    return;
  }
  // Durations are given for speed 1: a third of a second at battle speed 2 takes a sixth.
  tw::TweenLite::to(_cardContainer, seconds / BattleParams::battleSpeed(), tw::Vars{{"y", y}}.setOnComplete(finish));
}

void BattleCardView::hideSelected(std::function<void()> cb) {
  if (_cardSelectedBg) _cardSelectedBg->setVisible(false);
  tweenContainer(0, 1.0 / 3, [cb = std::move(cb)](BattleCardView&) {
    if (cb) cb();
  });
}

// The card is brought on stage before its container is raised. The duration of 0 means no visible
// slide, yet the glow and then the callback still follow through the same completion path.
void BattleCardView::startTriggerSkill(std::function<void()> callback, bool showSelectBg) {
  _showUnselectedCard();
  tweenContainer(_isMyCard ? -Default_Selected_Offset : Default_Selected_Offset, 0,
                 [callback = std::move(callback), showSelectBg](BattleCardView& self) {
                   if (self._cardSelectedBg) self._cardSelectedBg->setVisible(showSelectBg);
                   if (callback) callback();
                 });
}

// A card shown only for its skill disappears at once, while the slide still runs its time before
// the callback.
void BattleCardView::stopTriggerSkill(std::function<void()> callback) {
  _hideUnselectedCard();
  tweenContainer(0, 1.0 / 3, [callback = std::move(callback)](BattleCardView& self) {
    if (self._cardSelectedBg) self._cardSelectedBg->setVisible(false);
    if (callback) callback();
  });
}

void BattleCardView::moveOut() {
  setY(_isMyCard ? kOwnOutY : kOppoOutY);
  setVisible(false);
}

// Sets _tempShow only when this call made a hidden card visible; a card already on the table is
// left alone, and _hideUnselectedCard will not move it out.
void BattleCardView::_showUnselectedCard() {
  // A second start must stop here: it would find the card visible, clear the flag, and the card
  // would then stay on the table after the skill.
  if (_tempShow) return;
  if (visible()) {
    _tempShow = false;
    return;
  }
  isGray(false);
  removeWinLabel();
  removeLoseLabel();
  // The row is set before the card becomes visible, so it does not appear at its moved-out place.
  setY(_isMyCard ? kOwnShowY : kOppoShowY);
  setVisible(true);
  _tempShow = true;
}

void BattleCardView::_hideUnselectedCard() {
  if (_tempShow) {
    setY(_isMyCard ? kOwnOutY : kOppoOutY);
    setVisible(false);
  }
  _tempShow = false;
}

// clip refers to the member itself, so a clip made here is kept and reused by later calls. Frames
// count from 0: a clip of 20 frames is stopped at 19.
void BattleCardView::addResultLabel(std::shared_ptr<SwfMovieClip>& clip, const char* name, bool toEnd) {
  if (!clip) {
    clip = tableart::movieClip(LIBRARY, name);
    if (!clip) return;
    clip->setLoop(false);
    if (toEnd) clip->gotoAndStop(clip->totalFrames() - 1);
  }
  twinContainer()->addChild(clip);
}

void BattleCardView::addWinLabel(bool toEnd) { addResultLabel(_winMC, "mc_cardwin", toEnd); }
void BattleCardView::addLoseLabel(bool toEnd) { addResultLabel(_loseMC, "mc_cardlose", toEnd); }

// Only detaches the clip, leaving it usable for the next addWinLabel; dispose releases it for
// good.
void BattleCardView::removeWinLabel() {
  if (_winMC) _winMC->removeFromParent();
}

void BattleCardView::removeLoseLabel() {
  if (_loseMC) _loseMC->removeFromParent();
}

// The old tip is removed first, so the card carries one at most, and none if the new picture is
// missing.
void BattleCardView::addElementalImage(const char* name) {
  removeElementalTip();
  _elementalTipMC = tableart::image(LIBRARY, name);
  if (!_elementalTipMC) return;
  _elementalTipMC->setScaleX(1.3150684931506849);
  _elementalTipMC->setScaleY(1.3150684931506849);
  twinContainer()->addChild(_elementalTipMC);
}

void BattleCardView::addElementalTip() { addElementalImage("img_card_berestrict"); }
void BattleCardView::addBeRestrictElementalTip() { addElementalImage("img_card_restrict"); }

void BattleCardView::removeElementalTip() {
  if (!_elementalTipMC) return;
  _elementalTipMC->removeFromParent(true);
  _elementalTipMC = nullptr;
}

// A used card gets no tip. The own card's advantage is tested first, so it would win if both
// directions held.
void BattleCardView::addRestrictElementalTip(const std::shared_ptr<Card>& oppoCard) {
  auto mine = _cardContent ? _cardContent->cardinfo() : nullptr;
  if (!mine || !oppoCard || mine->used())
    removeElementalTip();
  else if (CardDataManager::isCardElementalRestrict(mine, oppoCard))
    addElementalTip();
  else if (CardDataManager::isCardElementalRestrict(oppoCard, mine))
    addBeRestrictElementalTip();
  else
    removeElementalTip();
}

void BattleCardView::refreshWithData(const std::shared_ptr<Card>& card) {
  if (!card || !_cardContent) return;
  _cardContent->refreshWithData(card);
  showValue(_cardContent->leadershipText(), actualValue(*card, "leadership_actual", card->leadership()),
            card->leadership());
  showValue(_cardContent->powerText(), actualValue(*card, "power_actual", card->power()), card->power());
  // A used card without a "win" entry matches neither branch: its grey state and labels stay as
  // they were.
  if (card->used() && card->dynamicValues().has("win")) {
    isGray(true);
    if (card->get("win").truthy())
      addWinLabel(false);
    else
      addLoseLabel(false);
  } else if (!card->used()) {
    isGray(false);
  }
  rt::Value nickname = card->get("nickname");
  if (nickname.truthy() && !_nicknameTip) {
    _nicknameTip = tableart::sprite(LIBRARY, "spr_nameTip");
    if (_nicknameTip) {
      twinContainer()->addChild(_nicknameTip);
      if (auto text = _nicknameTip->getTextField("nameText"))
        CFontUtils::setStarlingEmbeddedFonts(text, nickname.toString());
    }
  }
  // Flattening comes last so that the numbers and colours written above are part of the flattened
  // face.
  _cardContent->flatten();
}

// The first three matrix rows are equal, so red, green and blue get the same weighted sum: pure
// green 255 becomes about 177 in each. The last row keeps alpha unchanged. An unchanged state
// returns early and builds no new filter.
void BattleCardView::isGray(bool v) {
  if (v == _isGray) return;
  _isGray = v;
  if (!_cardContent) return;
  if (v)
    _cardContent->setFilter(std::make_shared<gpu::ColorMatrixFilter>(std::vector<double>{
        0.3086, 0.694, 0.082, 0, 0, 0.3086, 0.694, 0.082, 0, 0, 0.3086, 0.694, 0.082, 0, 0, 0, 0, 0, 1, 0}));
  else
    _cardContent->setFilter(nullptr);
}

void BattleCardView::showNoGroupTip() {
  if (!_groupTip) _groupTip = tableart::image(LIBRARY, "img_card_groupTip");
  if (_groupTip) twinContainer()->addChild(_groupTip);
}

void BattleCardView::hideNoGroupTip() {
  if (_groupTip) _groupTip->removeFromParent();
}

// Timers, rolls and tweens are stopped before the base class disposes the layer, so none of them
// fires into a disposed view. Emptying the timer list leaves the destructor nothing to clear
// again.
void BattleCardView::dispose() {
  _animDisposed = true;
  for (uint32_t id : _timers) rt::clearTimeout(id);
  _timers.clear();
  _rolls.clear();
  if (_marchCounter) tw::TweenLite::killTweensOf(_marchCounter.get());
  _marchCounter = nullptr;
  _removeSkillEffect();
  if (_cardContainer) tw::TweenLite::killTweensOf(_cardContainer.get());
  VFlashLayer::dispose();
  // A label taken off earlier no longer hangs under the twin, so both are disposed here through
  // their own pointers.
  if (_winMC) _winMC->removeFromParent(true);
  if (_loseMC) _loseMC->removeFromParent(true);
}
