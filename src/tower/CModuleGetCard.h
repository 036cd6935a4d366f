// The award-card draw: three face-down cards, the first flip of a visit free, every further one at the
// price the last draw answered (againDiamond, kept on the module between visits and changed only by a
// successful draw). Entering builds a combined scene with the draw screen on its display-list half and
// pushes it; leaving tells the server the award is complete and pops the scene. Of the callers'
// parameters only bgImageName is read.
//
// Answers of an entry that was left do nothing (the wait overlay still goes). A draw asked while one
// is out is ignored, so a second tap or confirm never charges twice.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"

class GetCardMainView;
class VFlashStarlingScene;

class CModuleGetCard : public CModuleBase {
  KESTROVE_CLASS(CModuleGetCard, CModuleBase, "kestrove.tower")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.card.GetCardView";
  static constexpr const char* LIBRARY = "getCard.swf";
  static constexpr const char* DRAW_ROUTE = "main.towerHandler.getAward2";
  static constexpr const char* DRAWN_ROUTE = "main.towerHandler.getAwardGetted";
  static constexpr const char* COMPLETE_ROUTE = "main.towerHandler.completeTowerCardAward";
  using CardsCallback = std::function<void(const rt::Value& cards)>;

  CModuleGetCard() : CModuleBase("CModuleGetCard") {}

  // Draws the card at position index (1..3); callback gets the reply's cards.
  virtual void getTowerAward(CardsCallback callback, int index);
  // Asks which cards were drawn already; cb gets the reply's cards.
  virtual void getAwardGetted(CardsCallback cb);

  // The price of the next paid draw, as the last successful draw answered it.
  int againDiamond() const { return _againDiamond; }
  int currentGetCardNum() const { return _currentGetCardNum; }
  const std::shared_ptr<GetCardMainView>& mainView() const { return _mainView; }
  const std::shared_ptr<VFlashStarlingScene>& mainScene() const { return _mainScence; }
  // The module registered under "CModuleGetCard", or null.
  static std::shared_ptr<CModuleGetCard> registered();

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void moduleUI();
  virtual void onModuleUILoaded();
  virtual void onModuleRequestComplete(const rt::Value& data);

 private:
  void getRealAward(CardsCallback callback, int index);
  void removeAward();

  std::shared_ptr<GetCardMainView> _mainView;
  std::shared_ptr<VFlashStarlingScene> _mainScence;
  rt::Value _enterParam;
  std::vector<std::string> _uiList{LIBRARY};
  int _currentGetCardNum = 0;
  int _againDiamond = 0;
  bool _drawOut = false;
};
