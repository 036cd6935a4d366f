// The stage node: stars with and without their animation, the boss flag, the head picture replaced on
// every update, and taps (closed stage, check function, sixth guide, visited stage, first visit with
// its drama and the server's confirmation or refusal, a drama missing from the table).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "common/HeadImageLoader.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "guide/DramasHelper.h"
#include "guide/GuideManager.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/LevelItem.h"
#include "story/MapScrollContainer.h"
#include "story/StoryModules.h"
#include "story/WorldMapChapterView.h"

namespace {

// The fixture keeps one copy of the chapter 1 art and wraps single stage clips from it in nodes.
// Tests feed a node progress rows, tap it, move time on by hand, and read the outcome from the
// node, from the requests sent and from the recorded choices.
class StageNodeTest : public StoryTest {
 protected:
  // One frame in milliseconds, about 16.67, matching the stage's rate of 60 set below; 27 frames
  // make 450 ms.
  static constexpr double kFrame = 1000.0 / 60;
  void SetUp() override {
    StoryTest::SetUp();
    fl::Stage::main()->setFrameRate(60);
    loadContentTable("drama");
    loadContentTable("dramaMap");
    CClass::loadSwf({"worldmapchapter1.swf"}, nullptr, nullptr);
    // The load is given no callbacks, so time is moved on before the art's class is looked up; the
    // assertion after it stops a test whose art did not arrive.
    advance(20);
    auto cls = CClass::getClassDirect(CModuleWorldMapChapter::artSymbol(1), CModuleWorldMapChapter::artFile(1));
    ASSERT_TRUE(cls);
    art = cls->createAs<fl::MovieClip>();
    // Each choose event adds its data here, so the size of the list counts the openings of the
    // chooser and an entry shows which stage's row was sent.
    onChoose = gpu::EventListener([this](gpu::Event& e) { chosen.push_back(e.data()); });
    CEventBus::sharedBus()->addEventListener(LevelItem::CHOOSE_HARD_EVENT, onChoose);
    // The flag is static and outlives a test. The sixth guide's test ends with it true, which
    // would change the stage taps of a later test.
    WorldMapChapterView::_isGuiding6 = false;
  }
  // The node of stage n of the chapter art, on the stage.
  std::shared_ptr<LevelItem> node(int n) {
    auto clip = art->getChild<fl::DisplayObjectContainer>("map_bg_layer")->getChild<fl::MovieClip>("stageonelevel" +
                                                                                                 std::to_string(n));
    auto item = std::make_shared<LevelItem>(clip);
    base->normalLayer()->addChild(item);
    item->show();
    advance(1);
    return item;
  }
  void frames(int n) {
    // Time passes one frame at a time, so a test can stop between two steps of a star's animation.
    for (int i = 0; i < n; ++i) advance(kFrame);
  }
  static std::vector<int> starFrames(const std::shared_ptr<LevelItem>& n) {
    // In these tests a lit star rests on frame 15 and an unlit one on frame 1.
    return {n->star(1)->currentFrame(), n->star(2)->currentFrame(), n->star(3)->currentFrame()};
  }
  static std::vector<bool> starsShown(const std::shared_ptr<LevelItem>& n) {
    return {n->star(1)->visible(), n->star(2)->visible(), n->star(3)->visible()};
  }
  static std::shared_ptr<DramaStandIn> drama() { return module<DramaStandIn>("CModuleDRAMA"); }
  // Confirms the open boxes, as the player would.
  void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // The walk goes from the last child down to the first, so a box that leaves the layer when
    // closed does not shift the ones still to be checked. Children of other types and boxes
    // already closed are passed over.
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) m->close();
    // The second lets a closed box go, so that the next check of the open boxes lists new ones
    // alone.
    advance(1000);
  }

  std::shared_ptr<fl::MovieClip> art;
  std::vector<rt::Value> chosen;
  gpu::EventListener onChoose;
};

TEST_F(StageNodeTest, StarsWithoutAnimation) {
  auto n = node(5);
  EXPECT_EQ(starsShown(n), (std::vector<bool>{false, false, false}));
  n->update(row(1, 5, 2));
  EXPECT_EQ(n->levelNum()->text(), "1-5");
  EXPECT_EQ(starsShown(n), (std::vector<bool>{true, true, true}));
  // Visibility alone does not tell the score: with two stars earned all three are shown, and the
  // third stays on frame 1. Only a score of zero hides the row.
  EXPECT_EQ(starFrames(n), (std::vector<int>{15, 15, 1}));
  n->update(row(1, 5, 0));
  EXPECT_EQ(starsShown(n), (std::vector<bool>{false, false, false}));
  // The boss flag follows the node's flag on show and update.
  auto boss = n->getLevelIconDisplayObject()->getChildByName("bossFlag");
  EXPECT_FALSE(boss->visible());
  n->isBossLevel(true);
  n->update(row(1, 5, 1));
  EXPECT_TRUE(boss->visible());
}

TEST_F(StageNodeTest, TheNewStarWaitsHalfASecondThenStepsAtSixtyAndCallsBackOnce) {
  auto n = node(3);
  int calls = 0;
  n->update(row(1, 3, 3), true, [&] { ++calls; });
  // With the animation asked for, the stars before the newest are lit at once; the newest is held
  // on frame 1 until its wait is over.
  EXPECT_EQ(starFrames(n), (std::vector<int>{15, 15, 1}));
  frames(27);  // 0.45 s
  EXPECT_EQ(n->star(3)->currentFrame(), 1);
  // That is 33 frames, or 550 ms, just past the wait. From frame 1 to 15 are 14 steps, about 233
  // ms at sixty a second, so the end is due near 733 ms and the callback must not have come yet.
  frames(6);
  EXPECT_GT(n->star(3)->currentFrame(), 1);
  EXPECT_EQ(calls, 0);
  // By now 73 frames, about 1217 ms, have passed, well beyond the end of the animation.
  frames(40);
  EXPECT_EQ(n->star(3)->currentFrame(), 15);
  EXPECT_EQ(calls, 1);
  frames(60);
  EXPECT_EQ(calls, 1);
  // Nothing passed: called at once, no star.
  n->update(row(1, 3, 0), true, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(starsShown(n), (std::vector<bool>{false, false, false}));
}

TEST_F(StageNodeTest, EveryUpdateReplacesTheHeadPicture) {
  auto n = node(4);
  n->update(row(1, 4, 1));
  // Holding the old picture keeps it alive after the replacement. Its address cannot be taken by
  // the new one, so the comparison below is sound, and its parent can still be asked for.
  auto first = n->head();
  ASSERT_TRUE(first);
  n->update(row(1, 4, 2));
  ASSERT_TRUE(n->head());
  EXPECT_NE(n->head(), first);
  EXPECT_FALSE(first->parent());
  auto flag = n->getLevelIconDisplayObject()->getChild<fl::DisplayObjectContainer>("flagMC");
  int heads = 0;
  // Only head pictures are counted, since the flag clip may hold other children; a second one
  // would mean that an update had added without removing.
  for (int i = 0; i < flag->numChildren(); ++i) heads += std::dynamic_pointer_cast<HeadImageLoader>(flag->getChildAt(i)) != nullptr;
  EXPECT_EQ(heads, 1);
}

TEST_F(StageNodeTest, TapsOnVisitedStagesOpenTheChooser) {
  // A row without "isFirstLoad" counts as visited; only a stored 0 leads to the first visit's
  // drama.
  struct Case {
    const char* what;
    rt::Value record;
  } cases[] = {{"visited", row(1, 4, 1, 1)}, {"no isFirstLoad", rt::Value::object({{"mapStageId", 1}, {"stageLevelId", 4},
                                                                                     {"passHardType", 1}})}};
  auto n = node(4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    chosen.clear();
    n->update(c.record);
    tapOn(n->getLevelIconDisplayObject());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].get("stageLevelId").toNumber(), 4);
  }
  EXPECT_TRUE(drama()->entries().empty());
  // A check that answers true takes the tap; false lets it through.
  n->checkFn([] { return true; });
  // The list still holds the one choice of the last case above, so a tap taken by the check leaves
  // it at 1 and the next one let through makes it 2.
  tapOn(n->getLevelIconDisplayObject());
  EXPECT_EQ(chosen.size(), 1u);
  n->checkFn([] { return false; });
  tapOn(n->getLevelIconDisplayObject());
  EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(StageNodeTest, AFirstVisitPlaysTheDramaThenAsksTheServerBeforeTheChooser) {
  auto n = node(3);
  // The test keeps the row it hands over: the node marks the visit in this same object, which is
  // how the checks of "isFirstLoad" below see it.
  rt::Value record = row(1, 3, 0, 0);
  n->update(record);
  tapOn(n->getLevelIconDisplayObject());
  ASSERT_EQ(drama()->entries().size(), 1u);
  rt::Value expected = DramasHelper::getDramaByName("story_1_3").get("dramaid");
  EXPECT_EQ(drama()->entries()[0].get("dramaID").toString(), expected.toString());
  EXPECT_TRUE(chosen.empty());
  // Nothing is sent while the drama runs; the request follows its end, which the next advance
  // brings about.
  EXPECT_EQ(sentCount(LevelItem::FIRST_LOAD_ROUTE), 0u);
  advance(1000);
  ASSERT_EQ(sentCount(LevelItem::FIRST_LOAD_ROUTE), 1u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"chapterId":1,"levelId":3})");
  EXPECT_TRUE(overlayUp());
  // Refused: the server's text, the stage still unvisited; the next tap plays the drama again.
  answer(LevelItem::FIRST_LOAD_ROUTE, rt::Value::object({{"errcode", 500}, {"errmsg", "稍后再试"}}));
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(boxes(), std::vector<std::string>{"稍后再试"});
  EXPECT_EQ(record.get("isFirstLoad").toNumber(), 0);
  EXPECT_TRUE(chosen.empty());
  closeBoxes();
  // Refused without a text: the general failure text; no reply in time: the connection text; still unvisited.
  size_t dramas = drama()->entries().size();
  // The last reply is a bare number with no error code to read, and it must count as a failure
  // too, not as a confirmation.
  for (auto [reply, told] : {std::pair{R"({"errcode":203})", "连接服务器失败，请检查网络后重试。"},
                             std::pair{R"({"errcode":500})", "未知错误"}, std::pair{"7", "未知错误"}}) {
    SCOPED_TRACE(reply);
    tapOn(n->getLevelIconDisplayObject());
    // The count is raised before it is compared: one drama so far, then 2, 3 and 4 over the three
    // refusals, and the tap after the loop makes 5.
    EXPECT_EQ(drama()->entries().size(), ++dramas);
    advance(1000);
    answer(LevelItem::FIRST_LOAD_ROUTE, rt::JSON::parse(reply));
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), std::vector<std::string>{told});
    EXPECT_EQ(record.get("isFirstLoad").toNumber(), 0);
    EXPECT_TRUE(chosen.empty());
    closeBoxes();
  }
  tapOn(n->getLevelIconDisplayObject());
  EXPECT_EQ(drama()->entries().size(), dramas + 1);
  advance(1000);
  answer(LevelItem::FIRST_LOAD_ROUTE, rt::Value::object({{"errcode", 0}}));
  EXPECT_EQ(record.get("isFirstLoad").toNumber(), 1);
  ASSERT_EQ(chosen.size(), 1u);
  // The confirmed row now counts as visited, so this tap goes straight to the chooser and no sixth
  // drama is played.
  tapOn(n->getLevelIconDisplayObject());
  EXPECT_EQ(chosen.size(), 2u);
  EXPECT_EQ(drama()->entries().size(), dramas + 1);
}

TEST_F(StageNodeTest, FirstVisitsOfChapterOneStagesSixToEightAreCounted) {
  // The analytics file is written under the storage path, so pointing that at the test's bundle
  // lets the test read it back below.
  rt::Settings::o().set("storage", bundle->root().string());
  rt::Settings::o().set("platform", "Android");
  UmengameManager::InitializeUmengame("0123456789abcdef01234567", ReportPolicy::SEND_ON_EXIT, "App Store");
  // Stage 5 is the counter-example: its first visit must add no event. Eight taps in all therefore
  // leave three events, in the order 6, 7, 8.
  for (int stage : {6, 7, 8, 5}) {
    auto n = node(stage);
    n->update(row(1, stage, 0, 0));
    tapOn(n->getLevelIconDisplayObject());
    n->update(row(1, stage, 0, 1));
    tapOn(n->getLevelIconDisplayObject());  // visited: nothing counted
  }
  std::ifstream in(bundle->root() / "analytics.jsonl");
  std::vector<std::string> events;
  // The file holds one JSON call per line; calls other than "event" are left out, and the first
  // argument is the event's name.
  for (std::string line; std::getline(in, line);)
    if (rt::Value v = rt::JSON::parse(line); v["function"].toString() == "event") events.push_back(v["arguments"][0].toString());
  EXPECT_EQ(events, (std::vector<std::string>{"EVENT_C1_GOTOSEARCH3", "EVENT_C1_8CARD2", "EVENT_C1_FREEFIGHT3"}));
}

TEST_F(StageNodeTest, AStageWithoutADramaGoesOnAsAfterIt) {
  CEngine::assetManager()->addObject("dramaMap", rt::Value::array());
  // The reset comes after the table is emptied, so that the lookup works from the new table and
  // not from what the set-up loaded.
  DramasHelper::_reset();
  auto n = node(2);
  n->update(row(1, 2, 0, 0));
  tapOn(n->getLevelIconDisplayObject());
  EXPECT_TRUE(drama()->entries().empty());
  EXPECT_TRUE(mentions("no drama story_1_2"));
  // No time is advanced after the tap: without a drama to wait for, the request goes out at once.
  ASSERT_EQ(sentCount(LevelItem::FIRST_LOAD_ROUTE), 1u);
  // An object without an error code counts as a confirmation, unlike the bare number in the
  // refusals above.
  answer(LevelItem::FIRST_LOAD_ROUTE, rt::Value::object({}));
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(StageNodeTest, AClosedStageAnswersWithABoxAndTheSixthGuideMovesOnAtStageTwo) {
  auto n = node(6);
  // The row decides, not the art: the clip is chapter 1's stage 6, but the node answers for
  // chapter 7.
  n->update(row(7, 6, 0));  // chapter 7 has no rows
  tapOn(n->getLevelIconDisplayObject());
  EXPECT_EQ(boxes(), std::vector<std::string>{"关卡尚未开放！"});
  EXPECT_TRUE(chosen.empty());
  closeBoxes();
  auto two = node(2);
  two->update(row(1, 2, 0));
  // The call count runs on across the test, so it is compared with its value just before the tap.
  int hidden = GuideManager::inst()->hideAutoPointCalls();
  WorldMapChapterView::_isGuiding6 = true;
  tapOn(two->getLevelIconDisplayObject());
  EXPECT_TRUE(GuideService::inst()->isGuide("guide6", 1));
  EXPECT_FALSE(WorldMapChapterView::_isGuiding6);
  EXPECT_EQ(GuideManager::inst()->hideAutoPointCalls(), hidden + 1);
  // The guide's step does not use up the tap: the chooser opens as well. The closed stage before
  // it added nothing, hence 1.
  EXPECT_EQ(chosen.size(), 1u);
  // Elsewhere the flag stays.
  auto three = node(3);
  three->update(row(1, 3, 0));
  WorldMapChapterView::_isGuiding6 = true;
  GuideService::inst()->updateGuide2("x");
  tapOn(three->getLevelIconDisplayObject());
  EXPECT_TRUE(WorldMapChapterView::_isGuiding6);
}

TEST_F(StageNodeTest, ADisposedNodeIgnoresItsStarAndItsReply) {
  auto n = node(3);
  n->update(row(1, 3, 0, 0));
  tapOn(n->getLevelIconDisplayObject());
  advance(1000);
  ASSERT_EQ(sentCount(LevelItem::FIRST_LOAD_ROUTE), 1u);
  int calls = 0;
  // The animated update comes while the first-load request is still unanswered, so the node has
  // both a star and a reply pending when it is removed.
  n->update(row(1, 3, 2, 0), true, [&] { ++calls; });
  // Three frames are 50 ms, still inside the star's half-second wait.
  frames(3);
  // The test's own pointer keeps the node alive after this, so the silence checked below comes
  // from its disposal and not from its destruction.
  n->removeFromParent(true);
  answer(LevelItem::FIRST_LOAD_ROUTE, rt::Value::object({{"errcode", 0}}));
  // Two seconds are more than the wait and the steps of the star need together.
  frames(120);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(chosen.empty());
  // The late reply must still take down the waiting overlay, or it would stay over the screen with
  // the node gone.
  EXPECT_FALSE(overlayUp());
}

// Chapter 1's hero, standing at each stage and walking from it to the next (from the stages the guides'
// pointers place to the two rows of the rest of the map), covers no stage's plate, star row, boss flag or
// card (the head picture its node shows in "flagMC", HEAD_SIZE square) on any frame: it walked over stage
// 1-2's stars and card from 1-3 to 1-4 and over 1-4's card from 1-5 to 1-6, and from 1-8 on it stood on
// the card of the stage two before.
TEST_F(StageNodeTest, TheHeroStandsAndWalksOnNoStagesPart) {
  auto layer = art->getChild<fl::DisplayObjectContainer>("map_bg_layer");
  auto hero = art->getChild<fl::MovieClip>("moveHero");
  ASSERT_TRUE(layer && hero);
  struct Part {
    std::string what;
    fl::Rectangle r;
  };
  std::vector<Part> parts;
  for (int n = 1; n <= 18; ++n) {
    auto clip = layer->getChild<fl::DisplayObjectContainer>("stageonelevel" + std::to_string(n));
    ASSERT_TRUE(clip) << n;
    const std::string at = "stage " + std::to_string(n) + " ";
    // A stage may lack some of these parts, which are then skipped; the clip itself and its
    // "flagMC" are required.
    for (const char* name : {"bg", "star1", "star2", "star3", "bossFlag"})
      if (auto o = clip->getChildByName(name)) parts.push_back({at + name, o->getBounds(art.get())});
    auto flag = clip->getChildByName("flagMC");
    ASSERT_TRUE(flag) << n;
    // No node is built here, so there is no head picture to measure. The card's square is laid out
    // from the flag clip's origin, brought into the art's coordinates, where the other bounds are
    // taken too.
    const fl::Point corner = flag->localToGlobal({0, 0}), origin = art->localToGlobal({0, 0});
    parts.push_back({at + "card", fl::Rectangle{corner.x - origin.x, corner.y - origin.y, LevelItem::HEAD_SIZE,
                                                LevelItem::HEAD_SIZE}});
  }
  auto config = StoryHeroAnimConfig::inst();
  // Seventeen walks join the 18 stages; the last is from 17 to 18, so n + 1 stays within the
  // stages gathered above.
  for (int n = 1; n < 18; ++n) {
    const int from = config->getHeroAnimConfig(1, n).get("herostopfps").toInt(),
              to = config->getHeroAnimConfig(1, n + 1).get("herostopfps").toInt();
    // If the stop frames did not rise, the loop below would check no walk, or just one frame, and
    // pass without proving anything.
    ASSERT_LT(from, to) << n;
    // Both ends are included, so the standing frames are checked along with the walk between them.
    for (int f = from; f <= to; ++f) {
      hero->gotoAndStop(f);
      const fl::Rectangle h = hero->getBounds(art.get());
      // An empty box could miss the parts merely because the hero is not drawn on that frame.
      ASSERT_GT(h.width, 0) << f;
      // The comparisons are strict, so touching edges do not count: a hero ending at x 140 beside
      // a plate starting at 140 passes.
      for (const auto& p : parts)
        EXPECT_FALSE(h.x < p.r.x + p.r.width && p.r.x < h.x + h.width && h.y < p.r.y + p.r.height && p.r.y < h.y + h.height)
            << "walk " << n << " to " << n + 1 << ", frame " << f << ": the hero [" << h.x << ", " << h.y << ", "
            << h.width << " x " << h.height << "] over " << p.what;
    }
  }
}

}  // namespace
