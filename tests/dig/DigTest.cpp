// The dig expedition: the record tests, the module's entry (chapter rules, refusals, a load after
// leaving), the first visit's introduction against a later visit, and the screen's states, timer, prices
// and actions.
#include <fstream>
#include <string>
#include <vector>

#include "TowerFixture.h"
#include "data/CDataDigInfo.h"
#include "data/GuideService.h"
#include "dig/CModuleDig.h"
#include "dig/DigView.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "support/FailedReplies.h"

namespace {

// Plays the server for the dig screen. A test enters through `enterDig`, taps on the view, reads
// the request with `sentOn` and feeds the reply with `answer`; time passes only through `advance`.
// Remaining times in the records are milliseconds, and an id such as "3_2" joins the chapter and
// the digger's number.
class DigTest : public TowerTest {
 protected:
  // The storage directory is set before the analytics start, because `analytics()` reads their log
  // from that same directory. Clearing the sent requests comes last, so that a test counts its own
  // and none from the setup.
  void SetUp() override {
    TowerTest::SetUp();
    bundle->copySample("dig.swf");
    loadContentTable("dig");
    CEngine::enterDataModule("CDataDigInfo");
    rt::Settings::o().set("storage", bundle->root().string());
    rt::Settings::o().set("platform", "Android");
    UmengameManager::InitializeUmengame("0123456789abcdef01234567", ReportPolicy::SEND_ON_EXIT, "App Store");
    session->sent.clear();
  }
  // Leaves the module while the fixture still stands and lets the closing run out; a timer of the
  // screen could otherwise fire into a scene already taken down.
  void TearDown() override {
    CEngine::exitModule("CModuleDig");
    advance(1000);
    TowerTest::TearDown();
  }
  static std::shared_ptr<CModuleDig> dig() { return module<CModuleDig>("CModuleDig"); }
  // Null while no dig screen is up, for instance after a refusal or after leaving.
  static std::shared_ptr<DigView> view() { return dig()->view(); }
  // Marks the introduction as seen. It has to be called before the entry, or the four speeches
  // come first and the record's state is held back until they end.
  static void introduced() { GuideService::inst()->updateGuide2(CModuleDig::GUIDE); }
  // Enters with params and answers the record.
  void enterDig(const rt::Value& params, const std::string& record) {
    // The first advance lets the request go out, since there is nothing to answer before that; the
    // second lets the screen appear. The record is pasted in as raw JSON, so the caller must pass
    // a complete value.
    CEngine::enterModule("CModuleDig", params);
    advance(50);
    answer(CModuleDig::INFO_ROUTE, ("{\"digInfo\":" + record + "}").c_str());
    advance(10);
  }
  // Returns the event names in the order they were logged, taking the first argument of the calls
  // whose function name begins with "event". The file is not cleared between visits, so the list
  // grows over a whole test.
  std::vector<std::string> analytics() const {
    std::ifstream in(bundle->root() / "analytics.jsonl");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (rt::Value v = rt::JSON::parse(line); v["function"].toString().rfind("event", 0) == 0)
        out.push_back(v["arguments"][0].toString());
    return out;
  }
  std::shared_ptr<fl::MovieClip> panel(int i, const char* name) { return view()->digger(i)->getChild<fl::MovieClip>(name); }
  std::shared_ptr<fl::MovieClip> remainBar() { return view()->aboveLayer()->getChild<fl::MovieClip>("remainTimeBar"); }
  std::string timeText() { return remainBar()->getChild<fl::TextField>("timeText")->text(); }
  // The bar is drawn by a mask over its background, so the ratio of their widths is the share
  // shown: 0.5 for a half-filled bar.
  double barShare() {
    auto g = remainBar()->getChild<fl::MovieClip>("barGraphic");
    return g->getChild<fl::DisplayObject>("barmask")->width() / g->getChild<fl::DisplayObject>("barbg")->width();
  }
};

TEST_F(DigTest, TheRecordTests) {
  // The three answers exclude one another, but all may be false: a null record and a remaining
  // time that is no number are neither free, done nor digging. Status 0 means free even with 5000
  // ms left over; with status 1 the remaining time decides between done and digging.
  struct Case {
    const char* record;
    bool free, done, digging;
  } cases[] = {{"null", false, false, false},
               {R"({"status":0,"remaintime":5000})", true, false, false},
               {R"({"status":1,"remaintime":0})", false, true, false},
               {R"({"status":1,"remaintime":1500})", false, false, true},
               {R"({"status":1,"remaintime":"abc"})", false, false, false}};
  for (const auto& c : cases) {
    rt::Value r = rt::JSON::parse(c.record);
    EXPECT_EQ(DigManager::isFree(r), c.free) << c.record;
    EXPECT_EQ(DigManager::isDone(r), c.done) << c.record;
    EXPECT_EQ(DigManager::isDigging(r), c.digging) << c.record;
  }
  EXPECT_EQ(DigManager::getDigConfigInfo("3_2").get("period").toInt(), 60);
  // An unknown id gives a null value, not an exception, so a caller can test for it.
  EXPECT_TRUE(DigManager::getDigConfigInfo("9_9").isNull());
}

TEST_F(DigTest, EntryByChapterAndItsRefusals) {
  introduced();
  // A dig under way or waiting to be collected binds the player to its chapter: entering chapter 2
  // with "3_1" done is refused. With status 0 the old id binds nothing, so "9_9" still lets
  // chapter 2 open. Entry without params falls back to chapter 1, and a chapter may come as a
  // number or as text.
  struct Case {
    rt::Value params;
    const char* reply;
    bool shown;
    std::vector<std::string> boxes;
    const char* chapter;
  } cases[] = {
      {rt::Value(), R"({"digInfo":{"digid":"","status":0}})", true, {}, "1"},
      {rt::Value::object({{"chapter", 2}}), R"({"digInfo":{"digid":"3_1","status":1,"remaintime":0}})", false,
       {"不要贪心哦，您已经在第3章进行挖掘啦~"}, ""},
      {rt::Value::object({{"chapter", "3"}}), R"({"digInfo":{"digid":"3_1","status":1,"remaintime":0}})", true, {}, "3"},
      {rt::Value::object({{"chapter", 3}}), R"({"digInfo":{"digid":"3_1","status":1,"remaintime":9000}})", true, {}, "3"},
      {rt::Value::object({{"chapter", 2}}), R"({"digInfo":{"digid":"9_9","status":0}})", true, {}, "2"},
      {rt::Value::object({{"chapter", 0}}), R"({"errcode":500,"errmsg":"挖掘未开放"})", false, {"挖掘未开放"}, ""},
      // Without a text (the channel's own codes, a bare refusal) the player is still told.
      {rt::Value::object({{"chapter", 1}}), R"({"errcode":203})", false, {"连接服务器失败，请检查网络后重试。"}, ""},
      {rt::Value::object({{"chapter", 1}}), R"({"errcode":500})", false, {"未知错误"}, ""},
      // A success without its record, or with one of the wrong type, is a failure told the same way.
      {rt::Value::object({{"chapter", 1}}), R"({})", false, {"未知错误"}, ""},
      {rt::Value::object({{"chapter", 1}}), R"({"errcode":0,"digInfo":7})", false, {"未知错误"}, ""},
      {rt::Value::object({{"chapter", 1}}), R"([1,2])", false, {"未知错误"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    CEngine::enterModule("CModuleDig", c.params);
    // The overlay is up as soon as the module is entered, before the request has gone out, so no
    // tap slips in between.
    EXPECT_TRUE(overlayUp());
    advance(50);
    EXPECT_EQ(sentOn(CModuleDig::INFO_ROUTE), std::vector<std::string>{"{}"});
    answer(CModuleDig::INFO_ROUTE, c.reply);
    // Long enough for the change of scene to finish, so the running scene can be compared below.
    advance(1000);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(dig()->isEnter(), c.shown);
    EXPECT_EQ(bool(view()), c.shown);
    if (c.shown) {
      // The chapter is compared as text, because the cases pass it both as a number and as a
      // string.
      EXPECT_EQ(dig()->params().get("chapter").toString(), c.chapter);
      EXPECT_NE(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
    } else {
      EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
    }
    // Closes one box for one tap. A box left open would be counted again in the next case.
    for (size_t i = 0; i < c.boxes.size(); ++i) tapAt(5, 5), advance(1);
    CEngine::exitModule("CModuleDig");
    advance(1000);
    // The check on INFO_ROUTE expects exactly one request, so those of this case must be gone
    // before the next.
    session->sent.clear();
  }
  // Left while loading: the late answer pushes nothing.
  CEngine::enterModule("CModuleDig", rt::Value::object({{"chapter", 3}}));
  advance(50);
  // The exit falls between the request and its reply, so the answer below reaches a module that
  // has already been left.
  CEngine::exitModule("CModuleDig");
  answer(CModuleDig::INFO_ROUTE, R"({"digInfo":{"digid":"","status":0}})");
  advance(1000);
  EXPECT_FALSE(view());
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
}

TEST_F(DigTest, TheFirstVisitIntroducesTheDiggersALaterVisitDoesNot) {
  // `introduced()` is deliberately not called here, so this counts as a first visit although the
  // record already holds a finished dig.
  enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"3_1","status":1,"remaintime":0})");
  ASSERT_TRUE(view());
  EXPECT_TRUE(view()->isGuide);
  EXPECT_TRUE(GuideService::inst()->isGuide(CModuleDig::GUIDE, 1));
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(view()->speakPanel());
    EXPECT_EQ(view()->look(n), DigView::Look::Speaking);
    // Looks at the next digger, wrapping from 4 back to 1. It stays free and unselected even
    // though the record has digger 1 done: the state is not applied while the speeches run.
    EXPECT_EQ(view()->look(n % 4 + 1), DigView::Look::FreeUnselected);
    EXPECT_EQ(view()->speakPanel()->getChild<fl::TextField>("nameText")->text(),
              CToolLanguage::o()->getLanguageString("DIG_NICK_" + std::to_string(n)));
    // A tap moves on to the next speaker; the one on the fourth removes the panel and lets the
    // record's state show.
    tapOn(view()->speakPanel());
  }
  EXPECT_FALSE(view()->speakPanel());
  EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
  EXPECT_EQ(view()->look(1), DigView::Look::Accept);
  tapOn(view()->aboveLayer()->getChild<fl::DisplayObject>("closeButton"));
  EXPECT_FALSE(dig()->isEnter());
  advance(1000);
  EXPECT_EQ(analytics(), (std::vector<std::string>{"EVENT_DIGGUIDE_ENTER", "EVENT_DIGGUIDE_SPEAKEND",
                                                    "EVENT_DIGGUIDE_CLOSE"}));
  // A later visit shows the state at once and counts nothing.
  enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"3_1","status":1,"remaintime":0})");
  EXPECT_FALSE(view()->isGuide);
  EXPECT_FALSE(view()->speakPanel());
  EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
  tapOn(view()->aboveLayer()->getChild<fl::DisplayObject>("closeButton"));
  advance(1000);
  // The log still holds the first visit's three events, so an unchanged count means that the later
  // visit added none.
  EXPECT_EQ(analytics().size(), 3u);
}

// A remaining time no dig takes (beyond what a count of seconds holds) shows as the bound of
// 1e12 s, 277777777:46:40, and the screen stays in its digging state.
TEST_F(DigTest, AnAbsurdRemainingTimeShowsAsTheBound) {
  // The three values are far past the bound in different notations; the last, 1.5e15 ms, is 1.5e12
  // s and so just above it. The text comes from 1e12 s = 277777777 hours with 2800 s left, which
  // is 46 minutes and 40 seconds. Converting such a number to an integer without bounding it first
  // would be undefined in C++.
  for (const char* remain : {"996910666666666666666666666666666666666666666666666666666666666666666666666666666666",
                             "1e96", "1.5e15"}) {
    SCOPED_TRACE(remain);
    introduced();
    enterDig(rt::Value::object({{"chapter", 3}}),
             std::string(R"({"digid":"3_2","status":1,"viplevel":0,"remaintime":)") + remain + "}");
    EXPECT_EQ(view()->state(), DigView::STATE_DIGGING);
    EXPECT_EQ(timeText(), "277777777:46:40");
    tapOn(view()->aboveLayer()->getChild<fl::DisplayObject>("closeButton"));
    advance(1000);
  }
}

TEST_F(DigTest, TheTimerCountsDownToTheAcceptStateOnce) {
  introduced();
  enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"3_2","status":1,"remaintime":1500,"viplevel":0})");
  EXPECT_EQ(view()->state(), DigView::STATE_DIGGING);
  // Seconds are cut off, not rounded: 1500 ms shows as 1, and the 500 ms left after one second
  // show as 0.
  EXPECT_EQ(timeText(), "00:00:01");
  EXPECT_FALSE(remainBar()->getChild<fl::TextField>("vipTipText")->visible());
  EXPECT_EQ(view()->look(2), DigView::Look::Digging);
  // While one digger works, the others turn grey; the record's "3_2" makes digger 2 the working
  // one.
  EXPECT_EQ(view()->look(1), DigView::Look::Grey);
  advance(1000);
  EXPECT_EQ(timeText(), "00:00:00");
  // The time shown is already zero but 500 ms were still to run, so the accept state is due within
  // this second step.
  advance(1000);
  EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
  EXPECT_FALSE(view()->timerRunning());
  EXPECT_FALSE(remainBar()->visible());
  // The data module's own end timer first: accept once, no timer left.
  CEngine::setData("CDataDigInfo", rt::JSON::parse(R"({"digid":"3_1","status":1,"remaintime":900000,"viplevel":3,"vipRatio":0.2})"));
  EXPECT_EQ(view()->state(), DigView::STATE_DIGGING);
  EXPECT_DOUBLE_EQ(barShare(), 0.5);
  // The level and the ratio both come from the record: a ratio of 0.2 is shown as 20%. At level 0
  // the tip is hidden, as checked above.
  EXPECT_EQ(remainBar()->getChild<fl::TextField>("vipTipText")->text(), "VIP3加速20%");
  EXPECT_EQ(timeText(), "00:15:00");
  // Exactly the remaining time: the end timer of the data module and the view's countdown fall due
  // together, and the view must come out of it in one accept state with its timer stopped.
  advance(900000);
  EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
  EXPECT_FALSE(view()->timerRunning());
  // Hours are neither wrapped into days nor held to two digits: 101 hours and 61 seconds give
  // 101:01:01.
  EXPECT_EQ(DigView::timeText(3600000.0 * 101 + 61000), "101:01:01");
}

// The remaining time is the server's, on the wall clock: at a clock rate of 4 the view's countdown and the
// data module's end timer both take four times the loop's time, so the dig is never done before the server
// has it done.
TEST_F(DigTest, AtAClockRateTheDigKeepsToTheWallClock) {
  introduced();
  // Set before the entry, so that both timers start under this rate.
  rt::Loop::main().setClockRate(4);
  enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"3_2","status":1,"remaintime":1500,"viplevel":0})");
  EXPECT_EQ(timeText(), "00:00:01");
  // At rate 4 this is 975 ms on the wall clock, short of the first full second, so the text has
  // not moved yet.
  advance(3900);
  EXPECT_EQ(view()->state(), DigView::STATE_DIGGING);
  EXPECT_EQ(timeText(), "00:00:01");
  // Together with the step before, this makes 4000 of loop time or one wall second: 500 ms remain,
  // shown as 0, and the dig is still running.
  advance(100);
  EXPECT_EQ(timeText(), "00:00:00");
  EXPECT_EQ(view()->state(), DigView::STATE_DIGGING);
  // Another wall second carries the total to 2000 ms, past the 1500 of the record.
  advance(4000);
  EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
  EXPECT_FALSE(view()->timerRunning());
}

TEST_F(DigTest, SpeedUpPricesAndRequests) {
  // The price is the number of periods begun times the cost of one: 1500000 / 600000 = 2.5 counts
  // as 3, times 2 gives 6, while exactly 2 periods cost 4 and a single millisecond costs a full
  // one. Numbers given as text are accepted. A period that is zero, negative or absent, or a cost
  // that is no number, yields -1 for no price.
  struct Price {
    const char* record;
    double ms;
    int price;
  } prices[] = {{R"({"costPerTime":2,"costPeriod":600000})", 1500000, 6},
                {R"({"costPerTime":2,"costPeriod":600000})", 1200000, 4},
                {R"({"costPerTime":"2","costPeriod":"600000"})", 1, 2},
                {R"({"costPerTime":2,"costPeriod":0})", 1200000, -1},
                {R"({"costPerTime":2,"costPeriod":-5})", 1200000, -1},
                {R"({"costPerTime":2})", 1200000, -1},
                {R"({"costPerTime":"abc","costPeriod":600000})", 1200000, -1}};
  for (const auto& p : prices) EXPECT_EQ(DigView::speedupPrice(rt::JSON::parse(p.record), p.ms), p.price) << p.record;
  introduced();
  // 20 minutes and one second left: 6 diamonds; the player has exactly 6.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"energy", 25}, {"diamond", 6}}));
  enterDig(rt::Value::object({{"chapter", 3}}),
           R"({"digid":"3_3","status":1,"remaintime":1201000,"costPerTime":2,"costPeriod":600000})");
  auto speedup = remainBar()->getChild<fl::DisplayObject>("speedupButton");
  tapOn(speedup);
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questionText(questions()[0]), "立即完成挖掘需要花费4晶钻，是否继续？");
  advance(2000);  // the price follows the time left
  // The open question has to go first, so that `questions()[0]` below is the new one with its
  // newly worked out price.
  questions()[0]->close();
  tapOn(speedup);
  EXPECT_EQ(questionText(questions()[0]), "立即完成挖掘需要花费4晶钻，是否继续？");
  confirm(questions()[0]);
  EXPECT_EQ(sentOn(DigView::SPEEDUP), std::vector<std::string>{"{}"});
  // Code 2002 opens the question about missing diamonds instead of a message box: the server may
  // refuse for lack of them even when the local count was enough to send the request.
  answer(DigView::SPEEDUP, R"({"errcode":2002})");
  ASSERT_EQ(questions().size(), 1u);  // the no-diamond question
  questions()[0]->close();
  // Below the price: the no-diamond question and no request.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"energy", 25}, {"diamond", 3}}));
  tapOn(speedup);
  confirm(questions()[0]);
  // Still the one request from before: with 3 diamonds against a price of 4 the view turns the
  // player away itself.
  EXPECT_EQ(sentOn(DigView::SPEEDUP).size(), 1u);
  ASSERT_EQ(questions().size(), 1u);
  questions()[0]->close();
  // Success: the record of the reply decides the state.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"energy", 25}, {"diamond", 100}}));
  tapOn(speedup);
  confirm(questions()[0]);
  // The success code alone would not be enough; the screen goes to accept because the returned
  // record has no time left.
  answer(DigView::SPEEDUP, R"({"errcode":0,"digInfo":{"digid":"3_3","status":1,"remaintime":0}})");
  EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
  // A record that cannot price the speed-up asks nothing.
  CEngine::setData("CDataDigInfo", rt::JSON::parse(R"({"digid":"3_3","status":1,"remaintime":60000,"costPerTime":2,"costPeriod":0})"));
  tapOn(speedup);
  EXPECT_TRUE(questions().empty());
  EXPECT_TRUE(mentions("prices no speed-up"));
  // Two requests in all: the one answered with 2002 and the successful one. Neither the shortage
  // of diamonds nor the record without a price added another.
  EXPECT_EQ(sentOn(DigView::SPEEDUP).size(), 2u);
}

TEST_F(DigTest, ASecondSpeedUpConfirmWhileOneIsOutSendsNothing) {
  introduced();
  CEngine::setData("CDataUserInfo", rt::Value::object({{"energy", 25}, {"diamond", 100}}));
  enterDig(rt::Value::object({{"chapter", 3}}),
           R"({"digid":"3_3","status":1,"remaintime":1201000,"costPerTime":2,"costPeriod":600000})");
  auto speedup = remainBar()->getChild<fl::DisplayObject>("speedupButton");
  // Two questions open (clicks that reach the button past the boxes), both confirmed: one request.
  rt::Event click("click");
  // Dispatching the event on the button skips the hit test, so a second click reaches it although
  // the first question already lies above.
  speedup->dispatchEvent(click);
  rt::Event again("click");
  speedup->dispatchEvent(again);
  auto qs = questions();
  ASSERT_EQ(qs.size(), 2u);
  // The upper question is confirmed by an ordinary tap and sends the request; the one underneath
  // then gets its click directly.
  confirm(qs[1]);
  rt::Event late("click");
  qs[0]->confirmBtn()->dispatchEvent(late);  // the wait overlay takes taps meanwhile
  EXPECT_EQ(sentOn(DigView::SPEEDUP).size(), 1u);
  EXPECT_TRUE(mentions("a speed-up is out already"));
  // The single request gets a single reply, so the player reads the failure once.
  answer(DigView::SPEEDUP, R"({"errcode":500,"errmsg":"加速失败"})");
  EXPECT_EQ(boxes(), std::vector<std::string>{"加速失败"});
}

TEST_F(DigTest, SelectingDiggingCollectingAndClicksThatDoNothing) {
  introduced();
  CEnergyManager::install(nullptr);
  enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"","status":0})");
  EXPECT_EQ(view()->state(), DigView::STATE_FREE);
  auto tip = view()->aboveLayer()->getChild<fl::DisplayObject>("selectTip");
  EXPECT_TRUE(tip->visible());
  EXPECT_EQ(panel(2, "freePanel")->getChild<fl::TextField>("expText")->text(), "x70");
  tapOn(view()->digger(2));
  EXPECT_EQ(view()->look(2), DigView::Look::FreeSelected);
  EXPECT_EQ(view()->look(1), DigView::Look::FreeUnselected);
  // The hint to choose a digger goes away as soon as one is selected.
  EXPECT_FALSE(tip->visible());
  auto digButton = panel(2, "freePanel")->getChild<fl::DisplayObject>("digButton");
  // Code 2003 leads to the purchase of energy and shows no box; any other refusal shows its own
  // text. The successful reply must stay last, because the dig button is needed again after the
  // two refusals and the screen leaves the free state with it.
  struct Case {
    const char* reply;
    std::vector<std::string> boxes;
    std::vector<std::string> energy;
    int state;
  } cases[] = {{R"({"errcode":2003})", {}, {"popBuyEnergy NO_ENERGY_TIP"}, DigView::STATE_FREE},
               {R"({"errcode":500,"errmsg":"正在挖掘"})", {"正在挖掘"}, {}, DigView::STATE_FREE},
               {R"({"errcode":0,"digInfo":{"digid":"3_2","status":1,"remaintime":60000}})", {}, {}, DigView::STATE_DIGGING}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    CEnergyManager::install(nullptr);
    tapOn(digButton);
    // Requests pile up over the cases, so the latest is the one to look at. Its id is built from
    // chapter 3 and the selected digger 2.
    EXPECT_EQ(sentOn(DigView::DO_DIG).back(), R"({"digid":"3_2"})");
    answer(DigView::DO_DIG, c.reply);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(energyCalls(), c.energy);
    EXPECT_EQ(view()->state(), c.state);
    if (!c.boxes.empty()) tapAt(5, 5), advance(1);
  }
  // Clicks on a grey or the digging digger do nothing.
  size_t sent = session->sent.size();
  tapOn(view()->digger(1));
  tapOn(view()->digger(2));
  EXPECT_EQ(view()->look(1), DigView::Look::Grey);
  EXPECT_EQ(view()->look(2), DigView::Look::Digging);
  EXPECT_EQ(session->sent.size(), sent);
  // Collecting: a refusal keeps the accept state; success shows the rewards and frees the diggers.
  CEngine::setData("CDataDigInfo", rt::JSON::parse(R"({"digid":"3_2","status":1,"remaintime":0})"));
  auto accept = panel(2, "donePanel")->getChild<fl::DisplayObject>("acceptButton");
  tapOn(accept);
  answer(DigView::ACCEPT, R"({"errcode":500,"errmsg":"领取失败"})");
  EXPECT_EQ(boxes(), std::vector<std::string>{"领取失败"});
  tapAt(5, 5);
  advance(1);
  EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
  // The second tap also shows that the refusal released the button: a collection still marked as
  // pending would swallow it.
  tapOn(accept);
  // The record still names "3_2", but status 0 decides, and the diggers are free again.
  answer(DigView::ACCEPT, R"({"errcode":0,"reward":[{"name":"coin","value":300}],"digInfo":{"digid":"3_2","status":0}})");
  EXPECT_EQ(view()->state(), DigView::STATE_FREE);
  // The reward dialog may be on screen already or still wait in the queue; both count as shown.
  EXPECT_TRUE(VUXDialogQueue::o()->currentDialog() || VUXDialogQueue::o()->waiting() > 0);
  EXPECT_EQ(sentOn(DigView::ACCEPT).size(), 2u);
}

TEST_F(DigTest, ADigOrSpeedUpAnsweredWithoutTheRecordTellsThePlayerAndKeepsTheState) {
  introduced();
  CEnergyManager::install(nullptr);
  CEngine::setData("CDataUserInfo", rt::Value::object({{"energy", 25}, {"diamond", 100}}));
  // These replies look like successes but lack a usable record: one has the wrong type, one is
  // null and one is a list in place of an object. A view that trusted the code alone would go on
  // with no dig to show.
  for (const auto& c : failedReplies({{R"({"errcode":0,"digInfo":7})", kGeneralFailText},
                                      {R"({"digInfo":null})", kGeneralFailText},
                                      {"[]", kGeneralFailText}})) {
    SCOPED_TRACE(c.reply);
    // Starting a dig on a free digger.
    enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"","status":0})");
    tapOn(view()->digger(2));
    // Emptied right before the tap, so that the route found in the log afterwards comes from this
    // failure.
    lines.clear();
    tapOn(panel(2, "freePanel")->getChild<fl::DisplayObject>("digButton"));
    answer(DigView::DO_DIG, c.reply.c_str());
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    EXPECT_EQ(view()->state(), DigView::STATE_FREE);
    // The selection survives, so the player can press the dig button again without choosing the
    // digger anew.
    EXPECT_EQ(view()->look(2), DigView::Look::FreeSelected);
    EXPECT_TRUE(mentions(DigView::DO_DIG));
    tapAt(5, 5), advance(1);
    // The second half needs a different record, so the screen is left and entered again, and the
    // box is closed before that.
    CEngine::exitModule("CModuleDig");
    advance(1000);
    // Speeding up a running dig.
    enterDig(rt::Value::object({{"chapter", 3}}),
             R"({"digid":"3_3","status":1,"remaintime":1201000,"costPerTime":2,"costPeriod":600000})");
    lines.clear();
    tapOn(remainBar()->getChild<fl::DisplayObject>("speedupButton"));
    confirm(questions()[0]);
    answer(DigView::SPEEDUP, c.reply.c_str());
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    // The dig goes on with its own countdown; a failed speed-up must not end it or set it free.
    EXPECT_EQ(view()->state(), DigView::STATE_DIGGING);
    EXPECT_TRUE(mentions(DigView::SPEEDUP));
    tapAt(5, 5), advance(1);
    CEngine::exitModule("CModuleDig");
    advance(1000);
  }
}

TEST_F(DigTest, ACollectionWithoutARewardListShowsNoRewardTellsThePlayerAndIsLogged) {
  introduced();
  CEnergyManager::install(nullptr);
  enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"3_2","status":1,"remaintime":0})");
  auto accept = panel(2, "donePanel")->getChild<fl::DisplayObject>("acceptButton");
  // The reward is text in the first reply, absent in the second, and the third is not an object at
  // all. A success code does not help the first two.
  for (const char* reply : {R"({"errcode":0,"reward":"abc"})", R"({"errcode":0})", "[]"}) {
    SCOPED_TRACE(reply);
    lines.clear();
    tapOn(accept);
    answer(DigView::ACCEPT, reply);
    advance(500);
    // Neither on screen nor waiting in the queue, so an empty reward dialog cannot turn up later
    // either.
    EXPECT_EQ(VUXDialogQueue::o()->currentDialog(), nullptr);
    EXPECT_EQ(VUXDialogQueue::o()->waiting(), 0u);
    EXPECT_EQ(view()->state(), DigView::STATE_ACCEPT);
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    bool warned = false;
    // Asks for the level and the route in the same line, since two unrelated lines could each
    // supply one of them.
    for (const auto& l : lines) warned |= l.find("[WARN]") != std::string::npos && l.find(DigView::ACCEPT) != std::string::npos;
    EXPECT_TRUE(warned);
    // With the box gone, the accept button can take the tap of the next round.
    tapAt(5, 5), advance(1);
  }
}

TEST_F(DigTest, TheStatusBarAndATimerStoppedByDispose) {
  introduced();
  enterDig(rt::Value::object({{"chapter", 3}}), R"({"digid":"3_4","status":1,"remaintime":600000})");
  auto bar = view()->statusBar();
  EXPECT_EQ(bar->getChild<fl::TextField>("energyText")->text(), "体力值：25/50");
  auto energy = bar->getChild<fl::MovieClip>("energyBar");
  // 25 of 50 energy is half, so the mask must be half as wide as its background.
  EXPECT_DOUBLE_EQ(energy->getChild<fl::DisplayObject>("energyBarMask")->width(),
                   energy->getChild<fl::DisplayObject>("energyBarBg")->width() / 2);
  EXPECT_EQ(bar->getChild<fl::TextField>("diamondText")->text(), "100");
  tapOn(bar->getChild<fl::DisplayObject>("addDiamondButton"));
  ASSERT_EQ(recorded("CModuleShop")->entered.size(), 1u);
  // The plus button opens the shop directly on its recharge part, which is passed as a param of
  // the entry.
  EXPECT_EQ(rt::JSON::stringify(recorded("CModuleShop")->entered[0]), R"({"showRecharge":true})");
  // Holds the view beyond the module's exit, so that its timer and text can still be examined once
  // `view()` returns null.
  auto gone = view();
  EXPECT_TRUE(gone->timerRunning());
  CEngine::exitModule("CModuleDig");
  advance(1000);
  EXPECT_FALSE(gone->timerRunning());
  // Read through `gone`, because `remainBar()` goes by way of `view()`. Ten minutes were on the
  // clock, so a timer still running would change this text within the next five seconds.
  std::string before = gone->aboveLayer()->getChild<fl::MovieClip>("remainTimeBar")->getChild<fl::TextField>("timeText")->text();
  advance(5000);
  EXPECT_EQ(gone->aboveLayer()->getChild<fl::MovieClip>("remainTimeBar")->getChild<fl::TextField>("timeText")->text(), before);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
