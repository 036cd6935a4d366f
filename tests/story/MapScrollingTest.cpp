// The chapter map's scrolling and walking: the snapshot and drags, the position bounds, centring on
// entry, the lock, the frame-stepped path line and hero walk (with their ends past the clip or at the
// start), the hero table, and a view disposed mid-walk.
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "assets/VFlashImageLoader.h"
#include "fl/MovieClip.h"
#include "gpu/Texture.h"
#include "kernel/CEventBus.h"
#include "rt/Error.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/LevelItem.h"
#include "story/MapScrollContainer.h"
#include "story/WorldMapChapterView.h"

namespace {

class MapScrollingTest : public StoryTest {
 protected:
  static constexpr double kFrame = 1000.0 / 60;
  void SetUp() override {
    StoryTest::SetUp();
    fl::Stage::main()->setFrameRate(60);
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value(CModuleWorldMapChapter::NAME));
    manager->template register_<CModuleWorldMapChapter>();
    pathCompletes = 0;
    onPath = gpu::EventListener([this](gpu::Event&) { ++pathCompletes; });
    CEventBus::sharedBus()->addEventListener(WorldMapChapterView::PATH_COMPLETE, onPath);
  }
  static std::shared_ptr<CModuleWorldMapChapter> chapter() {
    return module<CModuleWorldMapChapter>(CModuleWorldMapChapter::NAME);
  }
  static std::shared_ptr<WorldMapChapterView> view() { return chapter()->mainView(); }
  // Chapter 1 reached up to stage newest; the chapter map opened and built.
  void openChapter1(int newest) {
    rt::Value rows = rt::Value::array();
    for (int s = 1; s <= newest; ++s) rows.push(row(1, s, s < newest ? 2 : 0));
    CEngine::setData("CDataStoryProgress", rows);
    CEngine::enterModule(CModuleWorldMapChapter::NAME, rt::Value::object({{"chapterId", 1}}));
    advance(100);
    ASSERT_TRUE(view());
    ASSERT_TRUE(view()->mapScroller());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) advance(kFrame);
  }
  static std::shared_ptr<fl::DisplayObject> stageClip(int n) { return view()->level(n)->getLevelIconDisplayObject(); }

  int pathCompletes = 0;
  gpu::EventListener onPath;
};

TEST_F(MapScrollingTest, TheHeroTableAndItsSingleInstance) {
  rt::Value row = StoryHeroAnimConfig::inst()->getHeroAnimConfig(2, 5);
  EXPECT_EQ(row.get("currentstagelevelid").toString(), "STAGE_LEVEL_2_5");
  EXPECT_LT(row.get("herostartfps").toNumber(), row.get("herostopfps").toNumber());
  EXPECT_TRUE(StoryHeroAnimConfig::inst()->getHeroAnimConfig(9, 1).isUndefined());
  try {
    StoryHeroAnimConfig second;
    ADD_FAILURE() << "a second instance was made";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "Siglenton Error!");
  }
}

TEST_F(MapScrollingTest, EntryPlacesTheHeroCentresTheMapAndTakesASnapshot) {
  openChapter1(8);
  int stop = StoryHeroAnimConfig::inst()->getHeroAnimConfig(1, 8).get("herostopfps").toInt();
  EXPECT_EQ(view()->heroMC()->currentFrame(), stop);
  EXPECT_EQ(view()->pathLine()->currentFrame(), stop);
  // The hero's shift, then stage 8's from there: the newest stage stands in the middle of the stage
  // (the two shifts added up put it at the left edge, the map's right half empty).
  EXPECT_NEAR(stageClip(8)->x() + view()->ui()->x(), 480, 0.01);
  EXPECT_LT(view()->ui()->x(), -240);
  EXPECT_GT(view()->ui()->x(), -960);
  auto texture = view()->mapScroller()->texture();
  ASSERT_TRUE(texture);
  EXPECT_GE(texture->width(), 1900);
  EXPECT_NEAR(view()->mapScroller()->horizontalScrollPosition(), -view()->ui()->x(), 0.01);
  // A chapter near its start stays at the left end.
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  advance(50);
  openChapter1(2);
  EXPECT_EQ(view()->ui()->x(), 0);
}

TEST_F(MapScrollingTest, ADragHidesTheArtAndItsEndPutsTheArtWhereTheSnapshotIs) {
  openChapter1(1);
  auto scroller = view()->mapScroller();
  scroller->dispatchEventWith(ctl::ScrollContainer::SCROLL_START);
  EXPECT_FALSE(view()->ui()->visible());
  scroller->setHorizontalScrollPosition(500);
  scroller->dispatchEventWith(ctl::ScrollContainer::SCROLL_COMPLETE);
  EXPECT_EQ(view()->ui()->x(), -500);
  EXPECT_TRUE(view()->ui()->visible());
  // A new snapshot keeps the position and replaces (and frees) the old texture.
  auto old = scroller->texture();
  view()->_updateSnapShot();
  EXPECT_TRUE(old->disposed());
  EXPECT_NE(scroller->texture(), old);
  EXPECT_EQ(scroller->horizontalScrollPosition(), 500);
}

TEST_F(MapScrollingTest, AFingerDragMovesTheSnapshotAndTheArtFollowsAtRest) {
  openChapter1(1);
  ASSERT_EQ(view()->ui()->x(), 0);
  press(800, 300);
  advance(kFrame);
  bool hidden = false;
  for (double x = 780; x >= 300; x -= 40) {
    move(x, 300);
    advance(kFrame);
    hidden = hidden || !view()->ui()->visible();
  }
  release(300, 300);
  frames(240);
  EXPECT_TRUE(hidden);
  double position = view()->mapScroller()->horizontalScrollPosition();
  EXPECT_GT(position, 300);
  EXPECT_LE(position, 960);
  EXPECT_EQ(view()->ui()->x(), -position);
  EXPECT_TRUE(view()->ui()->visible());
  // Locked, a drag moves nothing.
  view()->lockInteractive();
  press(300, 300);
  for (double x = 340; x <= 700; x += 40) {
    move(x, 300);
    advance(kFrame);
  }
  release(700, 300);
  frames(120);
  EXPECT_EQ(view()->mapScroller()->horizontalScrollPosition(), position);
}

TEST_F(MapScrollingTest, BoundsKeepTheMapOnTheStage) {
  openChapter1(1);
  for (int i = 0; i < 20 && !view()->bgMC()->isLoaded(); ++i) advance(20);
  ASSERT_TRUE(view()->bgMC()->isLoaded());
  struct Case {
    double from, shift, to;
  } cases[] = {{0, 20, 0}, {-100, 120, 0}, {0, -1000, -960}, {0, -900, -900}, {-900, -200, -960}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + c.shift);
    view()->ui()->setX(c.from);
    view()->boundCheck(c.shift);
    EXPECT_EQ(view()->ui()->x(), c.to);
  }
  EXPECT_TRUE(mentions("ui.x:-960"));
  // Tweened: there after half a second.
  view()->ui()->setX(0);
  view()->boundCheck(-300, true);
  EXPECT_EQ(view()->ui()->x(), 0);
  frames(40);
  EXPECT_EQ(view()->ui()->x(), -300);
}

TEST_F(MapScrollingTest, BeforeThePictureHasLoadedTheRightEndUsesTheMapWidth) {
  auto cls = CClass::getClassDirect(CModuleWorldMapChapter::artSymbol(1), CModuleWorldMapChapter::artFile(1));
  advance(20);
  cls = CClass::getClassDirect(CModuleWorldMapChapter::artSymbol(1), CModuleWorldMapChapter::artFile(1));
  ASSERT_TRUE(cls);
  auto v = std::make_shared<WorldMapChapterView>(cls->createAs<fl::MovieClip>(), 1,
                                                 std::make_shared<VFlashImageLoader>());
  v->boundCheck(-1000);
  EXPECT_EQ(v->ui()->x(), -960);
}

TEST_F(MapScrollingTest, ThePathStepsAtMostFortyFiveTimesASecondAndEndsOnceBeforeItsStop) {
  openChapter1(1);
  auto path = view()->pathLine();
  view()->showPathLine(10, 25);
  EXPECT_EQ(path->currentFrame(), 10);
  frames(20);  // a third of a second
  EXPECT_LE(path->currentFrame(), 10 + 15);
  EXPECT_GE(path->currentFrame(), 10 + 9);
  frames(60);
  EXPECT_EQ(path->currentFrame(), 24);
  EXPECT_EQ(pathCompletes, 1);
  struct Case {
    int start, stop, end;
  } cases[] = {{path->totalFrames() - 3, 9999, path->totalFrames()},  // a stop past the clip
               {30, 25, 30}};                                          // a start already past it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    pathCompletes = 0;
    view()->showPathLine(c.start, c.stop);
    frames(1);
    frames(30);
    EXPECT_EQ(path->currentFrame(), c.end);
    EXPECT_EQ(pathCompletes, 1);
  }
}

TEST_F(MapScrollingTest, TheHeroStepsAtMostThirtyTimesASecondThenEndsTheRefresh) {
  openChapter1(1);
  auto hero = view()->heroMC();
  int calls = 0;
  view()->moveHeroMC(1, 100, [&] { ++calls; });
  frames(60);  // one second at 60 frames a second
  EXPECT_LE(hero->currentFrame(), 1 + 30);
  EXPECT_GE(hero->currentFrame(), 1 + 15);  // a step needs more than 1000 / 30 ms
  EXPECT_EQ(calls, 0);
  frames(300);
  EXPECT_EQ(hero->currentFrame(), 100);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(mentions("moveover"));
  EXPECT_FALSE(view()->isRefreshUI());
  EXPECT_FALSE(view()->isHeroMove());
  // No callback: an empty one; a stop past the clip ends on its last frame.
  view()->moveHeroMC(10, 25);
  frames(60);
  EXPECT_EQ(hero->currentFrame(), 25);
  view()->moveHeroMC(hero->totalFrames() - 2, 5000, [&] { ++calls; });
  frames(30);
  EXPECT_EQ(hero->currentFrame(), hero->totalFrames());
  EXPECT_EQ(calls, 2);
}

// Chapter 1's stage 1 lies near the map's left edge: the hero's walk in to it, from the table's start
// frame to its stop, shows the hero whole on the stage on every frame it steps through.
TEST_F(MapScrollingTest, TheHerosWalkInToStageOneStaysWholeOnTheStage) {
  openChapter1(1);
  ASSERT_EQ(view()->ui()->x(), 0);
  const rt::Value stage1 = StoryHeroAnimConfig::inst()->getHeroAnimConfig(1, 1);
  bool walked = false;
  view()->moveHeroMC(stage1.get("herostartfps").toInt(), stage1.get("herostopfps").toInt(), [&] { walked = true; });
  std::vector<int> seen;
  for (int i = 0; i < 600 && !walked; ++i) {
    auto hero = view()->heroMC()->getChildByName("hero");
    ASSERT_TRUE(hero);
    const int frame = view()->heroMC()->currentFrame();
    if (seen.empty() || seen.back() != frame) {
      seen.push_back(frame);
      const fl::Rectangle r = hero->getBounds(fl::Stage::main().get());
      EXPECT_GE(r.x, 0) << "frame " << frame;
      EXPECT_GT(r.width, 0) << "frame " << frame;
    }
    frames(1);
  }
  EXPECT_TRUE(walked);
  EXPECT_GE(seen.size(), 5u);  // the walk stepped through its frames, not straight to its end
}

TEST_F(MapScrollingTest, TheLockTakesDragsAndControlsAway) {
  openChapter1(1);
  view()->lockInteractive();
  EXPECT_TRUE(view()->isLockMoveMap());
  EXPECT_FALSE(view()->mapScroller()->touchable());
  view()->unLockInteractive();
  EXPECT_FALSE(view()->isLockMoveMap());
  EXPECT_TRUE(view()->mapScroller()->touchable());
}

TEST_F(MapScrollingTest, ADisposedViewStepsNothingAndCallsNothingBack) {
  openChapter1(1);
  auto v = view();
  int calls = 0;
  v->moveHeroMC(1, 100, [&] { ++calls; });
  v->showPathLine(1, 100);
  v->boundCheck(-300, true);
  frames(5);
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  advance(50);
  int heroAt = v->heroMC()->currentFrame(), pathAt = v->pathLine()->currentFrame();
  double x = v->ui()->x();
  frames(400);
  EXPECT_EQ(v->heroMC()->currentFrame(), heroAt);
  EXPECT_EQ(v->pathLine()->currentFrame(), pathAt);
  EXPECT_EQ(v->ui()->x(), x);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(pathCompletes, 0);
  EXPECT_FALSE(v->mapScroller());
}

}  // namespace
