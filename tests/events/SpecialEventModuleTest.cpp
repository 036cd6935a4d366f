// The special-event module: entry (preparation, focus, a list error, a leave while loading, the drama
// path), selecting an event (arrows, killer, first drama, errors, replies out of order), fights and the
// cool-down reset, the home entrance, the two pushes and the completion award, the battle-back trigger.
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "events/SpecialEvtItemStarling.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "quests/QuestsModules.h"

namespace {

// The home screen's entrance, recorded.
struct RecordingHome : CModuleBase, IHomeScreen {
  RecordingHome() : CModuleBase("CModuleMainSceneStarling") {}
  void hideFirstChargeBtn() override {}
  void checkBuyEnergy() override {}
  void showSpEnter(const rt::Value& record) override { calls.push_back("show " + record["event_order_id"].toString()); }
  void hideSpEnter() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
};

class SpecialEventModuleTest : public EventsTest {
 protected:
  // Four events: order ids 5, 7, 9 and 11 (configurations 3, 5, 9001 and one without a row).
  static rt::Value fourEvents(const std::string& more = "") {
    return listReply({record(5, 3), record(7, 5), record(9, 9001), record(11, 42)}, more);
  }
  // The order id at index i is 5 + 2 * i, as in fourEvents, so a test can work out one from the
  // other: three events have the ids 5, 7 and 9. With n of 0 the reply still holds a list, an
  // empty one, which counts as a success.
  static rt::Value eventsOf(int n) {
    std::vector<std::string> records;
    for (int i = 0; i < n; ++i) records.push_back(record(5 + 2 * i, 9001));
    return listReply(records);
  }
  std::vector<std::string> routes() const {
    std::vector<std::string> out;
    // Keeps what follows the last dot. For a route without a dot rfind gives npos, and adding 1
    // wraps it to 0, so the whole route stays.
    for (const auto& s : session->sent) out.push_back(s.route.substr(s.route.rfind('.') + 1));
    return out;
  }
  // The boss and fight records given to page index: its live card's, else the module's pending ones.
  static std::string bossOf(int index) {
    // itemAt gives null for a page without a live card; the record is then read from the module,
    // where it waits. The result is JSON text, so the expected strings also fix the order of the
    // keys.
    if (auto card = events()->starlingView()->itemAt(index)) return rt::JSON::stringify(card->bossRecord());
    return rt::JSON::stringify(events()->crtBossHpAndKiller);
  }
  static rt::Value fightOf(int index) {
    if (auto card = events()->starlingView()->itemAt(index)) return card->crtFightInfo();
    return events()->crtFigthInfo;
  }
  static std::vector<rt::Value> dramas() {
    auto drama = RegisteredModules::module<DramaStandIn>("CModuleDRAMA");
    return drama ? drama->entries() : std::vector<rt::Value>{};
  }
};

// One entry for each way of naming the event: the text "7" matches the numeric id 7, 11 is the
// last of the four, and both an unknown id and no params at all fall back to index 0.
TEST_F(SpecialEventModuleTest, EntryPreparesTheRecordsAndSelectsTheAskedEvent) {
  struct Case {
    rt::Value orderId;
    int index;
  } cases[] = {{rt::Value("7"), 1}, {rt::Value(11), 3}, {rt::Value(99), 0}, {rt::Value(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orderId.toString());
    size_t stack = stackSize();
    session->sent.clear();
    rt::Value params = c.orderId.isUndefined() ? rt::Value() : rt::Value::object({{"event_order_id", c.orderId}});
    enterWith(params, fourEvents());
    ASSERT_TRUE(events()->mainView());
    EXPECT_EQ(stackSize(), stack + 1);
    EXPECT_EQ(events()->starlingView()->getSelectIndex(), c.index);
    EXPECT_EQ(events()->starlingView()->pageCount(), 4);
    ASSERT_FALSE(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).empty());
    EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).back(),
              R"({"event_order_id":)" + std::to_string(5 + 2 * c.index) + "}");
    EXPECT_TRUE(overlayUp()) << "the fight information is asked behind the overlay";
    EXPECT_EQ(events()->cdcost(), 20);
    EXPECT_EQ(events()->getUserInfo(2841)["nickname"].toString(), "主人");
    std::vector<std::string> heads;
    for (const auto& r : events()->eventList().items()) {
      EXPECT_EQ(r["serverTime"].toString(), "2026-12-18T12:00:00Z");
      heads.push_back(r["myindex"].toString() + ":" + r["headpic"].toString());
    }
    // Index and head picture in one text. Configuration 3 gives the 8003 head and 9001 the head of
    // its own number, while 5 and 42 both come to the 8000 head, although 42 has no row.
    EXPECT_EQ(heads, (std::vector<std::string>{"0:card_head_8003_1.png", "1:card_head_8000_1.png",
                                               "2:card_head_9001_1.png", "3:card_head_8000_1.png"}));
    EXPECT_EQ(events()->mainView()->memList().size(), 4u);
    CEngine::exitModule(CModuleSpecialEvent::NAME);
    advance(600);
    EXPECT_EQ(stackSize(), stack) << "leaving pops the scene";
    EXPECT_FALSE(events()->mainView());
  }
}

// Each reply must end the entry with exactly one message box and leave nothing else behind: no
// fight request, no overlay, no pushed scene, no view and no loaded card art.
TEST_F(SpecialEventModuleTest, AListErrorLeavesAtOnceTellingWhyAndTheStackUnchanged) {
  // A success without its list (errcode 0 alone, an empty reply, a number for the list) has nothing to
  // show: a failure like a refusal, no empty screen.
  for (const char* reply : {R"({"errcode":500,"errmsg":"没有事件"})", R"({"errcode":201})", R"({"errcode":0})",
                            "{}", R"({"eventList":7,"cdcost":"x5","serverTime":"x1"})"}) {
    SCOPED_TRACE(reply);
    size_t stack = stackSize();
    session->sent.clear();
    enterWith(rt::Value(), rt::JSON::parse(reply));
    EXPECT_TRUE(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).empty());
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(events()->isEnter());
    // The server's text; else the connection text when nothing came back (201), the general text when
    // a reply did.
    const std::string r = reply;
    // The case is told by the reply's own text: one holding the server's words expects these, one
    // containing 201 the connection text, and the other three the general one.
    EXPECT_EQ(boxes(), std::vector<std::string>{r.find("没有事件") != std::string::npos ? "没有事件"
                                                : r.find("201") != std::string::npos  ? "连接服务器失败，请检查网络后重试。"
                                                                                       : "未知错误"});
    // Takes the boxes off the layer so that the next case counts only its own. Index 0 is removed
    // until none is left, since the rest move up.
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren();) layer->removeChildAt(0);
    EXPECT_EQ(stackSize(), stack);
    EXPECT_FALSE(events()->mainView());
    EXPECT_EQ(StarlingSwfManager::o()->count(CModuleSpecialEvent::GPU_LIBRARY), 0) << "the card art goes again";
  }
}

// The order of the steps matters: 50 ms get the list request out, the leave follows, and only then
// does a good reply arrive. It has to find the entry gone and build nothing.
TEST_F(SpecialEventModuleTest, AnEntryLeftWhileLoadingBuildsAndPushesNothingLater) {
  size_t stack = stackSize();
  CEngine::enterModule(CModuleSpecialEvent::NAME);
  advance(50);
  CEngine::exitModule(CModuleSpecialEvent::NAME);
  answer(CModuleSpecialEvent::LIST_ROUTE, fourEvents());
  advance(600);
  EXPECT_EQ(stackSize(), stack);
  EXPECT_FALSE(events()->mainView());
  EXPECT_FALSE(overlayUp());
  EXPECT_TRUE(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).empty());
  EXPECT_EQ(StarlingSwfManager::o()->count(CModuleSpecialEvent::GPU_LIBRARY), 0);
}

TEST_F(SpecialEventModuleTest, TheDramaPathPlaysFirstThenMarksTheEventAndPushes) {
  // The count of exits keeps running over both halves of the test, so 1 is expected after the
  // first and 2 after the second.
  auto account = recorded("CModuleBattleAccount");
  // Without a drama: the scene goes on at once and the result screen is left after the push.
  CEngine::enterModule("CModuleBattleAccount");
  enterWith(rt::Value(), fourEvents());
  EXPECT_EQ(routes(), (std::vector<std::string>{"getEventList", "getEvtFightInfo"}));
  EXPECT_EQ(account->exits, 1);
  CEngine::exitModule(CModuleSpecialEvent::NAME);
  advance(600);

  session->sent.clear();
  size_t stack = stackSize();
  CEngine::enterModule("CModuleBattleAccount");
  enterWith(rt::Value::object({{"dramaid", 901}, {"event_order_id", 7}}), fourEvents());
  ASSERT_EQ(dramas().size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(dramas().back()), R"({"dramaID":901})");
  EXPECT_EQ(stackSize(), stack) << "nothing is pushed before the drama ends";
  EXPECT_FALSE(events()->mainView()->visible());
  advance(DramaStandIn::standInMs() + 600);
  EXPECT_TRUE(events()->mainView()->visible());
  EXPECT_EQ(stackSize(), stack + 1);
  // The played mark goes out between the list and the fight information, which this path asks for
  // twice.
  EXPECT_EQ(routes(), (std::vector<std::string>{"getEventList", "playDrama", "getEvtFightInfo", "getEvtFightInfo"}));
  EXPECT_EQ(sentOn(CModuleSpecialEvent::PLAY_DRAMA_ROUTE), std::vector<std::string>{R"({"event_order_id":7})"});
  EXPECT_EQ(events()->getEventData(7)["drama_played"].toInt(), 1);
  EXPECT_EQ(account->exits, 2);
}

// The left arrow shows for an index above 0 and the right one for an index below count - 1: of
// three events, index 0 has only the right arrow, 1 has both and 2 has only the left.
TEST_F(SpecialEventModuleTest, SelectingShowsTheArrowsOfItsPlace) {
  struct Case {
    int count, index;
    bool left, right, asked;
  } cases[] = {{0, 0, false, false, false}, {1, 0, false, false, true}, {3, 0, false, true, true},
               {3, 1, true, true, true},    {3, 2, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " events, index " + std::to_string(c.index));
    session->sent.clear();
    enterWith(rt::Value::object({{"event_order_id", 5 + 2 * c.index}}), eventsOf(c.count));
    auto frame = events()->mainView();
    // An empty list still opens the frame, unlike a reply without a list, which fails the entry.
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->leftBtn()->visible(), c.left);
    EXPECT_EQ(frame->rightBtn()->visible(), c.right);
    EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).empty(), !c.asked);
    CEngine::exitModule(CModuleSpecialEvent::NAME);
    advance(600);
  }
}

// A killer needs both a fighter and no hit points left. With users 11 and 42 at 0 points the last
// one, 42, is looked up in memInfo and gives 乙; without users, or with 3 points left, the record
// has no killer key at all.
TEST_F(SpecialEventModuleTest, TheFightInformationGivesTheKillerAndPlaysAFirstDramaOnce) {
  struct Case {
    const char* info;
    const char* boss;  // the pending boss record
  } cases[] = {
      {R"({"errcode":0,"users":[11,42],"memInfo":{"11":{"nickname":"甲"},"42":{"nickname":"乙"}},"leftHp":0})",
       R"({"left_hp":0,"killer":"乙","myindex":0})"},
      {R"({"errcode":0,"users":[],"memInfo":{},"leftHp":0})", R"({"left_hp":0,"myindex":0})"},
      {R"({"errcode":0,"users":[11,42],"memInfo":{"42":{"nickname":"乙"}},"leftHp":3})", R"({"left_hp":3,"myindex":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    enterWith(rt::Value(), fourEvents());
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, c.info);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(bossOf(0), c.boss);
    EXPECT_EQ(fightOf(0)["myindex"].toInt(), 0);
    EXPECT_TRUE(events()->isEnter());
    CEngine::exitModule(CModuleSpecialEvent::NAME);
    advance(600);
  }

  // Whether the fight information starts a drama hangs on the record's drama_played: 0 plays it
  // and 1 does not. The second field is how many dramas the case adds.
  struct Played {
    const char* more;
    size_t dramas;
  } played[] = {{R"("drama_played":0)", 1}, {"", 0}, {R"("drama_played":"")", 1}, {R"("drama_played":1)", 0}};
  for (const auto& p : played) {
    SCOPED_TRACE(p.more);
    session->sent.clear();
    size_t before = dramas().size();
    enterWith(rt::Value(), listReply({record(5, 9001, p.more), record(7, 9002)}));
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, kFightInfo);
    EXPECT_EQ(dramas().size(), before + p.dramas);
    if (p.dramas) {
      EXPECT_EQ(rt::JSON::stringify(dramas().back()), R"({"dramaID":901})");
      // While the drama runs the frame is hidden. Once it is over the frame returns, and the one
      // request that marks event 5 as played has gone out.
      EXPECT_FALSE(events()->mainView()->visible());
      advance(DramaStandIn::standInMs() + 1);
      EXPECT_TRUE(events()->mainView()->visible());
      EXPECT_EQ(sentOn(CModuleSpecialEvent::PLAY_DRAMA_ROUTE), std::vector<std::string>{R"({"event_order_id":5})"});
    }
    // Selecting it again plays nothing more.
    events()->RUI(0);
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, kFightInfo);
    EXPECT_EQ(dramas().size(), before + p.dramas);
    CEngine::exitModule(CModuleSpecialEvent::NAME);
    advance(600);
  }
}

// Code 2002 asks the player with a dialog and shows no box; the other failures show one box, with
// the server's text if it sent one and the general text if not. In each case the module leaves and
// its scene comes off the stack.
TEST_F(SpecialEventModuleTest, AFightInformationErrorShowsItAndLeaves) {
  struct Case {
    const char* reply;
    std::vector<std::string> boxes;
    size_t questions;
  } cases[] = {{R"({"errcode":2002})", {}, 1},
               {R"({"errcode":500,"errmsg":"事件不存在"})", {"事件不存在"}, 0},
               // Information without its fighters and hit points (or with them of another type) fails too.
               {"{}", {"未知错误"}, 0},
               {R"({"errcode":0,"users":7,"memInfo":7,"leftHp":"x50"})",
                {"未知错误"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    size_t stack = stackSize();
    enterWith(rt::Value(), fourEvents());
    // Dialogs are counted as a difference, since those of an earlier case may still be listed.
    size_t questionsBefore = questions().size();
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, c.reply);
    advance(600);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(questions().size(), questionsBefore + c.questions);
    EXPECT_FALSE(events()->isEnter());
    EXPECT_EQ(stackSize(), stack);
    for (const auto& q : questions()) q->close();
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  }
}

// Two requests are out together: number 0 for index 0 from the entry and number 1 for index 1 from
// the turn. The later one is answered first, so a module that went by the current selection
// instead of the index it asked for would put the 30 of the last reply on index 1.
TEST_F(SpecialEventModuleTest, RepliesOutOfOrderApplyEachToTheIndexItWasAskedFor) {
  enterWith(rt::Value(), eventsOf(3));
  events()->starlingView()->turnRight();
  EXPECT_EQ(events()->starlingView()->getSelectIndex(), 1);
  ASSERT_EQ(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).size(), 2u);
  answerNth(CModuleSpecialEvent::FIGHT_INFO_ROUTE, 1, rt::JSON::parse(R"({"errcode":0,"users":[],"leftHp":40})"));
  EXPECT_EQ(fightOf(1)["myindex"].toInt(), 1);
  EXPECT_EQ(bossOf(1), R"({"left_hp":40,"myindex":1})");
  answerNth(CModuleSpecialEvent::FIGHT_INFO_ROUTE, 0, rt::JSON::parse(R"({"errcode":0,"users":[],"leftHp":30})"));
  EXPECT_EQ(fightOf(0)["myindex"].toInt(), 0);
  EXPECT_EQ(bossOf(0), R"({"left_hp":30,"myindex":0})");
  // The arrows turn the list only within its ends.
  events()->starlingView()->turnLeft();
  events()->starlingView()->turnLeft();
  events()->starlingView()->scrollTO(0);
  // Three in all: the entry, the turn to index 1 and the turn back to 0. The second turnLeft,
  // already at the end, and scrollTO to the page already selected ask for nothing.
  EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).size(), 3u);
}

TEST_F(SpecialEventModuleTest, FightRefusalsWithoutATextAreLoggedByRoute) {
  for (bool help : {false, true}) {
    SCOPED_TRACE(help);
    auto battle = recordModule("CModuleBattle");
    lines.clear();
    const char* route = help ? CModuleSpecialEvent::HELP_FIGHT_ROUTE : CModuleSpecialEvent::FIGHT_ROUTE;
    if (help)
      events()->helpFight(7, 55, 2841);
    else
      events()->fight(7);
    answer(route, R"({"errcode":500})");
    EXPECT_TRUE(battle->entered.empty());
    bool warned = false;
    // One line has to hold both the level and the route; found in two separate lines they do not
    // count.
    for (const auto& l : lines) warned |= l.find("[WARN]") != std::string::npos && l.find(route) != std::string::npos;
    EXPECT_TRUE(warned);
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  }
}

// An accepted fight enters the battle with type 9, a help fight like one's own. A refusal enters
// none and shows the server's text, which may be errmsg itself or an errmsg nested inside it.
TEST_F(SpecialEventModuleTest, FightsEnterTheEventBattleAndErrorsShowTheirText) {
  struct Case {
    bool help;
    const char* reply;
    std::vector<std::string> boxes;
    bool battle;
  } cases[] = {
      {false, R"({"errcode":0})", {}, true},
      {true, R"({"errcode":0})", {}, true},
      {false, R"({"errcode":500,"errmsg":{"errmsg":"内层的话"}})", {"内层的话"}, false},
      {false, R"({"errcode":500,"errmsg":"外层的话"})", {"外层的话"}, false},
      {true, R"({"errcode":500,"errmsg":"卡牌不可用"})", {"卡牌不可用"}, false},
      // An empty reply starts no battle: the server said nothing of one.
      {false, "{}", {"未知错误"}, false},
      {true, "{}", {"未知错误"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new recorder for each case: both accepted cases expect exactly one entry, which a shared
    // recorder would exceed in the second.
    auto battle = recordModule("CModuleBattle");
    session->sent.clear();
    if (c.help) {
      events()->helpFight(7, 55, 2841);
      EXPECT_EQ(sentOn(CModuleSpecialEvent::HELP_FIGHT_ROUTE),
                std::vector<std::string>{R"({"event_order_id":7,"card_order_id":55,"fuid":2841})"});
      EXPECT_TRUE(overlayUp());
      answer(CModuleSpecialEvent::HELP_FIGHT_ROUTE, c.reply);
    } else {
      events()->fight(7);
      EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_ROUTE), std::vector<std::string>{R"({"event_order_id":7})"});
      answer(CModuleSpecialEvent::FIGHT_ROUTE, c.reply);
    }
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_EQ(battle->entered.size(), c.battle ? 1u : 0u);
    if (c.battle) {
      EXPECT_EQ(rt::JSON::stringify(battle->entered[0]), R"({"battleType":9})");
    }
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  }
}

// The first call is still out when the second comes, so the second sends nothing. The refusal
// drops the callbacks instead of running or keeping them: after the third call succeeds the count
// is 1, not 2 or 3.
TEST_F(SpecialEventModuleTest, ACoolDownResetIsSentOnceWhileOutAndItsErrorKeepsTheCallbackBack) {
  int called = 0;
  events()->killCD([&] { ++called; });
  events()->killCD([&] { ++called; });
  EXPECT_EQ(sentOn(CModuleSpecialEvent::KILL_CD_ROUTE).size(), 1u);
  answer(CModuleSpecialEvent::KILL_CD_ROUTE, R"({"errcode":500,"errmsg":{"errmsg":"晶钻不足"}})");
  EXPECT_EQ(called, 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"晶钻不足"});
  // The refusal must end the waiting state as a success does, or this call would send nothing and
  // no later reset could get out.
  events()->killCD([&] { ++called; });
  answer(CModuleSpecialEvent::KILL_CD_ROUTE, R"({"errcode":0})");
  EXPECT_EQ(called, 1);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::KILL_CD_ROUTE).size(), 2u);
  // An empty reply ended no cool-down: told, no callback, a warning naming the route.
  for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  lines.clear();
  events()->killCD([&] { ++called; });
  answer(CModuleSpecialEvent::KILL_CD_ROUTE, "{}");
  EXPECT_EQ(called, 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
  EXPECT_TRUE(warnedNaming(CModuleSpecialEvent::KILL_CD_ROUTE));
}

// Runs without entering the module: checkEvents asks on the same list route, and the reply only
// moves the home's entrance. A count above 0 shows the first record, here id 5, a count of 0 hides
// the entrance, and an error leaves it as it was.
TEST_F(SpecialEventModuleTest, TheHomeEntranceFollowsTheUncompletedCount) {
  auto home = std::make_shared<RecordingHome>();
  // The fixture has already registered a recorder under this name, so that one goes first and the
  // lookup finds this home instead.
  CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleMainSceneStarling"));
  CEngine::sharedEngine()->moduleManager()->register_(rt::Value(home));
  struct Case {
    const char* more;
    std::vector<std::string> calls;
  } cases[] = {{R"("uncompleteNum":2)", {"show 5"}}, {R"("uncompleteNum":0)", {"hide"}}, {R"("errcode":500)", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.more);
    home->calls.clear();
    events()->checkEvents();
    rt::Value reply = fourEvents();
    // The case's text becomes an object whose keys replace those of the four-event reply: an
    // uncompleteNum of 2 takes the place of the 1 that listReply writes.
    rt::Value more = rt::JSON::parse(std::string("{") + c.more + "}");
    for (const auto& k : more.keys()) reply.set(k, more[k]);
    answer(CModuleSpecialEvent::LIST_ROUTE, reply);
    EXPECT_EQ(home->calls, c.calls);
    EXPECT_TRUE(events()->eventList().empty()) << "the entrance check keeps no list";
  }
}

// Order ids are compared by value and not by type: with 7 selected, a push for 9 does nothing and
// a push for the text "7" reloads. The reload has to find 7 again at index 1 instead of falling
// back to the first event.
TEST_F(SpecialEventModuleTest, AnUpdateOfTheSelectedEventReloadsTheListKeepingItSelected) {
  enterWith(rt::Value::object({{"event_order_id", 7}}), fourEvents());
  answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, kFightInfo);
  session->sent.clear();
  session->push(CModuleSpecialEvent::PUSH_UPDATE, rt::JSON::parse(R"({"data":{"event_order_id":9}})"));
  advance(1);
  EXPECT_TRUE(sentOn(CModuleSpecialEvent::LIST_ROUTE).empty()) << "another event's update is ignored";
  session->push(CModuleSpecialEvent::PUSH_UPDATE, rt::JSON::parse(R"({"data":{"event_order_id":"7"}})"));
  advance(1);
  ASSERT_EQ(sentOn(CModuleSpecialEvent::LIST_ROUTE).size(), 1u);
  EXPECT_FALSE(overlayUp()) << "the reload goes without the overlay";
  // The added nextCoolDownTime comes after the -1 that listReply writes, and the later key has to
  // win. It lies two minutes after the reply's server time of 12:00:00, so a cool-down is running.
  answer(CModuleSpecialEvent::LIST_ROUTE, fourEvents(R"("nextCoolDownTime":"2026-12-18T12:02:00Z")"));
  EXPECT_EQ(events()->starlingView()->getSelectIndex(), 1);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).back(), R"({"event_order_id":7})");
  EXPECT_TRUE(events()->isCDing());
  // After leaving, pushes change nothing.
  CEngine::exitModule(CModuleSpecialEvent::NAME);
  advance(600);
  session->sent.clear();
  session->push(CModuleSpecialEvent::PUSH_UPDATE, rt::JSON::parse(R"({"data":{"event_order_id":7}})"));
  session->push(CModuleSpecialEvent::PUSH_COMPLETE, rt::JSON::parse(R"({"msg":"x","data":{}})"));
  advance(1);
  EXPECT_TRUE(session->sent.empty());
}

// The push stores the completion and asks for the list; the award itself waits for showComplete.
// evtCmp is the state between the two: true after the push, false once the award has opened.
TEST_F(SpecialEventModuleTest, ACompletionOpensTheAwardOnceAfterTheBattle) {
  enterWith(rt::Value(), fourEvents());
  answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, kFightInfo);
  auto award = RegisteredModules::module<AwardStandIn>("CModuleSpecialEventAward");
  ASSERT_TRUE(award);
  events()->showComplete();
  EXPECT_TRUE(award->entries().empty()) << "nothing waits yet";
  session->sent.clear();
  session->push(CModuleSpecialEvent::PUSH_COMPLETE,
                rt::JSON::parse(R"({"msg":"恭喜完成","data":{"card":{"2001":2},"diamond":50,"coin":0}})"));
  advance(1);
  ASSERT_EQ(sentOn(CModuleSpecialEvent::LIST_ROUTE).size(), 1u);
  answer(CModuleSpecialEvent::LIST_ROUTE, listReply({record(5, 3)}, R"("cdcost":99)"));
  EXPECT_EQ(events()->mainView()->memList().size(), 1u) << "the strip shows the new list";
  EXPECT_EQ(events()->starlingView()->pageCount(), 4) << "the card list waits";
  EXPECT_EQ(events()->cdcost(), 20) << "the price is not taken from this reply";
  EXPECT_TRUE(events()->evtCmp());
  // The first of the two calls uses the completion up, so the second must find nothing to open.
  events()->showComplete();
  events()->showComplete();
  EXPECT_EQ(award->entries().size(), 1u);
  EXPECT_FALSE(events()->evtCmp());
}

// A card gives one item per copy, so a count of 2 for 2001 makes two items, while a currency gives
// one item holding its amount. Amounts of zero or below give none, even when sent as text. The
// order is the function's own: ldticket stands first in the second reward but is listed after
// fragment, under the name ticket.
TEST_F(SpecialEventModuleTest, TheAwardItemsFollowTheRewardInOrderAndAreBounded) {
  struct Case {
    const char* data;
    const char* items;
  } cases[] = {
      {R"({"card":{"2001":2},"diamond":50,"coin":0})",
       R"([{"name":"cardid","value":"2001"},{"name":"cardid","value":"2001"},{"name":"diamond","value":50}])"},
      {R"({"ldticket":3,"fragment":2,"coin":7})",
       R"([{"name":"fragment","value":2},{"name":"ticket","value":3},{"name":"coin","value":7}])"},
      {R"({"card":{"2002":-1},"diamond":"0"})", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(rt::JSON::stringify(CModuleSpecialEvent::rewardItems(rt::JSON::parse(c.data))), c.items);
  }
  // 10000 copies and the diamond would make 10001 items; the limit holds the array at 100, and the
  // cut is logged.
  rt::Value many = CModuleSpecialEvent::rewardItems(rt::JSON::parse(R"({"card":{"2001":10000},"diamond":5})"));
  EXPECT_EQ(many.size(), CModuleSpecialEvent::kMaxRewardItems);
  EXPECT_TRUE(mentions("cut to 100 items"));
}

// The listener has to live as long as the module, not as long as one visit. The last count is
// exactly 1: 0 would mean that leaving took the listener away, 2 that entering added another.
TEST_F(SpecialEventModuleTest, EveryBattleBackAsksForANewEventEvenAfterLeaving) {
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_BATTLE_END_BACK);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::TRIGGER_ROUTE).size(), 1u);
  // The home screen's trigger after a reconnection reaches the module too.
  HomeNeighbours::service().trigerFromClient();
  EXPECT_EQ(sentOn(CModuleSpecialEvent::TRIGGER_ROUTE).size(), 2u);
  session->sent.clear();
  enterWith(rt::Value(), fourEvents());
  CEngine::exitModule(CModuleSpecialEvent::NAME);
  advance(600);
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_BATTLE_END_BACK);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::TRIGGER_ROUTE).size(), 1u);
}

}  // namespace
