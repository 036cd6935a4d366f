// The tables of the guided story stages "1-1-1" to "1-5-1" and their step controllers. Each table
// follows the player through one choice: the controller starts it by pointing at the card to play;
// after an accepted card tap the table points at the soldier slider or the start-fight button, the
// controller corrects the soldier count when the slider moves, the start-fight tap goes through only
// when the stage's soldier rule holds (else it is dropped and the pointing stays), and closing the
// soldier panel points at the card again. Refused card taps do nothing at all.
//
// A card played in a round before cannot be chosen again: where a stage points at such a card, the
// pointing goes to the first card of the row that can still be chosen (the picture moved along the row
// by the distance between the two cards' places).
//
// At "1-5-1" the rule of three soldiers counts at most the soldiers left, so a round with fewer than
// three left can still be played.
#pragma once

#include <memory>
#include <string>

#include "tutorial/StoryGuideBaseView.h"
#include "tutorial/StoryLevelController.h"

namespace newLevelGuide {

// What the five stage tables share: the input overrides and the rounds the controller hands over.
class StoryStageView : public BattleGuideBaseView {
  KESTROVE_CLASS(StoryStageView, BattleGuideBaseView, "vuxt.game.ui.battle.newLevelGuide")
 public:
  using BattleGuideBaseView::BattleGuideBaseView;

  bool _onClickMyCard(gpu::Event& e) override;
  void _onClickCloseChooseNumButton(rt::Event& e) override;
  void _onClickStartFightButton(rt::Event& e) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;

  // The controller's hand-over, in the player's turn of round (1 for the first).
  virtual void onPlayerStartChoose(int round) = 0;
  virtual void onSoldierNumChanged(int n, int round) = 0;

 protected:
  // The card a round-1 tap must hit before the base sees it (-1: any).
  virtual int roundOneCard() const { return -1; }
  // After an accepted tap (round: the current round's number).
  virtual void afterCardTap(int round) = 0;
  // Whether the start-fight tap goes through (round 0: no current round).
  virtual bool mayStart(int round) const = 0;
  // After the base closed the soldier panel.
  virtual void afterPanelClosed() = 0;
  static int roundNumber();
  // Points with frame, which shows own card `card` (0 for the first), or the first card that can still
  // be chosen when that one cannot.
  void pointAtCard(int frame, int card);
  // Whether own card i can be chosen: a card not played yet.
  bool choosable(size_t i) const;
};

namespace level1 {
class BattleGuideView : public StoryStageView {
  KESTROVE_CLASS(BattleGuideView, StoryStageView, "vuxt.game.ui.battle.newLevelGuide.level1")
 public:
  using StoryStageView::StoryStageView;
  void lockMyCardRound1();
  void _pointMyCard1() { pointAtCard(1, 0); }
  void pointStartButton() { showGuide(7); }
  void pointSoldier() { showGuide(5); }
  void _showSoldierIntro();
  void showStartFightGuide();
  bool showStrengthGuide(std::function<void()> callback) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;

  void onPlayerStartChoose(int round) override;
  void onSoldierNumChanged(int n, int round) override;

  bool _hasShowSoldierGuide = false, _hasShowStartFightGuide = false;

 protected:
  void _initView() override;
  void afterCardTap(int round) override;
  bool mayStart(int) const override { return allSoldiersChosen(); }
  void afterPanelClosed() override;
};
using BattleGuideController = StoryLevelController<BattleGuideView>;
}  // namespace level1

namespace level2 {
class BattleGuideView : public StoryStageView {
  KESTROVE_CLASS(BattleGuideView, StoryStageView, "vuxt.game.ui.battle.newLevelGuide.level2")
 public:
  using StoryStageView::StoryStageView;
  void lockMyCardRound1();
  void _pointMyCard1() { pointAtCard(14, 0); }
  void pointStartButton() { showGuide(2); }
  void pointSoldier() { showGuide(15); }
  bool showPowerGuide(std::function<void()> callback) override;
  std::shared_ptr<PlayerPanel> newPlayerPanel(const std::string& className, const std::string& starlingClassName) override;

  void onPlayerStartChoose(int round) override;
  void onSoldierNumChanged(int n, int round) override;

 protected:
  void _initView() override;
  void afterCardTap(int round) override;
  bool mayStart(int) const override { return allSoldiersChosen(); }
  void afterPanelClosed() override;
};
using BattleGuideController = StoryLevelController<BattleGuideView>;
}  // namespace level2

namespace level3 {
class BattleGuideView : public StoryStageView {
  KESTROVE_CLASS(BattleGuideView, StoryStageView, "vuxt.game.ui.battle.newLevelGuide.level3")
 public:
  using StoryStageView::StoryStageView;
  void lockMyCardRound1();
  void lockMyCardRound2();
  void _pointMyCard1() { pointAtCard(21, 0); }
  void _pointMyCard2() { pointAtCard(22, 1); }
  void pointStartButton() { showGuide(2); }
  void pointSoldier() { showGuide(15); }

  void onPlayerStartChoose(int round) override;
  void onSoldierNumChanged(int n, int round) override;
  // Round 1 sends no soldiers: + and - do nothing then.
  void _onClickAddSoldierNum(rt::Event& e) override;
  void _onClickReduceSoldierNum(rt::Event& e) override;

 protected:
  void _initView() override;
  int roundOneCard() const override { return 1; }
  void afterCardTap(int round) override;
  bool mayStart(int round) const override;
  void afterPanelClosed() override;

 private:
  // The slider's knob and the + and - buttons: grey and taking no input while locked.
  void lockSoldierControls(bool locked);
};
using BattleGuideController = StoryLevelController<BattleGuideView>;
}  // namespace level3

namespace level4 {
class BattleGuideView : public StoryStageView {
  KESTROVE_CLASS(BattleGuideView, StoryStageView, "vuxt.game.ui.battle.newLevelGuide.level4")
 public:
  static constexpr double ROUND2_START_TIME = 0;
  using StoryStageView::StoryStageView;
  void lockMyCardRound1();
  void lockMyCardRound2();
  void _pointMyCard1() { pointAtCard(35, 0); }
  void _pointMyCard2() { pointAtCard(37, 1); }
  void pointStartButton() { showGuide(2); }
  void pointSoldier() { showGuide(15); }
  bool showSkillGuide(std::function<void()> callback) override;

  void onPlayerStartChoose(int round) override;
  void onSoldierNumChanged(int n, int round) override;

 protected:
  int roundOneCard() const override { return 0; }
  void afterCardTap(int round) override;
  bool mayStart(int round) const override;
  void afterPanelClosed() override;
};
using BattleGuideController = StoryLevelController<BattleGuideView>;
}  // namespace level4

namespace level5 {
class BattleGuideView : public StoryStageView {
  KESTROVE_CLASS(BattleGuideView, StoryStageView, "vuxt.game.ui.battle.newLevelGuide.level5")
 public:
  static constexpr int SOLDIERS = 3;
  using StoryStageView::StoryStageView;
  void lockMyCardRound1() { _pointBothCard(); }
  void lockMyCardRound2();
  void _pointBothCard() { showGuide(31); }
  void _pointMyCard1() { pointAtCard(35, 0); }
  void _pointMyCard2() { pointAtCard(38, 1); }
  void pointStartButton() { showGuide(2); }
  void pointSoldier() { showGuide(15); }
  void pointSoldierHalf() { showGuide(6); }
  void _showElementalGuide();
  // The soldiers the stage asks for: three, or all that are left when fewer.
  int soldierTarget() const;

  void onPlayerStartChoose(int round) override;
  void onSoldierNumChanged(int n, int round) override;

  bool _hasShowElementalGuide = false;

 protected:
  void afterCardTap(int round) override;
  bool mayStart(int) const override { return choosedSoliderNum() == soldierTarget(); }
  void afterPanelClosed() override;
};
using BattleGuideController = StoryLevelController<BattleGuideView>;
}  // namespace level5

}  // namespace newLevelGuide
