/*
 * Builds the awakening screen's layer, moving the card data and list view into its members.
 */
#include "upgrade/CardUpgradeScreens.h"

#include <utility>

#include "upgrade/CardUpgradeViewStarling.h"

CardAwakenViewAlt::CardAwakenViewAlt(rt::Value cardData, std::shared_ptr<CardUpgradeViewStarling> listView)
    : VFlashLayer("CardAwakenViewAlt"), _cardData(std::move(cardData)), _listView(std::move(listView)) {}
