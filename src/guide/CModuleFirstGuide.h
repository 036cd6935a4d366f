// The new player's opening ("CModuleFirstGuide"): the opening movie over a snapshot of the home
// screen's day background, the mascot's drama 494, then the story brief (the scrolling introduction
// with a skip button), after which the guide step "guide0" is recorded and the game state begins.
//
// Two switches of the tuning table "xdataDic" count only when true while `comic` is exactly false:
// `eye_open` plays the movie from its start at 45 frames a second (30 again, the analytics event and the
// background music at frame 420; the mascot at 480), otherwise the movie stands at frame 480 and the
// mascot comes at once; `pig_speak` plays drama 494, after which the movie plays its last part when it
// played from the start; without it the brief follows the movie directly.
//
// The brief ends once, by the introduction's end or by skip: "guide0" recorded once, one state change.
// A movie that cannot be had (its library or symbol missing) is left out (logged): the mascot, or the
// brief, comes at once. Leaving removes the skip button; the steps of an earlier entry do nothing after
// a later one began or after leaving.
#pragma once

#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Event.h"
#include "rt/Value.h"

namespace fl {
class DisplayObject;
class MovieClip;
}  // namespace fl

class CModuleFirstGuide : public CModuleBase {
  KESTROVE_CLASS(CModuleFirstGuide, CModuleBase, "kestrove.story")
 public:
  static constexpr const char* NAME = "CModuleFirstGuide";
  static constexpr const char* MOVIE = "vux.kestrove.opencg";
  static constexpr const char* MOVIE_LIBRARY = "gameopening.swf";
  static constexpr const char* DAY_BG = "main.bg_day";
  static constexpr const char* DAY_BG_LIBRARY = "mainbg_day.swf";
  static constexpr const char* SKIP_BUTTON = "vux.game.view.guide.SkipBtn";

  CModuleFirstGuide() : CModuleBase(NAME) {}

  // A switch of "xdataDic": its value true (truthy) and `comic` exactly false.
  static bool isOn(const std::string& key);

  const std::shared_ptr<fl::DisplayObject>& skipBtn() const { return _skipBtn; }
  const std::shared_ptr<fl::MovieClip>& openMC() const { return _openMC; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void loadGameOpenMCAndPlay(unsigned entry);
  void movieClassesArrived(unsigned entry, const std::shared_ptr<fl::DisplayObject>& dayBg,
                           const std::shared_ptr<fl::MovieClip>& movie);
  void pig_speak(unsigned entry);
  void removeMovie();
  void showStoryBrief(unsigned entry);
  void skipStoryBrief(rt::Event& e);
  void enterGameState();
  bool current(unsigned entry) const { return _entered && inEntry(entry); }

  std::shared_ptr<fl::DisplayObject> _skipBtn;
  std::shared_ptr<fl::MovieClip> _openMC;
  bool _eyeOpen = false, _pigSpeak = false;
  bool _entered = false, _briefDone = false, _fast = false;
  rt::EventListener _onSkip = rt::EventListener::bind(this, &CModuleFirstGuide::skipStoryBrief);
};
