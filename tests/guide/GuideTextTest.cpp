// The guides' speech bubble and scrolling introduction, on the manual clock.
#include <algorithm>
#include <string>

#include "kernel/CEventBus.h"

#include "GuideFixture.h"
#include "guide/DramaDialogView6.h"
#include "guide/TextIntroduceView.h"

namespace {

// Drives the guide's speech bubble, scrolling introduction and dialogue panel, and reads the
// results back from the display objects. A test shows a text, moves the manual clock with run or
// taps a stage point, then checks position, visibility and how often the callback ran. Texts of a
// known number of lines come from lines(): the 16-line one is taller than the introduction's
// window, so it scrolls, while a single short sentence does not. Times passed to run add up within
// a test, so each check depends on the runs before it.
class GuideTextTest : public GuideTest {
 protected:
  // Runs frames for ms of loop time.
  void run(double ms) {
    // The last step is cut to what remains, so run(500) advances 500 ms and not 15 or 16 whole
    // frames. The 1e-9 slack stops rounding in the sum from adding an extra, almost empty frame.
    for (double t = 0; t < ms - 1e-9; t += 1000.0 / 30) advance(std::min(1000.0 / 30, ms - t));
  }
  // n short lines joined by sep.
  static std::string lines(int n, const char* sep = "\n") {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? sep : "") + std::string("line ") + std::to_string(i + 1);
    return s;
  }
  TextIntroduceView& intro() { return *GuideProbe::guides().textIntroduceView(); }
};

TEST_F(GuideTextTest, TheBubblesBackgroundFollowsTheTextsHeight) {
  auto& bubble = GuideProbe::bubble(false);
  ASSERT_TRUE(bubble.background());
  const double builtBg = bubble.builtBackgroundHeight(), builtText = bubble.builtTextHeight();
  EXPECT_EQ(builtBg, 120);
  EXPECT_EQ(builtText, 40);
  // Short, tall, short again: the height must come from the built sizes each time and not pile up.
  // A text 70 high gives 120 + 70 - 40 = 150.
  for (const std::string& text : {lines(1), lines(3), lines(1)}) {
    GuideProbe::guides().popGuideAlert(text, nullptr, 0, 250);
    EXPECT_DOUBLE_EQ(bubble.background()->height(), builtBg + bubble.contentTxt()->height() - builtText) << text;
    // Breaks go in as \n and read back as \r, the text field's own line break.
    EXPECT_EQ(GuideProbe::bubbleText(false), lines(text == lines(1) ? 1 : 3, "\r"));
  }
  GuideProbe::guides().popGuideAlert(lines(1));
  double shortBg = bubble.background()->height();
  GuideProbe::guides().popGuideAlert(lines(3));
  EXPECT_GT(bubble.background()->height(), shortBg);
  GuideProbe::guides().popGuideAlert(lines(1));
  EXPECT_DOUBLE_EQ(bubble.background()->height(), shortBg) << "back to the short text's height";
}

TEST_F(GuideTextTest, TheBubbleIsCentredWhereACoordinateIsZero) {
  auto& bubble = GuideProbe::bubble(false);
  GuideProbe::guides().popGuideAlert("hello", nullptr, 0, 250);
  EXPECT_DOUBLE_EQ(bubble.ui()->x(), (960 - bubble.background()->width()) / 2);
  EXPECT_DOUBLE_EQ(bubble.ui()->y(), 250);
  // Each axis is decided alone: here x is kept at 30 and only y is centred. A background 100 high
  // would sit at (640 - 100) / 2 = 270.
  GuideProbe::guides().popGuideAlert("hello", nullptr, 30, 0);
  EXPECT_DOUBLE_EQ(bubble.ui()->x(), 30);
  EXPECT_DOUBLE_EQ(bubble.ui()->y(), (640 - bubble.background()->height()) / 2);
}

TEST_F(GuideTextTest, AMaskedBubbleHidesAndCallsBackOnAPressAnywhere) {
  int calls = 0;
  GuideProbe::guides().popGuideAlert("press anywhere", [&] { ++calls; });
  ASSERT_TRUE(GuideProbe::bubbleShown(false));
  tapAt(20, 600);  // far from the window
  EXPECT_FALSE(GuideProbe::bubbleShown(false));
  EXPECT_EQ(calls, 1);
  // The press that closes the bubble is used up by it and does not reach the button below.
  EXPECT_EQ(pressesBelow, 0);
  tapAt(20, 600);
  EXPECT_EQ(calls, 1) << "hidden: the next press goes below";
  EXPECT_EQ(pressesBelow, 1);
}

TEST_F(GuideTextTest, ATextThatFitsNeverScrollsNorCallsBack) {
  int calls = 0;
  GuideProbe::guides().showIntroduce("a short introduction", [&] { ++calls; }, true);
  EXPECT_TRUE(intro().visible());
  // Longer than a tall text's whole course of about 19 s, so a scroll or a callback would have
  // shown by now.
  run(30000);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(intro().visible());
  EXPECT_DOUBLE_EQ(intro().introduce()->y(), TextIntroduceView::TEXT_Y);
  // Without a scroll nothing ends the introduction by itself; it stays up until it is stopped.
  GuideProbe::guides().stopIntroduce();
  EXPECT_FALSE(intro().visible());
}

TEST_F(GuideTextTest, ATallTextScrollsLinearlyThenPausesHidesAndCallsBackOnce) {
  int calls = 0;
  GuideProbe::guides().showIntroduce(lines(16), [&] { ++calls; });
  // The part of the text that does not fit is also the distance it travels.
  const double overflow = intro().introduce()->height() - TextIntroduceView::WINDOW_HEIGHT;
  ASSERT_GT(overflow, 50);
  const double y0 = TextIntroduceView::TEXT_Y;
  EXPECT_EQ(intro().introduce()->mask(), intro().window());
  run(1000);
  EXPECT_NEAR(intro().introduce()->y(), y0, 1e-9) << "nothing moves in the first second";
  // At 8.5 s, 7.5 s of scrolling have passed and half the way is done, so the full scroll takes 15
  // s. The tolerance of overflow / 50 equals 300 ms of movement.
  run(7500);
  EXPECT_NEAR(intro().introduce()->y(), y0 - overflow / 2, overflow / 50);
  run(7600);  // the scroll starts on the frame after the first second
  EXPECT_NEAR(intro().introduce()->y(), y0 - overflow, 1e-6);
  // The clock is at 18.9 s: 1 s of waiting, 15 s of scrolling and nearly all of the 3 s pause. The
  // next 300 ms cross its end.
  run(2800);
  EXPECT_EQ(calls, 0) << "the 3 s pause";
  EXPECT_TRUE(intro().visible());
  run(300);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(intro().visible());
  run(20000);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(intro().introduce()->y(), y0 - overflow, 1e-6) << "the text stays where it ended";
}

TEST_F(GuideTextTest, StopEndsTheIntroductionAtAnyStepWithoutItsCallback) {
  struct Case {
    const char* when;
    double stopAt;  // ms after start
  };
  // With scrolling from about 1 s to 16 s and the pause until about 19 s, these times fall one in
  // each step.
  const Case cases[] = {{"in the first second", 500}, {"while scrolling", 8000}, {"in the end pause", 17500}};
  for (const auto& c : cases) {
    int calls = 0;
    GuideProbe::guides().showIntroduce(lines(16), [&] { ++calls; });
    run(c.stopAt);
    GuideProbe::guides().stopIntroduce();
    EXPECT_FALSE(intro().visible()) << c.when;
    // Outlasts whatever was left of the course, so a step still running after the stop would call
    // back here.
    run(25000);
    EXPECT_EQ(calls, 0) << c.when;
    EXPECT_FALSE(intro().visible()) << c.when;
  }
}

TEST_F(GuideTextTest, ThePanelTakesLineBreaksFromBackslashNAndAClickSendsNext) {
  auto panel = std::make_shared<DramaDialogView6>();
  int nexts = 0;
  gpu::EventListener onNext = [&](gpu::Event&) { ++nexts; };
  CEventBus::sharedBus()->addEventListener(DramaEvents::DIALOG_NEXT, onNext);
  // The C++ literal holds a backslash and the letter n, two characters, not a line feed; the panel
  // turns the pair into \r.
  panel->setInfo(rt::Value::object({{"text", "one\\ntwo"}}));
  EXPECT_EQ(panel->contentTxt()->text(), "one\rtwo");
  VFlashRootNode::o()->topLayer()->addChild(panel);
  panel->show();
  tapAt(480, 300);  // on the panel
  EXPECT_FALSE(panel->visible());
  EXPECT_EQ(nexts, 1);
  // The bus is shared and the listener refers to the local nexts, so it must be removed before the
  // test returns.
  CEventBus::sharedBus()->removeEventListener(DramaEvents::DIALOG_NEXT, onNext);
}

}  // namespace
