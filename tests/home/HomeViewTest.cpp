// The home view (pushes, awards, special events, dragging the globe) and the home module (the look by
// the clock, the cross-fade, an exit during it, re-entry).
#include <cmath>
#include <numbers>

#include "HomeFixture.h"
#include "artlib/SwfButton.h"
#include "home/BgButton.h"
#include "home/MainSceneBg.h"
#include "kernel/CEventBus.h"
#include "home/MainSceneStarling.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

class HomeViewTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    loadLook();
  }
  std::shared_ptr<MainSceneStarling> view() {
    auto v = std::make_shared<MainSceneStarling>(std::make_shared<VFlashStarlingScene>());
    onStage()->addChild(v);
    v->setVisible(true);
    frame();
    return v;
  }
  HomeNeighbours::Recorder& neighbours() { return *HomeNeighbours::recorder(); }
};

TEST_F(HomeViewTest, FightRequestsByTheirExactData) {
  auto v = view();
  struct Case {
    const char* push;
    std::vector<std::string> calls;
  } cases[] = {{R"({"data": 0, "friendInfo": {"uid": 7}})", {R"(fightRequestEnter {"uid":7})"}},
               {R"({"data": 1})", {"onGetRefuseRequest"}},
               {R"({"data": 2})", {"onGetAgreeRequest"}},
               {R"({"data": 3})", {"fightRequestExit"}},
               {R"({"data": "2"})", {}},
               {R"({"data": 2.5})", {}},
               {R"({"data": 4})", {}},
               {R"({})", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.push);
    neighbours().calls.clear();
    session->push("requestFright", rt::JSON::parse(c.push));
    EXPECT_EQ(neighbours().calls, c.calls);
  }
  EXPECT_EQ(entries("CModuleBattle"), 1u);
}

TEST_F(HomeViewTest, TwoStoryAwardsDrawTwiceTenSecondsLater) {
  auto v = view();
  session->push("storyAward", rt::JSON::parse(R"({"card": 1})"));
  frames(3000);
  session->push("storyAward", rt::JSON::parse(R"({"card": 2})"));
  frames(6900);
  EXPECT_EQ(entries("CModuleGetCard"), 0u);
  frames(200);
  EXPECT_EQ(entries("CModuleGetCard"), 1u);
  frames(3000);
  EXPECT_EQ(entries("CModuleGetCard"), 2u);
}

TEST_F(HomeViewTest, SpecialEventListShowsOrHidesTheButton) {
  auto v = view();
  ASSERT_TRUE(v->specialEventBtn());
  struct Case {
    const char* reply;
    bool shown;
  } cases[] = {{R"({"uncompleteNum": 3, "eventList": [{"event_id": 3, "event_order_id": 11}]})", true},
               {R"({"errcode": 500, "uncompleteNum": 0})", true},
               {R"({"uncompleteNum": 0, "eventList": []})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    v->checkEvents();
    session->replyLast(rt::JSON::parse(c.reply));
    EXPECT_EQ(v->specialEventBtn()->visible(), c.shown);
  }
  EXPECT_EQ(v->specialEventInfo()["event_order_id"].toNumber(), 11);
  // An event without a configuration row opens the event screen with its order id alone.
  v->showSpEnter(rt::JSON::parse(R"({"event_id": 99, "event_order_id": 12})"));
  v->specialEventBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_TRUE(loggedWith("the special event 99 has no row in events"));
  EXPECT_EQ(entries("CModuleSpecialEvent"), 1u);
  EXPECT_EQ(SpecialEvtHelper::getCFGById(rt::Value("3"))["dramaid"].toString(), "803");
}

TEST_F(HomeViewTest, DraggingTurnsTheGlobeNotTheViewPort) {
  auto v = view();
  auto header = v->standIn("header");
  ASSERT_TRUE(header);
  const double headerX = header->x();
  // Away from the buttons: the sky at the top right.
  press(900, 150);
  move(880, 150);
  move(800, 150);
  // 368 + 100 is past the end: a tenth of what passes it.
  EXPECT_NEAR(v->horizontalScrollPosition(), BgEarth::getMaxX() + (468 - BgEarth::getMaxX()) * 0.1, 1e-6);
  EXPECT_NEAR(v->bgContainer()->bgEarth()->angle() / kDeg, -v->horizontalScrollPosition() / 10, 1e-6);
  EXPECT_EQ(v->viewPort()->x(), 0);
  EXPECT_EQ(header->x(), headerX);
  EXPECT_TRUE(v->touchGroup());
  release(800, 150);
  frames(1000);
  EXPECT_NEAR(v->horizontalScrollPosition(), BgEarth::getMaxX(), 1e-6);
  EXPECT_FALSE(v->touchGroup());
  // The other way.
  press(500, 150);
  move(520, 150);
  move(600, 150);
  EXPECT_NEAR(v->bgContainer()->bgEarth()->angle() / kDeg, -26.8, 1e-3);
  release(600, 150);
  frames(2000);
  // Position 0 keeps the stored rotation.
  const double kept = v->getRotation();
  v->setHorizontalScrollPosition(0);
  EXPECT_EQ(v->getRotation(), kept);
}

TEST_F(HomeViewTest, ADragThatBeginsOnAButtonOpensNothingATapDoes) {
  auto v = view();
  // The story entry (the prelude opens: "guidetype" 1, guide2 not done).
  auto centre = [&] {
    gpu::Rectangle r = v->bgContainer()->bgEarth()->activityBtn()->getBounds(nullptr);
    return gpu::Point{r.x + r.width / 2, r.y + r.height / 2};
  };
  gpu::Point at = centre();
  ASSERT_TRUE(at.x > 120 && at.x < 840 && at.y > 0 && at.y < 640) << at.x << "," << at.y;
  press(at.x, at.y);
  move(at.x + 30, at.y);
  move(at.x + 100, at.y);
  release(at.x + 100, at.y);
  EXPECT_EQ(entries("CModuleWorldPrelude"), 0u);
  frames(2000);
  // Back near where the drag began; then a tap.
  v->scrollToPosition(BgEarth::getMaxX(), 0, 0);
  frame();
  at = centre();
  EXPECT_FALSE(v->touchGroup());
  auto* hit = starling->stage()->hitTest(at, true);
  EXPECT_TRUE(hit && hit->isDescendantOf(v->bgContainer()->bgEarth()->activityBtn().get()))
      << at.x << "," << at.y << " " << (hit ? hit->name() : "none");
  press(at.x, at.y);
  release(at.x, at.y);
  EXPECT_EQ(entries("CModuleWorldPrelude"), 1u);
}

TEST_F(HomeViewTest, RoleTrainUnlockTurnsToItsAngleWithinTheRange) {
  auto v = view();
  CEventBus::sharedBus()->dispatchEventWith("roletrain unlock");
  EXPECT_EQ(v->getRotation(), 0.65);
  frames(1500);
  EXPECT_NEAR(v->horizontalScrollPosition(), BgEarth::getMinX(), 1e-6);
}

TEST_F(HomeViewTest, TheLookFollowsTheClockAndFadesOnReturn) {
  setLocalTime(17, 59);
  auto home = homeModule();
  // Start clean: no look chosen yet.
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  CEngine::enterModule(CModuleMainSceneStarling::NAME);
  frames(500);
  ASSERT_TRUE(home->starlingView());
  EXPECT_EQ(CModuleMainSceneStarling::crtTime(), "day");
  auto dayView = home->starlingView();
  // A screen above the home screen, back at 18:00.
  VUXDirector::o()->pushScene(std::make_shared<VFlashStarlingScene>());
  frames(200);
  setLocalTime(18, 0);
  VUXDirector::o()->popScene();
  frames(300);
  ASSERT_NE(home->starlingView(), dayView);
  EXPECT_EQ(CModuleMainSceneStarling::crtTime(), "night");
  auto nightView = home->starlingView();
  EXPECT_EQ(nightView->parent()->getChildIndex(nightView.get()), 0);
  EXPECT_EQ(home->replacedView(), dayView);
  EXPECT_FALSE(dayView->listening());
  frames(500);
  EXPECT_EQ(dayView->bgContainer()->alpha(), 1);
  frames(3800);
  EXPECT_FALSE(home->replacedView());
  EXPECT_EQ(dayView->parent(), nullptr);
  EXPECT_FALSE(StarlingSwfManager::o()->registered(CModuleMainSceneStarling::DAY_LIBRARY));
  // Exit and enter again: a new view each time.
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  frames(300);
  EXPECT_FALSE(home->starlingView());
  CEngine::enterModule(CModuleMainSceneStarling::NAME);
  frames(500);
  ASSERT_TRUE(home->starlingView());
  EXPECT_NE(home->starlingView(), nightView);
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  frames(300);
}

}  // namespace
