/*
 * Fills the zoomed card face and its skill box, and puts up or takes down the elemental tip.
 * Initialisation builds the face and the box once; refreshWithData then writes a card into them.
 * The tip methods take no card of their own but read the one the face holds, so the face must be
 * refreshed before they are used. Without a face, both the refresh and adding a tip do nothing.
 */
#include "views/BattleBigCardView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CToolLog.h"
#include "rewards/CardFaces.h"
#include "views/TableArt.h"

namespace {

std::shared_ptr<fl::DisplayObject> instanceOf(const std::string& symbol, const std::string& library) {
  auto cls = CClass::getClassDirect(symbol, library);
  auto made = cls ? cls->create() : nullptr;
  if (!made) CToolLog::o()->warn("zoomed card: no symbol " + symbol + " in " + library);
  return made;
}

// The key's presence decides, not its value: with a base of 5, a stored 3 shows 3 and a stored 0
// shows 0, while a record without the key shows 5.
int shownValue(const Card& card, const char* actualKey, int base) {
  return card.dynamicValues().has(actualKey) ? card.get(actualKey).toInt() : base;
}

}  // namespace

BattleBigCardView::BattleBigCardView() : VFlashLayer("BattleBigCardView") {}

void BattleBigCardView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  setMouseChildren(false);
}

void BattleBigCardView::_initView() {
  _cardContent = CardFaces::newCardView(nullptr);
  if (_cardContent) {
    _cardContent->setScaleX(kFaceScale);
    _cardContent->setScaleY(kFaceScale);
    addChild(_cardContent);
  }
  _skillTip = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(
      instanceOf("battle.bigcard.skillTip", "battle_normal.swf"));
  if (_skillTip) addChild(_skillTip);
}

void BattleBigCardView::refreshWithData(const std::shared_ptr<Card>& card) {
  if (!card || !_cardContent) return;
  // The face must take the card first, because the skill texts below are read back from it.
  _cardContent->refreshWithData(card);
  if (auto t = _cardContent->fightValueText())
    t->setText(std::to_string(shownValue(*card, "leadership_actual", card->leadership())));
  if (auto t = _cardContent->powerValueText())
    t->setText(std::to_string(shownValue(*card, "power_actual", card->power())));
  if (!_skillTip) return;
  if (auto t = _skillTip->getChild<fl::TextField>("personalSkillText"))
    CFontUtils::setEmbeddedFonts(t, rt::Value(_cardContent->getSkillText()));
  auto groupText = _skillTip->getChild<fl::TextField>("groupSkillText");
  auto noGroup = _skillTip->getChild<fl::DisplayObjectContainer>("noGourpSkillTip");
  // Each branch sets the visibility of both parts, since the same box serves one card after
  // another and may still show the other state.
  bool sameGroup = card->get("hasSameGroup").truthy();
  if (sameGroup) {
    if (noGroup) noGroup->setVisible(false);
    if (groupText) {
      groupText->setVisible(true);
      CFontUtils::setEmbeddedFonts(groupText, rt::Value(_cardContent->getGroupSkillText()));
    }
  } else {
    if (noGroup) {
      noGroup->setVisible(true);
      if (auto tip = noGroup->getChild<fl::TextField>("noGroupTipText")) CFontUtils::setEmbeddedFonts(tip);
    }
    if (groupText) groupText->setVisible(false);
  }
}

void BattleBigCardView::addElementalTip() {
  if (_elementalTipMC) return;
  auto card = _cardContent ? _cardContent->cardinfo() : nullptr;
  if (!card) return;
  auto element = tableart::wholeNumber(card->get("elementalid"));
  // This tests for a missing result, not for zero: element 0 would still ask for
  // "battle.elementalTip_0".
  if (!element) {
    CToolLog::o()->warn("zoomed card: elementalid is no whole number: " + card->get("elementalid").toString());
    return;
  }
  _elementalTipMC = instanceOf("battle.elementalTip_" + std::to_string(*element), "battle_skill.swf");
  if (!_elementalTipMC) return;
  _elementalTipMC->setX(50.7);
  _elementalTipMC->setY(374.9);
  addChild(_elementalTipMC);
}

// Clearing the pointer matters as much as detaching the clip, because addElementalTip returns at
// once while it is set.
void BattleBigCardView::removeElementalTip() {
  if (!_elementalTipMC) return;
  if (_elementalTipMC->parent()) _elementalTipMC->parent()->removeChild(_elementalTipMC);
  _elementalTipMC = nullptr;
}

// The tip goes up when the shown card restricts the opponent's. The reverse case, or either card
// missing, takes it down.
void BattleBigCardView::addRestrictElementalTip(const std::shared_ptr<Card>& oppoCard) {
  auto mine = _cardContent ? _cardContent->cardinfo() : nullptr;
  if (mine && oppoCard && CardDataManager::isCardElementalRestrict(mine, oppoCard))
    addElementalTip();
  else
    removeElementalTip();
}
