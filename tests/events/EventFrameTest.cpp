// The special-event screen frame: the cool-down countdown from the server's times, its reset for
// diamonds (a refusal keeps it running, a second confirm while the reset is out sends nothing more),
// and the close button.
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "common/HeadImageLoader.h"
#include "events/SpecialEvtMemItem.h"
#include "kernel/TaskTimer.h"
#include "ui/CReuseScrollGrid.h"

namespace {

// Checks the frame around the event list: the cool-down, its reset, the strip of events, the rules
// and the close button. The list reply carries the cool-down end, the frame counts down from it as
// advance() moves the clock, and taps on its buttons reach the module, whose requests the tests
// answer by route. The frame belongs to the module's current entry, so a test that loops over
// cases exits the module before it enters again.
class EventFrameTest : public EventsTest {
 protected:
  // The time is set as a value rather than spliced in as text, because it can be the number -1 as
  // well as a date string.
  void enterCooling(const rt::Value& nextCD) {
    rt::Value reply = listReply({record(5, 9001)});
    reply.set("nextCoolDownTime", nextCD);
    enterWith(rt::Value(), reply);
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, R"({"errcode":0,"users":[],"memInfo":{},"leftHp":50})");
  }
  std::shared_ptr<SpecialEvtView> frame() { return events()->mainView(); }
};

TEST_F(EventFrameTest, TheCoolDownCountsFromTheServerTimeAndEndsWithDashes) {
  // With the server at 12:00:00, an end at that very moment or earlier is no cool-down, and
  // neither is -1. 12:02:00 gives 00:02:00, and the end four days, four hours and one second away
  // gives 100:00:01. The last row starts cooling and is over one second later.
  struct Case {
    rt::Value nextCD;
    bool cooling;
    const char* first;
    const char* second;  // a second later
  } cases[] = {
      {rt::Value(-1), false, "--:--:--", "--:--:--"},
      {rt::Value("2026-12-18T12:00:00Z"), false, "--:--:--", "--:--:--"},
      {rt::Value("2026-12-18T11:00:00Z"), false, "--:--:--", "--:--:--"},
      {rt::Value("2026-12-18T12:02:00Z"), true, "00:02:00", "00:01:59"},
      {rt::Value("2026-12-22T16:00:01Z"), true, "100:00:01", "100:00:00"},
      {rt::Value("2026-12-18T12:00:01Z"), true, "00:00:01", "--:--:--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nextCD.toString());
    enterCooling(c.nextCD);
    ASSERT_TRUE(frame());
    EXPECT_EQ(frame()->timeText(), c.first);
    EXPECT_EQ(frame()->isCDing, c.cooling);
    EXPECT_EQ(frame()->resetBtn()->visible(), c.cooling);
    advance(1000);
    EXPECT_EQ(frame()->timeText(), c.second);
    // Dashes in the second column mean the cool-down is over by then, so the flag and the reset
    // button must have gone with it.
    bool stillCooling = std::string(c.second) != "--:--:--";
    EXPECT_EQ(frame()->isCDing, stillCooling);
    EXPECT_EQ(frame()->resetBtn()->visible(), stillCooling);
    auto timer = frame()->cdTimer();
    CEngine::exitModule(CModuleSpecialEvent::NAME);
    advance(600);
    EXPECT_FALSE(timer->running()) << "the countdown goes with its frame";
  }
}

TEST_F(EventFrameTest, AResetAsksThePriceAndARefusalKeepsTheCountdown) {
  enterCooling(rt::Value("2026-12-18T12:02:00Z"));
  session->sent.clear();
  tapOn(frame()->resetBtn());
  auto asked = questions();
  ASSERT_EQ(asked.size(), 1u);
  auto text = asked[0]->content()->getChild<fl::TextField>("msg");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "确定要花费20晶钻，取消冷却时间吗？");
  // The tap on the reset button only asks; this confirm sends the request, which stays unanswered
  // until after the direct killCD() call.
  tapOn(asked[0]->confirmBtn());
  // A second confirm while the reset is out sends nothing more.
  events()->killCD(nullptr);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::KILL_CD_ROUTE).size(), 1u);
  answer(CModuleSpecialEvent::KILL_CD_ROUTE, R"({"errcode":2002,"errmsg":"晶钻不足"})");
  EXPECT_EQ(boxes(), std::vector<std::string>{"晶钻不足"});
  EXPECT_TRUE(frame()->isCDing);
  advance(1000);
  // Two minutes less the one second just passed: the refusal neither stopped the countdown nor
  // started it afresh.
  EXPECT_EQ(frame()->timeText(), "00:01:59");
  // Clears the refusal's box before the second try. The rule panel sits on the same layer and goes
  // too, which this test does not need.
  for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  tapOn(frame()->resetBtn());
  tapOn(questions().back()->confirmBtn());
  // That this second request can be sent and answered shows that the refusal lets a new reset
  // through.
  answer(CModuleSpecialEvent::KILL_CD_ROUTE, R"({"errcode":0})");
  EXPECT_EQ(frame()->timeText(), "--:--:--");
  EXPECT_FALSE(frame()->isCDing);
  EXPECT_FALSE(frame()->resetBtn()->visible());
}

TEST_F(EventFrameTest, TheCloseButtonLeavesAndPopsTheScene) {
  // Taken before entering, so the test does not depend on how many scenes are already on the
  // stack.
  size_t stack = stackSize();
  enterCooling(rt::Value(-1));
  EXPECT_EQ(stackSize(), stack + 1);
  tapOn(frame()->closeBtn());
  advance(600);
  EXPECT_FALSE(events()->isEnter());
  EXPECT_EQ(stackSize(), stack);
}

TEST_F(EventFrameTest, TheStripShowsEachEventsStateAndATapTurnsTheList) {
  rt::Value reply = listReply({record(5, 9001, R"("boss_left_hp":0)"),
                               record(7, 9002, R"("event_expired":"2026-12-18T11:00:00Z")"), record(9, 5)});
  enterWith(rt::Value(), reply);
  answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, kFightInfo);
  advance(50);
  std::vector<std::shared_ptr<SpecialEvtMemItem>> rows;
  // Grid units that hold no record are left out, so rows has one entry per event.
  for (const auto& u : frame()->memGrid()->units())
    if (auto row = std::dynamic_pointer_cast<SpecialEvtMemItem>(u); row && row->data().isObject()) rows.push_back(row);
  // The loop below indexes expected by row, so the counts must match first.
  ASSERT_EQ(rows.size(), 3u);
  // No hit points left and a past expiry give the same text and colour. The mark does not follow
  // that state: it shows for configuration 9001, which has an element, and not for the ended event
  // of 9002.
  struct Expect {
    const char* text;
    uint32_t colour;
    bool mark;
  } expected[] = {{"已结束", 0xF10F00, true}, {"已结束", 0xF10F00, false}, {"LV3", 0xFFFFFF, false}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->levelTxt()->text(), expected[i].text);
    EXPECT_EQ(rows[i]->levelTxt()->getTextFormat().color.value_or(0), expected[i].colour);
    EXPECT_EQ(rows[i]->typeImg()->visible(), expected[i].mark);
    EXPECT_EQ(rows[i]->headPic()->x(), 14.5);
  }
  session->sent.clear();
  tapOn(rows[2]);
  EXPECT_EQ(events()->starlingView()->getSelectIndex(), 2);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE), std::vector<std::string>{R"({"event_order_id":9})"});
  // A record without a configuration keeps the row's element mark.
  rows[0]->setData(rt::JSON::parse(record(11, 42)));
  rows[0]->doRefreshData();
  EXPECT_TRUE(rows[0]->typeImg()->visible());
}

TEST_F(EventFrameTest, TheRulesShowOverEverySceneAndGoWithTheScreen) {
  enterCooling(rt::Value(-1));
  auto panel = frame()->rulePanel();
  ASSERT_TRUE(panel);
  // The panel hangs on the root's layer and not in the frame's scene, so popping the scene does
  // not remove it; leaving has to take it off, as checked at the end.
  EXPECT_EQ(panel->parent(), VFlashRootNode::o()->aboveLayer().get());
  EXPECT_FALSE(panel->visible());
  tapOn(frame()->ruleBtn());
  EXPECT_TRUE(panel->visible());
  tapOn(panel->getChild<fl::DisplayObject>("okBtn"));
  EXPECT_FALSE(panel->visible());
  CEngine::exitModule(CModuleSpecialEvent::NAME);
  advance(600);
  EXPECT_FALSE(panel->parent());
}

}  // namespace
