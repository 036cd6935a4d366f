// The deck editor's two lists: the owned cards (CardEditSelectList, one 124 x 130 cell a row, 5 recycled
// cells) and the deck (CardEditDeckList, four 185 x 209 cells a row, 12 recycled cells). Each shows the
// very array it is given. A cell draws a small card face (a fresh Card per refresh, so no key of an
// earlier card stays) or, in the deck list, the empty-slot picture "smallcard.empty" (frame 1) for a
// marker {showEmpty: true}.
//
// Cells report presses and releases on the event bus ("KUserCardItemSelect" from the owned list,
// "KUserDeckItemSelect" from the deck list) with one payload object per cell, {itemDown, itemUp,
// userCard}, rewritten by each event and by each refresh: receivers read it at once. A release is sent
// by the cell under the finger. Markers and empty cells send nothing.
#pragma once

#include <memory>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/CListBase.h"
#include "ui/CListItemRender.h"

class Card;
class SmallCardView;
namespace fl {
class MovieClip;
}

class CardEditSelectUnit : public CListItemRender {
  KESTROVE_CLASS(CardEditSelectUnit, CListItemRender, "vuxt.game.ui.cardGroup")
 public:
  static constexpr const char* EVENT = "KUserCardItemSelect";
  CardEditSelectUnit();

  void refreshData() override;
  void destroy() override;
  // The small card face (the tutorial points at it).
  std::shared_ptr<fl::DisplayObject> GetCardDisplayObject() const;
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }
  const rt::Value& payload() const { return _userCardInfo; }

 protected:
  // True when a press or release may be sent for the current data.
  virtual bool sends() const;
  virtual const char* eventName() const { return EVENT; }
  // Fills the face from the record in data.
  void showRecord();

  std::shared_ptr<Card> _cardInfo;
  rt::Value _userCardInfo = nullptr;
  std::shared_ptr<SmallCardView> _smallCardView;

 private:
  void _onitemDown(rt::Event& e);
  void _onitemUp(rt::Event& e);
  void send(bool down);

  rt::EventListener _onDown = rt::EventListener::bind(this, &CardEditSelectUnit::_onitemDown);
  rt::EventListener _onUp = rt::EventListener::bind(this, &CardEditSelectUnit::_onitemUp);
};

class CardEditDeckUnit : public CardEditSelectUnit {
  KESTROVE_CLASS(CardEditDeckUnit, CardEditSelectUnit, "vuxt.game.ui.cardGroup")
 public:
  static constexpr const char* EVENT = "KUserDeckItemSelect";
  CardEditDeckUnit();

  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& emptyMC() const { return _emptyMC; }

 protected:
  void onInitialize() override;
  bool sends() const override;
  const char* eventName() const override { return EVENT; }

 private:
  std::shared_ptr<fl::MovieClip> _emptyMC;
};

class CardEditSelectList : public CListBase {
 public:
  explicit CardEditSelectList(rt::Value userCards, const char* name = "CardEditSelectList")
      : CListBase(name), _userCardsArray(std::move(userCards)) {}

 protected:
  void init() override;
  rt::Value _userCardsArray;
};

class CardEditDeckList : public CardEditSelectList {
 public:
  explicit CardEditDeckList(rt::Value userCards) : CardEditSelectList(std::move(userCards), "CardEditDeckList") {}

 protected:
  void init() override;
};
