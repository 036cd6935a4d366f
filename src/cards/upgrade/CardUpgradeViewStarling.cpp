/*
 * Shows one card being raised: a scrolling candidate list, the card's face, two experience bars
 * and the texts around them. The constructor puts the pieces together, and the Refresh methods
 * later write into whichever ones were found. The list is made before the art is looked up, so the
 * list methods use it unchecked, while the others test their piece for null. The card given to
 * RefreshCardViewWithCardInfo is also kept, because a tap on the transparent layer opens the card
 * display module with it.
 */
#include "upgrade/CardUpgradeViewStarling.h"

#include <algorithm>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "cards/CardViewStarling.h"
#include "data/Card.h"
#include "gpu/AssetManager.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "ui/VUXList.h"
#include "upgrade/CardItemRendererStarling.h"

namespace {

void warnView(const std::string& what) { CToolLog::o()->warn("CardUpgradeViewStarling: " + what); }

void setViewText(const std::shared_ptr<gpu::TextField>& field, const std::string& text) {
  if (field) field->setText(text);
}

std::string decimal(double v) { return rt::Value(v).toString(); }

// The bar cut to progress of its texture's width, shown.
void cutBar(const std::shared_ptr<gpu::Image>& bar, double progress) {
  if (!bar) return;
  // The texture gives the uncut width; the bar's own width may already reflect an earlier cut and
  // serves only when there is no texture. For progress 0.25 and a texture 200 wide, the helper
  // gets 0.25 and 200.
  const double width = bar->texture() ? bar->texture()->width() : bar->width();
  CToolStarlingImage::cutImageWidth(bar, progress, width);
  bar->setVisible(true);
}

}  // namespace

CardUpgradeViewStarling::CardUpgradeViewStarling() : VUXSprite("CardUpgradeViewStarling") {
  // Added first so that it lies beneath everything else.
  if (auto* assets = CEngine::assetManager())
    if (auto texture = assets->getTexture("common_bg")) addChild(std::make_shared<gpu::Image>(texture));

  _list = std::make_shared<VUXList>();
  _list->setX(kListX);
  _list->setY(kListY);
  _list->setSize(kListWidth, kListHeight);
  ctl::ListLayout layout;
  layout.direction = ctl::ListLayout::Direction::Vertical;
  layout.gap = kListGap;
  _list->setLayout(layout);
  _list->setItemRendererFactory([] { return std::make_shared<CardItemRendererStarling>(); });
  // An empty collection from the start lets RefreshListViewWithData fill it in place even if its
  // first call does not ask for a new one.
  _list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array()));
  addChild(_list);

  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (swf && swf->hasSprite("spr_upgrade_part2")) _part2Sprite = swf->createSprite("spr_upgrade_part2");
  // Returning here leaves the face, tap layer, bars and texts null, with the list already in
  // place.
  if (!_part2Sprite) {
    warnView(std::string("no sprite spr_upgrade_part2 in ") + LIBRARY + "; no face, bars or texts");
    return;
  }
  addChild(_part2Sprite);
  _cardView = std::make_shared<CardViewStarling>();
  _cardView->setScaleX(kFaceScale);
  _cardView->setScaleY(kFaceScale);
  auto cardPos = _part2Sprite->getSprite("cardPos");
  if (cardPos) cardPos->addChild(_cardView);
  else warnView("no cardPos; the face is left out");

  auto skin = std::make_shared<gpu::Quad>(240, 360, 0xFFFFFF);
  skin->setAlpha(0);
  _clickLayer = std::make_shared<tqv::Button>(skin);
  if (cardPos) {
    _clickLayer->setX(cardPos->x());
    _clickLayer->setY(cardPos->y());
  }
  _clickLayer->addEventListener(gpu::Event::TRIGGERED, _onCardTap);
  addChild(_clickLayer);

  _expBar = _part2Sprite->getImage("bar");
  _expBar2 = _part2Sprite->getImage("bar2");
  _expTF = _part2Sprite->getTextField("exp");
  _leaderTF = _part2Sprite->getTextField("leader");
  _powerTF = _part2Sprite->getTextField("power");
  _newLeaderTF = _part2Sprite->getTextField("newLeader");
  _newPowerTF = _part2Sprite->getTextField("newPower");
  for (const auto& tf : {_expTF, _leaderTF, _powerTF, _newLeaderTF, _newPowerTF})
    if (tf) CFontUtils::setStarlingEmbeddedFonts(tf);
  // Moves the pivot to the centre and shifts the field by the same half size, so it stays where it
  // was. An unscaled 80 x 20 field at (100, 50) gets pivot (40, 10) and position (140, 60), which
  // keeps its corner at (100, 50).
  for (const auto& tf : {_leaderTF, _powerTF}) {
    if (!tf) continue;
    const double hw = tf->width() / 2, hh = tf->height() / 2;
    tf->setPivotX(hw);
    tf->setPivotY(hh);
    tf->setX(tf->x() + hw);
    tf->setY(tf->y() + hh);
  }
  if (!_expBar || !_expBar2 || !_expTF) warnView("the part lacks a bar or the experience text");
}

// Destruction does not run this class's dispose, so the owner has to call it for the library
// reference to be given back.
CardUpgradeViewStarling::~CardUpgradeViewStarling() = default;

void CardUpgradeViewStarling::RefreshCardViewWithCardInfo(const std::shared_ptr<Card>& cardInfo) {
  _tempCardInfo = cardInfo;
  if (_cardView) _cardView->refreshWithData(cardInfo);
}

void CardUpgradeViewStarling::RefreshOldLeadership(const std::string& leadership, bool) { setViewText(_leaderTF, leadership); }
void CardUpgradeViewStarling::RefreshOldPower(const std::string& power, bool) { setViewText(_powerTF, power); }
void CardUpgradeViewStarling::RefreshNewLeadership(const std::string& leadership) { setViewText(_newLeaderTF, leadership); }
void CardUpgradeViewStarling::RefreshNewPower(const std::string& power) { setViewText(_newPowerTF, power); }

void CardUpgradeViewStarling::RefreshExpBarText(double exp, double expMax) {
  setViewText(_expTF, "经验值：" + decimal(exp) + " / " + decimal(expMax));
}

void CardUpgradeViewStarling::RefreshExpBar(double progress, bool trueUpdate, unsigned overUpgrade) {
  if (trueUpdate) {
    cutBar(_expBar, progress);
    if (_expBar2) _expBar2->setVisible(false);
  } else {
    cutBar(_expBar2, progress);
    // The confirmed bar keeps its last cut while hidden, so a later preview with overUpgrade 0
    // brings it back unchanged. With progress 0.3 and overUpgrade 2, only bar2 is seen.
    if (_expBar) _expBar->setVisible(overUpgrade == 0);
  }
}

void CardUpgradeViewStarling::RefreshListViewWithData(const rt::Value& data, bool refreshAll, bool withResort) {
  // withResort counts only together with refreshAll; on its own it still updates the existing
  // collection in place.
  if (refreshAll && withResort) {
    _list->setDataProvider(std::make_shared<ctl::ListCollection>(data));
  } else if (_list->dataProvider()) {
    _list->dataProvider()->setData(data);
  } else {
    _list->setDataProvider(std::make_shared<ctl::ListCollection>(data));
  }
  // The list measures the collection again; rows are told to redraw only on request.
  _list->invalidate(ctl::FeathersControl::INVALIDATION_FLAG_DATA);
  if (refreshAll) _list->refreshAll();
}

void CardUpgradeViewStarling::ScrollToDisplayIndex(int index) { _list->scrollToDisplayIndex(index, kScrollSeconds); }

void CardUpgradeViewStarling::ScrollToNextItem() {
  // At position 500 with a maximum of 600, the target is 600 rather than 633.
  const double to = std::min(_list->verticalScrollPosition() + kNextItemStep, _list->maxScrollPosition());
  _list->scrollToPosition(_list->horizontalScrollPosition(), to, kScrollSeconds);
}

std::shared_ptr<VUXListItem> CardUpgradeViewStarling::GetItemRendererAtIndex(int index) const {
  return _list->getItemRendererAtIndex(index);
}

void CardUpgradeViewStarling::SetListScrollable(bool enabled) { _list->setIsEnabled(enabled); }

void CardUpgradeViewStarling::SetPart2Visible(bool visible) {
  if (_part2Sprite) _part2Sprite->setVisible(visible);
}

void CardUpgradeViewStarling::_onCardMCClicked(gpu::Event&) {
  if (!_tempCardInfo) return;
  CSoundManager::getInstance()->playClickSound();
  CEngine::enterModule("CModuleCardShow", rt::Value(_tempCardInfo));
}

void CardUpgradeViewStarling::dispose() {
  if (_clickLayer) _clickLayer->removeEventListener(gpu::Event::TRIGGERED, _onCardTap);
  VUXSprite::dispose();
  // A repeated call still reaches the base dispose but stops here, because a second release could
  // take a reference that another user holds.
  if (_released) return;
  _released = true;
  StarlingSwfManager::o()->disposeStarlingSwf(LIBRARY, false);
}
