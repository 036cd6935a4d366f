// The guide-following player's choices of the next stage and of a chooser's button, over display
// trees built here: a chapter map scrolled so that its newest stage lies off the screen, a box over
// the map, a chooser box over home and a button something covers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FollowerSteps.h"
#include "fl/Display.h"
#include "fl/TextField.h"
#include "support/DisplayTree.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

// A stage node as the chapter map's art has it: an 80 x 80 clip with its number in "levelNum".
std::shared_ptr<Sprite> stageNode(const std::string& number, double x, double y) {
  auto n = filledBox("stage" + number, x, y, 80, 80);
  auto label = std::make_shared<TextField>();
  label->setName("levelNum");
  label->setText(number);
  label->setY(28);
  n->addChild(label);
  return n;
}

}  // namespace

class FollowerStepsTest : public ManualLoopTest {
 protected:
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(960, 640);
  // The chapter map: 1920 wide, its stages 1-7 to 1-10 from the middle to the right end.
  std::shared_ptr<Sprite> map = filledBox("map", 0, 0, 1920, 640);

  void SetUp() override {
    ManualLoopTest::SetUp();
    stage->addChild(map);
    for (const auto& [number, x] : std::vector<std::pair<std::string, double>>{
             {"1-7", 700}, {"1-8", 820}, {"1-9", 900}, {"1-10", 1100}})
      map->addChild(stageNode(number, x, 300));
  }
};

TEST_F(FollowerStepsTest, TheNewestStageIsTheHighestNumberWhereverTheMapIsScrolled) {
  struct Case {
    const char* what;
    double mapX;
    bool reachable, offScreen;
  };
  // 1-10's middle lies at 1140 on the map. "1-10" is newer than "1-9" though it sorts before it as text.
  for (const Case& c :
       {Case{"the map at its left end: 1-10 beyond the right edge, 1-9 on the screen", 0, false, true},
        Case{"the map scrolled 400 to the left: 1-10 on the screen", -400, true, false},
        Case{"the map scrolled to its right end", -960, true, false},
        Case{"the map scrolled too far: 1-10 beyond the left edge", -1200, false, true}}) {
    map->setX(c.mapX);
    const app::StageChoice newest = app::newestStage(*stage);
    ASSERT_TRUE(newest.node) << c.what;
    EXPECT_EQ(newest.label, "1-10") << c.what;
    EXPECT_EQ(newest.node->name(), "stage1-10") << c.what;
    EXPECT_EQ(newest.reachable, c.reachable) << c.what;
    EXPECT_EQ(newest.offScreen, c.offScreen) << c.what;
    EXPECT_DOUBLE_EQ(newest.bounds.x, 1100 + c.mapX) << c.what;
  }
}

TEST_F(FollowerStepsTest, TheNewestStageBeforeALostOneIsTheNextHighest) {
  map->setX(-400);
  struct Case {
    const char* below;
    const char* newest;
  };
  for (const Case& c : {Case{"1-10", "1-9"}, Case{"1-9", "1-8"}, Case{"2-1", "1-10"}, Case{"1-7", ""}}) {
    const app::StageChoice older = app::newestStage(*stage, c.below);
    EXPECT_EQ(older.label, c.newest) << "below " << c.below;
    EXPECT_EQ(static_cast<bool>(older.node), *c.newest != 0) << "below " << c.below;
  }
}

TEST_F(FollowerStepsTest, ANewerChapterWinsAndAHiddenNodeOrAStrayNumberDoesNot) {
  map->setX(-400);
  auto hidden = stageNode("1-11", 1300, 300);
  hidden->setVisible(false);
  map->addChild(hidden);
  for (const char* stray : {"二-1", "1-12a", "1-"})  // no "c-s"
    map->addChild(stageNode(stray, 600, 100));
  EXPECT_EQ(app::newestStage(*stage).label, "1-10");
  map->addChild(stageNode("2-1", 1200, 100));
  EXPECT_EQ(app::newestStage(*stage).label, "2-1");
}

TEST_F(FollowerStepsTest, ABoxOverTheNewestStageKeepsItFromThePressNotFromTheChoice) {
  map->setX(-400);
  // A box over the map (a dialogue, a result) covers 1-10's middle; 1-9 stays free. The newest stage is
  // still 1-10, not reachable and on the screen: no drag, and no press on an older stage.
  stage->addChild(filledBox("dialog", 650, 280, 200, 150));
  const app::StageChoice newest = app::newestStage(*stage);
  EXPECT_EQ(newest.label, "1-10");
  EXPECT_FALSE(newest.reachable);
  EXPECT_FALSE(newest.offScreen);
  EXPECT_TRUE(app::pressGoesTo(*stage, *map->getChildByName("stage1-9")));
}

TEST_F(FollowerStepsTest, AChooserGivesItsChoiceFirstThenItsClose) {
  // Home's globe has a button of the same name with no close beside it: not a chooser.
  stage->addChild(filledBox("fragmentBtn", 800, 300, 60, 60));
  auto chooser = filledBox("chooser", 200, 150, 560, 340);
  chooser->addChild(filledBox("fragmentBtn", 40, 100, 200, 120));
  chooser->addChild(filledBox("decomposeBtn", 300, 100, 200, 120));
  chooser->addChild(filledBox("closeBtn", 500, 0, 60, 60));
  EXPECT_EQ(app::chooserStep(*stage, "fragmentBtn", false), nullptr) << "no chooser shown yet";
  stage->addChild(chooser);
  struct Case {
    bool taken;
    const char* due;
  };
  for (const Case& c : {Case{false, "fragmentBtn"}, Case{true, "closeBtn"}}) {
    const auto step = app::chooserStep(*stage, "fragmentBtn", c.taken);
    ASSERT_TRUE(step) << c.due;
    EXPECT_EQ(step->name(), c.due);
    EXPECT_EQ(step->parent(), chooser.get()) << c.due;
  }
  // The fragment screen entered over the chooser covers it: nothing of the chooser is pressed.
  stage->addChild(filledBox("fragmentScreen", 0, 0, 960, 640));
  EXPECT_EQ(app::chooserStep(*stage, "fragmentBtn", false), nullptr);
  EXPECT_EQ(app::chooserStep(*stage, "fragmentBtn", true), nullptr);
}

TEST_F(FollowerStepsTest, APressReachesAButtonOnlyWhereNothingCoversItsMiddle) {
  auto button = filledBox("closeBtn", 400, 300, 100, 60);
  stage->addChild(button);
  EXPECT_TRUE(app::pressGoesTo(*stage, *button));
  // A child of the button taking the press (its label) still sends it to the button.
  button->addChild(filledBox("label", 10, 10, 80, 40));
  EXPECT_TRUE(app::pressGoesTo(*stage, *button));
  // A box covering only the button's edge leaves its middle free; one over its middle takes the press.
  auto edge = filledBox("edge", 380, 280, 40, 40);
  stage->addChild(edge);
  EXPECT_TRUE(app::pressGoesTo(*stage, *button));
  stage->addChild(filledBox("cover", 430, 310, 40, 40));
  EXPECT_FALSE(app::pressGoesTo(*stage, *button));
  // A button that takes no presses is not reached either.
  auto dead = filledBox("dead", 600, 100, 100, 60);
  dead->setMouseEnabled(false);
  dead->setMouseChildren(false);
  stage->addChild(dead);
  EXPECT_FALSE(app::pressGoesTo(*stage, *dead));
}
