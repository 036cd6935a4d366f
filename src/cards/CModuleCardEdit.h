// The deck editor module: entered with {deckId} (1 to 4; no parameters: 0, the default deck; an object
// without deckId: NaN, which the screen takes to slot 1). Each entry shows the waiting overlay, loads the
// art "card.edit" of "card_edit.swf" and asks "main.cardHandler.getAllCards" and
// "main.deckHandler.getAllDecks" at once; the three arrive in any order, each counted once. The overlay
// goes with the last of them and the screen (CardEditView) is built once, inside a new display-list layer
// scene pushed on the director. Leaving pops that scene (only when it was pushed: a load that failed or
// had not finished leaves the caller's scene alone and takes the overlay down).
//
// A failed reply takes the overlay down and shows the server's errmsg (or the general failure text);
// no screen is built for that entry and the module stays entered. Replies and art for an older entry
// build nothing.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CardEditView;
class DeckParser;
class UserCardsParser;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class CModuleCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleCardEdit, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* CARDS_ROUTE = "main.cardHandler.getAllCards";
  static constexpr const char* DECKS_ROUTE = "main.deckHandler.getAllDecks";
  CModuleCardEdit() : CModuleBase("CModuleCardEdit") {}

  const std::shared_ptr<CardEditView>& view() const { return _view; }
  double deckId() const { return _deckId; }
  bool failed() const { return _failed; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _loadUI();
  void _preloadNetwork();
  void onCards(const rt::Value& reply, unsigned entry);
  void onDecks(const rt::Value& reply, unsigned entry);
  // True (and the failure shown once) when the reply failed.
  bool failedReply(const rt::Value& reply, const char* what);
  // The failure path of either request: the overlay down, the reason shown once, nothing built.
  void failWith(const rt::Value& reply, const char* what);
  void _checkAllLoaded();

  std::shared_ptr<CardEditView> _view;
  bool _uiLoaded = false;
  std::shared_ptr<fl::MovieClip> _mc;
  std::shared_ptr<UserCardsParser> _userCardsParser;
  rt::Value _userCardsArr = nullptr;
  bool _isCardDataLoaded = false;
  bool _isDeckDataLoaded = false;
  std::shared_ptr<DeckParser> _deckParser;
  rt::Value _decksArr = nullptr;
  rt::Value _converteddecksArr = rt::Value::array();
  double _deckId = 0;
  bool _failed = false;
  bool _overlayUp = false;
  std::shared_ptr<VFlashLayerScene> _scene;
};
