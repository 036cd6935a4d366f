/*
 * Runs the notice board: a banner with four tab buttons, the content of the chosen tab and the new
 * marks on the tabs. The mission tab builds its view directly; the others go through fetch, which
 * sends a request under a loading overlay, and onReply, which checks the answer and passes it to
 * the tab's builder. _prevIndex holds the selected tab and tells _removeView what to tear down, so
 * old content must go before switchButtons changes it. The list tabs share one _scrollGrid, which
 * is dropped before another is built. Badge state is kept both in the banner's icons and in the
 * CDataBoard flags.
 */
#include "board/BoardView.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "board/BoardRows.h"
#include "board/CModuleBoard.h"
#include "board/MissionView.h"
#include "checkin/CheckinDates.h"
#include "checkin/CheckinMapView.h"
#include "data/AchDataManager.h"
#include "data/Card.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "ui/CReuseScrollGrid.h"

namespace {

constexpr const char* kBoardOverlay = "CModuleNetworkLoading";
// These four arrays are indexed by tab number, the same number the BUTTON indexes and openTab use,
// so their entries must stay in the same order.
constexpr const char* kButtonNames[] = {"checkinBtn", "activityBtn", "missionBtn", "announceBtn"};
constexpr const char* kCoverNames[] = {"checkinCover", "activityCover", "missionCover", "announceCover"};
constexpr const char* kBadgeNames[] = {"iconNew1", "iconNew2", "iconNew3", "iconNew4"};
constexpr const char* kBadgeFlags[] = {"", "hasNewActivity", "hasNewMission", "hasNewSysAnnounce"};

// The items of a list reply: an array's elements or an object's values, at most BoardView::MAX_ITEMS.
rt::Value boardItems(const rt::Value& all, const char* what) {
  rt::Value out = rt::Value::array();
  auto take = [&](const rt::Value& item) {
    if (out.size() < BoardView::MAX_ITEMS) out.push(item);
  };
  // Counts every item, including those take leaves out, so that the warning can give the full
  // number received.
  size_t count = 0;
  if (all.isArray()) {
    count = all.size();
    for (const rt::Value& item : all.items()) take(item);
  } else if (all.isObject()) {
    for (const auto& [key, item] : all.entries()) {
      ++count;
      take(item);
    }
  }
  if (count > BoardView::MAX_ITEMS)
    CToolLog::o()->warn(std::string("BoardView: ") + what + " brought " + std::to_string(count) +
                        " items; the first " + std::to_string(BoardView::MAX_ITEMS) + " are shown");
  return out;
}

// Missing or unreadable amounts count as zero, so one nonzero number in any of the four fields is
// enough to keep the row.
bool paysNothing(const rt::Value& row) {
  for (const char* key : {"coin", "diamond", "ticket", "cardid"}) {
    double v = row.get(key).toNumber();
    if (!std::isnan(v) && v != 0) return false;
  }
  return true;
}

}  // namespace

// Turns a month's reward rows into the rows shown: shortens them for a player who started late,
// drops those without a reward and marks the days already checked. lateFirstDay is the day of the
// month of the first check-in, or 0 for no shortening. Works on clones, so the caller's month data
// keeps its dates and gains no isChecked field.
rt::Value BoardCheckinRows::prepare(const rt::Value& monthRows, int total, int lateFirstDay,
                                    const rt::Value& days) {
  std::vector<rt::Value> rows;
  if (monthRows.isArray())
    for (const rt::Value& row : monthRows.items())
      if (row.isObject()) rows.push_back(row.clone());
  const int n = static_cast<int>(rows.size());
  if (lateFirstDay > 0 && n > 0) {
    // s is the 1-based place of the first check-in day among the rows, counted as the last n days
    // of the month. With total 30, n 30 and first day 10, s is 10 and k is 20: the rows at index 0
    // to 19 stay, and index 20 gets the month's last reward.
    const int s = lateFirstDay - (total - n);
    const int k = n - s;
    // Outside this range the first day is not among the rows, and rows[k] below would be out of
    // bounds.
    if (s < 1 || k < 0) {
      CToolLog::o()->warn("BoardCheckinRows: first check-in day " + std::to_string(lateFirstDay) +
                          " does not fit the month; the rows are kept");
    } else {
      // The player can still check in 21 times in that example, so the final reward moves up to
      // the 21st row and takes over that row's date. The row must be cloned before the date is
      // set, or the original last row would change too.
      rt::Value last = rows.back().clone();
      last.set("date", rows[k].get("date"));
      rows[k] = last;
      // Removes what follows the moved reward, index 21 to 29 in the example. When s is 1 the
      // range is empty and the month stays whole.
      rows.erase(rows.begin() + std::min(n, k + 1), rows.begin() + std::min(n, k + s));
    }
  }
  // Runs after the shortening, which needs one row per day to turn a day into an index.
  rows.erase(std::remove_if(rows.begin(), rows.end(), paysNothing), rows.end());
  const double checkedDays = days.toNumber();
  rt::Value out = rt::Value::array();
  for (rt::Value& row : rows) {
    double day = rt::parseInt(CheckinDataManager::GetDay(row.get("date").toString()));
    // With 5 checked days, the rows for day 1 to 5 are marked and day 6 is not.
    row.set("isChecked", !(checkedDays < day));
    out.push(row);
  }
  return out;
}

BoardView::BoardView(std::shared_ptr<fl::MovieClip> bannerMC, int defaultView)
    : VFlashLayer("BoardView"), _bannerMC(std::move(bannerMC)), _defaultView(defaultView) {}

BoardView::~BoardView() = default;

// Gives null without a banner, including after dispose, so callers test the result instead of the
// banner.
std::shared_ptr<fl::DisplayObject> BoardView::child(const char* name) const {
  return _bannerMC ? _bannerMC->getChild<fl::DisplayObject>(name) : nullptr;
}

void BoardView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void BoardView::_initView() {
  if (!_bannerMC) {
    CToolLog::o()->error("BoardView: built without its banner; nothing shown");
    return;
  }
  addChild(_bannerMC);
  // The sample art cannot draw a child hidden: the check-in badge starts hidden as the art means it.
  if (auto badge = child("iconNew1")) badge->setVisible(false);
  for (const char* cover : kCoverNames)
    if (auto c = child(cover)) c->setVisible(false);
  // Kept in a member because _intiAnnounceView later adds this background to the view itself,
  // where a lookup through the banner would no longer find it.
  _sysBg = child("sysBg");
  if (_sysBg) _sysBg->setVisible(false);
  std::weak_ptr<BoardView> me = std::static_pointer_cast<BoardView>(shared_from_this());
  if (auto close = child("closeButton"))
    close->addEventListener("click", rt::EventListener::bindWeak(me, &BoardView::onCloseClick), false, 0,
                            true);
  // Missing children are stored as null, so both vectors keep four entries and a position still
  // equals the tab number.
  for (int i = 0; i < 4; ++i) {
    _buttons.push_back(child(kButtonNames[i]));
    _buttonCovers.push_back(child(kCoverNames[i]));
    if (_buttons.back())
      _buttons.back()->addEventListener("click", rt::EventListener::bindWeak(me, &BoardView::onTabClick),
                                        false, 0, true);
  }
  // Stored once so that _removeView can remove the same listener that _initCheckinView adds.
  _onCardClick = rt::EventListener::bindWeak(me, &BoardView::onCardClick);
  showDefaultView();
  // The loop starts at 1 because the check-in badge has no flag here; it was hidden above and
  // stays so.
  rt::Value flags = CEngine::getData("CDataBoard");
  for (int i = 1; i < 4; ++i)
    if (auto badge = child(kBadgeNames[i]))
      badge->setVisible(flags.isObject() && flags.get(kBadgeFlags[i]).truthy());
}

// Opens the first tab without _removeView, since nothing has been built yet. Any other index
// leaves the board with no tab selected.
void BoardView::showDefaultView() {
  if (_defaultView == BUTTON0_INDEX || _defaultView == BUTTON1_INDEX || _defaultView == BUTTON3_INDEX) {
    switchButtons(_defaultView);
    fetch(_defaultView);
  } else if (_defaultView == BUTTON2_INDEX) {
    switchButtons(BUTTON2_INDEX);
    _missionView = std::make_shared<MissionView>();
    addChild(_missionView);
  }
}

// The selected tab shows its cover and hides its button; the rest show their button. The old tab
// is reset before the new one is set, so passing the same index twice still ends with it selected.
// An index outside the buttons is skipped.
void BoardView::switchButtons(int index) {
  auto set = [this](int i, bool focused) {
    if (i < 0 || i >= static_cast<int>(_buttons.size())) return;
    if (_buttonCovers[i]) _buttonCovers[i]->setVisible(focused);
    if (_buttons[i]) _buttons[i]->setVisible(!focused);
  };
  set(_prevIndex, false);
  set(index, true);
  _prevIndex = index;
}

void BoardView::onTabClick(rt::Event& e) {
  // Compares against currentTarget, the button that holds the listener, because the event's target
  // could be a child inside it.
  for (int i = 0; i < static_cast<int>(_buttons.size()); ++i)
    if (_buttons[i] && _buttons[i].get() == e.currentTarget()) {
      openTab(i);
      return;
    }
}

void BoardView::openTab(int index) {
  // Must come before switchButtons, which overwrites _prevIndex and with it the record of what to
  // remove.
  _removeView(_prevIndex);
  switchButtons(index);
  if (index == BUTTON2_INDEX) {
    _missionView = std::make_shared<MissionView>();
    addChild(_missionView);
  } else {
    fetch(index);
  }
}

void BoardView::onCloseClick(rt::Event&) { CEngine::exitModule(CModuleBoard::NAME); }

// Any index other than the check-in and activity tabs gets the announcement route; the mission tab
// must not be passed here.
void BoardView::fetch(int index) {
  const char* route = index == BUTTON0_INDEX   ? ROUTE_CHECKIN
                      : index == BUTTON1_INDEX ? ROUTE_ACTIVITY
                                               : ROUTE_ANNOUNCE;
  CEngine::enterModule(kBoardOverlay);
  std::weak_ptr<BoardView> me = std::static_pointer_cast<BoardView>(shared_from_this());
  CRemoteCall::o()->request(route, rt::Value::object(),
                            CRemoteCall::Action([me, index](const rt::Value& reply) {
                              // The overlay is closed before the view is checked, so it also goes
                              // away when the board was closed while the request was out.
                              CEngine::exitModule(kBoardOverlay);
                              auto self = me.lock();
                              // The view can outlive its dispose while something still holds it,
                              // so a live pointer alone is not enough to build into it.
                              if (self && !self->_disposed) self->onReply(index, reply);
                            }));
}

// Lets a reply through only if it is an object, has no errcode and carries what the tab needs.
// Each refusal is logged, shows the error tip and returns before any builder runs, so the badge of
// that tab is not cleared either.
void BoardView::onReply(int index, const rt::Value& reply) {
  if (!reply.isObject()) {
    CToolLog::o()->warn("BoardView: tab " + std::to_string(index) + " got no reply object; nothing shown");
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  if (reply.has("errcode")) {
    CToolLog::o()->warn("BoardView: tab " + std::to_string(index) +
                        " failed: " + rt::JSON::stringify(reply.get("errcode")));
    NetWorkCheckUtil::showErrorTip(reply);  // the tab stays empty; the player is told why
    return;
  }
  // A success without what the tab shows (the check-in date, the list of items) is a failure too.
  const bool complete = index == BUTTON0_INDEX ? checkinDateMs(reply.get("checkin")).has_value()
                                               : reply.get("all").isArray() || reply.get("all").isObject();
  if (!complete) {
    CToolLog::o()->warn("BoardView: tab " + std::to_string(index) + " brought " +
                        (index == BUTTON0_INDEX ? "no check-in date" : "no list") + ": " +
                        rt::JSON::stringify(reply));
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  if (index == BUTTON0_INDEX)
    _initCheckinView(reply);
  else if (index == BUTTON1_INDEX)
    _intiActivityView(reply);
  else
    _intiAnnounceView(reply);
}

// Asks the grid for its own parent, because the check-in grid sits in _checkinMC and the others
// sit directly in this view. Calling it without a grid does nothing.
void BoardView::dropGrid() {
  if (!_scrollGrid) return;
  _scrollGrid->destroy();
  if (auto parent = _scrollGrid->parent()) parent->removeChild(_scrollGrid);
  _scrollGrid = nullptr;
}

// Tears down one tab's content and clears the members, so a repeated call is harmless and a
// builder can use it to start from nothing.
void BoardView::_removeView(int index) {
  switch (index) {
    case BUTTON0_INDEX:
      dropGrid();
      if (_checkinMC) {
        if (auto parent = _checkinMC->parent()) parent->removeChild(_checkinMC);
        _checkinMC = nullptr;
      }
      if (_cardMC) {
        _cardMC->removeEventListener("click", _onCardClick);
        _cardMC = nullptr;
      }
      break;
    case BUTTON1_INDEX:
    case BUTTON3_INDEX:
      dropGrid();
      // The activity tab shares this case but does not use the background.
      if (index == BUTTON3_INDEX && _sysBg) _sysBg->setVisible(false);
      break;
    case BUTTON2_INDEX:
      if (_missionView) {
        _missionView->removeFromParent(true);
        _missionView = nullptr;
      }
      break;
    default:
      break;
  }
}

void BoardView::_initCheckinView(const rt::Value& reply) {
  // Clears the content of an earlier reply first, so a second one does not stack a second clip on
  // it.
  _removeView(BUTTON0_INDEX);
  auto cls = CClass::getClassDirect("board.checkin", CModuleBoard::LIBRARY);
  _checkinMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_checkinMC) {
    CToolLog::o()->error("BoardView: no symbol board.checkin in board.swf; no check-in tab");
    return;
  }
  addChild(_checkinMC);
  _scrollGrid = std::make_shared<CReuseScrollGrid>(537, 476, 2, 1, 537, 125, 0, 0, true);
  _scrollGrid->setY(160);
  _checkinMC->addChild(_scrollGrid);
  // The same setup order is used for all three grids: factory, reused rows, data, then reload.
  _scrollGrid->itemRendererFactory = [] { return std::make_shared<CheckinRenderer>(); };
  _scrollGrid->initReuseItem(5);

  rt::Value rows = rt::Value::array();
  std::optional<double> current = checkinDateMs(reply.get("checkin"));
  std::optional<double> first = checkinDateMs(reply.get("firstcheckin"));
  if (!current) {
    CToolLog::o()->warn("BoardView: the check-in state has no date; no rows shown");
  } else {
    if (auto month = _checkinMC->getChild<fl::TextField>("month"))
      CFontUtils::setEmbeddedFonts(month, rt::Value(CheckinDataManager::GetMonth(*current) +
                                                    CToolLanguage::o()->getLanguageString("TIME_MONTH")));
    int total = static_cast<int>(CheckinDataManager::GetTotalDaysOfMonth(*current));
    // A late start counts only if the first check-in is in the current month and CanOverCheckin is
    // false for it; otherwise 0 tells prepare to keep the whole month. The test of first must stay
    // in front, since the calls after it read its value.
    int late = first && CheckinDataManager::IsSameMonth(*current, *first) &&
                       !CheckinDataManager::CanOverCheckin(*first)
                   ? rt::localDate(*first).date
                   : 0;
    rows = BoardCheckinRows::prepare(CheckinDataManager::GetAllRewardInfoByDate(*current, 0), total, late,
                                     reply.get("days"));
  }
  _scrollGrid->dataProvider = rows;
  _scrollGrid->reload();

  _cardMC = _checkinMC->getChild<fl::DisplayObject>("cardPos");
  // The card shown beside the list comes from the last row, which prepare keeps as the month's
  // final reward even after a late start. Without rows, size() - 1 would wrap around, hence the
  // empty test.
  if (_cardMC && !rows.empty()) {
    _cardInfo = std::make_shared<Card>();
    _cardInfo->initWithCardid(rows[rows.size() - 1].get("cardid").toInt());
    _cardInfo->set("exp", 0);
    auto view = CardFaces::newCardView();
    if (auto holder = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_cardMC); holder && view) {
      view->setScaleX(CARD_SCALE);
      view->setScaleY(CARD_SCALE);
      // The inner parts of the card take no mouse input; the click listener sits on the holder,
      // below.
      view->setMouseChildren(false);
      holder->addChild(view);
      view->refreshWithData(_cardInfo);
    }
    _cardMC->addEventListener("click", _onCardClick);
  }
  addChild(std::make_shared<CheckinMapView>(reply));
}

void BoardView::onCardClick(rt::Event&) {
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
  if (_cardInfo) CEngine::enterModule("CModuleCardShow", rt::Value(_cardInfo));
}

void BoardView::_intiActivityView(const rt::Value& reply) {
  rt::Value all = reply.get("all");
  // Dropped even when the new reply has no list, so that rows from an earlier reply do not remain.
  dropGrid();
  if (!all.isNullish()) {
    _scrollGrid = std::make_shared<CReuseScrollGrid>(945, 530, 2, 1, 945, 276, 0, 0, true);
    _scrollGrid->setX(7.5);
    _scrollGrid->setY(110);
    addChild(_scrollGrid);
    _scrollGrid->itemRendererFactory = [] { return std::make_shared<ActivityRenderer>(); };
    _scrollGrid->initReuseItem(3);
    _scrollGrid->dataProvider = boardItems(all, "the activities");
    _scrollGrid->reload();
  }
  // The badge is cleared here, after a valid reply, and not when the tab is tapped, so a failed
  // request leaves it on.
  hideNewIcon(BUTTON1_INDEX);
}

void BoardView::_intiAnnounceView(const rt::Value& reply) {
  auto bg = _sysBg;
  if (bg) bg->setVisible(true);
  rt::Value all = reply.get("all");
  dropGrid();
  if (!all.isNullish()) {
    _scrollGrid = std::make_shared<CReuseScrollGrid>(699, 527, 2, 1, 699, 111, 0, 10, true);
    _scrollGrid->setX(0);
    _scrollGrid->setY(110);
    addChild(_scrollGrid);
    _scrollGrid->itemRendererFactory = [] { return std::make_shared<AnnounceRenderer>(); };
    _scrollGrid->initReuseItem(5);
    rt::Value read = reply.get("read");
    std::vector<rt::Value> items;
    // Kept in a named local so that the list lives through the whole loop; a temporary could be
    // gone while its items are still being read.
    const rt::Value taken = boardItems(all, "the announcements");
    for (const rt::Value& item : taken.items()) {
      if (!item.isObject()) continue;
      // An announcement is new unless its id is among the numbers in read: id "12" with read [12,
      // 9] is not new. An id that does not parse is NaN, which equals nothing, so it stays new.
      double id = rt::parseInt(item.get("id").toString());
      bool isNew = true;
      if (read.isArray())
        for (const rt::Value& r : read.items())
          if (r.isNumber() && r.asNumber() == id) isNew = false;
      rt::Value it = item;
      it.set("isNew", isNew);
      // The mark was set through the handle it, while item is what gets pushed; this relies on
      // both referring to the same object.
      items.push_back(item);
    }
    // An id that is not a number sorts as minus infinity and ends up last. Leaving NaN in would
    // break the ordering std::stable_sort requires.
    auto key = [](const rt::Value& v) {
      double n = v.get("id").toNumber();
      return std::isnan(n) ? -INFINITY : n;
    };
    // Highest id first; equal ids keep the order of the reply.
    std::stable_sort(items.begin(), items.end(),
                     [&](const rt::Value& a, const rt::Value& b) { return key(a) > key(b); });
    rt::Value list = rt::Value::array();
    for (const rt::Value& item : items) list.push(item);
    _scrollGrid->dataProvider = list;
    _scrollGrid->reload();
  }
  // Adding the background again moves it to the top of this view's children, above the grid just
  // added.
  if (bg) addChild(bg);
  hideNewIcon(BUTTON3_INDEX);
}

// Hides the icon and clears its flag together, because _initView sets the icons from these flags
// when a board is built.
void BoardView::hideNewIcon(int index) {
  if (auto badge = child(kBadgeNames[index])) badge->setVisible(false);
  rt::Value flags = CEngine::getData("CDataBoard");
  if (flags.isObject()) flags.set(kBadgeFlags[index], false);
  checkAllNewIcon();
}

// The mission tab has no request in this class, so its badge is cleared by this call instead of by
// a reply handler.
void BoardView::HideNewIcon3() {
  GuideService::inst()->nextGuide("gnewevent_board_mission");
  hideNewIcon(BUTTON2_INDEX);
}

// Sends ALL_CLEAR only when none of the four badges is visible; a badge missing from the art
// counts as cleared. The event goes out again on each later call that finds the same state.
void BoardView::checkAllNewIcon() {
  for (const char* name : kBadgeNames) {
    auto badge = child(name);
    if (badge && badge->visible()) return;
  }
  CEventBus::sharedBus()->dispatchEventWith(ALL_CLEAR);
}

void BoardView::dispose() {
  if (_disposed) return;
  // Set before the teardown, so that a repeated call returns at once and a late reply in fetch is
  // ignored.
  _disposed = true;
  // The tab's content is removed while the members and the display tree are still intact; the
  // banner is released last.
  _removeView(_prevIndex);
  VFlashLayer::dispose();
  _bannerMC = nullptr;
}
