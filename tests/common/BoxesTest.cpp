/*
 * Checks the message, rule, question and alert boxes: which taps close them, which callbacks run
 * and how often, how boxes stack and where their texts sit. A box opens through a static call,
 * lands in the root's above layer and is then driven by simulated clicks and a clock moved by
 * hand. Callbacks made by record() leave their name in calls, and above() tells how many boxes are
 * still in the layer, hidden ones included; most checks compare these two. Exceptions thrown by
 * callbacks are gathered in uncaught.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CommonFixture.h"
#include "common/AlertBox.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "tw/TweenLite.h"

namespace {

// Loads the boxes' art before each test; MissingArtTest below leaves this out on purpose.
class BoxesTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    load({"msgbox.swf"});
  }
};

// Each row opens and drives its boxes in run, then the callbacks made, in order, and the number of
// boxes left are compared.
TEST_F(BoxesTest, EdgeCasesOfTheBoxes) {
  struct Case {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> calls;
    int left;  // boxes still up
  } cases[] = {
      {"empty text: the callback at once, no box",
       [this] { EXPECT_EQ(MessageBox::popWithData("", record("f")), nullptr); },
       {"f"},
       0},
      {"null text: nothing", [] { EXPECT_EQ(MessageBox::popWithData(nullptr), nullptr); }, {}, 0},
      {"empty rule text: the callback at once",
       [this] { EXPECT_EQ(RuleBox::popWithData("", record("f")), nullptr); },
       {"f"},
       0},
      {"a tap anywhere closes a message box",
       [this] {
         MessageBox::popWithData("hello", record("f"));
         click(kOutside[0], kOutside[1]);
       },
       {"f"},
       0},
      {"a tap beside the rule art does nothing",
       [this] {
         RuleBox::popWithData("rules", record("f"));
         click(kOutside[0], kOutside[1]);
       },
       {},
       1},
      {"a tap on the rule art closes it",
       [this] {
         RuleBox::popWithData("rules", record("f"));
         click(kRuleOk[0], kRuleOk[1]);
       },
       {"f"},
       0},
      {"auto close after 2000 ms, once",
       [this] {
         MessageBox::popWithData("bye", record("f"), true);
         // Tests the limit from both sides: still up at 1999 ms, closed at 2000. The further 5000
         // ms would bring out a second callback.
         advance(1999);
         EXPECT_EQ(above(), 1);
         advance(1);
         advance(5000);
       },
       {"f"},
       0},
      {"a tap before the auto close: the callback once",
       [this] {
         // The pointer is kept so that close() can be called once more after the tap; neither that
         // call nor the auto close may run the callback again.
         auto box = MessageBox::popWithData("bye", record("f"), true);
         click(kPanel[0], kPanel[1]);
         advance(5000);
         box->close();
       },
       {"f"},
       0},
      {"confirm calls only onConfirm",
       [this] {
         QuestionBox::popWithData("sure?", record("yes"), record("no"));
         click(kConfirm[0], kConfirm[1]);
       },
       {"yes"},
       0},
      {"cancel calls only onCancel",
       [this] {
         QuestionBox::popWithData("sure?", record("yes"), record("no"));
         click(kCancel[0], kCancel[1]);
       },
       {"no"},
       0},
      {"the owner's close calls neither",
       [this] { QuestionBox::popWithData("sure?", record("yes"), record("no"))->close(); },
       {},
       0},
      {"a tap elsewhere on a question box does nothing",
       [this] {
         QuestionBox::popWithData("sure?", record("yes"), record("no"));
         click(kOutside[0], kOutside[1]);
       },
       {},
       1},
      {"a question box shows an empty text",
       [] { EXPECT_NE(QuestionBox::popWithData(""), nullptr); },
       {},
       1},
      {"without onCancel: confirm every time, the box stays",
       [this] {
         UnHideQuestionBox::popWithData("update", record("go"));
         // The static cast is valid only because the call just before put a box of this type on
         // top.
         auto box = std::static_pointer_cast<UnHideQuestionBox>(topBox());
         EXPECT_FALSE(box->cancelBtn()->visible());
         // A lone confirm button is centred on a width of 960: one 200 wide would sit at x 380.
         EXPECT_EQ(box->confirmBtn()->x(), (960 - box->confirmBtn()->width()) * 0.5);
         // The button has left its place in the art, so the click aims 10 inside its actual left
         // edge; only the height still comes from kConfirm.
         double x = box->confirmBtn()->x() + 10;
         click(x, kConfirm[1]);
         click(x, kConfirm[1]);
       },
       {"go", "go"},
       1},
      {"with onCancel: both buttons where the art has them; cancel closes",
       [this] {
         UnHideQuestionBox::popWithData("update", record("go"), record("later"));
         auto box = std::static_pointer_cast<UnHideQuestionBox>(topBox());
         EXPECT_TRUE(box->cancelBtn()->visible());
         EXPECT_EQ(box->confirmBtn()->x(), 510);
         // Confirm must leave the box up here too, or the click on cancel would find nothing to
         // press.
         click(kConfirm[0], kConfirm[1]);
         click(kCancel[0], kCancel[1]);
       },
       {"go", "later"},
       0},
  };
  for (const auto& c : cases) {
    calls.clear();
    c.run();
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(above(), c.left) << c.what;
    // Some rows end with a box still up; it must go, or it would count in the next row's above().
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
  EXPECT_TRUE(uncaught.empty());
}

// Both boxes would close on a tap anywhere, so this shows that one tap reaches the top box alone
// and leaves the lower one for the next.
TEST_F(BoxesTest, OfTwoBoxesATapClosesOnlyTheTopOne) {
  auto first = MessageBox::popWithData("first", record("first"));
  auto second = MessageBox::popWithData("second", record("second"));
  EXPECT_EQ(topBox(), second);
  click(kOutside[0], kOutside[1]);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_EQ(topBox(), first);
  EXPECT_TRUE(second->closed());
}

// After a reconnection storm a failed request's box and the connection's box came up together, their
// translucent texts over each other: the connection's box is the one box shown, on top; the others wait
// hidden beneath it and come back when it goes, by a tap or by its owner.
TEST_F(BoxesTest, TheConnectionBoxIsTheOneBoxShownAndOnTop) {
  // Adds up the visible flags as 0 or 1. Together with above() it tells a hidden box from a
  // removed one: three in the layer, one shown.
  auto shown = [] {
    int n = 0;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i) n += layer->getChildAt(i)->visible();
    return n;
  };
  auto before = MessageBox::popWithData("refused before", record("before"));
  auto connection = MessageBox::popOnTop("connection lost", record("connection"));
  // Opened while the connection's box is up, so it has to go in beneath that box and start hidden.
  auto during = MessageBox::popWithData("refused during", record("during"));
  ASSERT_TRUE(before && connection && during);
  EXPECT_EQ(above(), 3);
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(topBox(), connection);
  EXPECT_FALSE(before->visible());
  EXPECT_FALSE(during->visible());
  click(kOutside[0], kOutside[1]);
  EXPECT_EQ(calls, std::vector<std::string>{"connection"});
  // Both held boxes are visible again and keep their order, so the newer one is on top and takes
  // the next tap.
  EXPECT_EQ(topBox(), during);
  EXPECT_TRUE(before->visible() && during->visible());
  click(kOutside[0], kOutside[1]);
  EXPECT_EQ(calls, (std::vector<std::string>{"connection", "during"}));

  // Removed by its owner (the connection module drops its box on a new attempt): the held box shows again.
  auto again = MessageBox::popOnTop("connection lost", record("again"));
  EXPECT_FALSE(before->visible());
  // Taken out of the layer without close() or a tap; the held box must come back on this path as
  // well.
  again->removeFromParent(true);
  EXPECT_TRUE(before->visible());
  EXPECT_EQ(topBox(), before);
  // Once it is gone, boxes open on top as before.
  auto after = MessageBox::popWithData("refused after", record("after"));
  EXPECT_EQ(topBox(), after);
  EXPECT_TRUE(after->visible());
}

// A callback may open a box while its own is closing, and the closing must take down only its own.
// After the confirm the layer holds "next" and "done", neither tapped yet, so calls is still
// empty.
TEST_F(BoxesTest, ABoxOpenedByACallbackStaysUp) {
  MessageBox::popWithData("first", [this] { MessageBox::popWithData("next", record("next")); });
  click(kOutside[0], kOutside[1]);
  ASSERT_EQ(above(), 1);
  QuestionBox::popWithData("sure?", [this] { MessageBox::popWithData("done", record("done")); });
  click(kConfirm[0], kConfirm[1]);
  EXPECT_EQ(above(), 2);
  EXPECT_TRUE(calls.empty());
  click(kOutside[0], kOutside[1]);
  EXPECT_EQ(calls, std::vector<std::string>{"done"});
}

// The middle of the text sits at a share of the background's height. With a background at y 100
// and 300 high, that is 250 for a message and 199 for a question.
TEST_F(BoxesTest, TextsSitAtHalfAndAtAThirdOfTheBackground) {
  auto message = MessageBox::popWithData("a message");
  auto question = QuestionBox::popWithData("a question");
  struct Case {
    std::shared_ptr<fl::MovieClip> content;
    double share;
  } cases[] = {{message->content(), 0.5}, {question->content(), 0.33}};
  for (const auto& c : cases) {
    auto bg = c.content->getChildByName("background");
    auto msg = c.content->getChildByName("msg");
    EXPECT_NEAR(msg->y() + msg->height() * 0.5, bg->y() + bg->height() * c.share, 1e-6) << c.share;
  }
  auto field = std::static_pointer_cast<fl::TextField>(message->content()->getChildByName("msg"));
  EXPECT_EQ(field->text(), "a message");
}

// Tags and entities must come out character for character, neither rendered nor decoded.
TEST_F(BoxesTest, ServerTextsAreShownAsPlainText) {
  auto box = MessageBox::popWithData("<b>bold</b> &amp;");
  auto field = std::static_pointer_cast<fl::TextField>(box->content()->getChildByName("msg"));
  EXPECT_EQ(field->text(), "<b>bold</b> &amp;");
}

// A timeout of 0 stands for 5000 ms. With 1500 the alert is in place at 600 ms, sliding out at
// 2500 and gone by 4600.
TEST_F(BoxesTest, AnAlertSlidesInStaysItsTimeAndSlidesOut) {
  struct Case {
    unsigned timeout;
    double stays;
  } cases[] = {{0, 5000}, {1500, 1500}};
  for (const auto& c : cases) {
    double start = rt::Loop::main().now();
    auto alert = AlertBox::popWithData("news", c.timeout);
    auto content = alert->content();
    EXPECT_EQ(content->x(), 480);
    EXPECT_EQ(content->y(), -80);
    advance(600);
    EXPECT_EQ(content->y(), 40);
    advance(c.stays - 600 + 1000);
    EXPECT_LT(content->y(), 40);  // sliding out
    EXPECT_EQ(above(), 1);
    advance(2000 + 100);
    EXPECT_EQ(above(), 0) << c.timeout;
    EXPECT_LT(rt::Loop::main().now() - start, c.stays + 3000 + 200);
  }
}

// Closing during the slide-in must leave no tween running.
TEST_F(BoxesTest, ClosingAnAlertStopsItsTimeOutAndTweens) {
  auto alert = AlertBox::popWithData("news", 1000);
  advance(100);
  alert->close();
  EXPECT_EQ(above(), 0);
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
  auto next = AlertBox::popWithData("again", 1000);
  // Long enough for the first alert's time-out as well, which would still go off in this span if
  // closing had not stopped it.
  advance(10000);
  EXPECT_EQ(above(), 0);
  EXPECT_TRUE(uncaught.empty());
}

// The exception must not keep the box from closing: it is reported once and the layer ends up
// empty.
TEST_F(BoxesTest, AThrowingCallbackIsReportedAndTheBoxClosesAllTheSame) {
  MessageBox::popWithData("x", [] { throw std::runtime_error("callback failed"); });
  click(kOutside[0], kOutside[1]);
  EXPECT_EQ(above(), 0);
  EXPECT_EQ(uncaught.size(), 1u);
}

class MissingArtTest : public CommonTest {};

TEST_F(MissingArtTest, AMissingSymbolIsLoggedAndAStandInWithTheSameNamesTakesItsPlace) {
  auto box = QuestionBox::popWithData("still here?", record("yes"), record("no"));
  EXPECT_TRUE(loggedWith("messagebox.query"));
  ASSERT_NE(box->content(), nullptr);
  for (const char* name : {"background", "msg", "confirmBtn", "cancelBtn"})
    EXPECT_NE(box->content()->getChildByName(name), nullptr) << name;
  click(kConfirm[0], kConfirm[1]);
  EXPECT_EQ(calls, std::vector<std::string>{"yes"});
  for (const auto& text : {"a", "b"}) MessageBox::popWithData(text, record(text));
  AlertBox::popWithData("c", 100);
  RuleBox::popWithData("d");
  // The question box went with its confirm, which leaves a, b, c and d. The alert still counts
  // because the clock has not been moved since it opened.
  EXPECT_EQ(above(), 4);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
