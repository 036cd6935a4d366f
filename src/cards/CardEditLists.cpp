/*
 * Builds the recycled cells and the scroll grids of the deck editor's two lists. A cell finds its
 * record in data(); a refresh turns that into a Card for the face and stores the record in the
 * cell's payload, which the mouse listeners send on the event bus while sends() allows it. The
 * deck cell reuses this path and adds a second picture for free slots, so each of its refreshes
 * shows one picture and hides the other.
 */
#include "cards/CardEditLists.h"

#include "assets/CClass.h"
#include "cards/DeckRules.h"
#include "cards/SmallCardView.h"
#include "data/Card.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "ui/CReuseScrollGrid.h"

// ---- CardEditSelectUnit ----------------------------------------------------------------------------------

CardEditSelectUnit::CardEditSelectUnit() {
  _cardInfo = std::make_shared<Card>();
  _smallCardView = std::make_shared<SmallCardView>();
  _userCardInfo = rt::Value::object();
  _smallCardView->setScaleX(0.65);
  _smallCardView->setScaleY(0.65);
  addChild(_smallCardView);
  addEventListener(fl::MouseEvent::MOUSE_DOWN, _onDown);
  addEventListener(fl::MouseEvent::MOUSE_UP, _onUp);
}

std::shared_ptr<fl::DisplayObject> CardEditSelectUnit::GetCardDisplayObject() const { return _smallCardView; }

void CardEditSelectUnit::showRecord() {
  auto record = data().as<UserCardData>();
  // Set before the type check, so the payload matches data() even when that is no owned card.
  _userCardInfo.set("userCard", data());
  // A fresh card each time: no key of the card shown before may stay.
  _cardInfo = std::make_shared<Card>();
  if (!record) {
    CToolLog::o()->warn("CardEditSelectUnit: the cell's data is no owned card; the face is left as it was");
    return;
  }
  _cardInfo->initWithData(record->generateCardData());
  _smallCardView->refreshWithData(_cardInfo);
}

void CardEditSelectUnit::refreshData() { showRecord(); }

bool CardEditSelectUnit::sends() const { return _cardInfo && !data().isNullish(); }

void CardEditSelectUnit::send(bool down) {
  if (!sends()) return;
  // Both flags are written each time because the payload object is reused: a release must clear
  // the itemDown its press left set.
  _userCardInfo.set("itemDown", down);
  _userCardInfo.set("itemUp", !down);
  CEventBus::sharedBus()->dispatchEventWith(eventName(), false, _userCardInfo);
}

void CardEditSelectUnit::_onitemDown(rt::Event&) { send(true); }
void CardEditSelectUnit::_onitemUp(rt::Event&) { send(false); }

void CardEditSelectUnit::destroy() {
  removeEventListener(fl::MouseEvent::MOUSE_DOWN, _onDown);
  removeEventListener(fl::MouseEvent::MOUSE_UP, _onUp);
}

// ---- CardEditDeckUnit ------------------------------------------------------------------------------------

CardEditDeckUnit::CardEditDeckUnit() {
  _smallCardView->setScaleX(0.96);
  _smallCardView->setScaleY(0.96);
  // Hidden until the first refresh chooses between the face and the empty-slot picture.
  _smallCardView->setVisible(false);
}

void CardEditDeckUnit::onInitialize() {
  CardEditSelectUnit::onInitialize();
  if (auto cls = CClass::getClassDirect("smallcard.empty", SmallCardView::LIBRARY)) _emptyMC = cls->createAs<fl::MovieClip>();
  if (!_emptyMC) {
    CToolLog::o()->error("CardEditDeckUnit: smallcard.empty of card.swf is missing; an empty clip stands in");
    _emptyMC = std::make_shared<fl::MovieClip>();
  }
  addChild(_emptyMC);
  _emptyMC->setVisible(false);
}

// A marker is not null and would pass the base test, so it is ruled out here.
bool CardEditDeckUnit::sends() const { return CardEditSelectUnit::sends() && !DeckRules::isEmptySlot(data()); }

void CardEditDeckUnit::refreshData() {
  bool empty = DeckRules::isEmptySlot(data()) && data().get("showEmpty").truthy();
  if (empty) {
    // The clip exists only once onInitialize has run; an earlier refresh has no picture to switch.
    if (_emptyMC) {
      _emptyMC->setVisible(true);
      _emptyMC->gotoAndStop(1);
    }
    _smallCardView->setVisible(false);
    return;
  }
  if (_emptyMC) _emptyMC->setVisible(false);
  _smallCardView->setVisible(true);
  showRecord();
}

// ---- the lists -------------------------------------------------------------------------------------------

void CardEditSelectList::init() {
  auto grid = std::make_shared<CReuseScrollGrid>(138, 560, 2, 1, 124, 130, 0, 10, true);
  _scrollBox = grid;
  grid->itemRenderClass = &CardEditSelectUnit::cls();
  grid->initReuseItem(5);
  grid->dataProvider = _userCardsArray;
}

void CardEditDeckList::init() {
  auto grid = std::make_shared<CReuseScrollGrid>(800, 430, 2, 4, 185, 209, 2, 1, true);
  _scrollBox = grid;
  grid->itemRenderClass = &CardEditDeckUnit::cls();
  // Twelve recycled cells at four a row make three rows.
  grid->initReuseItem(12);
  grid->dataProvider = _userCardsArray;
}
