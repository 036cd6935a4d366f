// The decomposition host: turns owned cards of the two highest rarities into fragments. Entering shows
// the wait overlay while four tasks run side by side: the art "card.lib.decompose.part1" of
// "card_lib.swf", the player's fragment count ("main.cardHandler.getUserFragmentInfo"), the GPU art
// "card_upgrade_item" and a fresh card list ("main.cardHandler.getAllCards", stored under "CDataCards").
// Any failure (a reply carrying an "errcode" key, whatever its value, or missing art) takes the overlay
// away and shows nothing. Otherwise the fragment count goes to "CDataUserInfo" and the display-list view
// and the GPU list are pushed as one scene. Leaving pops the scene only when this module pushed it;
// tasks that end after a leave build nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CardDecomposeViewAlt;
class CardUpgradeViewStarling;
class VFlashStarlingScene;
namespace fl {
class MovieClip;
}

class CModuleDecomposeStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleDecomposeStarling, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* NAME = "CModuleDecomposeStarling";
  static constexpr const char* FLASH_LIBRARY = "card_lib.swf";
  static constexpr const char* SYMBOL = "card.lib.decompose.part1";
  static constexpr const char* ART_LIBRARY = "card_upgrade_item";
  static constexpr const char* FRAGMENT_ROUTE = "main.cardHandler.getUserFragmentInfo";
  static constexpr const char* CARDS_ROUTE = "main.cardHandler.getAllCards";
  CModuleDecomposeStarling() : CModuleBase(NAME) {}

  const std::shared_ptr<CardDecomposeViewAlt>& view() const { return _view; }
  const std::shared_ptr<CardUpgradeViewStarling>& viewStarling() const { return _viewStarling; }
  // The decomposable cards handed to the view, shared with it (a decomposed card leaves both).
  const rt::Value& cardInfoArray() const { return _cardInfoArray; }

  // The owned cards that may be decomposed: no hero, VIP or boss card, rarity above 3, in no deck; in
  // order-id order.
  static rt::Value _getFilteredUserCardsArray();

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void loaded(const rt::Value& err, const rt::Value& results);

  std::shared_ptr<CardDecomposeViewAlt> _view;
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<CardUpgradeViewStarling> _viewStarling;
  std::shared_ptr<VFlashStarlingScene> _scene;
  rt::Value _cardInfoArray = rt::Value::array();
};
