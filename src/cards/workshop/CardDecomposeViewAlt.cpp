#include "workshop/CardDecomposeViewAlt.h"

#include <utility>

#include "fl/MovieClip.h"
#include "upgrade/CardUpgradeViewStarling.h"

CardDecomposeViewAlt::CardDecomposeViewAlt(std::shared_ptr<fl::MovieClip> movieClip1,
                                           std::shared_ptr<CardUpgradeViewStarling> listview, uint32_t userFragment,
                                           rt::Value cardInfoArray)
    : VFlashLayer("CardDecomposeViewStarling"),
      _movieClip1(std::move(movieClip1)),
      _listview(std::move(listview)),
      _userFragment(userFragment),
      _cardInfoArray(std::move(cardInfoArray)) {}
