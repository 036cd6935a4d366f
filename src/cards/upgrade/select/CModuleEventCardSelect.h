// The card chooser of a special-event help fight. Entered with {bf, af, adv}, all optional: it loads the
// player's cards ("main.cardHandler.getAllCards"), "card_lib.swf" and the GPU art "card_upgrade_item" side
// by side under the wait overlay, then builds CardEventSelectView over the cards with a
// CardUpgradeViewStarling list and shows both as one combined scene. With bf the scene is shown only when
// bf calls the continuation it is given; without, at once. Once shown, adv goes on the screen.
//
// A reply carrying an "errcode" key (whatever its value), a reply without its "allcards" list, a library
// that did not arrive, or a timed-out request shows nothing: the player is told (the server's text, else
// the general failure text) and the chooser leaves, handing nothing back. The loads of an earlier
// entry build nothing.
//
// The screen leaves through CEngine::exitModule with its result ({cardorderid, cardid} or
// {noSelect: true}); the scene is popped and, once it is gone, af is called with that result.
#pragma once

#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CardEventSelectView;
class CardUpgradeViewStarling;
class VFlashStarlingScene;

class CModuleEventCardSelect : public CModuleBase {
  KESTROVE_CLASS(CModuleEventCardSelect, CModuleBase, "kestrove.cards.select")
 public:
  static constexpr const char* NAME = "CModuleEventCardSelect";
  static constexpr const char* CARDS_ROUTE = "main.cardHandler.getAllCards";
  static constexpr const char* FLASH_LIBRARY = "card_lib.swf";
  static constexpr const char* ART_LIBRARY = "card_upgrade_item";
  CModuleEventCardSelect() : CModuleBase(NAME) {}

  const std::shared_ptr<CardEventSelectView>& view() const { return _view; }
  const std::shared_ptr<CardUpgradeViewStarling>& viewStarling() const { return _viewStarling; }
  const std::string& adv() const { return _adv; }
  const rt::Value& exitParam() const { return _exitParam; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void loaded(const rt::Value& cards);
  void showScene();

  std::shared_ptr<CardEventSelectView> _view;
  std::shared_ptr<CardUpgradeViewStarling> _viewStarling;
  std::shared_ptr<VFlashStarlingScene> _scene;
  rt::Value _afterEnterCallBack = nullptr;
  rt::Value _beforeCallBack = nullptr;
  std::string _adv;
  rt::Value _exitParam = nullptr;
};
