// The check-in map: the path of a late start, the rows on the cells, the check-in and its move, the
// closing layer, the reminders and the next-check-in timers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CheckinFixture.h"
#include "rt/Loop.h"
#include "checkin/CheckinDates.h"
#include "assets/VFlashImageLoader.h"
#include "common/RewardBoxItem.h"
#include "kernel/CApplicationConfig.h"
#include "tw/TweenLite.h"
#include "rewards/RewardBoxBigCard.h"

namespace {

class CheckinMapTest : public CheckinTest {
 protected:
  std::shared_ptr<CheckinMapView> open(const rt::Value& record) {
    auto map = std::make_shared<CheckinMapView>(record);
    base->aboveLayer()->addChild(map);
    advance(10);
    return map;
  }
  static std::shared_ptr<fl::MovieClip> child(const std::shared_ptr<fl::MovieClip>& cell, const char* symbolText) {
    for (int i = 0; i < cell->numChildren(); ++i)
      if (auto c = std::dynamic_pointer_cast<fl::MovieClip>(cell->getChildAt(i)))
        if (c->getChild<fl::TextField>(symbolText)) return c;
    return nullptr;
  }
  // The text a cell's reward or day label shows ("" for none).
  static std::string shown(const std::shared_ptr<fl::MovieClip>& cell) {
    if (!cell) return "no cell";
    if (auto v = child(cell, "value")) return v->getChild<fl::TextField>("value")->text();
    if (auto d = child(cell, "date")) return "day " + d->getChild<fl::TextField>("date")->text();
    return "";
  }
  static bool blocked(const std::shared_ptr<fl::MovieClip>& cell) {
    auto block = cell ? cell->getChild<fl::DisplayObject>("block") : nullptr;
    EXPECT_TRUE(block);
    return block && block->visible();
  }
  static std::shared_ptr<VFlashImageLoader> picture(const std::shared_ptr<fl::MovieClip>& cell) {
    for (int i = 0; i < cell->numChildren(); ++i)
      if (auto p = std::dynamic_pointer_cast<VFlashImageLoader>(cell->getChildAt(i))) return p;
    return nullptr;
  }
  static bool pieceOn(const CheckinMapView& map, int index) {
    auto c = map.cell(index);
    return c && map.chessMC()->x() == c->x() && map.chessMC()->y() <= c->y() &&
           map.chessMC()->y() >= c->y() - CheckinMapView::HOP;
  }
  void checkIn(const CheckinMapView& map, const char* reply) {
    session->sent.clear();
    click(map.checkinBtn());
    EXPECT_TRUE(overlayUp());
    ASSERT_TRUE(answer(CheckinMapView::ROUTE_CHECKIN, reply));
    EXPECT_FALSE(overlayUp());
  }
  static std::shared_ptr<VUXDialogBase> shownBox() { return VUXDialogQueue::o()->currentDialog(); }
  void closeBox() {
    advance(1000);
    tapAt(60, 60);
    advance(600);
  }
};

TEST_F(CheckinMapTest, ALateStartShortensThePathAndKeepsTheLastReward) {
  // 30 days, 20 rows, the first check-in on day 12: t = 12 - (30 - 20) - 1 = 1.
  auto map = open(state(200, 1, april(12), 3600000, april(13)));
  ASSERT_TRUE(map->mapMC());
  EXPECT_TRUE(map->cell(0)->visible());
  EXPECT_EQ(map->cell(0)->x(), 150);  // moved onto day1's place (the second cell of the first row)
  EXPECT_EQ(map->cell(0)->y(), 130);
  EXPECT_TRUE(map->cell(1)->visible());
  EXPECT_FALSE(blocked(map->cell(1)));
  struct Cell {
    int day;
    std::string text;
    bool block;
  } cells[] = {
      {2, "×100", false},   // April 1
      {3, "day 02", true},  // April 2: nothing to win
      {5, "×20", false},    // April 4: diamonds
      {6, "×2", false},     // April 5: tickets
      {19, "×1800", false}, // April 18
      {20, "×50", false},   // the month's last row in place of April 19's
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(shown(map->cell(c.day)), c.text);
    EXPECT_EQ(blocked(map->cell(c.day)), c.block);
  }
  EXPECT_EQ(shown(map->cell(21)), "") << "nothing beyond the month's rows";
  EXPECT_EQ(std::dynamic_pointer_cast<fl::MovieClip>(map->mapMC()->getChild<fl::DisplayObject>("progressBar"))->currentFrame(), 19);
  EXPECT_TRUE(pieceOn(*map, 2));
  EXPECT_TRUE(map->tween() && map->tween()->active()) << "the piece hops";
  EXPECT_EQ(map->mapMC()->getChild<fl::TextField>("month")->text(), "4月");
  EXPECT_EQ(map->mapMC()->getChild<fl::TextField>("welcomeText")->text(),
            CToolLanguage::o()->getLanguageString("CHECKIN_MAP_WELCOME2", rt::Value::object({{"value1", "Ayla"}, {"productName", CApplicationConfig::o()->productName()}})));

  // April 3's card: its head picture, lifted above the closing layer with the piece above it.
  auto cardCell = map->cell(4);
  auto pic = picture(cardCell);
  ASSERT_TRUE(pic);
  EXPECT_GT(map->getChildIndex(cardCell.get()), map->getChildIndex(map->clickLayer().get()));
  EXPECT_GT(map->getChildIndex(map->chessMC().get()), map->getChildIndex(cardCell.get()));
  click(pic);
  ASSERT_EQ(cardShows().size(), 1u);
  auto card = cardShows()[0].as<Card>();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->get("cardid").toNumber(), 10011);
}

TEST_F(CheckinMapTest, TheFirstCheckInOfTheMonthMovesFromDay0ToDay1) {
  // firstcheckin still in March: the full path.
  auto map = open(state(200, 0, rt::localTimeMs(2016, 2, 20)));
  EXPECT_TRUE(pieceOn(*map, 0));
  EXPECT_TRUE(map->checkinBtn()->visible());
  EXPECT_FALSE(map->clickLayerArmed());
  checkIn(*map, R"({"days": 1, "ctimev2": 0})");
  EXPECT_FALSE(map->checkinBtn()->visible());
  EXPECT_TRUE(map->mapMC()->getChild<fl::DisplayObject>("didCheckinLabel")->visible());
  advance(600);
  EXPECT_TRUE(pieceOn(*map, 1));
  auto box = std::dynamic_pointer_cast<RewardBoxItem>(shownBox());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->msg(), CToolLanguage::o()->getLanguageString("CHECKIN_REWARD_TEXT"));
  EXPECT_FALSE(map->clickLayerArmed()) << "armed by the box's confirm";
  closeBox();
  EXPECT_TRUE(map->clickLayerArmed());
  EXPECT_TRUE(map->tween() && map->tween()->active()) << "the hop goes on";

  // The next opening: the first check-in was today, day 12: t = 1, the piece on day2.
  auto next = open(state(201, 1, april(12)));
  EXPECT_TRUE(pieceOn(*next, 2));
}

TEST_F(CheckinMapTest, ACardRewardShowsTheBigCardAndNoRewardArmsAtOnce) {
  struct Case {
    const char* what;
    int days;  // the reply's days; R[days - 1] is the reward
    bool bigCard, armedAtOnce;
  } cases[] = {{"April 3's card", 3, true, false}, {"April 2's nothing", 2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto map = open(state(200, c.days - 1, rt::localTimeMs(2016, 2, 20)));
    checkIn(*map, (std::string(R"({"days": )") + std::to_string(c.days) + "}").c_str());
    advance(600);
    EXPECT_TRUE(pieceOn(*map, c.days));
    auto card = std::dynamic_pointer_cast<RewardBoxBigCard>(shownBox());
    EXPECT_EQ(bool(card), c.bigCard);
    EXPECT_EQ(map->clickLayerArmed(), c.armedAtOnce);
    if (card) closeBox();
    EXPECT_TRUE(map->clickLayerArmed());
    map->removeFromParent(true);
  }
}

TEST_F(CheckinMapTest, ACheckedInDayClosesOnAnyTapAndLeavesTheModule) {
  CEngine::enterModule(CModuleCheckin::NAME, rt::Value::object({{"callback", noting()}}));
  auto map = open(state(201, 3, april(1)));
  EXPECT_FALSE(map->checkinBtn()->visible());
  EXPECT_TRUE(map->mapMC()->getChild<fl::DisplayObject>("didCheckinLabel")->visible());
  EXPECT_TRUE(map->clickLayerArmed());
  tapAt(480, 60);
  advance(10);
  EXPECT_EQ(map->parent(), nullptr);
  EXPECT_FALSE(entered(CModuleCheckin::NAME));
  EXPECT_EQ(checkinEvents(), std::vector<std::string>{"requireTasks"});
  // The board's map: closing with the module not entered leaves nothing.
  auto board = open(state(201, 3, april(1)));
  click(board->clickLayer());
  EXPECT_EQ(board->parent(), nullptr);
  EXPECT_EQ(checkinEvents(), std::vector<std::string>{"requireTasks"});
}

TEST_F(CheckinMapTest, AStatesDaysThatAreNoDayCountLeaveThePieceAtTheStartWithAWarning) {
  for (const char* days : {"1e300", "-3", "2.5", "40", "\"3\"", "null"}) {
    SCOPED_TRACE(days);
    lines.clear();
    rt::Value record = state(200, 0, rt::localTimeMs(2016, 2, 20));
    record.set("days", rt::JSON::parse(days));
    auto map = open(record);
    EXPECT_TRUE(pieceOn(*map, 0));
    EXPECT_TRUE(map->checkinBtn()->visible());
    EXPECT_TRUE(warnedNaming("main.checkinHandler.getUserCheckinState"));
    map->removeFromParent(true);
  }
  lines.clear();
  auto good = open(state(200, 3, rt::localTimeMs(2016, 2, 20)));
  EXPECT_TRUE(pieceOn(*good, 3));
  EXPECT_FALSE(warnedNaming("main.checkinHandler.getUserCheckinState"));
}

TEST_F(CheckinMapTest, AFailedCheckInSaysSoKeepsTheButtonAndCanBeClosed) {
  struct Case {
    const char* reply;
    std::string message;
  } cases[] = {
      {R"({"errcode": 1, "errmsg": "already checked in"})", "already checked in"},
      {R"({"errcode": 203})", CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL")},
      // A success without its day count (or with one of another type) moves nothing and says so.
      {"{}", "未知错误"},
      {R"({"errcode": 0})", "未知错误"},
      {R"({"days": "x4", "ctimev2": null})", "未知错误"},
      // Or with one that is no day count of a month.
      {R"({"days": 1e300})", "未知错误"},
      {R"({"days": -4})", "未知错误"},
      {R"({"days": 4.5})", "未知错误"},
      {R"({"days": 32})", "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    auto map = open(state(200, 3, april(1)));
    checkIn(*map, c.reply);
    advance(600);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.message});
    EXPECT_TRUE(map->checkinBtn()->visible());
    EXPECT_TRUE(pieceOn(*map, 3));
    EXPECT_TRUE(map->clickLayerArmed());
    EXPECT_EQ(shownBox(), nullptr);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    click(map->clickLayer());
    EXPECT_EQ(map->parent(), nullptr);
  }
  advance(10);
  EXPECT_FALSE(notices().isObject() && notices()["notices"].size() > 0) << "no reminders";
  // A map gone before the reply takes nothing from it.
  auto gone = open(state(200, 3, april(1)));
  click(gone->checkinBtn());
  gone->removeFromParent(true);
  ASSERT_TRUE(answer(CheckinMapView::ROUTE_CHECKIN, R"({"days": 4})"));
  advance(600);
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(shownBox(), nullptr);
}

TEST_F(CheckinMapTest, RemindersAreSixOnTheMobilePlatformsAfterTheirCancels) {
  struct Case {
    const char* what;
    const char* platform;
    bool ladder;
    const char* reply;
    size_t count;
  } cases[] = {
      {"ctimev2 0", "Android", true, R"({"days": 4, "ctimev2": 0, "ctimev2n": 7200000})", 0},
      {"another platform", "Others", true, R"({"days": 4, "ctimev2": 3600000, "ctimev2n": 7200000})", 0},
      {"ladder locked", "Android", false, R"({"days": 4, "ctimev2": 3600000, "ctimev2n": 7200000})", 0},
      {"Android", "Android", true, R"({"days": 4, "ctimev2": 3600000, "ctimev2n": 7200000})", 6},
      {"iOS, again", "iOS", true, R"({"days": 4, "ctimev2": 3600000, "ctimev2n": 7200000})", 6},
  };
  const double now = rt::localTimeMs(2016, 3, 12, 12);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Settings::o().set("platform", c.platform);
    ButtonService::inst()->ladderFightUnlocked(c.ladder);
    auto map = open(state(200, 3, april(1)));
    checkIn(*map, c.reply);
    advance(600);
    if (shownBox()) closeBox();
    const rt::Value doc = notices();
    const size_t count = doc.isObject() ? doc["notices"].size() : 0;
    EXPECT_EQ(count, c.count);
    if (count == 0) continue;
    std::multiset<double> fires;
    for (const auto& n : doc["notices"].items()) {
      fires.insert(n["fireDate"].toNumber() * 1000);  // kept in whole seconds
      EXPECT_EQ(n["body"].toString(), CToolLanguage::o()->getLanguageString("LOCAL_NOTIFICATION_MSG4"));
      EXPECT_EQ(n["numberAnnotation"].toNumber(), 1);
    }
    std::multiset<double> expected;
    for (int i = 0; i < 3; ++i) {
      expected.insert(now + 3600000 + i * CheckinMapView::DAY_MS);
      expected.insert(now + 7200000 + i * CheckinMapView::DAY_MS);
    }
    EXPECT_EQ(fires, expected);
    map->removeFromParent(true);
  }
}

TEST_F(CheckinMapTest, DatesComeFromMillisecondsAndIsoTextsAndAnythingElseDrawsNoPath) {
  struct Case {
    rt::Value value;
    std::optional<double> ms;
  } cases[] = {
      {1460462400000.0, 1460462400000.0},
      {"2016-04-12", 1460419200000.0},                   // a date alone is UTC midnight
      {"2016-04-12T10:30", april(12, 10) + 30 * 60000},  // local time
      {"2016-04-12T10:30:05.250Z", 1460457005250.0},
      {"2016-04-12T10:30:00+08:00", 1460428200000.0},
      {"2016-13-01", std::nullopt},
      {"12/04/2016", std::nullopt},
      {"1460462400000", std::nullopt},
      {rt::Value(nullptr), std::nullopt},
      {rt::Value::object(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(checkinDateMs(c.value), c.ms) << rt::JSON::stringify(c.value);

  rt::Value record = state(200, 3, april(1));
  record.set("checkin", "soon");
  auto map = open(record);
  EXPECT_TRUE(loggedWith("is no date; no path, only closing"));
  EXPECT_FALSE(map->checkinBtn()->visible());
  EXPECT_TRUE(map->clickLayerArmed());
  EXPECT_EQ(shown(map->cell(1)), "");
  click(map->clickLayer());
  EXPECT_EQ(map->parent(), nullptr);
}

TEST_F(CheckinMapTest, OnePairOfTimersForTheRunAndNoneForANextTimeThatIsNoPositiveNumber) {
  // Draws of 0.5: each timer fires half a minute after the next check-in opens. The maps are closed so
  // that no hop runs while the clock goes on.
  auto first = open(state(201, 3, april(1), 3600000));
  first->removeFromParent(true);
  advance(1000000);
  // A second map replaces the pair: its own nexttime counts from now.
  auto second = open(state(201, 3, april(1), 3600000));
  second->removeFromParent(true);
  session->sent.clear();
  advance(3600000 + 30000 - 1 - 10);  // open() has let 10 ms pass
  EXPECT_FALSE(entered(CModuleCheckin::NAME)) << "the first pair was cleared";
  EXPECT_TRUE(requestsTo(*session, "main.storyHandler.getDailyAward").empty());
  advance(1);
  EXPECT_TRUE(entered(CModuleCheckin::NAME));
  EXPECT_EQ(requestsTo(*session, CModuleCheckin::ROUTE_STATE).size(), 1u);
  EXPECT_EQ(requestsTo(*session, "main.storyHandler.getDailyAward").size(), 1u) << "the game data fetched again";
  EXPECT_FALSE(CheckinMapView::nextCheckinTimersArmed());

  for (double bad : {-1.0, 0.0}) {
    SCOPED_TRACE(bad);
    open(state(201, 3, april(1), 3600000))->removeFromParent(true);
    EXPECT_TRUE(CheckinMapView::nextCheckinTimersArmed());
    lines.clear();
    open(state(201, 3, april(1), bad))->removeFromParent(true);
    EXPECT_TRUE(loggedWith("no next-check-in timers"));
    EXPECT_FALSE(CheckinMapView::nextCheckinTimersArmed());
  }
}

// The next check-in is the server's time, on the wall clock: at a clock rate of 4 the pair of timers
// falls due after four times its span of the loop's clock.
TEST_F(CheckinMapTest, AtAClockRateTheNextCheckInTimersKeepToTheWallClock) {
  rt::Loop::main().setClockRate(4);
  open(state(201, 3, april(1), 3600000))->removeFromParent(true);
  session->sent.clear();
  advance(4 * (3600000 + 30000) - 1 - 10);  // draws of 0.5: half a minute after it opens; open() let 10 ms pass
  EXPECT_FALSE(entered(CModuleCheckin::NAME));
  EXPECT_TRUE(requestsTo(*session, "main.storyHandler.getDailyAward").empty());
  EXPECT_TRUE(CheckinMapView::nextCheckinTimersArmed());
  advance(1);
  EXPECT_TRUE(entered(CModuleCheckin::NAME));
  EXPECT_EQ(requestsTo(*session, "main.storyHandler.getDailyAward").size(), 1u);
}

}  // namespace
