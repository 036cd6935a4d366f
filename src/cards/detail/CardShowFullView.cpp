/*
 * Stacks a dark backdrop, an invisible click layer and the symbol with the big card, in that
 * order, so taps that miss the symbol fall through to the layer that closes the view.
 * _currentIndex points into _cardIdArray; the arrow handlers move it by one and call
 * refreshBigCardView, which creates a fresh Card for that id. The arrows' visibility follows the
 * index, hiding whichever has nowhere to go.
 */
#include "detail/CardShowFullView.h"

#include <cstdlib>

#include "assets/CClass.h"
#include "cards/FlashCardView.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"

namespace {
// The fill colour is 0 in both cases: without transparency that is solid black, with it fully
// clear.
std::shared_ptr<fl::BitmapData> stageData(bool transparent) {
  auto* config = CApplicationConfig::o();
  return std::make_shared<fl::BitmapData>(static_cast<int>(config->STAGE_WIDTH),
                                          static_cast<int>(config->STAGE_HEIGHT), transparent, 0);
}
}  // namespace

// _cardListLength holds the last valid index, not the count: three ids give 2, and one id or none
// gives 0. It reads the _cardIdArray member, so that member must stay declared before it in the
// class.
CardShowFullView::CardShowFullView(unsigned index, std::vector<int32_t> cardIdArray)
    : VFlashLayer("CardShowFullView"),
      _currentIndex(index),
      _cardIdArray(std::move(cardIdArray)),
      _cardListLength(_cardIdArray.empty() ? 0 : static_cast<unsigned>(_cardIdArray.size() - 1)) {
  if (_currentIndex > _cardListLength) {
    CToolLog::o()->warn("CardShowFullView: form " + std::to_string(index) + " of " +
                        std::to_string(_cardIdArray.size()) + "; the last one shown");
    _currentIndex = _cardListLength;
  }
}

void CardShowFullView::onInitialize() {
  VFlashLayer::onInitialize();
  _init();
}

void CardShowFullView::_init() {
  auto backdrop = std::make_shared<fl::Bitmap>(stageData(false));
  backdrop->setAlpha(0.9);
  addChild(backdrop);
  auto clickLayer = std::make_shared<fl::Sprite>();
  // A sprite with nothing drawn in it receives no clicks; the clear bitmap fill gives this one a
  // hit area as large as the stage.
  auto data = stageData(true);
  clickLayer->graphics().beginBitmapFill(data, std::nullopt, false, false);
  clickLayer->graphics().drawRect(0, 0, data->width(), data->height());
  std::weak_ptr<CardShowFullView> me = std::static_pointer_cast<CardShowFullView>(shared_from_this());
  clickLayer->addEventListener("click", rt::EventListener::bindWeak(me, &CardShowFullView::onScreenClicked));
  addChild(clickLayer);
  auto cls = CClass::getClassDirect("cardshow.full", "cardshow.swf");
  _movieClip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // The click layer is already in place at this point, so a tap still closes the view when the
  // symbol is missing.
  if (!_movieClip) {
    CToolLog::o()->error("CardShowFullView: no symbol cardshow.full in cardshow.swf; only the backdrop shows");
    return;
  }
  addChild(_movieClip);
  _bigCard = std::make_shared<FlashCardView>();
  if (auto pos = _movieClip->getChild<fl::DisplayObjectContainer>("cardPos"))
    pos->addChild(_bigCard);
  else
    _movieClip->addChild(_bigCard);
  refreshBigCardView();
  _leftBtn = _movieClip->getChild<fl::SimpleButton>("leftButton");
  _rightBtn = _movieClip->getChild<fl::SimpleButton>("rightButton");
  if (_leftBtn) _leftBtn->addEventListener("click", rt::EventListener::bindWeak(me, &CardShowFullView::onLeftBtnClicked));
  if (_rightBtn)
    _rightBtn->addEventListener("click", rt::EventListener::bindWeak(me, &CardShowFullView::onRightBtnClicked));
  // At the first form the left arrow goes, and with a single form the right one too. Three forms
  // opened at index 2 skip this block and lose just the right arrow below.
  if (_currentIndex == 0) {
    if (_leftBtn) _leftBtn->setVisible(false);
    if (_cardListLength == 0 && _rightBtn) _rightBtn->setVisible(false);
  }
  if (_currentIndex == _cardListLength && _rightBtn) _rightBtn->setVisible(false);
}

void CardShowFullView::refreshBigCardView() {
  if (!_bigCard || _cardIdArray.empty()) return;
  int32_t id = _cardIdArray[_currentIndex];
  auto card = std::make_shared<Card>();
  // An id of -7 loads card 7 and then replaces its picture. The override must follow
  // initWithCardid, so that loading the card's data can't overwrite it.
  if (id > 0) {
    card->initWithCardid(id);
  } else {
    card->initWithCardid(-id);
    card->set("originpic", rt::Value(AWAKEN_ART));
  }
  _bigCard->refreshWithData(card);
}

// With three forms, a click at index 1 moves to 2, redraws, hides this arrow and brings back the
// left one if it was hidden. A click at the last index changes no form.
void CardShowFullView::onRightBtnClicked(rt::Event&) {
  if (_currentIndex < _cardListLength) {
    ++_currentIndex;
    refreshBigCardView();
  }
  if (_currentIndex == _cardListLength && _rightBtn) _rightBtn->setVisible(false);
  if (_leftBtn && !_leftBtn->visible()) _leftBtn->setVisible(true);
}

void CardShowFullView::onLeftBtnClicked(rt::Event&) {
  if (_currentIndex != 0) {
    --_currentIndex;
    refreshBigCardView();
  }
  if (_currentIndex == 0 && _leftBtn) _leftBtn->setVisible(false);
  if (_rightBtn && !_rightBtn->visible()) _rightBtn->setVisible(true);
}

void CardShowFullView::onScreenClicked(rt::Event&) { removeFromParent(true); }
