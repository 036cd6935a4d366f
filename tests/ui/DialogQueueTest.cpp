/*
 * Drives the dialog queue through a hand-stepped loop and checks which dialog is on show, when it
 * accepts a click and how it leaves. TestDialog writes its steps to the fixture's log, so the
 * order of arming and closing across several dialogs can be compared as one list. A dialog enters
 * by its style, is armed when the entry completes, closes on a click and hands over to the next
 * one waiting. The queue and the root node are shared instances, and a dialog counts as shown
 * while it is a child of the root's above layer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "support/ManualLoop.h"
#include "tw/TweenLite.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogBase.h"
#include "ui/VUXDialogQueue.h"

namespace {

// Length in milliseconds of one frame at 30 frames a second, about 33.3.
constexpr double kFrame = 1000.0 / 30;

// A dialog with a 400 x 300 panel holding one button at (100, 100); it logs its steps.
class TestDialog : public VUXDialogBase {
  KESTROVE_CLASS(TestDialog, VUXDialogBase, "kestrove.tests")
 public:
  TestDialog() = default;
  TestDialog(std::vector<std::string>* log, std::string tag, int style, bool withPanel = true)
      : log_(log), tag_(std::move(tag)), withPanel_(withPanel) {
    _setDialogStyle(style);
  }
  // Run while the dialog closes, before the base close.
  std::function<void()> onClose;

 protected:
  void onInitialize() override {
    VUXDialogBase::onInitialize();
    // Without a panel the base has nothing to move, which the test of the skipped tween relies on.
    if (!withPanel_) return;
    _msgboxMC = std::make_shared<fl::MovieClip>();
    _msgboxMC->graphics().beginFill(0x203040);
    _msgboxMC->graphics().drawRect(0, 0, 400, 300);
    auto button = std::make_shared<fl::Sprite>();
    button->setName("btn");
    button->graphics().beginFill(0xC08020);
    button->graphics().drawRect(100, 100, 50, 50);
    button->addEventListener(fl::MouseEvent::CLICK,
                             rt::EventListener([this](rt::Event&) { log_->push_back(tag_ + " button"); }));
    _msgboxMC->addChild(button);
    addChild(_msgboxMC);
  }
  // Logs before the base step, so the line marks the end of the entry whatever the base does next.
  void onDialogEntryComplete() override {
    log_->push_back(tag_ + " armed");
    VUXDialogBase::onDialogEntryComplete();
  }
  // The callback runs while this dialog is still the queue's current one, so a dialog it queues
  // joins the end of the line. The exchange empties onClose before the call, so a second close
  // could not run it again.
  void closeDialog() override {
    log_->push_back(tag_ + " closed");
    runCallback(std::exchange(onClose, nullptr));
    VUXDialogBase::closeDialog();
  }

 private:
  // Not owned: it points at the fixture's log, which the dialogs built by make() share so that
  // their lines interleave in true order.
  std::vector<std::string>* log_ = nullptr;
  std::string tag_;
  bool withPanel_ = true;
};

class DialogQueueTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    fl::Stage::main()->addChild(VFlashRootNode::o());
  }
  std::shared_ptr<TestDialog> make(const std::string& tag, int style = VUXDialogBase::STYLE_NO,
                                   bool withPanel = true) {
    return std::make_shared<TestDialog>(&log, tag, style, withPanel);
  }
  VUXDialogQueue& queue() { return *VUXDialogQueue::o(); }
  // Also counts a dialog that is still sliding out, since it stays a child until the slide ends.
  int shown() const { return VFlashRootNode::o()->aboveLayer()->numChildren(); }
  // The default point lies outside the 400 x 300 panel at rest, so it reaches the dialog without
  // pressing the button, which covers 100 to 150 on both axes.
  void click(double x = 800, double y = 600) { fl::Stage::main()->click(x, y); }
  std::vector<std::string> log;
};

TEST_F(DialogQueueTest, DialogsShowOneAtATimeInTheOrderQueued) {
  auto a = make("a"), b = make("b"), c = make("c");
  queue().AddQueue(a);
  queue().AddQueue(b);
  queue().AddQueue(c);
  for (const auto& d : {a, b, c}) {
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(queue().currentDialog(), d);
    EXPECT_EQ(d->parent(), VFlashRootNode::o()->aboveLayer().get());
    click();
    advance(500 + kFrame);  // the slide-out ends on the first frame at or past 0.5 s
  }
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(queue().currentDialog(), nullptr);
  EXPECT_FALSE(queue().queueBusy());
  EXPECT_EQ(log,
            (std::vector<std::string>{"a armed", "a closed", "b armed", "b closed", "c armed", "c closed"}));
}

TEST_F(DialogQueueTest, DoNotDisturbHoldsNewDialogsButNotTheOneAfterAClose) {
  queue().SetDoNotDisturbMode(true);
  // Held back because the mode is on; switching the mode off below is what opens it, with no
  // further call.
  queue().AddQueue(make("a"));
  EXPECT_EQ(shown(), 0);
  queue().SetDoNotDisturbMode(false);
  EXPECT_EQ(shown(), 1);

  queue().SetDoNotDisturbMode(true);
  queue().AddQueue(make("b"));
  EXPECT_EQ(queue().waiting(), 1u);
  click();
  advance(600);
  // The mode is still on, yet b opens: the mode stops a new arrival from opening but not the step
  // that follows a close.
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(log.back(), "b armed");
  EXPECT_TRUE(VUXDialogQueue::doNotDisturb());
}

TEST_F(DialogQueueTest, AClickDuringTheEntryDoesNothing) {
  auto d = make("d", VUXDialogBase::STYLE_HORIZONTAL);
  queue().AddQueue(d);
  // The horizontal entry starts one stage width to the right, at 960, and ends at 0.
  EXPECT_EQ(d->msgboxMC()->x(), 960);
  advance(100);
  // At 100 ms the panel is still moving and the dialog is not armed, so this click is dropped, not
  // kept for later: at 500 ms the dialog is at rest and still shown.
  click();
  advance(400);
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(d->msgboxMC()->x(), 0);
  click();
  advance(250);
  EXPECT_EQ(shown(), 1);
  // Halfway through the slide-out the panel is well on its way to -960, and the dialog stays on
  // the layer until it gets there.
  EXPECT_LT(d->msgboxMC()->x(), -100);
  advance(250 + kFrame);
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(d->msgboxMC()->x(), -960);
}

TEST_F(DialogQueueTest, AVerticalDialogOvershootsThenClosesAtOnce) {
  auto d = make("d", VUXDialogBase::STYLE_VERTICAL);
  queue().AddQueue(d);
  EXPECT_EQ(d->msgboxMC()->y(), -640);
  double peak = -640;
  for (int i = 0; i < 30; ++i) {
    advance(kFrame);
    peak = std::max(peak, d->msgboxMC()->y());
  }
  // The travel is 640, from -640 to 0, and the overshoot is a tenth of it, 64. The tolerance is
  // there because the peak is sampled once a frame and may fall between two frames.
  EXPECT_NEAR(peak, 64, 1.5);
  EXPECT_EQ(d->msgboxMC()->y(), 0);
  click();
  EXPECT_EQ(shown(), 0);
}

TEST_F(DialogQueueTest, AStyleNoDialogShowsAtOnceAndSlidesOutToTheLeft) {
  auto d = make("d", VUXDialogBase::STYLE_NO);
  queue().AddQueue(d);
  EXPECT_EQ(d->msgboxMC()->x(), 0);
  // Showing a STYLE_NO dialog turns its style into the horizontal one, which is why it appears
  // without a tween but leaves with one.
  EXPECT_EQ(d->style(), VUXDialogBase::STYLE_HORIZONTAL);
  click();
  // 500 - 33.3 is about 466.7 ms, one frame short of the end, so the dialog must still be there;
  // the next frame reaches 500 and removes it.
  advance(500 - kFrame);
  EXPECT_EQ(shown(), 1);
  advance(kFrame);
  EXPECT_EQ(shown(), 0);
}

TEST_F(DialogQueueTest, TheLinearStyleMovesFromWhereThePanelIs) {
  auto d = make("d", VUXDialogBase::STYLE_VERTICAL_NOEASTOUT);
  queue().AddQueue(d);
  // The panel already rests at 0, so nothing visibly moves, but the dialog is still armed only
  // once the tween has run its time.
  EXPECT_EQ(d->msgboxMC()->y(), 0);
  EXPECT_EQ(log, std::vector<std::string>{});
  advance(400);
  EXPECT_EQ(log, std::vector<std::string>{"d armed"});
}

TEST_F(DialogQueueTest, AnUnknownStyleNeverArmsItsClick) {
  auto d = make("d", 42);
  queue().AddQueue(d);
  advance(2000);
  click();
  EXPECT_EQ(shown(), 1);
  EXPECT_TRUE(log.empty());
  // With no entry completed a click cannot close the dialog; a direct close() still does, and at
  // once.
  d->close();
  EXPECT_EQ(shown(), 0);
}

TEST_F(DialogQueueTest, DialogButtonsTakeTheirClicksThroughTheClickArea) {
  auto d = make("d");
  queue().AddQueue(d);
  click(120, 120);
  // No "d closed" yet: closeDialog runs when the slide-out ends, not at the click that starts it.
  EXPECT_EQ(log, (std::vector<std::string>{"d armed", "d button"}));
  advance(600);
  EXPECT_EQ(shown(), 0);  // the click went on to the dialog, which closed
}

TEST_F(DialogQueueTest, ADialogQueuedInAClosingCallbackComesAfterThoseWaiting) {
  auto a = make("a"), b = make("b");
  a->onClose = [this] { queue().AddQueue(make("late")); };
  queue().AddQueue(a);
  queue().AddQueue(b);
  click();
  advance(600);
  EXPECT_EQ(queue().currentDialog(), b);
  click();
  advance(600);
  EXPECT_EQ(log.back(), "late armed");
}

TEST_F(DialogQueueTest, AThrowingCallbackIsReportedAndTheNextDialogStillOpens) {
  auto a = make("a"), b = make("b");
  a->onClose = [] { throw std::runtime_error("callback failed"); };
  queue().AddQueue(a);
  queue().AddQueue(b);
  click();
  advance(600);
  EXPECT_EQ(uncaught.size(), 1u);
  EXPECT_EQ(queue().currentDialog(), b);
  EXPECT_EQ(shown(), 1);
  // The base close still ran after the exception, so a is off the layer and b has taken its place.
  EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(DialogQueueTest, ADialogClosedDuringItsEntryIsNeverArmed) {
  // The vertical style closes at once; the horizontal one slides out over its entry.
  for (int style : {VUXDialogBase::STYLE_VERTICAL, VUXDialogBase::STYLE_HORIZONTAL}) {
    log.clear();
    // Style 42 never arms, so b stays on show and adds no line of its own; the log then speaks for
    // a alone.
    auto a = make("a", style), b = make("b", 42);
    queue().AddQueue(a);
    queue().AddQueue(b);
    advance(200);
    a->close();
    advance(2000);
    EXPECT_EQ(queue().currentDialog(), b) << style;
    EXPECT_EQ(log, std::vector<std::string>{"a closed"}) << style;
    EXPECT_FALSE(a->hasEventListener(fl::MouseEvent::CLICK)) << style;
    EXPECT_EQ(tw::TweenLite::activeCount(), 0u) << style;
    // Empties the shared queue for the next style; the "b closed" line this adds is dropped by the
    // clear at the top of the loop.
    b->close();
  }
}

TEST_F(DialogQueueTest, ADialogWithoutAPanelSkipsItsTween) {
  auto d = make("d", VUXDialogBase::STYLE_HORIZONTAL, false);
  queue().AddQueue(d);
  // With nothing to tween the entry completes inside AddQueue, and for the same reason the click
  // below closes the dialog without a slide.
  EXPECT_EQ(log, std::vector<std::string>{"d armed"});
  click();
  EXPECT_EQ(shown(), 0);
}

TEST_F(DialogQueueTest, CheckQueueLooksAtWaitingDialogsByQualifiedName) {
  queue().AddQueue(make("a"));
  EXPECT_FALSE(queue().checkQueue("kestrove.tests::TestDialog"));  // the one on show does not count
  queue().AddQueue(make("b"));
  EXPECT_TRUE(queue().checkQueue("kestrove.tests::TestDialog"));
  // The name must be the package, two colons and the class; a dot in their place does not match,
  // nor does the name of a base class.
  EXPECT_FALSE(queue().checkQueue("kestrove.tests.TestDialog"));
  EXPECT_FALSE(queue().checkQueue("kestrove.tests::VUXDialogBase"));
}

TEST_F(DialogQueueTest, AClosedDialogThatIsNotCurrentChangesNothing) {
  auto a = make("a"), b = make("b");
  queue().SetDoNotDisturbMode(true);
  queue().AddQueue(a);
  queue().SetDoNotDisturbMode(false);
  // b was never queued, so the notice must neither remove a nor free the queue.
  queue().OnDialogClosed(b.get());
  EXPECT_EQ(queue().currentDialog(), a);
  EXPECT_TRUE(queue().queueBusy());
}

}  // namespace
