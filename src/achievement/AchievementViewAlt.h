// The display-list half of the achievement screen: the banner (close button, done / total ratio, bar)
// and the five tabs over the GPU list. It builds five row groups keyed by achievement id (0: a deep
// copy of every row; 1-4: the rows of the types "0" to "3"), marks the player's completed entries in
// both their type group and the all group (entries without a row in both are skipped and not counted),
// then sets progress and maxProgress on every row from the progress reply.
//
// A tab lists its group claimable first, then undone, then claimed, each by id. A claim notice
// ("KEvent_Achievement_Dispatched", heard from the view's set-up until dispose) marks the row claimed in
// the all group and its type group; the visible list keeps its order until the next tab switch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class AchievementViewStarling;
namespace fl {
class DisplayObject;
class MovieClip;
class TextField;
}  // namespace fl

class AchievementViewAlt : public VFlashLayer {
  KESTROVE_CLASS(AchievementViewAlt, VFlashLayer, "kestrove.quests.achievement")
 public:
  static constexpr const char* BANNER_SYMBOL = "achievement.banner";
  static constexpr const char* EVENT_DISPATCHED = "KEvent_Achievement_Dispatched";
  static constexpr int TABS = 5;

  AchievementViewAlt(std::shared_ptr<fl::MovieClip> movieClip, rt::Value userAchData, rt::Value playerData,
                     std::shared_ptr<AchievementViewStarling> listView);
  ~AchievementViewAlt() override;

  void dispose() override;

  // The five groups (all, then the types "0" to "3"), each id -> row.
  const rt::Value& achData() const { return _achData; }
  uint32_t achDoneNumber() const { return _achDoneNumber; }
  uint32_t prevIndex() const { return _prevIndex; }
  const std::shared_ptr<fl::MovieClip>& tabMC() const { return _tabMC; }
  const std::shared_ptr<fl::MovieClip>& bannerMC() const { return _bannerMC; }
  const std::shared_ptr<fl::TextField>& achMainProgress() const { return _achMainProgress; }
  // The rows of group i in list order.
  static rt::Value sortedRows(const rt::Value& group);

  void _switchTab(uint32_t index);

 protected:
  void onInitialize() override;

 private:
  void _initView();
  void _onAchievementDispatched(gpu::Event& e);
  void _onCloseClicked(rt::Event& e);
  void _setTabFocused(uint32_t index);
  void _setTabUnfocused(uint32_t index);
  void _getAchievementData();
  void _mergeAchDataWithPlayerData();

  std::shared_ptr<fl::MovieClip> _tabMC;
  std::shared_ptr<fl::MovieClip> _bannerMC;
  std::shared_ptr<AchievementViewStarling> _listView;
  rt::Value _userAchData;
  rt::Value _userData;
  std::vector<std::shared_ptr<fl::DisplayObject>> _tabCovers, _tabCoverLabels, _tabButtons;
  uint32_t _prevIndex = 0;
  uint32_t _achDoneNumber = 0;
  std::shared_ptr<fl::TextField> _achMainProgress;
  rt::Value _achData = rt::Value::array();
  bool _listening = false;
  gpu::EventListener _onDispatched;
  std::vector<rt::EventListener> _tabListeners;
  rt::EventListener _onClose;
};
