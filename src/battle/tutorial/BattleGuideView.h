// The first tutorial battle's table: the ordinary table without escape, entrust, settings, abuse,
// inspire and the choose panel's close; the shared guide clip "battleGuide1" points at each step and
// waits for a tap on it where the player is to read; the fight sends no request, the substitute answers
// it after 1000 ms (opponent's choice, round end and duel end on consecutive turns).
//
// The clip takes presses only while a stop waits for a tap on it (frames 2, 4, 6, 7); at the pointing
// frames (1, 3, 5) presses go through it to the card, slider or button beneath. Between steps the screen
// is locked to one rectangle (LOCK_*), and the opponent's card pop-up unlocks it while it is open. Waits
// and clip taps hold the table weakly: once the table is gone they do nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/OnceClick.h"
#include "views/BattleBigCardView.h"
#include "views/BattleView.h"

namespace fl {
class MovieClip;
}
class BattleGuideNetController;

// The tutorial's zoomed card (the table's own).
class BattleGuideBigCardView : public BattleBigCardView {
  KESTROVE_CLASS(BattleGuideBigCardView, BattleBigCardView, "vuxt.game.ui.battle.guide")
};

class BattleGuideView : public BattleView {
  KESTROVE_CLASS(BattleGuideView, BattleView, "vuxt.game.ui.battle.guide")
 public:
  static constexpr double ANSWER_DELAY_MS = 1000;
  static constexpr double LOCK_X = 561.95, LOCK_Y = 574.4, LOCK_WIDTH = 107, LOCK_HEIGHT = 53;
  static constexpr const char* GUIDE_ASSET = "battleGuide1";
  explicit BattleGuideView(std::shared_ptr<fl::DisplayObject> movieclip = nullptr);
  ~BattleGuideView() override;

  std::shared_ptr<BattleGuideNetController> netController() const { return _netController.lock(); }
  void netController(const std::shared_ptr<BattleGuideNetController>& v) { _netController = v; }

  // Guide steps.
  virtual void lockMyCard();
  virtual void lockSoldierNumButton();
  virtual void lockStartFightButton();
  virtual void showStrengthGuide(std::function<void()> callback);
  virtual void showAttackGuide(std::function<void()> callback);

  bool _onClickMyCard(gpu::Event& e) override;
  void _onClickMyPlayerPanel(rt::Event&) override {}
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  void hideStrengthTip() override {}
  void _showNormalRuleTip() override;
  void _showSoldierRuleTip() override;
  void dispose() override;

  // The shared guide clip (null when its art is missing, logged).
  static std::shared_ptr<fl::MovieClip> guideClip(const char* name = GUIDE_ASSET);
  // The lock with the tutorial's one open rectangle.
  static void lockScreen();

 protected:
  void _initView() override;
  std::shared_ptr<BattleBigCardView> _createBattleBigCardView() override;
  virtual void _onPopOppoCardLayer(gpu::Event&);
  virtual void _onCloseOppoCardLayer(gpu::Event&);
  // The guide clip's name for this battle.
  virtual const char* guideAsset() const { return GUIDE_ASSET; }
  // The clip at frame, on the root's above layer or on this table; it takes presses only when asked.
  void showClip(int frame, bool onRoot, bool takesPresses);
  void removeClip(bool fromRoot);
  // Listens for one click on the clip: the first drops the listener, then calls cb while the table lives.
  void _addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb);
  // Runs the steps one after the other: the first after firstMs, each next on a later zero-delay turn,
  // while the table lives.
  void chain(double firstMs, std::vector<std::function<void(BattleGuideView&)>> steps);
  std::weak_ptr<BattleGuideView> weakGuide();

  std::weak_ptr<BattleGuideNetController> _netController;
  OnceClick _click;
  bool _busListening = false;
  gpu::EventListener _onPop = gpu::EventListener::bind(this, &BattleGuideView::_onPopOppoCardLayer);
  gpu::EventListener _onClose = gpu::EventListener::bind(this, &BattleGuideView::_onCloseOppoCardLayer);
};
