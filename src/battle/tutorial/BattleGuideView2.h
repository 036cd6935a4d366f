// The second tutorial battle's table: the first tutorial table's restrictions (removed controls, the
// lock that follows the opponent's card pop-up) with the "battleGuide2" clip and the second battle's
// steps. Round 1 takes only card 1 (any other tap is refused silently), round 2 points at card 0; the
// fight sends no request and the substitute answers it after 1000 ms. Every frame of the clip on the
// table only points (presses go through it); the end gate's tip is the one that waits for a tap.
//
// The guide's lock lies on the root's above layer, whose presses never reach the GPU tree. While the
// battle movie plays (its own scene over the hidden table) the lock is hidden, so that the movie's skip
// takes taps as in any battle; it shows again when the movie has gone (its rectangle and state kept).
#pragma once

#include <memory>

#include "rt/Event.h"
#include "tutorial/BattleGuideView.h"

class BattleGuideNetController2;

class BattleGuideView2 : public BattleGuideView {
  KESTROVE_CLASS(BattleGuideView2, BattleGuideView, "vuxt.game.ui.battle.guide2")
 public:
  static constexpr const char* GUIDE_ASSET2 = "battleGuide2";
  using BattleGuideView::BattleGuideView;

  std::shared_ptr<BattleGuideNetController2> netController2() const { return _netController2.lock(); }
  void netController2(const std::shared_ptr<BattleGuideNetController2>& v) { _netController2 = v; }

  void lockMyCard() override;
  void lockStartFightButton() override;
  bool _onClickMyCard(gpu::Event& e) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  void _showNormalRuleTip() override;
  void _showSoldierRuleTip() override;
  void dispose() override;

 protected:
  const char* guideAsset() const override { return GUIDE_ASSET2; }
  // The current round's number (0 when there is none).
  static int roundNum();

  std::weak_ptr<BattleGuideNetController2> _netController2;

 private:
  void watchMovie(rt::Event&);
  void showLock(bool shown);
  bool _watchingMovie = false;
  bool _lockHidden = false;
  rt::EventListener _onWatchMovie = rt::EventListener::bind(this, &BattleGuideView2::watchMovie);
};
