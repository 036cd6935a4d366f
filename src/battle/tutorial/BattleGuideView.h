// The first tutorial battle's table: the ordinary table whose fight sends no request; the substitute
// answers it. Its timers hold the table weakly and end with it.
#pragma once

#include <memory>

#include "views/BattleView.h"

class BattleGuideNetController;

class BattleGuideView : public BattleView {
  KESTROVE_CLASS(BattleGuideView, BattleView, "vuxt.game.ui.battle.guide")
 public:
  static constexpr double ANSWER_DELAY_MS = 1000;
  using BattleView::BattleView;

  std::shared_ptr<BattleGuideNetController> netController() const { return _netController.lock(); }
  void netController(const std::shared_ptr<BattleGuideNetController>& v) { _netController = v; }

  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  void dispose() override;

 protected:
  // Runs the steps one after the other: the first after firstMs, each next on a later zero-delay turn,
  // while the table lives.
  void chain(double firstMs, std::vector<std::function<void(BattleGuideView&)>> steps);

  std::weak_ptr<BattleGuideNetController> _netController;
};
