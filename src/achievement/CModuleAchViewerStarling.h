// The achievement screen's module. Entering it puts up the wait overlay and runs four tasks side by side:
// the tab bar class "achievement.tab" of "achievement.swf", the GPU art "ach_item" (30 frames a second,
// "default"), "main.userAchievementHandler.getUserAchievementInfo2" and "getUserAchProgressInfo" (a reply
// that carries the key errcode fails its task, whatever the value, and so does one without its achData
// list, or without its progress and maxProgress objects). Right after starting them, a player
// at step 1 (not 2) of "guide_achievement" completes step 2, with the analytics event
// "EVENT_C1_GOTOSEARCH2". When all four are in, the overlay goes; any failure ends the entry: logged, the
// player told (the server's text, else the general failure text) and the screen left. Otherwise the
// display-list screen (AchievementViewAlt) and the GPU list (AchievementViewStarling) are pushed as one
// scene, with sound.
//
// Leaving pops only the scene this module pushed (a failed entry pushed none); answers that arrive after
// a leave build nothing.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class AchievementViewAlt;
class AchievementViewStarling;
class VFlashStarlingScene;
namespace fl {
class MovieClip;
}

class CModuleAchViewerStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleAchViewerStarling, CModuleBase, "kestrove.quests")
 public:
  static constexpr const char* NAME = "CModuleAchViewerStarling";
  static constexpr const char* FLASH_LIBRARY = "achievement.swf";
  static constexpr const char* TAB_SYMBOL = "achievement.tab";
  static constexpr const char* ART_LIBRARY = "ach_item";
  static constexpr const char* ROUTE_INFO = "main.userAchievementHandler.getUserAchievementInfo2";
  static constexpr const char* ROUTE_PROGRESS = "main.userAchievementHandler.getUserAchProgressInfo";
  CModuleAchViewerStarling();
  ~CModuleAchViewerStarling() override;

  const std::shared_ptr<AchievementViewAlt>& view() const { return _view; }
  const std::shared_ptr<AchievementViewStarling>& viewStarling() const { return _viewStarling; }
  const std::shared_ptr<VFlashStarlingScene>& scene() const { return _scene; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void build(const rt::Value& results);

  std::shared_ptr<AchievementViewAlt> _view;
  std::shared_ptr<AchievementViewStarling> _viewStarling;
  rt::Value _userAchData = nullptr;
  rt::Value _userData = nullptr;
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<VFlashStarlingScene> _scene;
};
