// Runtime rules the hall's lobbies stand on: every addition to the stage is announced (and a listener
// added while one is announced hears only the next), a click carries its point in the target's own
// coordinates, a container with mouseChildren false takes the presses of its whole subtree, a text
// format goes over a range clamped to the text, and a frame named by a text is a label or a number's
// own text (clamped to the clip), else an error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "rt/Error.h"
#include "support/DisplayTree.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

class LobbyRuntimeTest : public ManualLoopTest {
 protected:
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(960, 640);
};

TEST_F(LobbyRuntimeTest, EveryAdditionToTheStageIsAnnouncedAndALateListenerWaitsForTheNext) {
  auto holder = std::make_shared<Sprite>();
  auto view = std::make_shared<Sprite>();
  holder->addChild(view);
  int first = 0, later = 0;
  rt::EventListener laterListener([&](rt::Event&) { ++later; });
  view->addEventListener("addedToStage", rt::EventListener([&](rt::Event&) {
                           if (++first == 1) view->addEventListener("addedToStage", laterListener);
                         }));
  stage->addChild(holder);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(later, 0);  // added during this announcement: not run in it
  stage->removeChild(holder);
  stage->addChild(holder);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(later, 1);
}

TEST_F(LobbyRuntimeTest, AClickCarriesItsPointInTheTargetsCoordinates) {
  auto panel = filledBox("panel", 100, 50, 400, 300);
  stage->addChild(panel);
  double x = -1, y = -1;
  panel->addEventListener(MouseEvent::CLICK, rt::EventListener([&](rt::Event& e) {
                            auto& me = static_cast<MouseEvent&>(e);
                            x = me.localX, y = me.localY;
                          }));
  stage->click(310, 250);
  EXPECT_DOUBLE_EQ(x, 210);
  EXPECT_DOUBLE_EQ(y, 200);
}

TEST_F(LobbyRuntimeTest, AContainerWithoutMouseChildrenTakesThePressesOfItsSubtree) {
  auto item = filledBox("item", 0, 0, 200, 100);
  auto inner = std::make_shared<Sprite>();
  inner->addChild(filledBox("head", 10, 10, 50, 50));
  item->addChild(inner);
  stage->addChild(item);
  EXPECT_EQ(stage->hitTarget(20, 20)->name(), "head");
  item->setMouseChildren(false);
  EXPECT_EQ(stage->hitTarget(20, 20), item);
}

TEST_F(LobbyRuntimeTest, ATextFormatOverARangeIsClampedToTheText) {
  auto tf = std::make_shared<TextField>();
  tf->setText("普通卡包 × 3");
  TextFormat color;
  color.color = 0xFDDD00;
  tf->setTextFormat(color, 0, 5);
  EXPECT_EQ(tf->getTextFormat(0, 5).color, 0xFDDD00u);
  EXPECT_NE(tf->getTextFormat(5, 6).color, 0xFDDD00u);
  auto shortText = std::make_shared<TextField>();
  shortText->setText("ab");
  shortText->setTextFormat(color, 0, 5);  // past the end: the whole text
  EXPECT_EQ(shortText->getTextFormat(0, 2).color, 0xFDDD00u);
}

TEST_F(LobbyRuntimeTest, AFrameByTextIsALabelOrANumbersOwnText) {
  auto clip = std::make_shared<MovieClip>();
  clip->setTimeline(std::vector<std::vector<FramePlacement>>(4), {{"open", 2}});
  struct Case {
    const char* frame;
    int shown;  // 0: an error
  } cases[] = {{"open", 2}, {"3", 3}, {"1", 1}, {"99", 4}, {"03", 0}, {"x", 0}, {"", 0}};
  for (const auto& c : cases) {
    clip->gotoAndStop(1);
    if (c.shown) {
      clip->gotoAndStop(rt::Value(c.frame));
      EXPECT_EQ(clip->currentFrame(), c.shown) << c.frame;
    } else {
      EXPECT_THROW(clip->gotoAndStop(rt::Value(c.frame)), rt::Error) << c.frame;
    }
  }
}

}  // namespace
