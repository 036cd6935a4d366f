// The six prelude fights' tables ("0-1-0" ... "0-6-0"), each the prelude table with its level's script:
// the per-round steps its controller calls, the taps it answers or refuses, and the explanations of the
// round playback. Frames are those of the shared clip "battleGuideBefore"; dramas go by id through the
// dialogue module. A refused tap answers false and runs nothing of the ordinary table; the only message
// a refusal gives is its drama (477, 489, 490, 491). The flags live in the table, so each fight of a
// level starts fresh.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tutorial/BeforeGuideBaseView.h"

namespace beforeguide {

namespace level1 {
class BattleGuideView : public BattleGuideBaseView {
  KESTROVE_CLASS(BattleGuideView, BattleGuideBaseView, "vuxt.game.ui.battle.beforeguide.level1")
 public:
  using BattleGuideBaseView::BattleGuideBaseView;
  bool _onClickMyCard(gpu::Event& e) override;
  void _onClickCloseChooseNumButton(rt::Event& e) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  virtual void lockMyCardRound1();
  virtual void _pointMyCard1();
  virtual void _pointStartButton();
  virtual void _showLeadershipIntro();
  virtual void _showStartButtonIntro();
  bool showStrengthGuide(std::function<void()> callback) override;
  bool _hasShowLeadershipGuide = false;
};
}  // namespace level1

namespace level2 {
class BattleGuideView : public BattleGuideBaseView {
  KESTROVE_CLASS(BattleGuideView, BattleGuideBaseView, "vuxt.game.ui.battle.beforeguide.level2")
 public:
  using BattleGuideBaseView::BattleGuideBaseView;
  bool _onClickMyCard(gpu::Event& e) override;
  void _onClickCloseChooseNumButton(rt::Event& e) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  // Below all remaining soldiers the tap does nothing at all.
  void _onClickStartFightButton(rt::Event& e) override;
  virtual void lockMyCardRound1();
  virtual void _pointMyCard1();
  virtual void pointStartButton();
  virtual void pointSoldier();
  virtual void _showSoldierIntro();
  // Points at the start button; the first time in the fight after drama 474 and click guide 22.
  virtual void showStartFightGuide();
  bool showStrengthGuide(std::function<void()> callback) override;
  bool _hasShowSoldierGuide = false;
  bool _hasShowStartFightGuide = false;
};
}  // namespace level2

namespace level3 {
class BattleGuideView : public BattleGuideBaseView {
  KESTROVE_CLASS(BattleGuideView, BattleGuideBaseView, "vuxt.game.ui.battle.beforeguide.level3")
 public:
  using BattleGuideBaseView::BattleGuideBaseView;
  // Below all remaining soldiers: drama 477, nothing sent.
  void _onClickStartFightButton(rt::Event& e) override;
};
}  // namespace level3

namespace level4 {
class BattleGuideView : public BattleGuideBaseView {
  KESTROVE_CLASS(BattleGuideView, BattleGuideBaseView, "vuxt.game.ui.battle.beforeguide.level4")
 public:
  using BattleGuideBaseView::BattleGuideBaseView;
  std::shared_ptr<PlayerPanel> newPlayerPanel(const std::string& className, const std::string& starlingClassName) override;
  bool _onClickMyCard(gpu::Event& e) override;
  void _onClickCloseChooseNumButton(rt::Event& e) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  virtual void lockMyCardRound1();
  virtual void _pointMyCard1();
  virtual void _pointStartButton();
  bool showPowerGuide(std::function<void()> callback) override;
};
}  // namespace level4

namespace level5 {
class BattleGuideView : public BattleGuideBaseView {
  KESTROVE_CLASS(BattleGuideView, BattleGuideBaseView, "vuxt.game.ui.battle.beforeguide.level5")
 public:
  using BattleGuideBaseView::BattleGuideBaseView;
  std::shared_ptr<PlayerPanel> newPlayerPanel(const std::string& className, const std::string& starlingClassName) override;
  // Round 1 takes only the first own card.
  bool _onClickMyCard(gpu::Event& e) override;
  void _onClickCloseChooseNumButton(rt::Event& e) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  virtual void lockMyCardRound1();
  virtual void lockMyCardRound2();
  virtual void _pointMyCard1();
  virtual void _pointMyCard2();
  virtual void _pointStartButton();
};
}  // namespace level5

namespace level6 {
class BattleGuideView : public BattleGuideBaseView {
  KESTROVE_CLASS(BattleGuideView, BattleGuideBaseView, "vuxt.game.ui.battle.beforeguide.level6")
 public:
  using BattleGuideBaseView::BattleGuideBaseView;
  // Round 1 takes only the second own card; another plays drama 489 (no card chosen) or 490. Each
  // refusal, like the round's opening drama, ends pointing at what the round wants (the second card,
  // or the start button once it is chosen), so the player is never left to guess.
  bool _onClickMyCard(gpu::Event& e) override;
  void _onClickCloseChooseNumButton(rt::Event& e) override;
  // Below all remaining soldiers: drama 491, nothing sent, the soldier slider pointed at.
  void _onClickStartFightButton(rt::Event& e) override;
  void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  virtual void lockMyCardRound1();
  virtual void _pointMyCard2();
  virtual void _pointStartButton();
  virtual void pointSoldier();
};
}  // namespace level6

}  // namespace beforeguide
