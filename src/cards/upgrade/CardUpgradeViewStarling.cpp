#include "upgrade/CardUpgradeViewStarling.h"

CardUpgradeViewStarling::CardUpgradeViewStarling() : VUXSprite("CardUpgradeViewStarling") {}
