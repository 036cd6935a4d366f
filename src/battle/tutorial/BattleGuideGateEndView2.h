// The second tutorial battle's end gate: the first one's, with the second battle's opponent title, its
// own analytics (filled, tip) and the "battleGuide2" clip at frame 7 as its tip.
#pragma once

#include "tutorial/BattleGuideGateEndView.h"

class BattleGuideGateEndView2 : public BattleGuideGateEndView {
  KESTROVE_CLASS(BattleGuideGateEndView2, BattleGuideGateEndView, "vuxt.game.ui.battle.guide2")
 public:
  using BattleGuideGateEndView::BattleGuideGateEndView;
  void refreshData(const rt::Value& params) override;

 protected:
  const char* oppoTitle() const override { return "白龙团长"; }
  void tipEvent() override;
  int tipFrame() const override { return 7; }
  const char* guideAsset() const override { return "battleGuide2"; }
};
