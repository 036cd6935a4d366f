// The tutorial battles' versus gate: the ordinary gate with the tutorial's tip and titles; it enters
// "CModuleBattleGuideReady" with the tutorial's entry parameters.
#pragma once

#include "rt/Value.h"
#include "views/SBattleGateView.h"

class BattleGateGuideView : public SBattleGateView {
  KESTROVE_CLASS(BattleGateGuideView, SBattleGateView, "vuxt.game.ui.battle.guide")
 public:
  static constexpr const char* MY_TITLE = "王国之壁";
  BattleGateGuideView(std::function<void()> onClosed, const rt::Value& params);

  void refreshData() override;
  void _enterReadyModule() override;
  // The opponent's title of a level: "大嘴" for level 1, else "白龙团长".
  static const char* oppoTitle(const rt::Value& level);
  const rt::Value& params() const { return _params; }

 protected:
  rt::Value _params;
};
