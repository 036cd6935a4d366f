// The display-list halves of the workshop screens. Each gets [target, candidates] (a UserCardData and
// an array of them) and the GPU half it drives.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CardUpgradeViewStarling;

// The card upgrade screen.
class CardUpgradeViewAlt : public VFlashLayer {
  KESTROVE_CLASS(CardUpgradeViewAlt, VFlashLayer, "kestrove.cards.upgrade")
 public:
  CardUpgradeViewAlt(rt::Value cardData = nullptr, std::shared_ptr<CardUpgradeViewStarling> listView = nullptr);
  const rt::Value& cardData() const { return _cardData; }
  const std::shared_ptr<CardUpgradeViewStarling>& listView() const { return _listView; }

 protected:
  rt::Value _cardData;
  std::shared_ptr<CardUpgradeViewStarling> _listView;
};

// The card awakening screen.
class CardAwakenViewAlt : public VFlashLayer {
  KESTROVE_CLASS(CardAwakenViewAlt, VFlashLayer, "kestrove.cards.upgrade")
 public:
  CardAwakenViewAlt(rt::Value cardData = nullptr, std::shared_ptr<CardUpgradeViewStarling> listView = nullptr);
  const rt::Value& cardData() const { return _cardData; }
  const std::shared_ptr<CardUpgradeViewStarling>& listView() const { return _listView; }

 protected:
  rt::Value _cardData;
  std::shared_ptr<CardUpgradeViewStarling> _listView;
};
