// The prologue: its level rows (built in, replaced by the table), the module's loading, introduction and
// leaving, the map's nodes, flags and hand from the guide steps, the closing cut-scene, the level push,
// a node's tap into the fight panel and the panel's challenge.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "common/HeadImageLoader.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "guide/GuideManager.h"
#include "support/GuideProbe.h"
#include "story/CModulePrelude.h"
#include "story/PreludeViews.h"
#include "story/StoryModules.h"
#include "ui/ShopServices.h"
#include "ui/VUXNode.h"
#include "ui/VUXScene.h"

namespace {

// Runs the prologue on sample art, with the battle and world map modules recorded and the
// cut-scenes timed by DramaStandIn. Guide steps are the state that decides what is seen:
// levelsDone() sets them, enter() loads the module, and the introduction, the map or the closing
// cut-scene follows from them. Taps, pushes and answered requests are then checked through step
// counts, recorded entries and sent messages. The level rows come from a data module, which a test
// enters before reading them and after replacing the content table.
class PreludeTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    for (const char* f : {"prelude.swf", "drama.swf"}) bundle->copySample(f);
    const auto art = std::filesystem::path("asset") / "media" / "starlingswf" / "png" / CModulePrelude::MOVIE_LIBRARY;
    // The relative path is used under both roots. copy() would make the last folder but not its
    // parents, so the whole path is made first; overwrite_existing keeps a file already there from
    // being an error.
    std::filesystem::create_directories(bundle->root() / art);
    std::filesystem::copy(LibraryBundle::builtBundle() / art, bundle->root() / art,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Swf::init(VUXRootNode::o());
    loadContentTable("prelude");
    // Frees the name first, so that the real prologue module can be registered under it; the
    // modules it leads to are recorded instead.
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value(CModulePrelude::NAME));
    manager->template register_<CModulePrelude>();
    for (const char* m : {"CModuleBattle", "CModuleWorldMap"}) recordModule(m);
    CEnergyManager::install(nullptr);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 1}, {"energy", 30}}));
    onLoadFail = gpu::EventListener([this](gpu::Event&) { ++loadFails; });
    CEventBus::sharedBus()->addEventListener("KEvent_Battle_Loading_Fail", onLoadFail);
  }
  void TearDown() override {
    // The listener captures this fixture and the bus is shared, so it has to come off before the
    // fixture is destroyed. That is why it is kept in a field.
    CEventBus::sharedBus()->removeEventListener("KEvent_Battle_Loading_Fail", onLoadFail);
    // A test may end with the prologue still entered. It is left and given 50 ms before its movie
    // library is disposed, so that the art goes after the scene that shows it.
    if (prelude()->isEnter()) CEngine::exitModule(CModulePrelude::NAME);
    advance(50);
    StarlingSwfManager::o()->disposeStarlingSwf(CModulePrelude::MOVIE_LIBRARY, true);
    StoryTest::TearDown();
  }
  static std::shared_ptr<CModulePrelude> prelude() { return module<CModulePrelude>(CModulePrelude::NAME); }
  // Null during the introduction and again once the module is left, so tests assert it before
  // using it.
  static std::shared_ptr<PreludeMainView> map() { return prelude()->mainView(); }
  static std::shared_ptr<PreludeFightView> panel() { return prelude()->fightView(); }
  // The cut-scene ids in the order they were entered, so back() is the latest one.
  static std::vector<std::string> dramas() {
    std::vector<std::string> out;
    for (const auto& e : module<DramaStandIn>("CModuleDRAMA")->entries()) out.push_back(e.get("dramaID").toString());
    return out;
  }
  static int step(const std::string& guide) {
    // Stops at the first step not done, or at five: the count is of steps done in a row from step
    // 1.
    int n = 0;
    while (n < 5 && GuideService::inst()->isGuide(guide, n + 1)) ++n;
    return n;
  }
  // levelsDone(0) marks just the introduction as seen; levelsDone(3) adds the end guides of levels
  // 1, 2 and 3. Tests call it before enter(), since the map is drawn from these steps.
  static void levelsDone(int n) {
    guideStep("guide_prelude_0_0", 1);
    for (int i = 1; i <= n; ++i) guideStep(PreludeMainView::endGuide(i), 1);
  }
  // Enters the prologue and lets its loads end.
  void enter(rt::Value params = rt::Value::object()) {
    CEngine::enterModule(CModulePrelude::NAME, params);
    advance(200);
  }
  // Waits 10 ms beyond the cut-scene's length, so that what follows its end has run too.
  void waitDrama() { advance(DramaStandIn::standInMs() + 10); }
  std::vector<std::string> energyCalls() const { return CEnergyManager::recorder()->calls; }

  gpu::EventListener onLoadFail;
  int loadFails = 0;
};

// ---- Level rows ----------------------------------------------------------------------------------------

TEST_F(PreludeTest, TheTableReplacesTheTextsOfItsRowsOnly) {
  // A table of three rows, out of order; the third has no description.
  rt::Value table = rt::Value::array();
  table.push(rt::Value::object({{"levelid", 2}, {"name", "铁甲卫士"}, {"title", "第二关"}, {"desc", "击败铁甲卫士"}}));
  table.push(rt::Value::object({{"levelid", 1}, {"name", "山贼头目"}, {"title", "第一关"}, {"desc", "击败山贼头目"}}));
  table.push(rt::Value::object({{"levelid", 3}, {"name", "暗影刺客"}, {"title", "第三关"}, {"dramaid", "355"}}));
  // Takes the place of the content loaded in SetUp. It must be added before the data module is
  // entered, as the rows are read right after that.
  CEngine::assetManager()->addObject("prelude", table);
  CEngine::enterDataModule(CDataPrelude::NAME);
  rt::Value rows = CEngine::getData(CDataPrelude::NAME);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].get("name").toString(), "山贼头目");
  EXPECT_EQ(rows[1].get("name").toString(), "铁甲卫士");
  // Two kinds of fallback: a table row without a description gets the general text, while level 4,
  // which has no table row, keeps its built-in "desc4".
  EXPECT_EQ(rows[2].get("desc").toString(), "点击开始战斗");
  EXPECT_EQ(rows[2].get("dramaid").toString(), "355");
  EXPECT_EQ(rows[3].get("name").toString(), "name4");
  EXPECT_EQ(rows[3].get("desc").toString(), "desc4");
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i + 1);
    // The number and both guide ids follow the level's place, 1 to 6, also for the three levels
    // the table does not name.
    EXPECT_EQ(rows[i].get("levelid").toNumber(), i + 1);
    EXPECT_EQ(rows[i].get("guideid").toString(), "guide_prelude_" + n + "_0");
    EXPECT_EQ(rows[i].get("endguideid").toString(), "guide_prelude_" + n + "_1");
  }
}

TEST_F(PreludeTest, TheSampleContentGivesEveryLevelItsOwnTextsHeadAndDrama) {
  CEngine::enterDataModule(CDataPrelude::NAME);
  rt::Value rows = CEngine::getData(CDataPrelude::NAME);
  ASSERT_EQ(rows.size(), 6u);
  const char* heads[] = {"card_head_8010_1.png", "card_head_8011_1.png", "card_head_8013_1.png",
                         "card_head_8014_1.png", "card_head_8012_1.png", "card_head_3000_1.png"};
  const char* dramaIds[] = {"351", "353", "355", "357", "359", "349"};
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i + 1);
    SCOPED_TRACE("level " + n);
    for (const char* key : {"name", "title", "desc"}) {
      const std::string text = rows[i].get(key).toString();
      EXPECT_FALSE(text.empty()) << key;
      // Built-in texts are the key and the level number, such as "name4", so finding one here
      // means that the table gave that level no text.
      EXPECT_NE(text, key + n) << "a placeholder";
      EXPECT_NE(text, "点击开始战斗") << key << ": the default, not the level's own";
    }
    EXPECT_EQ(rows[i].get("head").toString(), heads[i]);
    EXPECT_EQ(rows[i].get("dramaid").toString(), dramaIds[i]);
    names.push_back(rows[i].get("name").toString());
  }
  // adjacent_find compares neighbours only, so the names are sorted first to bring equal ones
  // together.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "each level its own opponent";
}

TEST_F(PreludeTest, RowsBeyondTheSixthAreLeftOutAndBadHeadsKeepTheirOwn) {
  rt::Value table = rt::Value::array();
  for (int i = 1; i <= 7; ++i)
    table.push(rt::Value::object({{"levelid", i}, {"name", "n" + std::to_string(i)}, {"head", "h" + std::to_string(i) + ".png"},
                                  {"desc", ""}, {"guideid", "x"}}));
  // A head that is a path rather than a plain file name; the row must fall back to a built-in
  // head.
  table[1].set("head", "../../secret.png");
  // "10" sorts before "2" as text: the seventh row is taken for level 2.
  table[6].set("levelid", 10);
  CEngine::assetManager()->addObject("prelude", table);
  CEngine::enterDataModule(CDataPrelude::NAME);
  rt::Value rows = CEngine::getData(CDataPrelude::NAME);
  ASSERT_EQ(rows.size(), 6u);
  std::vector<std::string> names;
  for (const auto& r : rows.items()) names.push_back(r.get("name").toString());
  // As text the ids sort 1, 10, 2, 3, 4, 5, 6. So n7 comes second, n2 to n5 each move one place
  // on, and n6, now seventh, is dropped.
  EXPECT_EQ(names, (std::vector<std::string>{"n1", "n7", "n2", "n3", "n4", "n5"}));
  EXPECT_EQ(rows[2].get("head").toString(), "card_head_8013_1.png");  // the bad name's row keeps its own
  // An empty description is treated like an absent one, and the table's guideid "x" does not
  // replace the id made from the level's place.
  EXPECT_EQ(rows[1].get("desc").toString(), "点击开始战斗");
  EXPECT_EQ(rows[1].get("guideid").toString(), "guide_prelude_2_0");
  EXPECT_TRUE(mentions("left out"));
  EXPECT_TRUE(mentions("keeps its head"));
}

// ---- The module ----------------------------------------------------------------------------------------

TEST_F(PreludeTest, ASeenIntroductionGoesStraightToTheMap) {
  levelsDone(0);
  CEngine::enterModule(CModulePrelude::NAME);
  // The overlay covers the loading, which is still under way here because no time has passed since
  // the entry.
  EXPECT_TRUE(overlayUp());
  // Entered without parameters, the module still holds an object, so that keys can be looked up in
  // it.
  EXPECT_EQ(prelude()->params().isObject(), true);
  advance(200);
  EXPECT_FALSE(overlayUp());
  ASSERT_TRUE(prelude()->scene());
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(prelude()->scene()));
  ASSERT_TRUE(map());
  EXPECT_TRUE(dramas().empty());
  EXPECT_FALSE(prelude()->movie());
  auto layer = prelude()->scene()->flashScene->normalLayer();
  // Both views share one layer, and the higher index draws on top: the fight panel is built along
  // with the map, hidden, and will cover it when shown.
  EXPECT_GT(layer->getChildIndex(panel().get()), layer->getChildIndex(map().get()));
  EXPECT_FALSE(panel()->visible());
}

TEST_F(PreludeTest, TheIntroductionPlaysItsMovieThenCutScene325ThenTheMap) {
  // No levelsDone() here: with guide_prelude_0_0 open the module starts with its introduction.
  enter();
  ASSERT_TRUE(prelude()->movie());
  EXPECT_EQ(prelude()->movie()->parent(), prelude()->scene()->starlingScene->normalLayer().get());
  ASSERT_TRUE(prelude()->descClip());
  EXPECT_DOUBLE_EQ(prelude()->descClip()->x(), 128.8);
  EXPECT_DOUBLE_EQ(prelude()->descClip()->y(), 565.45);
  EXPECT_FALSE(map());
  // Steps the movie at 30 frames a second until the cut-scene is entered. The limit of 60 frames,
  // two seconds, makes a movie that does not end fail the test instead of hanging it.
  for (int i = 0; i < 60 && dramas().empty(); ++i) advance(1000.0 / 30);
  EXPECT_EQ(dramas(), std::vector<std::string>{"325"});
  // The map has to wait for the end of the cut-scene, which also completes the introduction's
  // guide.
  EXPECT_FALSE(map());
  waitDrama();
  EXPECT_EQ(step("guide_prelude_0_0"), 1);
  ASSERT_TRUE(map());
  EXPECT_EQ(dramas(), std::vector<std::string>{"325"});  // once
}

TEST_F(PreludeTest, LeavingCallsCallbackOnceLeftAndCbAfterTheSceneIsGone) {
  levelsDone(0);
  std::vector<std::string> calls;
  // Makes a script function that notes its name when called. The name is captured as a pointer,
  // which is fine for the string literals passed here; calls must outlive the functions.
  auto fn = [&calls](const char* name) {
    return rt::Value::function([&calls, name](const rt::ValueList&) {
      // The map is let go before cb.
      calls.push_back(name + std::string(map() ? " with the map" : ""));
      return rt::Value();
    });
  };
  enter(rt::Value::object({{"cb", fn("cb")}}));
  prelude()->setCallback(fn("callback"));
  // Held across the exit, so that the comparison below is with an object that still exists.
  auto scene = prelude()->scene();
  CEngine::exitModule(CModulePrelude::NAME);
  advance(100);
  // Sorted because the test leaves open which of the two is called first; what counts is that each
  // came once and without the map.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"callback", "cb"}));
  EXPECT_FALSE(map());
  EXPECT_NE(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(scene));
  CEngine::exitModule(CModulePrelude::NAME);  // not entered: nothing
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PreludeTest, LeftWhileLoadingNothingIsBuiltOrRemoved) {
  levelsDone(0);
  auto running = VUXDirector::o()->runningScene();
  int cbs = 0;
  CEngine::enterModule(CModulePrelude::NAME, rt::Value::object({{"cb", rt::Value::function([&cbs](const rt::ValueList&) {
                                                                   ++cbs;
                                                                   return rt::Value();
                                                                 })}}));
  // No time passes between entry and exit, so the loads are still pending. cb must run at once,
  // before the wait; the 200 ms then let late loads end, and they must build nothing.
  CEngine::exitModule(CModulePrelude::NAME);
  EXPECT_EQ(cbs, 1);
  advance(200);
  EXPECT_FALSE(overlayUp());
  EXPECT_FALSE(prelude()->scene());
  EXPECT_FALSE(map());
  EXPECT_EQ(VUXDirector::o()->runningScene(), running);
}

// ---- The map -------------------------------------------------------------------------------------------

struct MapCase {
  // In the table, playable is done + 1: the finished levels can be played again and the next one
  // is open. ThreeDone therefore opens nodes 1 to 4 and points at 4.
  const char* name;
  int done;
  int playable;     // nodes 1..playable take taps
  const char* hand;  // the node pointed at ("" for none)
};

class PreludeMapTest : public PreludeTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(PreludeMapTest, NodesFlagsAndHandFollowTheEndGuides) {
  const MapCase& c = GetParam();
  levelsDone(c.done);
  GuideProbe::hand(1).hide();  // a hand shown after the entry is the map's
  enter();
  ASSERT_TRUE(map());
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    auto node = map()->level(n);
    EXPECT_EQ(node->mouseEnabled(), n <= c.playable);
    // A closed node carries a filter, and an open one has none.
    EXPECT_EQ(node->filters().empty(), n <= c.playable);
    EXPECT_EQ(node->completeMC()->visible(), n <= c.done || n == 6);
  }
  // The sixth node shows its mark from the start, so the filter on the mark, not its visibility,
  // tells whether the level is done.
  EXPECT_EQ(map()->level(6)->completeMC()->filters().empty(), c.done == 6);
  if (*c.hand) {
    // On the level's node, pointing right, still, without a ring, inside the map.
    ASSERT_TRUE(GuideProbe::handShown(1));
    // The digit after the "g" is the level: for "g4", '4' - '0' gives 4.
    EXPECT_EQ(GuideProbe::hand(1).target().lock(), map()->level(c.hand[1] - '0')->ui());
    EXPECT_EQ(GuideProbe::handFrame(1), 1);
    EXPECT_FALSE(GuideProbe::handPlaying(1));
    EXPECT_FALSE(GuideProbe::ringDrawn(1));
    EXPECT_EQ(GuideProbe::handParent(1), map().get());
  } else {
    EXPECT_FALSE(GuideProbe::handShown(1));
  }
  EXPECT_EQ(map()->bottomDesc()->visible(), *c.hand != 0);
  EXPECT_TRUE(map()->closeBtn()->visible());
}

INSTANTIATE_TEST_SUITE_P(Table, PreludeMapTest,
                         ::testing::Values(MapCase{"OnlyTheIntroduction", 0, 1, "g1"}, MapCase{"ThreeDone", 3, 4, "g4"},
                                           MapCase{"FiveDone", 5, 6, "g6"}),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST_F(PreludeTest, AllSixDonePlayTheClosingCutSceneThenTheWorldMap) {
  for (bool mapEntered : {false, true}) {
    SCOPED_TRACE(mapEntered);
    // Asks for the guides anew and answers with an empty list, which clears the steps of the round
    // before. Otherwise guide_prelude_7_0 would already be done in the second round.
    GuideService::inst()->getUserGuideInfo();
    answer("main.guideHandler.getGuideInfo", rt::Value::object({{"errcode", 0}, {"guides", rt::Value::array()}}));
    advance(1);
    levelsDone(6);
    auto world = recorded("CModuleWorldMap");
    world->entered.clear();
    if (mapEntered) CEngine::enterModule("CModuleWorldMap");
    // Cleared again, so that the test's own entry into the world map is not taken for one made by
    // the prologue.
    world->entered.clear();
    module<DramaStandIn>("CModuleDRAMA")->exit();
    enter();
    ASSERT_TRUE(map());
    EXPECT_EQ(dramas().back(), "334");
    waitDrama();
    EXPECT_EQ(step("guide_prelude_7_0"), 1);
    // With the world map already entered, the prologue just leaves. Otherwise it enters the world
    // map, stays entered itself, and leaves when the cb it handed over is called.
    if (mapEntered) {
      EXPECT_TRUE(world->entered.empty());
      EXPECT_FALSE(prelude()->isEnter());
    } else {
      ASSERT_EQ(world->entered.size(), 1u);
      EXPECT_TRUE(prelude()->isEnter());
      rt::Value cb = world->entered[0].get("cb");
      ASSERT_TRUE(cb.isFunction());
      cb.call();
      EXPECT_FALSE(prelude()->isEnter());
    }
    advance(100);
  }
}

TEST_F(PreludeTest, ThePushAdvancesAnOpenLevelOnlyAndIgnoresOthers) {
  levelsDone(1);
  enter();
  // Drops the messages sent during the entry, so that the counts below belong to the pushes. Level
  // 1 is already done, so its push must send nothing.
  session->sent.clear();
  session->push(PreludeMainView::NEW_LEVEL_PUSH, rt::Value::object({{"data", rt::Value::object({{"levelid", 1}})}}));
  advance(1);
  EXPECT_EQ(sentCount("main.guideHandler.overGuide"), 0u);
  // Above the range, below it, not a number, and not a whole number.
  for (const rt::Value& bad : {rt::Value(7), rt::Value(0), rt::Value("x"), rt::Value(2.5)}) {
    session->push(PreludeMainView::NEW_LEVEL_PUSH, rt::Value::object({{"data", rt::Value::object({{"levelid", bad}})}}));
    advance(1);
  }
  EXPECT_EQ(sentCount("main.guideHandler.overGuide"), 0u);
  EXPECT_TRUE(mentions("without a level 1 to 6"));
  // The level may come as text: "2" counts as level 2, which is open, so its end guide advances
  // with a single message.
  session->push(PreludeMainView::NEW_LEVEL_PUSH, rt::Value::object({{"data", rt::Value::object({{"levelid", "2"}})}}));
  advance(1);
  EXPECT_EQ(step("guide_prelude_2_1"), 1);
  EXPECT_EQ(sentCount("main.guideHandler.overGuide"), 1u);
  // Not redrawn by the push: node 3 is still closed.
  EXPECT_FALSE(map()->level(3)->mouseEnabled());
}

TEST_F(PreludeTest, ANodeTapPlaysItsCutSceneThenOpensThePanel) {
  levelsDone(1);
  enter();
  // The counter runs on from earlier calls, so the tap is judged by the difference.
  int hidden = GuideManager::inst()->hideAutoPointCalls();
  ASSERT_TRUE(map()->bottomDesc()->visible());
  tapOn(map()->level(2)->ui());
  EXPECT_EQ(GuideManager::inst()->hideAutoPointCalls(), hidden + 1);
  EXPECT_FALSE(map()->bottomDesc()->visible());
  EXPECT_EQ(dramas(), std::vector<std::string>{"353"});
  EXPECT_FALSE(panel()->visible());
  waitDrama();
  EXPECT_TRUE(panel()->visible());
  EXPECT_EQ(panel()->titleTxt()->text(), "第二关");
  EXPECT_EQ(panel()->nameTxt()->text(), "铁甲卫士");
  EXPECT_EQ(panel()->descTxt()->text(), "击败铁甲卫士");
  // A closed node takes no tap; a played one plays its cut-scene again.
  tapOn(panel()->closeBtn());
  EXPECT_FALSE(panel()->visible());
  // Node 3 is closed while level 2 is not done, so only the tap on node 1 adds a cut-scene, 351.
  tapOn(map()->level(3)->ui());
  tapOn(map()->level(1)->ui());
  EXPECT_EQ(dramas(), (std::vector<std::string>{"353", "351"}));
}

TEST_F(PreludeTest, TheFightHandsTheLevelToTheBattleAndTheRefusalsKeepThePanel) {
  levelsDone(1);
  enter();
  CEngine::enterDataModule(CDataPrelude::NAME);
  // Opens the panel directly on the row at index 1, which is level 2, without the node's
  // cut-scene.
  prelude()->showFightView(CEngine::getData(CDataPrelude::NAME)[1]);
  // While the reply is awaited the overlay is up and the panel stays open behind it; each refusal
  // below relies on that to allow another try.
  auto fight = [this] {
    tapOn(panel()->fightBtn());
    EXPECT_TRUE(overlayUp());
    EXPECT_TRUE(panel()->visible());
  };
  fight();
  // Code 2003 leads to the energy manager and raises no loading failure event, unlike the refusal
  // with a message below, which raises one.
  answer(PreludeFightView::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 2003}}));
  advance(1);
  EXPECT_EQ(energyCalls().size(), 1u);
  EXPECT_EQ(loadFails, 0);
  EXPECT_TRUE(panel()->visible());
  fight();
  answer(PreludeFightView::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 5}, {"errmsg", "体力不足"}}));
  advance(1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"体力不足"});
  EXPECT_EQ(loadFails, 1);
  EXPECT_TRUE(panel()->visible());
  EXPECT_TRUE(recorded("CModuleBattle")->entered.empty());
  // The box is confirmed; the panel is still there to try again.
  auto layer = VFlashRootNode::o()->aboveLayer();
  auto confirmBoxes = [&layer] {
    // Runs from the last child to the first, so that a box that leaves the layer when confirmed
    // does not shift the ones still to be visited.
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); box && !box->closed()) {
        fl::MouseEvent click(fl::MouseEvent::CLICK);
        box->dispatchEvent(click);
      }
  };
  confirmBoxes();
  advance(1);
  // A refusal without a text tells the general failure text, no reply in time the connection text.
  for (auto [reply, told] : {std::pair{R"({"errcode":203})", "连接服务器失败，请检查网络后重试。"},
                             std::pair{R"({"errcode":500})", "未知错误"}}) {
    SCOPED_TRACE(reply);
    fight();
    answer(PreludeFightView::CHALLENGE_ROUTE, rt::JSON::parse(reply));
    advance(1);
    EXPECT_EQ(boxes(), std::vector<std::string>{told});
    EXPECT_TRUE(panel()->visible());
    EXPECT_TRUE(recorded("CModuleBattle")->entered.empty());
    // Clears the box, so that boxes() holds just the next reply's text.
    confirmBoxes();
    advance(1);
  }
  fight();
  ASSERT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"levelId":2})");
  answer(PreludeFightView::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 0}}));
  advance(1);
  EXPECT_FALSE(overlayUp());
  // Of the replies tried here, only code 0 closes the panel and enters the battle.
  EXPECT_FALSE(panel()->visible());
  auto battle = recorded("CModuleBattle");
  ASSERT_EQ(battle->entered.size(), 1u);
  // Compared as serialized text, so key order and types count too: battleType is a number, while
  // bgid is the level as a string.
  EXPECT_EQ(rt::JSON::stringify(battle->entered[0]), R"({"level":"0-2-0","battleType":7,"onRetry":null,"bgid":"2"})");
}

TEST_F(PreludeTest, EveryRefreshAddsAHeadOverTheEarlierOnes) {
  levelsDone(0);
  enter();
  CEngine::enterDataModule(CDataPrelude::NAME);
  rt::Value rows = CEngine::getData(CDataPrelude::NAME);
  int before = panel()->headMC()->numChildren();
  panel()->refreshUI(rows[0]);
  panel()->refreshUI(rows[1]);
  ASSERT_EQ(panel()->headMC()->numChildren(), before + 2);
  // The panel may have children of its own, so positions count from before: two refreshes fill
  // before and before + 1, and the later head, level 2's, is on top.
  auto top = std::dynamic_pointer_cast<HeadImageLoader>(panel()->headMC()->getChildAt(before + 1));
  ASSERT_TRUE(top);
  // Looks for the file name within the source, whatever folder stands in front of it.
  EXPECT_NE(top->source().find("card_head_8011_1.png"), std::string::npos);
}

}  // namespace
