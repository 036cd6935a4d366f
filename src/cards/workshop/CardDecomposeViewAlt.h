// The display-list half of the decomposition screen. It gets the screen's art, the GPU card list it
// drives, the player's fragment count and the cards that may be decomposed.
#pragma once

#include <cstdint>
#include <memory>

#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CardUpgradeViewStarling;
namespace fl {
class MovieClip;
}

class CardDecomposeViewAlt : public VFlashLayer {
  KESTROVE_CLASS(CardDecomposeViewAlt, VFlashLayer, "kestrove.cards.workshop")
 public:
  CardDecomposeViewAlt(std::shared_ptr<fl::MovieClip> movieClip1 = nullptr,
                       std::shared_ptr<CardUpgradeViewStarling> listview = nullptr, uint32_t userFragment = 0,
                       rt::Value cardInfoArray = rt::Value::array());

  const std::shared_ptr<fl::MovieClip>& movieClip1() const { return _movieClip1; }
  const std::shared_ptr<CardUpgradeViewStarling>& listview() const { return _listview; }
  uint32_t userFragment() const { return _userFragment; }
  const rt::Value& cardInfoArray() const { return _cardInfoArray; }

 protected:
  std::shared_ptr<fl::MovieClip> _movieClip1;
  std::shared_ptr<CardUpgradeViewStarling> _listview;
  uint32_t _userFragment = 0;
  rt::Value _cardInfoArray;
};
