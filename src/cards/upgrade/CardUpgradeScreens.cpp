#include "upgrade/CardUpgradeScreens.h"

#include <utility>

#include "upgrade/CardUpgradeViewStarling.h"

CardUpgradeViewAlt::CardUpgradeViewAlt(rt::Value cardData, std::shared_ptr<CardUpgradeViewStarling> listView)
    : VFlashLayer("CardUpgradeViewAlt"), _cardData(std::move(cardData)), _listView(std::move(listView)) {}

CardAwakenViewAlt::CardAwakenViewAlt(rt::Value cardData, std::shared_ptr<CardUpgradeViewStarling> listView)
    : VFlashLayer("CardAwakenViewAlt"), _cardData(std::move(cardData)), _listView(std::move(listView)) {}
