// The table's playback of one round's end: the unchosen cards go out, the two chosen cards drop back
// (500 ms over the speed before and after), a step player plays the round's operations, the chosen
// cards' strength tips are hidden, and the bus hears "KBattleNetCommandComplete", then
// "KBattleAllAnimEnd". State guards make a repeated completion harmless.
//
// The step player's class comes from StepPlayerHooks (the tutorial players once registered, else
// SkillStepPlayer). The controller holds itself only through its pending timers and listeners, the
// table and views weakly: a table gone during a wait starts no player and sends nothing.
#pragma once

#include <functional>
#include <memory>

#include "model/BattleSeams.h"

class BattleView;

class RoundAnimationController : public BattleAnimationController {
 public:
  // Constants from a counter that starts at STATE_BASE (0).
  static constexpr int STATE_BASE = 0;
  static constexpr int STATE_START = STATE_BASE + 1, STATE_SKILL_BEFORE = STATE_BASE + 2,
                       STATE_SKILL_FIGHT = STATE_BASE + 3, STATE_SKILL_AFTER = STATE_BASE + 4,
                       STATE_END = STATE_BASE + 5;

  explicit RoundAnimationController(BattleView* battleView);

  void start() override;
  virtual void end();
  virtual int state() const { return _state; }
  virtual void state(int v) { _state = v; }

  virtual void _playBattleAnimStart();
  virtual void _onPlayCardsOutEnd();
  virtual void _hideSelected();
  virtual void _onHideSelectedEnd();
  virtual void _playSkillAnim();
  virtual void _onAllSkillEnd();
  virtual void _hideStrengthTip();

 protected:
  std::shared_ptr<RoundAnimationController> self();
  // Calls f after ms with the controller held, while its table lives.
  void after(double ms, std::function<void(RoundAnimationController&)> f);

  int _state = 0;
  std::weak_ptr<BattleView> _battleView;
};

// Which step player a round's table gets: the tutorial players register here (for the guided prelude,
// battle type 7, and for the guided story tables); without one the plain SkillStepPlayer plays.
struct StepPlayerHooks {
  using Factory = std::function<std::shared_ptr<SkillAnimationController>(BattleView*)>;
  Factory guidePrelude;
  // Answers a player when the table is a guided story table, else null.
  Factory guideTable;
  static StepPlayerHooks& o();
  // The player for this table and the current battle.
  static std::shared_ptr<SkillAnimationController> create(BattleView* battleView);
};

// Makes the battle channel's factories build the table's players for a BattleView (the stand-ins stay
// for any other table).
void installRoundPlayback();
