// The world map: entry (load, request, push, store, redraw, cb), failures and late answers, the drawing
// table (percentages, colours, closed and later chapters, prologue button, hero frames and walk), the
// locked look, chapter taps and closing.
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "assets/JsonManager.h"
#include "fl/MovieClip.h"
#include "guide/TipEffectManager.h"
#include "kernel/CEventBus.h"
#include "services/WorldMapEntry.h"
#include "story/CModuleWorldMap.h"
#include "story/WorldMapView.h"
#include "ui/CInteractiveObjUtils.h"

namespace {

// Each test drives the map through the same path: guide steps are granted, the module is entered,
// and the pending request is answered with built rows. The module-backed view is fetched afresh on
// each call, so a test sees it disappear when the module is left. Two tests build the view
// straight from its symbol instead, to swap in a subclass.
class WorldMapTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // Chapter 1 and 2 of 10 stages, 3 of 5, 4 closed (no rows), 5 of 2.
    storyTable({{1, 10}, {2, 10}, {3, 5}, {5, 2}});
  }
  // The map's guides passed: the view shows and either gate is open.
  static void guidesDone() {
    // The three steps serve different checks: guide3 makes the view visible, while guide2 at 5 and
    // guide_prelude_7_0 at 1 each open one of the two gates. Which gate counts depends on
    // guidetype, so both are met here.
    guideStep("guide3", 1);
    guideStep("guide2", 5);
    guideStep("guide_prelude_7_0", 1);
  }
  static std::shared_ptr<CModuleWorldMap> map() { return module<CModuleWorldMap>(CModuleWorldMap::NAME); }
  static std::shared_ptr<WorldMapView> view() { return map()->mainView(); }
  // Enters the map; the art loads and the progress request goes out.
  void enter(const rt::Value& params = nullptr) {
    // The params reach the module as given; the entry test passes its cb this way. The time step
    // afterwards lets the load finish, without which no request would be out yet for reply() to
    // answer.
    CEngine::enterModule(CModuleWorldMap::NAME, params);
    advance(10);
  }
  void reply(const rt::Value& progress) {
    answer(CModuleWorldMap::ROUTE, rt::Value::object({{"errcode", 0}, {"progress", progress}}));
    advance(10);
  }
  void open(const rt::Value& progress, bool guides = true) {
    // guideStep adds to a guide's count rather than setting it, so the steps are granted once and
    // a second open() in the same test leaves them alone. Tests that leave a guide unfinished on
    // purpose pass false.
    if (guides && !GuideService::inst()->isGuide("guide3", 1)) guidesDone();
    enter();
    reply(progress);
    // A fatal assertion in a helper returns from the helper only, so a failure here does not stop
    // the calling test.
    ASSERT_TRUE(view());
    ASSERT_TRUE(map()->scenePushed());
  }
  // Chapters 1..newest: chapter 1 and 2 with the given stars, the newest with stages 1..newestStage.
  static rt::Value progress(int newest, int newestStage = 1) {
    // progress(3) gives five rows: 3 + 3 stars for chapter 1, 3 + 1 for chapter 2, and stage 1 of
    // chapter 3 with none. Chapter 2 is the odd one out so that its percentage differs from
    // chapter 1's. With newest at 1 only the unstarred rows remain.
    rt::Value rows = rt::Value::array();
    for (int c = 1; c < newest; ++c) rows.push(row(c, 1, 3)), rows.push(row(c, 2, c == 2 ? 1 : 3));
    for (int s = 1; s <= newestStage; ++s) rows.push(row(newest, s, 0));
    return rows;
  }
  static std::string pct(int c) { return view()->progressTxt(c)->text(); }
  // A text format without a colour reads as 0 here instead of throwing.
  static uint32_t colour(int c) { return view()->progressTxt(c)->getTextFormat().color.value_or(0); }
  // Any filter at all counts as grey; its kind is not examined.
  static bool grey(const std::shared_ptr<fl::DisplayObject>& o) { return !o->filters().empty(); }
};

TEST_F(WorldMapTest, EntryLoadsAsksPushesThenStoresRedrawsAndCallsBack) {
  guidesDone();
  // Raised beforehand so that the check after the reply proves the map lowers it.
  WorldMapEntry::isEntering(true);
  int calls = 0;
  // The depth is taken before entering, so the later checks tell exactly when the scene is pushed:
  // still equal while the request is pending, one more after the reply, equal again after closing.
  size_t stack = VUXDirector::o()->sceneStack().size();
  enter(rt::Value::object({{"cb", rt::Value::function([&](const rt::ValueList&) {
                                      ++calls;
                                      return rt::Value();
                                    })}}));
  EXPECT_TRUE(overlayUp());
  ASSERT_EQ(sentCount(CModuleWorldMap::ROUTE), 1u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{}");
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
  reply(progress(3));
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack + 1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(WorldMapEntry::isEntering());
  // Five rows were sent, two each for chapters 1 and 2 and one for chapter 3, yet the stored size
  // is 3: it matches the chapters, not the rows.
  EXPECT_EQ(CEngine::getData("CDataStoryProgress").size(), 3u);
  EXPECT_TRUE(view()->visible());
  EXPECT_EQ(view()->ui()->x(), 480);
  EXPECT_EQ(view()->ui()->y(), 320);
  EXPECT_EQ(pct(3), "0%");
  // Closing: highlights go, the module is left and its scene popped.
  TipEffectManager::addTipEffect(view()->closeBtn(), view());
  tapOn(view()->closeBtn());
  advance(10);
  EXPECT_TRUE(TipEffectManager::entries().empty());
  EXPECT_FALSE(map()->isEnter());
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
  EXPECT_FALSE(view());
}

// In the direct variant; the prologue variant also shows the view once the prologue is over
// (WorldMapGuideTest.ThePrologueVariantShowsTheMapOnceThePrologueIsOver).
TEST_F(WorldMapTest, TheViewShowsOnlyOnceTheThirdGuideHasStarted) {
  // Guidetype 0 selects the guide2 gate. Both gates are met below, so guide3 is the one guide step
  // still missing and the hidden view can be put down to it.
  CEngine::assetManager()->addObject("xdataDic", rt::Value::object({{"guidetype", 0}}));
  guideStep("guide2", 5);
  guideStep("guide_prelude_7_0", 1);
  // Passing false matters: open() would otherwise grant guide3 itself and the view would show at
  // once.
  open(progress(1), false);
  EXPECT_FALSE(view()->visible());
  CEngine::exitModule(CModuleWorldMap::NAME);
  advance(10);
  guideStep("guide3", 1);
  open(progress(1), false);
  EXPECT_TRUE(view()->visible());
}

TEST_F(WorldMapTest, DrawingTable) {
  open(progress(3));
  // Chapter 1: 6 of 30 -> 20%; chapter 2: 3 + 1 of 30 -> 13%, white; chapter 3 (newest, open): red 0%.
  EXPECT_EQ(pct(1), "20%");
  EXPECT_EQ(pct(2), "13%");
  EXPECT_EQ(colour(2), WorldMapView::WHITE);
  EXPECT_EQ(pct(3), "0%");
  EXPECT_EQ(colour(3), WorldMapView::RED);
  // The newest chapter and those before it are open alike; only the colour of the percentage sets
  // the newest apart.
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(view()->chapterMC(c)->mouseEnabled());
    EXPECT_FALSE(grey(view()->chapterMC(c)));
    EXPECT_TRUE(view()->progressTxt(c)->mouseEnabled());
  }
  // Everything past the newest chapter looks the same, whether it has no stages (4), has some (5)
  // or is absent from the table (6 to 8). Chapter 4 is disabled here because it lies ahead, not
  // because it is closed.
  for (int c = 4; c <= 8; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(pct(c), "0%");
    EXPECT_EQ(colour(c), WorldMapView::WHITE);
    EXPECT_FALSE(view()->chapterMC(c)->mouseEnabled());
    EXPECT_TRUE(grey(view()->chapterMC(c)));
    EXPECT_FALSE(view()->chapterTxt(c)->mouseEnabled());
    EXPECT_FALSE(view()->progressTxt(c)->mouseEnabled());
  }
  EXPECT_TRUE(view()->heroMC()->visible());
  EXPECT_EQ(view()->heroMC()->currentFrame(), 56);
  EXPECT_FALSE(view()->guideBtn()->visible());
  // Percentages round halves up; no stages gives 0.
  EXPECT_EQ(WorldMapView::percentOf(1, 2), 17);   // 16.67
  // The arguments are stars and stages, with three stars to a stage: 1 of 600 is 0.17 and drops to
  // 0, 3 of 6 is exactly 50, and 1 of 120 is 0.83 and rises to 1.
  EXPECT_EQ(WorldMapView::percentOf(1, 200), 0);  // 0.17
  EXPECT_EQ(WorldMapView::percentOf(3, 2), 50);
  // Without the special case this would divide by zero, which a closed chapter would run into.
  EXPECT_EQ(WorldMapView::percentOf(3, 0), 0);
  EXPECT_EQ(WorldMapView::percentOf(1, 40), 1);   // 0.83
}

TEST_F(WorldMapTest, PrologueButtonAndHeroFramesFollowTheNewestStageAndChapter) {
  // The button does not simply stay once reached: it is up at chapter 1 stage 5 and down again at
  // chapter 2 stage 1. The hero's frame follows the chapter alone, as both chapter 1 rows rest on
  // frame 1.
  struct Case {
    int chapter, stage;
    bool prologue;
    int frame;
  } cases[] = {{1, 4, false, 1}, {1, 5, true, 1}, {2, 1, false, 28}, {3, 6, true, 56}, {5, 2, false, 133}};
  open(progress(1));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.chapter) + "/" + std::to_string(c.stage));
    // The stored progress is replaced directly, without a new entry, because refreshUI() draws
    // from the stored data.
    CEngine::setData("CDataStoryProgress", progress(c.chapter, c.stage));
    // Visibility is first set to the opposite of what is expected, so a redraw that left the
    // button untouched would fail in every case.
    view()->guideBtn()->setVisible(!c.prologue);
    CInteractiveObjUtils::setGreyAndDisable(view()->guideBtn(), false);
    view()->refreshUI();
    EXPECT_EQ(view()->guideBtn()->visible(), c.prologue);
    EXPECT_TRUE(view()->guideBtn()->mouseEnabled());
    EXPECT_EQ(view()->heroMC()->currentFrame(), c.frame);
  }
  // Chapter 4 of that last map is closed: grey but enabled, white 0%; its tap answers with a box.
  EXPECT_TRUE(grey(view()->chapterMC(4)));
  // Chapter 4 now lies behind the newest, 5, so it takes taps, unlike in the drawing table where
  // it was still ahead.
  EXPECT_TRUE(view()->chapterMC(4)->mouseEnabled());
  EXPECT_EQ(colour(4), WorldMapView::WHITE);
  tapOn(view()->chapterTxt(4));
  EXPECT_EQ(boxes(), std::vector<std::string>{"本章尚未开放！"});
  EXPECT_TRUE(recorded("CModuleWorldMapChapter")->entered.empty());
}

TEST_F(WorldMapTest, EveryChapterDoneShowsTheMessageAndKeepsTheMap) {
  open(progress(2));
  // Newest chapter 9 is past the last one on the map. Redrawn from these rows, chapter 2 would
  // have 4 of 30 stars and show 13% in white; the checks below find the earlier drawing, red 0%
  // with the hero on 28.
  CEngine::setData("CDataStoryProgress", progress(9));
  view()->refreshUI();
  EXPECT_EQ(boxes(), std::vector<std::string>{"恭喜你已经通关"});
  EXPECT_EQ(pct(2), "0%");
  EXPECT_EQ(colour(2), WorldMapView::RED);
  EXPECT_EQ(view()->heroMC()->currentFrame(), 28);
}

TEST_F(WorldMapTest, TheWalkPlaysTheNextChaptersFramesAndRestsOnItsLast) {
  open(progress(3));
  auto chapter = recorded("CModuleWorldMapChapter");
  CEngine::enterModule("CModuleWorldMapChapter", rt::Value::object({{"chapterId", 2}}));
  // The event only leaves the chapter and raises the flag. The walk itself starts at the next
  // refreshUI(), which also clears the flag, so it cannot replay on later redraws.
  CEventBus::sharedBus()->dispatchEventWith(WorldMapView::MOVE_HERO_EVENT);
  EXPECT_TRUE(view()->needMoveHero());
  EXPECT_EQ(chapter->exits, 1);
  EXPECT_FALSE(chapter->isEnter());
  view()->refreshUI();
  EXPECT_FALSE(view()->needMoveHero());
  EXPECT_EQ(view()->heroMC()->currentFrame(), 14);
  // The highest frame is kept as well as the final one, so a walk that overshot 47 and came back
  // would be caught.
  int seen = 14;
  // At 30 ticks a second this is about 2.7 seconds, more than twice the 33 frames from 14 to 47,
  // which leaves time to see that the hero stays at rest.
  for (int i = 0; i < 80; ++i) {
    advance(1000.0 / 30);
    seen = std::max(seen, view()->heroMC()->currentFrame());
  }
  EXPECT_EQ(seen, 47);
  EXPECT_EQ(view()->heroMC()->currentFrame(), 47);
  // Walks exist to chapters 2 to 4 only.
  view()->moveHero(4, 5);
  // The request for chapter 5 has no frames to play and leaves the hero where he stood.
  EXPECT_EQ(view()->heroMC()->currentFrame(), 47);
}

TEST_F(WorldMapTest, ChapterTapsEnterTheChapterByTheTappedObjectsNumber) {
  open(progress(3));
  auto chapter = recorded("CModuleWorldMapChapter");
  // Name, percentage and marker are separate objects, and each must lead to its own chapter.
  // Mixing chapters 3 and 2 shows that the number comes from the tapped object and not from the
  // newest chapter.
  tapOn(view()->chapterTxt(3));
  tapOn(view()->progressTxt(3));
  tapOn(view()->chapterMC(2));
  ASSERT_EQ(chapter->entered.size(), 3u);
  EXPECT_EQ(rt::JSON::stringify(chapter->entered[0]), R"({"chapterId":3})");
  EXPECT_EQ(rt::JSON::stringify(chapter->entered[1]), R"({"chapterId":3})");
  EXPECT_EQ(rt::JSON::stringify(chapter->entered[2]), R"({"chapterId":2})");
  // A later chapter takes no taps; the prologue button enters the prologue.
  tapOn(view()->chapterMC(5));
  EXPECT_EQ(chapter->entered.size(), 3u);
  // Chapter 1 stage 5 is a progress at which the prologue button is visible; with progress(3) it
  // was hidden.
  CEngine::setData("CDataStoryProgress", progress(1, 5));
  view()->refreshUI();
  tapOn(view()->guideBtn());
  EXPECT_EQ(recorded("CModuleWorldPrelude")->entered.size(), 1u);
}

class GuidedWorldMapView : public WorldMapView {
 public:
  using WorldMapView::WorldMapView;
  int guideSteps = 0;
  // Counts the call without running the base version, so the guide's step changes only where the
  // test changes it.
  void overGuide2_6() override { ++guideSteps; }
};

TEST_F(WorldMapTest, AMarkerTapEndsTheSecondGuidesStepOnlyWhileItIsBelowStepTwo) {
  guideStep("guide3", 1);  // the view shows
  guideStep("guide_prelude_7_0", 1);  // the sample guidetype is 1
  // Step 1 is below two, so a marker tap still has to end the step.
  guideStep("guide2", 1);
  // There is no "world.swf": the symbol is found by its name alone once "worldmap.swf" is in.
  advance(10);
  ASSERT_FALSE(CClass::getClassDirect(CModuleWorldMap::SYMBOL, "world.swf"));
  CClass::loadSwf({"worldmap.swf"}, nullptr, nullptr);
  advance(10);
  auto cls = CClass::getClassDirect(CModuleWorldMap::SYMBOL, "world.swf");
  ASSERT_TRUE(cls);
  CEngine::setData("CDataStoryProgress", progress(2));
  // Built by hand because the module would create its own view class, and the counting override
  // would never run.
  auto v = std::make_shared<GuidedWorldMapView>(cls->createAs<fl::MovieClip>());
  base->normalLayer()->addChild(v);
  advance(1);
  v->refreshUI();
  // The name enters the chapter but leaves the guide alone, even though the step is still below
  // two; only the marker ends it.
  tapOn(v->chapterTxt(1));
  EXPECT_EQ(v->guideSteps, 0);
  tapOn(v->chapterMC(1));
  EXPECT_EQ(v->guideSteps, 1);
  // Adds one to the count, taking guide2 from 1 to 2, where a marker tap no longer ends the step.
  guideStep("guide2", 1);
  tapOn(v->chapterMC(1));
  EXPECT_EQ(v->guideSteps, 1);
  // All three taps entered the chapter: the guide's handling comes on top of the entry and never
  // replaces it.
  EXPECT_EQ(recorded("CModuleWorldMapChapter")->entered.size(), 3u);
  v->removeFromParent(true);
}

// The locked look: no hero, markers and names greyed and disabled, no taps on the percentages, the
// prologue button greyed.
void expectLocked(const std::shared_ptr<WorldMapView>& v) {
  EXPECT_FALSE(v->heroMC()->visible());
  // Every chapter is checked, including those the progress has opened: the lock overrides the
  // usual drawing.
  for (int c = 1; c <= WorldMapView::NUM_STAGE; ++c) {
    EXPECT_FALSE(v->chapterMC(c)->mouseEnabled());
    EXPECT_FALSE(v->chapterMC(c)->filters().empty());
    EXPECT_FALSE(v->chapterTxt(c)->mouseEnabled());
    EXPECT_FALSE(v->progressTxt(c)->mouseEnabled());
  }
  EXPECT_FALSE(v->guideBtn()->mouseEnabled());
  EXPECT_FALSE(v->guideBtn()->filters().empty());
}

TEST_F(WorldMapTest, LockedBehindThePrologueGuideWhenTheGuideTypeIsOne) {
  guideStep("guide3", 1);
  // The guide2 gate is fully met, so the lock can come only from the missing prologue step.
  guideStep("guide2", 5);
  open(progress(3), false);
  expectLocked(view());
  // Switching the type makes guide2 the gate that counts, and it already stands at 5. The next
  // redraw unlocks the map without a new entry.
  CEngine::assetManager()->addObject("xdataDic", rt::Value::object({{"guidetype", 0}}));
  view()->refreshUI();
  EXPECT_TRUE(view()->heroMC()->visible());
}

// A view without the tutorial's redraw step, which would move "guide2" past the gate first.
class QuietWorldMapView : public WorldMapView {
 public:
  using WorldMapView::WorldMapView;
  void startGuide() override {}
};

TEST_F(WorldMapTest, LockedBelowTheSecondGuidesFifthStepOtherwise) {
  CEngine::assetManager()->addObject("xdataDic", rt::Value::object({{"guidetype", 2}}));
  guideStep("guide3", 1);
  // With the prologue step granted, guide2 alone can be what locks the map.
  guideStep("guide_prelude_7_0", 1);
  guideStep("guide2", 4);
  CClass::loadSwf({"worldmap.swf"}, nullptr, nullptr);
  advance(10);
  auto cls = CClass::getClassDirect(CModuleWorldMap::SYMBOL, "worldmap.swf");
  ASSERT_TRUE(cls);
  CEngine::setData("CDataStoryProgress", progress(3));
  auto v = std::make_shared<QuietWorldMapView>(cls->createAs<fl::MovieClip>());
  base->normalLayer()->addChild(v);
  advance(1);
  v->refreshUI();
  expectLocked(v);
  // 4 + 1 reaches the fifth step, the first at which this gate opens.
  guideStep("guide2", 1);
  v->refreshUI();
  EXPECT_TRUE(v->heroMC()->visible());
  EXPECT_TRUE(v->chapterMC(3)->mouseEnabled());
  v->removeFromParent(true);
}

TEST_F(WorldMapTest, AnErrorReplyLeavesTheModuleFirstAndPushesNothing) {
  struct Case {
    // The server's text is expected in the box unchanged, markup included.
    rt::Value reply;
    std::vector<std::string> shown;
  } cases[] = {{rt::Value::object({{"errcode", 500}, {"errmsg", "<b>不行</b>"}}), {"<b>不行</b>"}},
               // Without the server's text, the general failure text (an empty box told nothing).
               {rt::Value::object({{"errcode", 3}}), {"未知错误"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::JSON::stringify(c.reply));
    size_t stack = VUXDirector::o()->sceneStack().size();
    // Depth alone would miss a scene that was replaced, so the running scene itself is compared
    // too.
    auto running = VUXDirector::o()->runningScene();
    enter();
    answer(CModuleWorldMap::ROUTE, c.reply);
    advance(10);
    EXPECT_FALSE(map()->isEnter());
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(map()->scenePushed());
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
    EXPECT_EQ(VUXDirector::o()->runningScene(), running);
    EXPECT_EQ(boxes(), c.shown);
    // The map says why at warning level, with the reply.
    EXPECT_TRUE(logged("CModuleWorldMap: the progress was refused: " + rt::JSON::stringify(c.reply)));
    auto layer = VFlashRootNode::o()->aboveLayer();
    // The box must go before the next case, or boxes() would list it again. The loop runs from the
    // top down because closing may remove a child and shift the ones above it.
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->close();
    advance(1000);
  }
}

TEST_F(WorldMapTest, ASuccessWithoutAProgressListIsToldAndLeaves) {
  // The four shapes are an empty object, a success without the list, a list that is a number, and
  // a reply that is no object at all. They end like a refusal, but the log names the missing list
  // instead.
  for (const char* reply : {R"({})", R"({"errcode":0})", R"({"errcode":0,"progress":7})", R"([])"}) {
    SCOPED_TRACE(reply);
    size_t stack = VUXDirector::o()->sceneStack().size();
    enter();
    answer(CModuleWorldMap::ROUTE, rt::JSON::parse(reply));
    advance(10);
    EXPECT_FALSE(map()->isEnter());
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(map()->scenePushed());
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_TRUE(logged(std::string("CModuleWorldMap: the progress was no list: ") + reply));
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->close();
    advance(1000);
  }
}

TEST_F(WorldMapTest, LateLoadsAndRepliesOfALeftEntryBuildNothing) {
  size_t stack = VUXDirector::o()->sceneStack().size();
  // Left while loading: the load's end builds nothing and asks nothing.
  CEngine::enterModule(CModuleWorldMap::NAME);
  // No time passes between entering and leaving, so the load is still running when the module
  // goes.
  CEngine::exitModule(CModuleWorldMap::NAME);
  advance(10);
  EXPECT_EQ(sentCount(CModuleWorldMap::ROUTE), 0u);
  EXPECT_FALSE(view());
  // Left while asking: the reply pushes nothing.
  enter();
  // Here the request is already out, so it is the reply that comes too late.
  CEngine::exitModule(CModuleWorldMap::NAME);
  reply(progress(2));
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
  EXPECT_FALSE(map()->scenePushed());
  // A reply of an earlier entry is dropped; the current one builds.
  enter();
  // Entering again without leaving makes the first of these two requests stale.
  enter();
  ASSERT_EQ(sentCount(CModuleWorldMap::ROUTE), 3u);
  // The entry left while loading sent nothing, so index 0 belongs to the entry left while asking
  // and index 1 to the first of the last two. Its reply must not build, though the module is
  // entered.
  session->reply(session->sent[1].id, rt::Value::object({{"progress", progress(2)}}));
  advance(10);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
  reply(progress(2));
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack + 1);
}

TEST_F(WorldMapTest, AMissingSymbolTakesTheOverlayDownAndLeaves) {
  // Written before entering, so the load meets a file without the symbol. The module has to give
  // up before asking, or the overlay would stay up over nothing.
  bundle->writeRaw("asset/swf/worldmap.swf", "not a library");
  size_t stack = VUXDirector::o()->sceneStack().size();
  enter();
  EXPECT_FALSE(overlayUp());
  EXPECT_FALSE(map()->isEnter());
  EXPECT_TRUE(mentions("no symbol vux.game.view.story.WorldMap"));
  EXPECT_EQ(sentCount(CModuleWorldMap::ROUTE), 0u);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
}

TEST_F(WorldMapTest, NoProgressRowsDrawTheLockedLook) {
  // An empty list is still a list, so the reply is accepted and the scene pushed, unlike a reply
  // without one. The guides are all passed here, so the lock comes from the missing rows alone.
  open(rt::Value::array());
  EXPECT_TRUE(mentions("no story progress"));
  expectLocked(view());
}

}  // namespace
