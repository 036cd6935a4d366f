// One difficulty entry of the difficulty chooser, over its art clip (a "main" clip holding
// "challengeBtn", the chest "boxMC", the win condition "descTxt" and the lock mark "lockMC") and its data
// {chapter, level, isPassed, difficulty, nowPass}: the chest stops at the story row's box frame while
// the difficulty is not yet passed (else frame 1), the win condition of the row, and the body greyed and
// deaf unless isPassed.
//
// A press on the challenge button or the body (one request per press: the press stops there) asks the
// server to open the stage at this difficulty, behind the wait overlay. The request is a function that
// keeps the three values; on success the battle keeps it as its retry. Replies: 2003 asks for energy;
// another code shows the server's text and sends "KEvent_Battle_Loading_Fail"; success takes the "guide5"
// picture off its parent, lifts the guide lock, leaves the chooser and enters the battle
// {level "c-s-d", battleType 1, onRetry, bgid}. Presses are not guarded: each has its own request.
#pragma once

#include <memory>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashNode.h"

namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class DifficultyLevelItem : public VFlashNode {
  KESTROVE_CLASS(DifficultyLevelItem, VFlashNode, "vux.game.view.story")
 public:
  static constexpr const char* CHALLENGE_ROUTE = "main.storyHandler.challenge";
  static constexpr int NO_ENERGY = 2003;

  explicit DifficultyLevelItem(std::shared_ptr<fl::MovieClip> ui = nullptr, rt::Value data = nullptr);

  const std::shared_ptr<fl::InteractiveObject>& challengeBtn() const { return _challengeBtn; }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::MovieClip>& main() const { return _main; }
  const std::shared_ptr<fl::MovieClip>& boxMC() const { return _boxMC; }
  const std::shared_ptr<fl::TextField>& descTxt() const { return _descTxt; }
  const rt::Value& data() const { return _data; }

  void onChallenge(rt::Event& e);
  // Ends the tutorial step "guide3" (its answer hides the pointing hand).
  void overGuide3_2();

  // The request function of a press for the three values: each call sends the challenge again. The
  // battle's retry is the same function marked as a retry: refused, it sends "back_to_map" (the player
  // stays on the chapter map, which then plays what the last win opened).
  static rt::Value requestFunction(int chapter, int level, int difficulty, bool isRetry = false);

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void initListeners();

  std::shared_ptr<fl::MovieClip> _ui, _main, _boxMC;
  rt::Value _data;
  std::shared_ptr<fl::InteractiveObject> _challengeBtn;
  std::shared_ptr<fl::TextField> _descTxt;
  rt::EventListener _onChallenge;
};
