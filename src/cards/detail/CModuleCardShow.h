// The card detail module: shows one card over whatever scene runs, without a scene of its own. Entered
// with a Card (its function "callback", when it carries one, is taken off the card and called once after
// the next exit) or with {card, tweenEnable, inShop, showUpgrade, showGuide} (absent flags are false). It
// asks for the symbol "vuxt.cardShow" of "cardshow.swf" and, when it arrives for the current entry,
// builds the screen once (CardShowView.h) and adds it to the above layer of the running layer scene (or
// of a combined scene's display-list half); over any other scene nothing shows (logged). An entry while
// the screen exists reuses it.
//
// Leaving detaches the screen without disposing it and, only when a screen existed, sends EXIT_MODULE
// on the bus; then the stored callback runs, at most once. A symbol arriving after the exit (or for an
// older entry) builds nothing. An entry without a card is logged and shows nothing.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class Card;
class FlashCardShowView;
namespace fl {
class SymbolClass;
}

class CModuleCardShow : public CModuleBase {
  KESTROVE_CLASS(CModuleCardShow, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* EXIT_MODULE = "vuxt.game.module.cardShow.exit";
  CModuleCardShow() : CModuleBase("CModuleCardShow") {}

  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }
  void cardInfo(const std::shared_ptr<Card>& card) { _cardInfo = card; }
  const std::shared_ptr<FlashCardShowView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadUIComplete(const std::shared_ptr<fl::SymbolClass>& cls);

 private:
  std::shared_ptr<FlashCardShowView> _view;
  std::shared_ptr<Card> _cardInfo;
  rt::Value _params = nullptr;
  rt::Value _callback = nullptr;
};
