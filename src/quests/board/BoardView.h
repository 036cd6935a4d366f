// The notice board's screen over the banner clip: four tabs (0 check-in, 1 activities, 2 missions, 3
// announcements) with their buttons, covers and "new" badges, and the content of the current tab.
//
// Tabs 0, 1 and 3 fetch their content each time they open ({} behind "CModuleNetworkLoading"); a reply
// with an errcode key, or without what its tab shows (the check-in date; the list "all", a list or an
// object), builds nothing, keeps the badge and tells the player; a reply builds its own tab whichever tab is
// current by then. The missions tab holds a MissionView. Badges 2 to 4 start from the live "CDataBoard"
// object and are cleared on it; whenever a badge is cleared and all four are hidden,
// "KEVENT_BOARD_TUTORIAL_ALL_CLEAR" goes out on the bus. Lists read at most MAX_ITEMS items of a reply.
#pragma once

#include <memory>
#include <vector>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class Card;
class CReuseScrollGrid;
class MissionView;
namespace fl {
class DisplayObject;
class MovieClip;
}  // namespace fl

// The check-in tab's rows, from the month's reward rows in table order: folded for a late start, rows
// paying nothing removed, isChecked set from days.
struct BoardCheckinRows {
  // lateFirstDay: the day of the first check-in when it lies in the shown month and too late for every
  // reward (0 otherwise); total: the month's day count.
  static rt::Value prepare(const rt::Value& monthRows, int total, int lateFirstDay, const rt::Value& days);
};

class BoardView : public VFlashLayer {
  KESTROVE_CLASS(BoardView, VFlashLayer, "kestrove.quests.board")
 public:
  static constexpr int BUTTON0_INDEX = 0, BUTTON1_INDEX = 1, BUTTON2_INDEX = 2, BUTTON3_INDEX = 3;
  static constexpr const char* ALL_CLEAR = "KEVENT_BOARD_TUTORIAL_ALL_CLEAR";
  static constexpr const char* ROUTE_CHECKIN = "main.checkinHandler.getUserCheckinState";
  static constexpr const char* ROUTE_ACTIVITY = "main.mediaHandler.getActivityMediaInfo";
  static constexpr const char* ROUTE_ANNOUNCE = "main.mediaHandler.getSystemAnnounceInfo";
  static constexpr size_t MAX_ITEMS = 500;
  static constexpr double CARD_SCALE = 0.783;

  explicit BoardView(std::shared_ptr<fl::MovieClip> bannerMC, int defaultView = 1);
  ~BoardView() override;

  void showDefaultView();
  // Clears the missions badge (the guide "gnewevent_board_mission" first).
  void HideNewIcon3();
  void dispose() override;

  const std::shared_ptr<fl::MovieClip>& bannerMC() const { return _bannerMC; }
  int prevIndex() const { return _prevIndex; }
  const std::shared_ptr<CReuseScrollGrid>& scrollGrid() const { return _scrollGrid; }
  const std::shared_ptr<MissionView>& missionView() const { return _missionView; }
  const std::shared_ptr<fl::MovieClip>& checkinMC() const { return _checkinMC; }
  const std::shared_ptr<fl::DisplayObject>& sysBg() const { return _sysBg; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }

 protected:
  void onInitialize() override;
  void _initView();

 private:
  void switchButtons(int index);
  void fetch(int index);
  void onReply(int index, const rt::Value& reply);
  void _removeView(int index);
  // Destroys the current list and takes it off the screen (a reply may replace another tab's list).
  void dropGrid();
  void _initCheckinView(const rt::Value& reply);
  void _intiActivityView(const rt::Value& reply);
  void _intiAnnounceView(const rt::Value& reply);
  void hideNewIcon(int index);
  void checkAllNewIcon();
  void openTab(int index);
  void onCloseClick(rt::Event& e);
  void onTabClick(rt::Event& e);
  void onCardClick(rt::Event& e);
  std::shared_ptr<fl::DisplayObject> child(const char* name) const;

  std::shared_ptr<fl::MovieClip> _bannerMC;
  int _defaultView;
  int _prevIndex = 0;
  std::vector<std::shared_ptr<fl::DisplayObject>> _buttons, _buttonCovers;
  std::shared_ptr<fl::DisplayObject> _sysBg;
  std::shared_ptr<fl::MovieClip> _checkinMC;
  std::shared_ptr<fl::DisplayObject> _cardMC;
  std::shared_ptr<Card> _cardInfo;
  std::shared_ptr<CReuseScrollGrid> _scrollGrid;
  std::shared_ptr<MissionView> _missionView;
  bool _disposed = false;
  rt::EventListener _onCardClick;
};
