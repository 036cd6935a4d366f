// The guided story stages' table: the ordinary table without the entrust and cancel-entrust buttons
// and without abuse and inspire (escaping stays), with the shared guide clip "battleGuideNew" to point
// (showGuide, on the table, taking no presses) or to wait for one tap on it (showClickGuide, over
// everything on the root's above layer). At "1-1-1" to "1-3-1" no card shows the no-group tip.
//
// GuideController plays the stages' recorded explanations, one at a time: a new one cuts the last off.
// Nothing waits for a voice; a muted or paused sound manager plays nothing and the script goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tutorial/StoryGuideClip.h"
#include "views/BattleView.h"

class Round;
class VUXSoundLoader;

namespace newLevelGuide {

class BattleGuideBaseView : public BattleView {
  KESTROVE_CLASS(BattleGuideBaseView, BattleView, "vuxt.game.ui.battle.newLevelGuide")
 public:
  static constexpr const char* GUIDE_ASSET = "battleGuideNew";
  explicit BattleGuideBaseView(std::shared_ptr<fl::DisplayObject> movieclip = nullptr);

  virtual std::shared_ptr<fl::MovieClip> showGuide(int frame);
  virtual void showClickGuide(int frame, std::function<void()> callback = nullptr);
  virtual void hideGuide();

  // The round playback's explanations, each a click guide whose click hides it and calls callback;
  // a stage offers the ones it has (answering true) and the playback goes on at once for the others.
  virtual bool showStrengthGuide(std::function<void()> /*callback*/) { return false; }
  virtual bool showPowerGuide(std::function<void()> /*callback*/) { return false; }
  virtual bool showSkillGuide(std::function<void()> /*callback*/) { return false; }

  void _entrust() override;
  void showNoGroupTip() override;
  void dispose() override;

  // The battle's level text ("" when none).
  static std::string level();
  // The duel's current round (null when none).
  static std::shared_ptr<Round> currentRound();
  // The current round's number when it is the player's turn, else 0.
  static int myTurnRound();
  bool allSoldiersChosen() const { return choosedSoliderNum() >= remainSoliderNum(); }

 protected:
  void _initView() override;
  // Index in the own card row of the tapped card (-1 when the tap hit none).
  int tappedCard(gpu::Event& e) const;
  // f on this table while it lives.
  std::function<void()> whileAlive(std::function<void(BattleGuideBaseView&)> f);
  void hideSkillTip();

  GuideClipHold _hold{GUIDE_ASSET};
};

class GuideController {
 public:
  static constexpr double START_TIME = 400;
  // Stops the previous explanation, plays "guide" + soundid once at full volume from starttime ms.
  static std::shared_ptr<VUXSoundLoader> playGuideSound(int soundid, double starttime = START_TIME);
  static std::shared_ptr<VUXSoundLoader> lastGuideSound();
};

}  // namespace newLevelGuide
