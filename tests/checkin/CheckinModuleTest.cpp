// The check-in module: the state that shows the map, the after-check-in chain, the new-activity notice
// and reconnections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckinFixture.h"

namespace {

using Events = std::vector<std::string>;

// Each test enters the module, answers its requests by hand and compares the order of the noted
// steps. checkinEvents() is one shared list that outlives an entry, so a test with several cases
// clears it before each of them.
class CheckinModuleTest : public CheckinTest {
 protected:
  // Enters with params and answers the state request.
  void enter(const rt::Value& params, const rt::Value& reply) {
    // Requests of an earlier entry are dropped first, so that the count of one below speaks for
    // this entry alone.
    session->sent.clear();
    CEngine::enterModule(CModuleCheckin::NAME, params);
    advance(10);
    ASSERT_EQ(requestsTo(*session, CModuleCheckin::ROUTE_STATE).size(), 1u);
    // A failed ASSERT returns from this helper only; the calling test runs on and fails at its own
    // checks.
    ASSERT_TRUE(answer(CModuleCheckin::ROUTE_STATE, reply));
    advance(10);
  }
  // Answers the new-activity query, noting it.
  bool answerActivity(const char* json) {
    // Noted before the reply goes out, so "activity" stands ahead of whatever the reply sets off,
    // such as "callback".
    checkinEvents().push_back("activity");
    return answer(CModuleCheckin::ROUTE_ACTIVITY, json);
  }
  static std::shared_ptr<fl::DisplayObject> notice() { return GuideManager::inst()->getGuideAsset("guide5"); }
  // The asset may exist without being on the stage, so it counts as shown only while the current
  // scene's above layer is its parent.
  static bool noticeShown() {
    auto n = notice();
    return n && n->parent() == VUXDirector::o()->currentFlashScene()->aboveLayer().get();
  }
  // Lets 500 ms pass, then taps the middle of the notice in stage coordinates: bounds of x 100 and
  // width 200 give a tap at x 200.
  void tapNotice() {
    advance(500);
    auto n = notice();
    const auto r = n->getBounds(fl::Stage::main().get());
    tapAt(r.x + r.width / 2, r.y + r.height / 2);
    advance(10);
  }
};

// The code must be the number 200: the text "200" is treated like 201 or 0, where no map is shown
// and the chain starts at once.
TEST_F(CheckinModuleTest, OnlyAStateOfTheNumber200ShowsTheMap) {
  struct Case {
    const char* what;
    rt::Value code;
    bool shown;
  } cases[] = {{"200", 200, true}, {"201", 201, false}, {"0", 0, false}, {"the text 200", "200", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    checkinEvents().clear();
    enter(rt::Value::object({{"callback", noting()}}), state(c.code, 3, april(1)));
    EXPECT_EQ(entered(CModuleCheckin::NAME), c.shown);
    EXPECT_EQ(bool(checkin()->view()), c.shown);
    if (c.shown) {
      EXPECT_EQ(checkin()->view()->parent(), base->aboveLayer().get());
      EXPECT_TRUE(checkinEvents().empty()) << "the chain waits for the map";
      // Leaving the module starts the chain the map held back; only then is there an activity
      // query for answerActivity to answer below.
      CEngine::exitModule(CModuleCheckin::NAME);
      base->aboveLayer()->removeChildren();
    } else {
      EXPECT_EQ(checkinEvents(), Events{"requireTasks"});
      EXPECT_EQ(requestsTo(*session, CModuleCheckin::ROUTE_ACTIVITY).size(), 1u);
    }
    // Status 1 brings no notice, so the callback follows without a tap.
    ASSERT_TRUE(answerActivity(R"({"status": 1})"));
    EXPECT_EQ(checkinEvents(), (Events{"requireTasks", "activity", "callback"}));
  }
}

// The event lists show where the chain stops or skips: an open board runs nothing, and tasks
// already shown leave out the query but still reach the callback.
TEST_F(CheckinModuleTest, TheChainRunsTasksThenTheQueryThenTheCallback) {
  struct Case {
    const char* what;
    bool board, shown, newTask, badge;
    Events events;
  } cases[] = {
      {"board open", true, false, false, false, {}},
      {"tasks shown this run", false, true, true, true, {"requireTasks", "callback"}},
      {"no new task", false, false, false, false, {"requireTasks", "activity", "callback"}},
      {"new tasks", false, false, true, true, {"requireTasks", "showCurrentTaskFromLocal", "activity", "callback"}},
      // The new-task dialog showed them already: the badge stays set, but nothing waits to be shown.
      {"new tasks already shown", false, false, false, true, {"requireTasks", "activity", "callback"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    checkinEvents().clear();
    // These are statics that keep their values between cases, so each row sets all four of them.
    CBoardFlags::inBoard = c.board;
    IDailyTaskStarter::isTaskShowed = c.shown;
    CheckinTaskStandIn::newTask = c.newTask;
    CheckinTaskStandIn::badge = c.badge;
    enter(rt::Value::object({{"callback", noting()}}), state(201, 3, april(1)));
    EXPECT_FALSE(entered(CModuleCheckin::NAME));
    // The first two rows send no query, and answering regardless would add an "activity" event
    // they must not have.
    if (!requestsTo(*session, CModuleCheckin::ROUTE_ACTIVITY).empty()) answerActivity(R"({"status": 1})");
    EXPECT_EQ(checkinEvents(), c.events);
  }
}

// A notice needs a numeric status 0, no errcode at all (even 0 rules it out) and a msg that is not
// empty, even where htmlMsg has text.
TEST_F(CheckinModuleTest, TheNoticeShowsOnlyForStatus0WithAMessage) {
  struct Case {
    const char* what;
    const char* reply;
    const char* html;  // the notice's text, or null for no notice
  } cases[] = {
      {"status 0", R"({"status": 0, "msg": "Hello"})", "Hello"},
      {"status as text", R"({"status": "0", "msg": "Hello"})", nullptr},
      {"an errcode", R"({"errcode": 0, "status": 0, "msg": "Hello"})", nullptr},
      {"an empty msg", R"({"status": 0, "msg": "", "htmlMsg": "<b>x</b>"})", nullptr},
      {"htmlMsg preferred", R"({"status": 0, "msg": "plain", "htmlMsg": "<b>bold</b>"})", "bold"},
      {"msg with markup stays text", R"({"status": 0, "msg": "a <b>b</b> & c"})", "a <b>b</b> & c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    checkinEvents().clear();
    enter(rt::Value::object({{"callback", noting()}}), state(201, 3, april(1)));
    ASSERT_TRUE(answerActivity(c.reply));
    ASSERT_EQ(noticeShown(), c.html != nullptr);
    if (c.html) {
      auto clip = std::dynamic_pointer_cast<fl::MovieClip>(notice());
      ASSERT_TRUE(clip) << notice()->classInfo().name();
      ASSERT_TRUE(clip->getChild<fl::TextField>("msg"));
      EXPECT_EQ(clip->currentFrame(), 20);
      // The field's text comes back without tags when it was set from htmlMsg, so "<b>bold</b>"
      // reads "bold", while tags in msg stay as characters.
      EXPECT_EQ(clip->getChild<fl::TextField>("msg")->text(), c.html);
      EXPECT_EQ(checkinEvents(), (Events{"requireTasks", "activity"})) << "the callback waits for the tap";
      tapNotice();
      EXPECT_FALSE(noticeShown());
    }
    // With or without a notice, the chain ends in exactly one callback.
    EXPECT_EQ(checkinEvents(), (Events{"requireTasks", "activity", "callback"}));
  }
}

// Covers both sides of requestFailed: after a failed state request a reconnection sends the query
// and the state request, after a good one the query alone.
TEST_F(CheckinModuleTest, AReconnectionAsksWithoutANoticeAndReentersOnlyAfterAFailure) {
  // A failed state request: the module stays entered and runs no chain.
  enter(rt::Value::object({{"callback", noting("first")}}), rt::JSON::parse(R"({"errcode": 0})"));
  EXPECT_TRUE(entered(CModuleCheckin::NAME));
  EXPECT_TRUE(checkin()->requestFailed());
  EXPECT_TRUE(checkinEvents().empty());
  session->sent.clear();
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer);
  advance(10);
  EXPECT_EQ(requestsTo(*session, CModuleCheckin::ROUTE_ACTIVITY).size(), 1u);
  ASSERT_EQ(requestsTo(*session, CModuleCheckin::ROUTE_STATE).size(), 1u) << "entered again";
  // The same reply shows a notice on a normal entry; here the query came from the reconnection, so
  // nothing may appear.
  ASSERT_TRUE(answer(CModuleCheckin::ROUTE_ACTIVITY, R"({"status": 0, "msg": "Hello"})"));
  EXPECT_FALSE(noticeShown());
  // The entry without parameters keeps the earlier callback.
  ASSERT_TRUE(answer(CModuleCheckin::ROUTE_STATE, state(201, 3, april(1))));
  advance(10);
  ASSERT_TRUE(answerActivity(R"({"status": 1})"));
  // "activity" stands here once because the reconnection's own query was answered through
  // answer(), which notes nothing.
  EXPECT_EQ(checkinEvents(), (Events{"requireTasks", "activity", "first"}));
  // After a success a reconnection only asks.
  session->sent.clear();
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer);
  advance(10);
  EXPECT_EQ(requestsTo(*session, CModuleCheckin::ROUTE_ACTIVITY).size(), 1u);
  EXPECT_TRUE(requestsTo(*session, CModuleCheckin::ROUTE_STATE).empty());
}

}  // namespace
