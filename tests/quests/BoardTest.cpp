// The notice board: its module's entries and exit, the tabs and their replies, the check-in rows, the
// announcement and activity rows, and the missions strip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "board/BoardRows.h"
#include "board/BoardView.h"
#include "board/CModuleBoard.h"
#include "board/MissionView.h"
#include "checkin/CheckinMapView.h"
#include "common/BreakFruitManager.h"
#include "common/CustomWebView.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/StageWebView.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/RegisteredModules.h"
#include "support/ScriptedSession.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CVerticalScroller.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

// The texts told to the player while it stands (the standard teller put back at its end).
struct ToldTexts {
  // Keeps every told text in order, so a test can compare the whole list and catch a missing
  // message as well as one told twice.
  std::vector<std::string> texts;
  // The teller holds the address of this object, so it must be taken out before the object goes.
  // Copying is deleted for the same reason: a copy would not be the one written to, and its end
  // would put the standard teller back too early.
  ToldTexts() { NetWorkCheckUtil::setTeller([this](const std::string& text) { texts.push_back(text); }); }
  ~ToldTexts() { NetWorkCheckUtil::setTeller(nullptr); }
  ToldTexts(const ToldTexts&) = delete;
  ToldTexts& operator=(const ToldTexts&) = delete;
};

// Fixture for the tests that need the engine, a scripted server and the real libraries. A test
// opens the board or a single view, answers the requests it sent with answer(), then reads the
// display tree. The engine, the settings and the managers are shared between tests, so SetUp sets
// each value a test may have changed instead of relying on the one before.
class BoardTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  // The order matters: the stage and the session come first, then the settings, the tables and the
  // language, then the libraries, and the module and base scene last.
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    session = connectScriptedSession();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    rt::Settings::o().set("platform", "iOS");
    // The tables are loaded before the card and language singletons are reset below, so what those
    // build afterwards starts from these tables.
    for (const char* t : {"checkin", "lang_cn", "cardbase", "cardLevelup", "group", "xdata"})
      loadContentTable(t);
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    // loadSwf reports through a callback while time is advanced, so the loop steps until done is
    // set. It gives up after 100 steps of 10, so a load that never ends fails the expectation
    // instead of hanging.
    bool done = false;
    CClass::loadSwf({"board.swf", "checkin.swf", "msgbox.swf", "card.swf"}, nullptr,
                    [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 100 && !done; ++i) advance(10);
    EXPECT_TRUE(done);
    install<CModuleBoard>(CModuleBoard::NAME);
    // A scene of the test's own lies under the board. Tests compare the current scene with it to
    // show that leaving took away the board's scene and nothing more.
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(10);
    // All three flags start raised, so each tab begins with its badge and a test can tell a
    // cleared badge from one that was never there.
    CEngine::setData(
        "CDataBoard",
        rt::Value::object({{"hasNewActivity", true}, {"hasNewMission", true}, {"hasNewSysAnnounce", true}}));
    // The uid fixes the invite code the mission views show: 36 gives I4ZVO, which the invite and
    // share tests look for.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 36}, {"nickname", "Ayla"}}));
    // Both halls start open, which puts the versus tab first in the mission strip. Tests of locked
    // halls change this before they build a view.
    ButtonService::inst()->freeFightUnlocked(true);
    ButtonService::inst()->ladderFightUnlocked(true);
    // With no comment offer the mission strip is at its shortest. A test that needs the share or
    // comment tab sets this to true before it builds the view.
    BreakFruitManager::isValid = false;
    CBoardFlags::inBoard = false;
    allClear = 0;
    CEventBus::sharedBus()->addEventListener(BoardView::ALL_CLEAR, onAllClear);
    // Comes last, so the routes a test reads are only those sent after the set-up.
    session->sent.clear();
  }
  void TearDown() override {
    // The listener goes before the module exits, so nothing dispatched while leaving is counted
    // and the bus keeps no listener of a finished test.
    CEventBus::sharedBus()->removeEventListener(BoardView::ALL_CLEAR, onAllClear);
    // Many tests have already left the board, hence the check. The time advanced afterwards lets
    // the exit finish before the layers are emptied below.
    if (entered(CModuleBoard::NAME)) CEngine::exitModule(CModuleBoard::NAME);
    advance(1000);
    BreakFruitManager::isValid = false;
    CBoardFlags::inBoard = false;
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    fl::Stage::main()->removeChildren();
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    VFlashRootNode::o()->normalLayer()->removeChildren();
    forgetLoadedLibraries();
    LogCaptureTest::TearDown();
  }
  // A module that is not registered counts as not entered, so this can be asked at any time.
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  static std::shared_ptr<CModuleBoard> board() { return module<CModuleBoard>(CModuleBoard::NAME); }
  // Enters the board and advances 1000, enough for the view to be built and its first request
  // sent. The result is null when the view was not made, so callers assert it or go straight on to
  // a reply that needs it.
  std::shared_ptr<BoardView> open(const rt::Value& params) {
    CEngine::enterModule(CModuleBoard::NAME, params);
    advance(1000);
    return board() ? board()->view() : nullptr;
  }
  // The routes sent since the list was last cleared, oldest first. Callers use back() for the
  // newest one.
  std::vector<std::string> routes() const {
    std::vector<std::string> out;
    for (const auto& s : session->sent) out.push_back(s.route);
    return out;
  }
  // Replies to the newest request on the route, which matters in loops where earlier views have
  // sent the same route. Returns false when none was sent or the session refuses the reply. The
  // short advance lets the handlers run before the caller looks.
  bool answer(const std::string& route, const char* json) {
    auto sent = requestsTo(*session, route);
    bool ok = !sent.empty() && session->reply(sent.back().id, rt::JSON::parse(json));
    advance(10);
    return ok;
  }
  // Dispatches the event straight on the object, with no pointer position or hit test. The
  // assertion leaves only this helper, so after a null object the test is marked failed but still
  // goes on.
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // A missing clip or child counts as not shown. Only the child's own flag is read, so a child of
  // a hidden parent can still count as shown.
  static bool shown(const std::shared_ptr<fl::MovieClip>& clip, const std::string& name) {
    auto c = clip ? clip->getChild<fl::DisplayObject>(name) : nullptr;
    return c && c->visible();
  }
  // Collects the grid's row objects of type R, as opposed to the data in its provider. Units of
  // another type are left out, and a null grid gives an empty list.
  template <class R>
  static std::vector<std::shared_ptr<R>> rows(const std::shared_ptr<CReuseScrollGrid>& grid) {
    std::vector<std::shared_ptr<R>> out;
    if (!grid) return out;
    for (const auto& u : grid->units())
      if (auto r = std::dynamic_pointer_cast<R>(u)) out.push_back(r);
    return out;
  }

  std::shared_ptr<FakeSessionClient> session;
  std::shared_ptr<VFlashLayerScene> base;
  // Static because the listener's lambda captures nothing and so can reach only static data. SetUp
  // sets it back to 0 for each test.
  static inline int allClear = 0;
  // Kept as a member because the same listener object must be given to both the adding and the
  // removing call.
  gpu::EventListener onAllClear = gpu::EventListener([](gpu::Event&) { ++allClear; });
};

// Makes n reward rows for March 2016. Day d pays 10 * d coins, so day 3 pays 30, and the last row
// also carries card 10011, which makes the final reward easy to follow when rows are dropped. A
// day named by zeroAt or zeroAt2 pays nothing; the default -1 matches no day.
rt::Value monthOf(int n, int zeroAt = -1, int zeroAt2 = -1) {
  rt::Value rows = rt::Value::array();
  for (int d = 1; d <= n; ++d) {
    bool zero = d == zeroAt || d == zeroAt2;
    rows.push(rt::Value::object({{"date", "2016%3%" + std::to_string(d)},
                                 {"coin", zero ? 0 : 10 * d},
                                 {"diamond", 0},
                                 {"ticket", 0},
                                 {"cardid", d == n ? 10011 : 0}}));
  }
  return rows;
}

// Joins the day numbers with commas. The prefix 2016%3% is seven characters long, so the rows for
// days 4 and 6 give "4,6".
std::string dates(const rt::Value& rows) {
  std::string out;
  for (const rt::Value& r : rows.items())
    out += (out.empty() ? "" : ",") + r.get("date").toString().substr(7);
  return out;
}

TEST(BoardCheckinRowsTest, FoldsALateStartRemovesEmptyRowsAndMarksCheckedDays) {
  // 20 rows in a 30-day month: days up to 10 collect every reward.
  rt::Value full = BoardCheckinRows::prepare(monthOf(20), 30, 0, 0);
  EXPECT_EQ(full.size(), 20u);
  // From day 13 to day 30 there are 30 - 13 + 1 = 18 days left, too few for 20 rows. Two rows go,
  // yet the card of the last row must survive, so it moves to the date of the 18th.
  rt::Value late = BoardCheckinRows::prepare(monthOf(20), 30, 13, 0);
  ASSERT_EQ(late.size(), 18u) << "a first check-in on day 13 loses two rows";
  EXPECT_EQ(late[17].get("date").toString(), "2016%3%18")
      << "the final reward takes the third-from-last date";
  EXPECT_EQ(late[17].get("cardid").toInt(), 10011);
  EXPECT_EQ(late[16].get("date").toString(), "2016%3%17");
  // The empty rows are next to each other on purpose: a removal loop that steps on after erasing
  // row 4 would jump over row 5 and leave 19 rows.
  rt::Value gaps = BoardCheckinRows::prepare(monthOf(20, 4, 5), 30, 0, 0);
  EXPECT_EQ(dates(gaps).find("%4"), std::string::npos);
  EXPECT_EQ(gaps.size(), 18u) << "two adjacent rows paying nothing both go";
  // The last argument is the number of days checked in, so 5 marks the rows at index 0 to 4 and no
  // later one.
  rt::Value checked = BoardCheckinRows::prepare(monthOf(20), 30, 0, 5);
  for (size_t i = 0; i < checked.size(); ++i) EXPECT_EQ(checked[i].get("isChecked").truthy(), i < 5) << i;
}

TEST_F(BoardTest, TheDefaultViewOpensItsTabAndSendsItsRoute) {
  struct Case {
    const char* what;
    rt::Value params;
    // The value -1 is the test's own mark for no tab; it is not compared with prevIndex().
    int tab;  // -1: nothing opened
    const char* route;
  } cases[] = {
      {"{0}", rt::Value::object({{"defaultView", 0}}), 0, BoardView::ROUTE_CHECKIN},
      {"{1}", rt::Value::object({{"defaultView", 1}}), 1, BoardView::ROUTE_ACTIVITY},
      {"{2}", rt::Value::object({{"defaultView", 2}}), 2, MissionView::ROUTE_VERSUS},
      {"{3}", rt::Value::object({{"defaultView", 3}}), 3, BoardView::ROUTE_ANNOUNCE},
      {"{4}", rt::Value::object({{"defaultView", 4}}), -1, nullptr},
      {"{-1}", rt::Value::object({{"defaultView", -1}}), -1, nullptr},
      {"{x}", rt::Value::object({{"defaultView", "x"}}), 0, BoardView::ROUTE_CHECKIN},
      {"{}", rt::Value::object(), 0, BoardView::ROUTE_CHECKIN},
      {"none after {}", rt::Value(), 0, BoardView::ROUTE_CHECKIN},
  };
  // The cases share one module, so each must leave the board fully before the next. This also
  // shows that a number outside 0 to 3 still opens the board but no tab, while a missing or
  // non-numeric view falls back to the check-in tab.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session->sent.clear();
    auto view = open(c.params);
    ASSERT_TRUE(view);
    EXPECT_TRUE(CBoardFlags::inBoard);
    EXPECT_EQ(VUXDirector::o()->currentFlashScene()->normalLayer()->getChildAt(0), view);
    if (c.tab >= 0) {
      EXPECT_EQ(view->prevIndex(), c.tab);
      ASSERT_FALSE(session->sent.empty());
      // Only the first request is compared, because a tab may send more than one.
      EXPECT_EQ(session->sent.front().route, c.route);
      EXPECT_EQ(bool(view->missionView()), c.tab == 2);
    } else {
      EXPECT_TRUE(routes().empty());
    }
    CEngine::exitModule(CModuleBoard::NAME);
    advance(1000);
    EXPECT_FALSE(CBoardFlags::inBoard);
    EXPECT_EQ(VUXDirector::o()->currentFlashScene(), base);
  }
}

TEST_F(BoardTest, LeavingBeforeTheBannerPushesNothingAndKeepsTheSceneBeneath) {
  // With the libraries forgotten the board has to load them again, so the exit comes while that is
  // still under way. The load ending later must not push a scene or send a request.
  forgetLoadedLibraries();
  CEngine::enterModule(CModuleBoard::NAME, rt::Value::object({{"defaultView", 1}}));
  CEngine::exitModule(CModuleBoard::NAME);
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->currentFlashScene(), base);
  EXPECT_FALSE(board()->view());
  EXPECT_FALSE(CBoardFlags::inBoard);
  EXPECT_TRUE(routes().empty());
}

TEST_F(BoardTest, AReplyBuildsItsTabWhicheverIsCurrentAndOneListStaysOnScreen) {
  auto view = open(rt::Value::object({{"defaultView", 0}}));
  // The check-in request is still unanswered when the tab changes, so its reply arrives while
  // another tab is current.
  click(view->bannerMC()->getChild<fl::DisplayObject>("activityBtn"));
  EXPECT_EQ(view->prevIndex(), 1);
  ASSERT_TRUE(answer(BoardView::ROUTE_CHECKIN,
                     R"({"checkin": "2016-03-20T10:00", "firstcheckin": "2016-03-01", "days": 3})"));
  EXPECT_TRUE(view->checkinMC()) << "the check-in reply builds its tab";
  ASSERT_TRUE(answer(BoardView::ROUTE_ACTIVITY, R"({"all": []})"));
  // A list may hang on the view itself or inside the check-in clip, so the direct children of both
  // are counted. A total of one means the activity list replaced the check-in list instead of
  // joining it.
  int grids = 0;
  for (int i = 0; i < view->numChildren(); ++i)
    grids += bool(std::dynamic_pointer_cast<CReuseScrollGrid>(view->getChildAt(i)));
  for (int i = 0; i < view->checkinMC()->numChildren(); ++i)
    grids += bool(std::dynamic_pointer_cast<CReuseScrollGrid>(view->checkinMC()->getChildAt(i)));
  EXPECT_EQ(grids, 1);
  EXPECT_EQ(view->scrollGrid()->parent(), view.get());
}

// The ids are ordered as numbers even when one comes as text: 10, 7, 3, where a text order would
// give 7, 3, 10. The read list is matched by type as well, so a read "7" does not mark the number
// 7 as read. A keyed object serves as a list too.
TEST_F(BoardTest, AnnouncementsAreNewestFirstWithMarksFromTheReadList) {
  struct Case {
    const char* what;
    const char* reply;
    const char* order;
    const char* fresh;
  } cases[] = {
      {"read numbers", R"({"all": [{"id": 3}, {"id": "10"}, {"id": 7}], "read": [7]})", "10,7,3", "10,3"},
      {"read texts", R"({"all": [{"id": 3}, {"id": 10}, {"id": 7}], "read": ["7"]})", "10,7,3", "10,7,3"},
      {"keyed, no read list", R"({"all": {"a": {"id": 3}, "b": {"id": 10}, "c": {"id": 7}}})", "10,7,3",
       "10,7,3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto view = open(rt::Value::object({{"defaultView", 3}}));
    ASSERT_TRUE(answer(BoardView::ROUTE_ANNOUNCE, c.reply));
    ASSERT_TRUE(view->scrollGrid());
    std::string order, fresh;
    for (const rt::Value& item : view->scrollGrid()->dataProvider.items()) {
      order += (order.empty() ? "" : ",") + item.get("id").toString();
      if (item.get("isNew").truthy()) fresh += (fresh.empty() ? "" : ",") + item.get("id").toString();
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(fresh, c.fresh);
    EXPECT_TRUE(view->sysBg()->visible());
    EXPECT_EQ(view->getChildAt(view->numChildren() - 1), view->sysBg()) << "the frame lies over the list";
    EXPECT_FALSE(shown(view->bannerMC(), "iconNew4"));
    CEngine::exitModule(CModuleBoard::NAME);
    advance(1000);
  }
}

TEST_F(BoardTest, AnErrorReplyKeepsTheBadgeAndEveryClearingOfTheLastBadgeIsAnnounced) {
  auto view = open(rt::Value::object({{"defaultView", 1}}));
  // A reply carrying errcode must leave both the badge on the banner and the stored flag raised,
  // even with the value 0, since the player saw no activities.
  ASSERT_TRUE(answer(BoardView::ROUTE_ACTIVITY, R"({"errcode": 0})"));
  EXPECT_FALSE(view->scrollGrid());
  EXPECT_TRUE(shown(view->bannerMC(), "iconNew2"));
  EXPECT_TRUE(CEngine::getData("CDataBoard").get("hasNewActivity").truthy());
  CEngine::exitModule(CModuleBoard::NAME);
  advance(1000);

  // No flag is raised now, so the activity reply has no badge left to lower. The event must still
  // come on each opening, which is why the count reaches 1 and then 2.
  CEngine::setData("CDataBoard", rt::Value::object());
  for (int i = 1; i <= 2; ++i) {
    view = open(rt::Value::object({{"defaultView", 1}}));
    ASSERT_TRUE(answer(BoardView::ROUTE_ACTIVITY,
                       R"({"all": [{"name": "activity_1.png", "url": "http://127.0.0.1/a"}]})"));
    EXPECT_EQ(allClear, i);
    EXPECT_EQ(view->scrollGrid()->dataProvider.size(), 1u);
    EXPECT_FALSE(rows<ActivityRenderer>(view->scrollGrid()).empty());
    CEngine::exitModule(CModuleBoard::NAME);
    advance(1000);
  }
}

TEST_F(BoardTest, ASuccessWithoutWhatItsTabShowsBuildsNothingKeepsTheBadgeAndTells) {
  // Stands for the whole test, so each case must clear the texts before it opens the board.
  ToldTexts tellings;
  auto& told = tellings.texts;
  struct Case {
    int tab;
    const char* route;
    const char* reply;
  } cases[] = {
      {0, BoardView::ROUTE_CHECKIN, "{}"},
      {0, BoardView::ROUTE_CHECKIN, R"({"checkin": null, "firstcheckin": null, "days": "x3"})"},
      {0, BoardView::ROUTE_CHECKIN, R"({"checkin": "x", "days": 3})"},
      {1, BoardView::ROUTE_ACTIVITY, "{}"},
      {1, BoardView::ROUTE_ACTIVITY, R"({"all": 7})"},
      {3, BoardView::ROUTE_ANNOUNCE, R"({"all": null, "read": 7})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    told.clear();
    // The captured log is cleared as well, so the warning found below belongs to this case and not
    // to an earlier one with the same route.
    lines.clear();
    auto view = open(rt::Value::object({{"defaultView", c.tab}}));
    ASSERT_TRUE(answer(c.route, c.reply));
    EXPECT_FALSE(view->scrollGrid());
    EXPECT_FALSE(view->checkinMC());
    // The tab's badge stays: nothing new was seen.
    if (c.tab == 1 || c.tab == 3) {
      EXPECT_TRUE(shown(view->bannerMC(), c.tab == 1 ? "iconNew2" : "iconNew4"));
    }
    // Comparing the whole list requires exactly one message: silence fails, and so does telling
    // twice.
    EXPECT_EQ(told, std::vector<std::string>{"未知错误"});
    bool warned = false;
    // The warning must name the route, so that a log line can be traced to the tab whose reply was
    // unusable.
    for (const auto& l : lines)
      warned |= l.find("[WARN]") != std::string::npos && l.find(c.route) != std::string::npos;
    EXPECT_TRUE(warned);
    CEngine::exitModule(CModuleBoard::NAME);
    advance(1000);
  }
}

TEST_F(BoardTest, TheCheckinTabShowsTheFoldedMonthItsCardAndTheMap) {
  auto view = open(rt::Value::object({{"defaultView", 0}}));
  ASSERT_TRUE(answer(
      BoardView::ROUTE_CHECKIN,
      R"({"checkin": "2016-03-10T10:00", "firstcheckin": "2016-03-10T09:00", "days": 1, "state": 201})"));
  ASSERT_TRUE(view->checkinMC());
  const rt::Value& list = view->scrollGrid()->dataProvider;
  // 29 rows for 31 days, first check-in on the 10th: 22 rows kept, one of them paying nothing.
  ASSERT_EQ(list.size(), 21u);
  // From the 10th to the 31st are 31 - 10 + 1 = 22 days, so the last reward moves to the date of
  // the 22nd. The row that pays nothing is taken out without shifting the dates of the others.
  EXPECT_EQ(list[20].get("date").toString(), "2016%3%22");
  EXPECT_EQ(list[20].get("cardid").toInt(), 10011);
  EXPECT_EQ(view->cardInfo()->get("cardid").toInt(), 10011);
  // The month is shown without its leading zero: 03 in the reply becomes 3.
  EXPECT_EQ(view->checkinMC()->getChild<fl::TextField>("month")->text(),
            "3" + CToolLanguage::o()->getLanguageString("TIME_MONTH"));
  bool map = false;
  for (int i = 0; i < view->numChildren(); ++i)
    map = map || std::dynamic_pointer_cast<CheckinMapView>(view->getChildAt(i));
  EXPECT_TRUE(map);
}

TEST_F(BoardTest, CheckinRowsShowTheirFirstRewardKindDayAndMark) {
  CToolLanguage* lang = CToolLanguage::o();
  struct Case {
    const char* what;
    rt::Value row;
    const char* clip;
    std::string value;
  } cases[] = {
      {"coins before diamonds",
       rt::Value::object({{"date", "2016%3%7"}, {"coin", 100}, {"diamond", 5}, {"isChecked", true}}), "coin",
       "× 100"},
      {"a card", rt::Value::object({{"date", "2016%3%7"}, {"cardid", 10011}, {"isChecked", false}}), "card",
       lang->getLanguageString("CARD_NAME_1001")},
  };
  // One renderer shows both rows in turn, as a reused list row would. The second case therefore
  // also proves that the coin clip and the check mark of the first are hidden again.
  auto row = std::make_shared<CheckinRenderer>();
  fl::Stage::main()->addChild(row);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    row->setData(c.row);
    row->refreshData();
    for (const char* clip : {"coin", "diamond", "ticket", "card"})
      EXPECT_EQ(shown(row->itemMC(), clip), std::string(clip) == c.clip) << clip;
    EXPECT_EQ(row->itemMC()->getChild<fl::TextField>("value")->text(), c.value);
    EXPECT_EQ(row->itemMC()->getChild<fl::TextField>("details")->text(),
              lang->getLanguageString("CHECKIN_CONTINUE") + "7" + lang->getLanguageString("TIME_DAY"));
    EXPECT_EQ(shown(row->itemMC(), "iconChecked"), c.row.get("isChecked").truthy());
  }
}

TEST_F(BoardTest, AnnouncementTextsAndTheReadNotice) {
  // Month and day are padded to two digits, so 3.7 becomes 03-07, while 12.25 needs no padding.
  EXPECT_EQ(AnnounceRenderer::dateText(2015, "3.7"), "2015-03-07");
  EXPECT_EQ(AnnounceRenderer::dateText(2014, "12.25"), "2014-12-25");
  // The doubled backslash makes the marker four characters: a brace, a backslash, the letter n and
  // a brace. Each marker becomes one line break.
  EXPECT_EQ(AnnounceView::bodyText("one{\\n}two{\\n}three"), "one\ntwo\nthree");
  // A scroller is made only for a body too long for the panel. The tall body has 41 lines, well
  // past that limit; the short one must get none.
  for (bool tall : {false, true}) {
    std::string body = tall ? std::string(40, 'x') : "short";
    for (int i = 0; tall && i < 40; ++i) body += "{\\n}line";
    auto panel = std::make_shared<AnnounceView>("t", body);
    VFlashRootNode::o()->normalLayer()->addChild(panel);
    EXPECT_EQ(bool(panel->scroller()), tall);
    click(panel->movieClip()->getChild<fl::DisplayObject>("closeButton"));
    EXPECT_FALSE(panel->parent());
  }
  auto row = std::make_shared<AnnounceRenderer>();
  fl::Stage::main()->addChild(row);
  rt::Value item = rt::Value::object({{"id", 10}, {"title", "T"}, {"text", "B"}, {"isNew", true}});
  row->setData(item);
  row->refreshData();
  // Only the reply lowers isNew, so a second tap before it sends the notice again.
  click(row);
  click(row);
  EXPECT_EQ(requestsTo(*session, AnnounceRenderer::ROUTE_READ).size(), 2u) << "sent again before the reply";
  ASSERT_TRUE(answer(AnnounceRenderer::ROUTE_READ, R"({"errcode": 5})"));
  // The test reads its own item, not the row's, so the row must write to the data it shares with
  // its owner. The flag falls even though the reply carries an error code.
  EXPECT_FALSE(item.get("isNew").truthy());
  EXPECT_FALSE(shown(row->itemMC(), "newMsg"));
  click(row);
  EXPECT_EQ(requestsTo(*session, AnnounceRenderer::ROUTE_READ).size(), 2u);
}

TEST_F(BoardTest, AnActivityTapOpensItsPageExceptOnAndroid) {
  for (const char* platform : {"iOS", "Android"}) {
    SCOPED_TRACE(platform);
    // Set before the row is made and tapped. SetUp puts iOS back, so the Android value does not
    // reach the next test.
    rt::Settings::o().set("platform", platform);
    auto row = std::make_shared<ActivityRenderer>();
    fl::Stage::main()->addChild(row);
    row->setData(
        rt::Value::object({{"name", "activity_1.png"}, {"url", "http://example.invalid/activity/1.html"}}));
    row->refreshData();
    click(row);
    advance(10);
    if (std::string(platform) == "Android") {
      EXPECT_FALSE(row->webView());
      continue;
    }
    ASSERT_TRUE(row->webView());
    // Held here so the page can still be looked at after the row lets go of it on closing.
    auto web = row->webView();
    // The recording backend notes the addresses asked for, so the test can compare them without
    // opening a page.
    auto* rec = dynamic_cast<fl::RecordingWebView*>(web->webView()->backend());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->requested.front(), "http://example.invalid/activity/1.html");
    CustomWebViewEvent close(CustomWebViewEvent::WEB_VIEW_CLOSE);
    web->dispatchEvent(close);
    EXPECT_FALSE(row->webView());
    EXPECT_FALSE(web->webView());
  }
}

TEST_F(BoardTest, TheMissionStripFollowsTheUnlockedHallsAndTheCommentOffer) {
  struct Case {
    const char* what;
    bool free, ladder, valid;
    const char* platform;
    // The numbers are those of the tabButton clips, not list positions. In the first case tab 1 is
    // focused and shows its cover, so only 2 is listed.
    std::vector<int> visible;  // tab buttons shown (the focused one shows its cover instead)
    // Position 0 is the first tab offered: versus when at least one hall is open, invite when both
    // are locked.
    unsigned opened;           // focused list position
    const char* route;
  } cases[] = {
      {"free, no offer", true, false, false, "iOS", {2}, 0, MissionView::ROUTE_VERSUS},
      {"ladder, offer", false, true, true, "iOS", {2, 3, 5}, 0, MissionView::ROUTE_VERSUS},
      {"both locked, offer", false, false, true, "iOS", {3, 5}, 0, MissionView::ROUTE_INVITE},
      {"free, offer, Android", true, true, true, "Android", {2, 3}, 0, MissionView::ROUTE_VERSUS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // These are read when the view is built, so all four settings come before it is made.
    ButtonService::inst()->freeFightUnlocked(c.free);
    ButtonService::inst()->ladderFightUnlocked(c.ladder);
    BreakFruitManager::isValid = c.valid;
    rt::Settings::o().set("platform", c.platform);
    session->sent.clear();
    auto view = std::make_shared<MissionView>();
    fl::Stage::main()->addChild(view);
    std::vector<int> visible;
    for (int n = 1; n <= 5; ++n)
      if (shown(view->tabMC(), "tabButton" + std::to_string(n))) visible.push_back(n);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(view->prevIndex(), c.opened);
    EXPECT_EQ(requestsTo(*session, c.route).size(), 1u);
    if (!c.free && !c.ladder) {
      // Compares places on the strip from left to right. Tab 2 is focused here, so its cover is
      // measured in place of its button.
      auto at = [&](const char* name) { return view->tabMC()->getChild<fl::DisplayObject>(name)->x(); };
      EXPECT_LT(at("tabCover2"), at("tabButton3"));
      EXPECT_LT(at("tabButton3"), at("tabButton5"));
      click(view->tabMC()->getChild<fl::DisplayObject>("tabButton5"));
      // Position 3 although only tabs 2, 3 and 5 appear, so a position must not be worked out by
      // counting the visible buttons.
      EXPECT_EQ(view->prevIndex(), 3u);
      EXPECT_TRUE(view->commentMC());
    }
    view->removeFromParent(true);
  }
}

TEST_F(BoardTest, InviteCodesAndBookTitleMarks) {
  // The code is uid + 30466176 written in base 36. Uid 0 gives I4ZUO, uid 1 raises the last digit
  // to P, and uid 36 carries into the digit before it: I4ZVO.
  EXPECT_EQ(MissionView::inviteCode(0), "I4ZUO");
  EXPECT_EQ(MissionView::inviteCode(1), "I4ZUP");
  EXPECT_EQ(MissionView::inviteCode(36), "I4ZVO");
  // The largest 32-bit uid plus the offset is 4325433471, which no longer fits in 32 bits, so the
  // sum must be made in a wider type.
  EXPECT_EQ(MissionView::inviteCode(4294967295.0), MissionView::base36(4294967295ull + 30466176ull));
  EXPECT_EQ(MissionView::base36(4294967295ull + 30466176ull), "1ZJ91TR");
  // The first # opens the title mark and the second closes it; later ones stay as they are.
  EXPECT_EQ(MissionView::bookTitleMarks("a#b#c#d"), "a《b》c#d");
}

// The version must be read whole. With 10.3, taking only the first digit would give 1, which is
// below 7, and would choose the address meant for older systems.
TEST_F(BoardTest, TheCommentButtonAsksForTheRewardAndOpensTheStoreByTheWholeVersion) {
  struct Case {
    const char* os;
    const char* part;
  } cases[] = {
      {"iPhone OS 6.1", "viewContentsUserReviews"}, {"iPhone OS 7.0", "/app/"}, {"iPhone OS 10.3", "/app/"}};
  BreakFruitManager::isValid = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    rt::Settings::o().set("os", c.os);
    auto view = std::make_shared<MissionView>();
    fl::Stage::main()->addChild(view);
    click(view->tabMC()->getChild<fl::DisplayObject>("tabButton5"));
    // The list of opened addresses is shared and already holds those of earlier cases, so the test
    // measures its growth.
    size_t before = rt::navigatedURLs().size();
    click(view->commentMC()->getChild<fl::DisplayObject>("commentBtn"));
    ASSERT_EQ(rt::navigatedURLs().size(), before + 1);
    EXPECT_NE(rt::navigatedURLs().back().find(c.part), std::string::npos);
    EXPECT_EQ(routes().back(), MissionView::ROUTE_COMMENT);
    view->removeFromParent(true);
  }
}

TEST_F(BoardTest, TheLastMissionBadgeClearsTheBoardsBadge) {
  BreakFruitManager::isValid = true;
  auto view = open(rt::Value::object({{"defaultView", 2}}));
  auto missions = view->missionView();
  ASSERT_TRUE(missions);
  EXPECT_TRUE(shown(view->bannerMC(), "iconNew3"));
  // The versus tab was opened with the board, so 2, 3 and 5 are the ones left to visit. The
  // board's badge must stay until the last of them is opened.
  click(missions->tabMC()->getChild<fl::DisplayObject>("tabButton2"));
  click(missions->tabMC()->getChild<fl::DisplayObject>("tabButton3"));
  EXPECT_TRUE(shown(view->bannerMC(), "iconNew3"));
  click(missions->tabMC()->getChild<fl::DisplayObject>("tabButton5"));
  EXPECT_FALSE(shown(view->bannerMC(), "iconNew3"));
  EXPECT_FALSE(CEngine::getData("CDataBoard").get("hasNewMission").truthy());
}

TEST_F(BoardTest, VersusAndInviteTabsShowTheirReplies) {
  for (bool ladder : {false, true}) {
    SCOPED_TRACE(ladder ? "ladder unlocked" : "ladder locked");
    ButtonService::inst()->ladderFightUnlocked(ladder);
    auto view = std::make_shared<MissionView>();
    fl::Stage::main()->addChild(view);
    // The ladder numbers arrive as the text "1" and the fraction 3.7. They must show as whole
    // numbers, 1 / 3, with the fraction cut off and not rounded.
    ASSERT_TRUE(
        answer(MissionView::ROUTE_VERSUS,
               R"({"freeBattle": {"num": 2, "total": 5}, "ladderBattle": {"num": "1", "total": 3.7}})"));
    auto free = view->versusMC()->getChild<fl::MovieClip>("freeView");
    auto league = view->versusMC()->getChild<fl::MovieClip>("leagueView");
    EXPECT_EQ(free->getChild<fl::TextField>("fbProgress")->text(), "2 / 5");
    // With the ladder locked its panel is hidden and the free panel moves to the middle of the
    // 960-wide stage; a panel 400 wide would stand at 280.
    EXPECT_EQ(league->visible(), ladder);
    if (ladder)
      EXPECT_EQ(league->getChild<fl::TextField>("lbProgress")->text(), "1 / 3");
    else
      EXPECT_DOUBLE_EQ(free->x(), (960 - free->width()) * 0.5);
    view->removeFromParent(true);
  }
  auto view = std::make_shared<MissionView>();
  fl::Stage::main()->addChild(view);
  // This view starts on the versus tab, so the invite request goes out only with this click.
  click(view->tabMC()->getChild<fl::DisplayObject>("tabButton2"));
  ASSERT_TRUE(answer(MissionView::ROUTE_INVITE, R"({"times": 3})"));
  ASSERT_TRUE(view->inviteMC());
  EXPECT_EQ(view->inviteMC()->getChild<fl::TextField>("pplCount")->text(), "3 人");
  EXPECT_EQ(view->inviteMC()->getChild<fl::TextField>("inviteCode")->text(), "I4ZVO");
  EXPECT_EQ(view->inviteCardInfo()->get("cardid").toInt(), 10011) << "the xdata row invitecard";
  EXPECT_FALSE(view->versusMC()) << "the versus content goes with the click";
  view->removeFromParent(true);
}

TEST_F(BoardTest, AMissionTabRefusedOrWithoutItsCountsStaysEmptyAndTells) {
  ToldTexts tellings;
  auto& told = tellings.texts;
  struct Case {
    bool invite;
    const char* reply;
    // The server's errmsg is told when there is one; otherwise the general text is told.
    std::string told;
  } cases[] = {
      {false, R"({"errcode": 500})", "未知错误"},
      {false, R"({"errcode": 3, "errmsg": "活动已结束"})", "活动已结束"},
      {false, "{}", "未知错误"},
      {false, R"({"freeBattle": 7, "ladderBattle": 7})", "未知错误"},
      {true, "{}", "未知错误"},
      {true, R"({"times": "x3"})", "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    told.clear();
    auto view = std::make_shared<MissionView>();
    fl::Stage::main()->addChild(view);
    // The versus request sent on building is answered properly first, so it tells nothing and the
    // single message expected below can come only from the invite reply. An empty ladderBattle
    // object is enough for that, while the number 7 in the cases above is not.
    if (c.invite) {
      ASSERT_TRUE(
          answer(MissionView::ROUTE_VERSUS, R"({"freeBattle": {"num": 2, "total": 5}, "ladderBattle": {}})"));
      click(view->tabMC()->getChild<fl::DisplayObject>("tabButton2"));
    }
    ASSERT_TRUE(answer(c.invite ? MissionView::ROUTE_INVITE : MissionView::ROUTE_VERSUS, c.reply));
    EXPECT_FALSE(c.invite ? view->inviteMC() : view->versusMC());
    EXPECT_EQ(told, std::vector<std::string>{c.told});
    view->removeFromParent(true);
  }
}

TEST_F(BoardTest, InviteAndMicroblogSharesGoToTheShareDialog) {
  // Registers a share module under this name that keeps the params of each entry, so the test can
  // read what the dialog would receive.
  auto share = record("CModuleShareWeibo");
  BreakFruitManager::isValid = true;
  auto view = std::make_shared<MissionView>();
  fl::Stage::main()->addChild(view);
  click(view->tabMC()->getChild<fl::DisplayObject>("tabButton2"));
  ASSERT_TRUE(answer(MissionView::ROUTE_INVITE, R"({"times": 0})"));
  click(view->inviteMC()->getChild<fl::DisplayObject>("inviteBtn"));
  // The invite share enters the dialog within the click itself. Asserting the size first keeps the
  // access to entered[0] valid.
  ASSERT_EQ(share->entered.size(), 1u);
  const rt::Value invite = share->entered[0];
  EXPECT_EQ(invite.get("style").toInt(), 1);
  EXPECT_NE(invite.get("defaultTxt").toString().find("I4ZVO"), std::string::npos);
  EXPECT_NE(invite.get("alternativeTxt").toString().find("I4ZVO"), std::string::npos);

  click(view->tabMC()->getChild<fl::DisplayObject>("tabButton3"));
  click(view->shareMC()->getChild<fl::DisplayObject>("sendWeiboBtn"));
  // Unlike the invite, this share carries a picture and may enter only some steps after the click,
  // so the test waits for up to 50 steps of 10.
  for (int i = 0; i < 50 && share->entered.size() < 2; ++i) advance(10);
  ASSERT_EQ(share->entered.size(), 2u);
  const rt::Value post = share->entered[1];
  EXPECT_EQ(post.get("style").toInt(), 2);
  EXPECT_EQ(post.get("platform").toString(), "weibo");
  EXPECT_TRUE(post.get("express").truthy());
  EXPECT_EQ(post.get("source").get("type").toString(), "board");
  // The text sent must be the one the player reads on the tab, so it is compared with the field
  // and not with a fixed string.
  EXPECT_EQ(post.get("defaultTxt").toString(), view->shareMC()->getChild<fl::TextField>("text")->text());
  EXPECT_TRUE(post.get("image").as<fl::Bitmap>()) << "gamepost.jpg decoded";
  view->removeFromParent(true);
}

}  // namespace
