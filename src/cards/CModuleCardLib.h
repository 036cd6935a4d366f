// The card library module: each entry loads the art "card.lib" of "card_lib.swf" under the waiting
// overlay, reads the account record (CAccountInfo over "CDataUserInfo") and asks
// "main.cardHandler.getAllCards" and "main.deckHandler.getAllDecks" (the deck reply is only tested for
// an error). With all in, in any order, the cards go to "CDataCards" (unannounced; a card list with no card
// to fill gives the screen an empty list and keeps what the module holds) and the screen
// (CardLibraryView) is built once in a pushed scene; after the push the over-capacity box shows when the
// cards exceed the capacity ("CARD_COUNT_OVERMAX3" from 500 on). A failed reply, or a card reply
// without its card list, takes the overlay down and shows the server's errmsg (or the
// connection-failure text); no screen, the module stays
// entered with loadFailed() true until its next entry. Second replies and anything of an earlier entry
// are ignored. Leaving pops the module's scene.
#pragma once

#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CAccountInfo;
class CardLibraryView;
class DeckParser;
class UserCardsParser;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class CModuleCardLib : public CModuleBase {
  KESTROVE_CLASS(CModuleCardLib, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* CARDS_ROUTE = "main.cardHandler.getAllCards";
  static constexpr const char* DECKS_ROUTE = "main.deckHandler.getAllDecks";
  CModuleCardLib() : CModuleBase("CModuleCardLib") {}

  const std::shared_ptr<CardLibraryView>& view() const { return _view; }
  const std::shared_ptr<CAccountInfo>& userData() const { return _userData; }
  // Whether this entry's load failed (its art or a reply): entered, but no screen will come.
  bool loadFailed() const { return _failed; }
  void toCardCountsLimitCheck();

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void onArt(const rt::Value& cls);
  void onCards(const rt::Value& reply);
  void onDecks(const rt::Value& reply);
  bool failed(const rt::Value& reply, const char* what);
  void failWith(const rt::Value& reply, const std::string& context);
  void check();
  void overlayDown();

  std::shared_ptr<CardLibraryView> _view;
  bool _uiLoaded = false;
  bool _networkLoaded = false;
  std::shared_ptr<fl::MovieClip> _mc;
  std::shared_ptr<UserCardsParser> _userCardsParser;
  std::shared_ptr<CAccountInfo> _userData;
  rt::Value _userCardsArr = nullptr;
  bool _isPlayerDataLoaded = false, _isCardDataLoaded = false, _isDeckDataLoaded = false;
  std::shared_ptr<DeckParser> _deckParser;
  std::shared_ptr<VFlashLayerScene> _scene;
  bool _overlayUp = false;
  bool _failed = false;
};
