// The special-event screen frame: the cool-down countdown from the server's times, its reset for
// diamonds (a refusal keeps it running, a second confirm while the reset is out sends nothing more),
// and the close button.
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "quests/TaskTimer.h"

namespace {

class EventFrameTest : public EventsTest {
 protected:
  void enterCooling(const rt::Value& nextCD) {
    rt::Value reply = listReply({record(5, 9001)});
    reply.set("nextCoolDownTime", nextCD);
    enterWith(rt::Value(), reply);
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, R"({"errcode":0,"users":[],"memInfo":{},"leftHp":50})");
  }
  std::shared_ptr<SpecialEvtView> frame() { return events()->mainView(); }
};

TEST_F(EventFrameTest, TheCoolDownCountsFromTheServerTimeAndEndsWithDashes) {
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
  tapOn(asked[0]->confirmBtn());
  // A second confirm while the reset is out sends nothing more.
  events()->killCD(nullptr);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::KILL_CD_ROUTE).size(), 1u);
  answer(CModuleSpecialEvent::KILL_CD_ROUTE, R"({"errcode":2002,"errmsg":"晶钻不足"})");
  EXPECT_EQ(boxes(), std::vector<std::string>{"晶钻不足"});
  EXPECT_TRUE(frame()->isCDing);
  advance(1000);
  EXPECT_EQ(frame()->timeText(), "00:01:59");
  for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  tapOn(frame()->resetBtn());
  tapOn(questions().back()->confirmBtn());
  answer(CModuleSpecialEvent::KILL_CD_ROUTE, R"({"errcode":0})");
  EXPECT_EQ(frame()->timeText(), "--:--:--");
  EXPECT_FALSE(frame()->isCDing);
  EXPECT_FALSE(frame()->resetBtn()->visible());
}

TEST_F(EventFrameTest, TheCloseButtonLeavesAndPopsTheScene) {
  size_t stack = stackSize();
  enterCooling(rt::Value(-1));
  EXPECT_EQ(stackSize(), stack + 1);
  tapOn(frame()->closeBtn());
  advance(600);
  EXPECT_FALSE(events()->isEnter());
  EXPECT_EQ(stackSize(), stack);
}

}  // namespace
