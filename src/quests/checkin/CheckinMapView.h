// The monthly check-in map: the month's reward cells as a board-game path, the chess piece hopping on
// the cell of the last check-in, the check-in button while today's check-in is open (state strictly the
// number 200) and, once checked in or on a checked-in day, a transparent layer over the stage that
// closes the map on any tap.
//
// Path: C the state's checkin date, N its month's reward rows, D its days, F the firstcheckin date. When
// F lies in C's month and too late to collect every reward, the path is shortened by t = day(F) - (D - N)
// - 1 cells: day0 marks the start on cell day(t), the rows go on day(t + 1) ... day(N) and the month's
// last row takes the place of row N - t - 1. Rows beyond the art's cells are not drawn (logged); a
// checkin that no date can be made from draws no path and the map can only be closed (logged).
//
// A check-in ("main.checkinHandler.checkin") moves the piece one cell on and shows the cell's reward; a
// failure (errcode present and neither 0 nor empty, the channel's 201-203 too) shows the server's
// errmsg (or "LOGIN_CONNECT_FAIL") in a message box, keeps the button and arms the closing layer. After a
// success the ladder-battle reminders are scheduled when the ladder is unlocked.
//
// The next-check-in timers are one pair for the run, shared by every map: arming them (on the first
// arrival on the stage, or SetNextCheckinTime) clears the pair first. The first re-enters
// "CModuleCheckin", the second re-initialises the game data; each fires nexttime plus a random part of a
// minute from now. A nexttime that is not a positive number arms nothing (logged). A disposed map takes
// no late reply and its hop is killed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class Card;
namespace fl {
class DisplayObject;
class MovieClip;
class Sprite;
}  // namespace fl
namespace tw {
class TweenLite;
}

class CheckinMapView : public VFlashLayer {
  KESTROVE_CLASS(CheckinMapView, VFlashLayer, "kestrove.quests.checkin")
 public:
  static constexpr const char* LIBRARY = "checkin.swf";
  static constexpr const char* MAP_SYMBOL = "checkin.map";
  static constexpr const char* ROUTE_CHECKIN = "main.checkinHandler.checkin";
  static constexpr double HOP = 30, HOP_SECONDS = 0.5, MOVE_SECONDS = 0.5;
  static constexpr double DAY_MS = 86400000;

  explicit CheckinMapView(rt::Value checkinData, rt::Value callback = nullptr);
  ~CheckinMapView() override;

  // Clears the run's pair of next-check-in timers and arms it again from this map's nexttime.
  void SetNextCheckinTime();
  void dispose() override;
  // Whether the run's next-check-in timers are waiting.
  static bool nextCheckinTimersArmed();

  // The path of a state: t and the rows of C's month (with the last-row copy when asked); nothing when
  // checkin is no date.
  struct Path {
    double checkin = 0;
    int rowCount = 0, days = 0, t = 0;
    rt::Value rows;
  };
  static std::optional<Path> pathOf(const rt::Value& state, bool copyLastRow);

  const std::shared_ptr<fl::MovieClip>& mapMC() const { return _mapMC; }
  const std::shared_ptr<fl::MovieClip>& chessMC() const { return _chessMC; }
  const std::shared_ptr<fl::DisplayObject>& checkinBtn() const { return _checkinBtn; }
  const std::shared_ptr<fl::Sprite>& clickLayer() const { return _clickLayer; }
  bool clickLayerArmed() const { return _clickArmed; }
  bool userDidCheckin() const { return _userDidCheckin; }
  const std::shared_ptr<tw::TweenLite>& tween() const { return _tween; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }
  // The cell day<index> (on the map, or on the view once lifted above the closing layer).
  std::shared_ptr<fl::MovieClip> cell(int index) const;

  void _onCheckinButtonClick(rt::Event& e);
  void _onCheckinMapCliked(rt::Event& e);

 protected:
  void onInitialize() override;

 private:
  void _initView();
  void _drawRow(const rt::Value& row, const std::shared_ptr<fl::MovieClip>& cell);
  void _tweenChessUp();
  void _tweenChessUpEX(const rt::Value& rewardData);
  void _tweenChessToNext(const rt::Value& checkinDate);
  void _tweenChessDown();
  void _tweenChessNext(double startX, double startY, double nextX, double nextY, const rt::Value& rewardData);
  void _localNotification(const rt::Value& delta, const rt::Value& deltaNext);
  void _armClickLayer();
  void _showCheckedIn();
  void _setNextCheckinTime(uint32_t delay);
  static void _clearTimeout();

  std::shared_ptr<fl::MovieClip> _mapMC;
  bool _userDidCheckin = false;
  rt::Value _checkinData;
  std::shared_ptr<fl::MovieClip> _chessMC;
  std::shared_ptr<tw::TweenLite> _tween;
  rt::Value _callback;
  std::shared_ptr<fl::Sprite> _clickLayer;
  std::shared_ptr<Card> _cardInfo;
  bool _clickArmed = false;
  bool _disposed = false;
  std::shared_ptr<fl::DisplayObject> _checkinBtn;
  rt::EventListener _onCheckin, _onClose;
};
