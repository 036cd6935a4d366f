// The workshop host: opens the card upgrade screen or the card awakening screen for one owned card.
// Entered with [target UserCardData, awaken flag (read as a boolean), optional callback]; the callback is
// taken only when the array has exactly three elements and the third is a function, and is called once
// the scene stands. Entering shows the wait overlay while "card_lib.swf" and the GPU art
// "card_upgrade_item" load side by side; a screen is built only when both libraries arrived (else it is
// logged and nothing is shown), with the display-list screen and the GPU half pushed as one scene.
//
// Candidates: every owned card except hero and VIP cards, cards standing in any deck, and the target
// itself, in order-id order; an awakening keeps those whose first or second race is the target's first
// race and whose rarity is the target's. Leaving pops the scene only when this module pushed it; loads
// that end after a leave build nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CardUpgradeViewStarling;
class UserCardData;
class VFlashLayer;
class VFlashStarlingScene;
class VUXSprite;

class CModuleCardUpgraderStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleCardUpgraderStarling, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* NAME = "CModuleCardUpgraderStarling";
  static constexpr const char* FLASH_LIBRARY = "card_lib.swf";
  static constexpr const char* ART_LIBRARY = "card_upgrade_item";
  CModuleCardUpgraderStarling() : CModuleBase(NAME) {}

  // The parameters of the latest entry.
  const rt::Value& entryParams() const { return _params; }
  // [target, candidates] as the screen received them; null until a screen is built.
  const rt::Value& cardData() const { return _cardData; }
  const std::shared_ptr<VFlashLayer>& view() const { return _view; }
  const std::shared_ptr<CardUpgradeViewStarling>& viewStarling() const { return _viewStarling; }

  // Upgrade candidates for the target with that order id, from "CDataCards" and "CDataDeck".
  static rt::Value _getFilteredUserCardsArray(double cardOrderId);
  // Awakening candidates for the target.
  static rt::Value _getDeeperFilteredUserCardArray(const UserCardData& cardInfo);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _pushScene(const std::shared_ptr<VFlashLayer>& view, const std::shared_ptr<VUXSprite>& viewStarling);

 private:
  void loaded(const std::shared_ptr<UserCardData>& target, bool awaken, bool complete);

  rt::Value _params = nullptr;
  rt::Value _cardData = nullptr;
  rt::Value _afterEnterCallBack = nullptr;
  std::shared_ptr<VFlashLayer> _view;
  std::shared_ptr<CardUpgradeViewStarling> _viewStarling;
  std::shared_ptr<VFlashStarlingScene> _scene;
};
