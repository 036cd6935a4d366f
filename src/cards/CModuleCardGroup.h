// The deck overview module: each entry shows the waiting overlay and, 40 ms later, loads the art
// "card.group" of "card_group.swf" (then the four small-card borders) and asks
// "main.cardHandler.getAllCards". With the cards and the art in, in either order, the cards go to
// "CDataCards" (unannounced; a reply with no card to fill keeps what the module holds and the screen
// gets an empty list), the decks of "CDataDeck" are resolved against them and the screen
// (CardGroupMainView) is built once in a pushed display-list layer scene. Decks are not requested.
//
// A failed reply, or a card reply without its card list, takes the overlay down and shows the server's errmsg (or the general failure text);
// no screen is built and the module stays entered. A second reply and anything of an earlier entry are
// ignored. Leaving pops the module's own scene.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "rt/Value.h"

class CardGroupMainView;
class DeckParser;
class UserCardsParser;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class CModuleCardGroup : public CModuleBase {
  KESTROVE_CLASS(CModuleCardGroup, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* CARDS_ROUTE = "main.cardHandler.getAllCards";
  static constexpr double DELAY_MS = 40;
  CModuleCardGroup() : CModuleBase("CModuleCardGroup") {}

  const std::shared_ptr<CardGroupMainView>& view() const { return _view; }
  const std::shared_ptr<DeckParser>& deckParser() const { return _deckParser; }
  void deckParser(std::shared_ptr<DeckParser> p) { _deckParser = std::move(p); }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onRemoteCall();
  void onCards(const rt::Value& reply);
  void _loadUIComplete(const rt::Value& symbol);
  void _networkResMix();
  void overlayDown();

  std::shared_ptr<CardGroupMainView> _view;
  bool _isPlayerDataLoaded = false;
  bool _isCardDataLoaded = false;
  bool _isUILoaded = false;
  rt::Value _converteddecksArr = rt::Value::array();
  rt::Value _userCardsArr = nullptr;
  std::shared_ptr<DeckParser> _deckParser;
  std::shared_ptr<UserCardsParser> _userCardsParser;
  std::shared_ptr<fl::MovieClip> _mc;
  std::shared_ptr<VFlashLayerScene> _scene;
  rt::TimerHandle _delay;
  bool _overlayUp = false;
};
