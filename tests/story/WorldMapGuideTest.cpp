// The world map's stretch of the tutorial: the direct variant's run to chapter 1, the prologue variant
// sending an unfinished player into the prologue (or only replacing the callback of an entered one),
// the task step's requests and the pointing rectangle, and the marker tap that ends the pointing step.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CEventConsts.h"
#include "quests/QuestsModules.h"
#include "services/GameInitServices.h"
#include "guide/GestureView.h"
#include "guide/GuideManager.h"
#include "support/GuideProbe.h"
#include "story/CModuleWorldMap.h"
#include "story/StoryModules.h"
#include "story/WorldMapView.h"
#include "ui/VUXDialogQueue.h"
#include "ui/rewards/RewardBoxBigCard.h"

namespace {

constexpr const char* REPORT = "main.guideHandler.overGuide";

class WorldMapGuideTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    storyTable({{1, 10}, {2, 10}});
    IDailyTaskStarter::isTaskShowed = false;
    rt::Settings::o().set("storage", bundle->root().string());
    rt::Settings::o().set("platform", "Android");
    UmengameManager::InitializeUmengame("0123456789abcdef01234567", ReportPolicy::SEND_ON_EXIT, "App Store");
    CClass::loadSwf({"worldmap.swf"}, nullptr, nullptr);
    advance(10);
    CEngine::setData("CDataStoryProgress", rt::Value::array({row(1, 1, 0)}));
  }
  void TearDown() override {
    if (view) view->removeFromParent(true);
    view.reset();
    IDailyTaskStarter::isTaskShowed = false;
    StoryTest::TearDown();
  }
  static void guideType(int type) {
    CEngine::assetManager()->addObject("xdataDic", rt::Value::object({{"guidetype", type}}));
  }
  // A world map view on the base scene, drawn once.
  void makeView() {
    auto cls = CClass::getClassDirect(CModuleWorldMap::SYMBOL, "worldmap.swf");
    ASSERT_TRUE(cls);
    view = std::make_shared<WorldMapView>(cls->createAs<fl::MovieClip>());
    base->normalLayer()->addChild(view);
    advance(1);
  }
  // The world map of a player whose prologue is over and whose next world-map step is the pointing step.
  void openAtThePointingStep() {
    guideStep("guide3", 1);
    guideStep("guide_prelude_7_0", 1);
    guideStep("guide2", 1);
    makeView();
    view->refreshUI();
    advance(10);
  }
  std::vector<std::string> routes() const {
    std::vector<std::string> out;
    for (const auto& s : session->sent) out.push_back(s.route);
    return out;
  }
  std::vector<std::string> analytics() const {
    std::ifstream in(bundle->root() / "analytics.jsonl");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);)
      if (rt::Value v = rt::JSON::parse(line); v["function"].toString() == "event") events.push_back(v["arguments"][0].toString());
    return events;
  }
  static int step(const std::string& guide) {
    int n = 0;
    while (GuideService::inst()->isGuide(guide, n + 1)) ++n;
    return n;
  }
  static std::shared_ptr<CModuleTask> tasks() { return module<CModuleTask>(CModules::TASK); }

  std::shared_ptr<WorldMapView> view;
};

TEST_F(WorldMapGuideTest, DirectVariantTable) {
  struct Case {
    int guide2, guide3;
    std::vector<std::string> routes;
    size_t chapterEntries;
  };
  const std::string Q = "main.dailyHandler.publishQISHITask";
  const Case cases[] = {
      // From 4 (both tutorial battles behind): the fifth report, the bounty task, the sixth, chapter 1.
      {4, 0, {REPORT, Q, REPORT}, 1},
      {5, 0, {REPORT}, 1},
      {6, 0, {}, 1},
      {6, 1, {}, 0},
  };
  guideType(0);
  makeView();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.guide2) + "/" + std::to_string(c.guide3));
    GuideService::inst()->getUserGuideInfo();
    answer("main.guideHandler.getGuideInfo", rt::Value::object({{"errcode", 0}, {"guides", rt::Value::array()}}));
    advance(1);
    guideStep("guide2", c.guide2);
    guideStep("guide3", c.guide3);
    session->sent.clear();
    auto chapter = recordModule("CModuleWorldMapChapter");
    view->refreshUI();
    EXPECT_EQ(routes(), c.routes);
    EXPECT_EQ(step("guide2"), 6);
    ASSERT_EQ(chapter->entered.size(), c.chapterEntries);
    if (c.chapterEntries) {
      EXPECT_EQ(rt::JSON::stringify(chapter->entered[0]), "{\"chapterId\":1}");
    }
    EXPECT_EQ(view->visible(), c.guide3 >= 1);
    EXPECT_TRUE(recorded("CModuleWorldPrelude")->entered.empty());
  }
}

// The direct variant from "guide2" 0: step 1, the first tutorial battle, its reward box and step 2,
// step 3, the second tutorial battle and step 4, then the bounty task's stretch and chapter 1.
TEST_F(WorldMapGuideTest, TheDirectVariantPlaysBothTutorialBattlesAtStepsTwoAndFour) {
  const std::string Q = "main.dailyHandler.publishQISHITask";
  guideType(0);
  makeView();
  auto battle = recordModule("CModuleBattleGuide");
  auto chapter = recordModule("CModuleWorldMapChapter");
  session->sent.clear();
  view->refreshUI();
  // Step 1 reported, then battle 1 entered with level 1 and a continuation; nothing more yet.
  EXPECT_EQ(routes(), std::vector<std::string>{REPORT});
  EXPECT_EQ(step("guide2"), 1);
  ASSERT_EQ(battle->entered.size(), 1u);
  EXPECT_EQ(battle->entered[0].get("level").toNumber(), 1);
  rt::Value first = battle->entered[0].get("callback");
  ASSERT_TRUE(first.isFunction());
  EXPECT_TRUE(chapter->entered.empty());
  // Battle 1 over: step 2 kept at once, the big-card box of the battle's card; the box closed goes on.
  // The map coming back to the stage meanwhile (the battle's scene gone) starts nothing.
  session->sent.clear();
  first.call();
  advance(10);
  rt::Event back(rt::Event::ADDED_TO_STAGE);
  view->dispatchEvent(back);
  advance(10);
  EXPECT_EQ(routes(), std::vector<std::string>{REPORT});
  EXPECT_EQ(step("guide2"), 2);
  auto box = std::dynamic_pointer_cast<RewardBoxBigCard>(VUXDialogQueue::o()->currentDialog());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->cardId(), 80003u);
  EXPECT_EQ(battle->entered.size(), 1u) << "battle 2 waits for the box";
  session->sent.clear();
  advance(400);
  box->close();
  advance(100);
  // Step 3 reported, battle 2 entered with level 2.
  EXPECT_EQ(routes(), std::vector<std::string>{REPORT});
  EXPECT_EQ(step("guide2"), 3);
  ASSERT_EQ(battle->entered.size(), 2u);
  EXPECT_EQ(battle->entered[1].get("level").toNumber(), 2);
  rt::Value second = battle->entered[1].get("callback");
  ASSERT_TRUE(second.isFunction());
  EXPECT_TRUE(chapter->entered.empty());
  // Battle 2 over: step 4, then 5 with the bounty task, 6, and chapter 1; its return to the stage before
  // that started nothing.
  rt::Event back2(rt::Event::ADDED_TO_STAGE);
  view->dispatchEvent(back2);
  EXPECT_EQ(battle->entered.size(), 2u);
  session->sent.clear();
  second.call();
  advance(10);
  EXPECT_EQ(routes(), (std::vector<std::string>{REPORT, REPORT, Q, REPORT}));
  EXPECT_EQ(step("guide2"), 6);
  ASSERT_EQ(chapter->entered.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(chapter->entered[0]), "{\"chapterId\":1}");
  EXPECT_EQ(battle->entered.size(), 2u);
  const std::vector<std::string> expected = {"EVENT_REG_ENTERBATTLE", "EVENT_TUTORIAL_C11PASS", "EVENT_BATTLE_GUIDE_1_11",
                                             "EVENT_REG_ENTERBATTLE", "EVENT_TUTORIAL_C12PASS", "EVENT_BATTLE_GUIDE_2_9"};
  EXPECT_EQ(analytics(), expected);
}

// Which tutorial battle a redraw plays, by the variant and the stored progress. In the prologue variant
// the battles come once the prologue is done and before the task step, each until its end is kept under
// a guide of its own ("battle0-1", "battle0-2"); a battle entered but never ended (the game closed in
// it) is offered again. The direct variant counts them in "guide2" alone.
TEST_F(WorldMapGuideTest, TheStoredProgressChoosesTheTutorialBattleOfARedraw) {
  struct Case {
    int type;
    std::vector<std::pair<std::string, int>> guides;
    int battle;         // the level entered, 0 for none
    bool taskStep;      // the bounty task asked for
    bool prologue;      // the prologue entered
  };
  const std::string P = "guide_prelude_7_0", B1 = "battle0-1", B2 = "battle0-2";
  const Case cases[] = {
      {1, {}, 0, false, true},
      {1, {{B1, 1}, {B2, 1}}, 0, false, true},
      {1, {{P, 1}}, 1, false, false},
      {1, {{P, 1}, {B2, 1}}, 1, false, false},
      {1, {{P, 1}, {B1, 1}}, 2, false, false},
      {1, {{P, 1}, {B1, 1}, {B2, 1}}, 0, true, false},
      {1, {{P, 1}, {"guide2", 1}}, 0, false, false},
      {1, {{P, 1}, {"guide2", 2}}, 0, false, false},
      {0, {}, 1, false, false},
      {0, {{B1, 1}, {B2, 1}}, 1, false, false},
      {0, {{"guide2", 2}}, 2, false, false},
      {0, {{"guide2", 4}}, 0, true, false},
      {0, {{"guide2", 6}, {"guide3", 1}}, 0, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    GuideService::inst()->getUserGuideInfo();
    answer("main.guideHandler.getGuideInfo", rt::Value::object({{"errcode", 0}, {"guides", rt::Value::array()}}));
    advance(1);
    guideType(c.type);
    for (const auto& [name, step] : c.guides) guideStep(name, step);
    if (view) view->removeFromParent(true);
    makeView();
    auto battle = recordModule("CModuleBattleGuide");
    auto prelude = recordModule("CModuleWorldPrelude");
    session->sent.clear();
    view->refreshUI();
    ASSERT_EQ(battle->entered.size(), c.battle ? 1u : 0u);
    if (c.battle) {
      EXPECT_EQ(battle->entered[0].get("level").toNumber(), c.battle);
      EXPECT_TRUE(battle->entered[0].get("callback").isFunction());
      EXPECT_TRUE(view->isBackFromBattle());
    }
    const auto sent = routes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "main.dailyHandler.publishQISHITask"), c.taskStep ? 1 : 0);
    EXPECT_EQ(prelude->entered.size(), c.prologue ? 1u : 0u);
    if (c.type == 1) {
      EXPECT_EQ(step(B1), c.guides.end() != std::find(c.guides.begin(), c.guides.end(), std::pair<std::string, int>{B1, 1}));
    }
  }
}

// The map is in sight from "guide3" on, and in the prologue variant also once the prologue is over: its
// task and pointing steps need the map, and a fresh player reaches "guide3" only in chapter 1.
TEST_F(WorldMapGuideTest, ThePrologueVariantShowsTheMapOnceThePrologueIsOver) {
  struct Case {
    int type, prologueDone, guide3;
    bool visible;
  };
  const Case cases[] = {
      {1, 0, 0, false}, {1, 1, 0, true}, {1, 0, 1, true}, {1, 1, 1, true},
      {0, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.prologueDone) + "/" + std::to_string(c.guide3));
    GuideService::inst()->getUserGuideInfo();
    answer("main.guideHandler.getGuideInfo", rt::Value::object({{"errcode", 0}, {"guides", rt::Value::array()}}));
    advance(1);
    guideType(c.type);
    // Both tutorial battles and the world map's steps behind: the redraw only draws.
    for (const char* g : {"battle0-1", "battle0-2"}) guideStep(g, 1);
    guideStep("guide2", 6);
    guideStep("guide_prelude_7_0", c.prologueDone);
    guideStep("guide3", c.guide3);
    if (view) view->removeFromParent(true);
    makeView();
    view->refreshUI();
    EXPECT_EQ(view->visible(), c.visible);
  }
}

// The prologue variant from the prologue's end: battle 1, its box, battle 2, then the task step; each
// battle's end kept under its own guide with one report, "guide2" left to the task step; the map's
// returns to the stage in between redraw nothing.
TEST_F(WorldMapGuideTest, ThePrologueVariantPlaysBothTutorialBattlesBeforeTheTaskStep) {
  guideType(1);
  guideStep("guide3", 1);
  guideStep("guide_prelude_7_0", 1);
  tasks()->initData();
  makeView();
  auto battle = recordModule("CModuleBattleGuide");
  session->sent.clear();
  view->refreshUI();
  ASSERT_EQ(battle->entered.size(), 1u);
  EXPECT_EQ(battle->entered[0].get("level").toNumber(), 1);
  EXPECT_TRUE(routes().empty());
  // Battle 1 over: one report, "battle0-1" at 1, "guide2" still 0; the box of the battle's card.
  battle->entered[0].get("callback").call();
  advance(10);
  rt::Event back(rt::Event::ADDED_TO_STAGE);
  view->dispatchEvent(back);
  advance(10);
  EXPECT_EQ(routes(), std::vector<std::string>{REPORT});
  EXPECT_EQ(session->sent.back().msg.get("guide").toString(), "battle0-1");
  EXPECT_EQ(step("battle0-1"), 1);
  EXPECT_EQ(step("guide2"), 0);
  auto box = std::dynamic_pointer_cast<RewardBoxBigCard>(VUXDialogQueue::o()->currentDialog());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->cardId(), 80003u);
  EXPECT_EQ(battle->entered.size(), 1u);
  advance(400);
  box->close();
  advance(100);
  ASSERT_EQ(battle->entered.size(), 2u);
  EXPECT_EQ(battle->entered[1].get("level").toNumber(), 2);
  EXPECT_TRUE(view->isBackFromBattle());
  // Battle 2 over: its report, then the task step's request; the map stays away until that step's end.
  session->sent.clear();
  battle->entered[1].get("callback").call();
  advance(10);
  EXPECT_EQ(routes(), (std::vector<std::string>{REPORT, "main.dailyHandler.publishQISHITask"}));
  EXPECT_EQ(session->sent.front().msg.get("guide").toString(), "battle0-2");
  EXPECT_EQ(step("battle0-2"), 1);
  EXPECT_EQ(step("guide2"), 0);
  EXPECT_TRUE(view->isBackFromBattle());
  rt::Event back2(rt::Event::ADDED_TO_STAGE);
  view->dispatchEvent(back2);
  EXPECT_EQ(battle->entered.size(), 2u);
  answer("main.dailyHandler.publishQISHITask", rt::Value::object({{"errcode", 0}, {"task", rt::Value::object({{"id", 7}})}}));
  advance(1);
  answer("main.dailyHandler.requireTasks", rt::Value::array({rt::Value::object({{"id", 8}})}));
  advance(1);
  EXPECT_EQ(step("guide2"), 1);
  EXPECT_FALSE(view->isBackFromBattle());
  EXPECT_EQ(battle->entered.size(), 2u);
  const std::vector<std::string> expected = {"EVENT_REG_ENTERBATTLE", "EVENT_TUTORIAL_C11PASS", "EVENT_BATTLE_GUIDE_1_11",
                                             "EVENT_REG_ENTERBATTLE", "EVENT_TUTORIAL_C12PASS", "EVENT_BATTLE_GUIDE_2_9",
                                             "EVENT_MISSION0"};
  EXPECT_EQ(analytics(), expected);
}

TEST_F(WorldMapGuideTest, AnUnfinishedPrologueIsEnteredWithTheRedrawAsItsCallback) {
  guideStep("guide3", 1);
  makeView();
  view->refreshUI();
  auto prelude = recorded("CModuleWorldPrelude");
  ASSERT_EQ(prelude->entered.size(), 1u);
  EXPECT_TRUE(view->isBackFromBattle());
  rt::Value cb = prelude->entered[0].get("callback");
  ASSERT_TRUE(cb.isFunction());
  // The prologue finished (and the tutorial battles behind): its callback runs the task step.
  guideStep("guide_prelude_7_0", 1);
  guideStep("battle0-1", 1);
  guideStep("battle0-2", 1);
  cb.call();
  EXPECT_EQ(routes(), std::vector<std::string>{"main.dailyHandler.publishQISHITask"});
}

TEST_F(WorldMapGuideTest, AnEnteredPrologueOnlyGetsItsCallbackReplaced) {
  auto manager = CEngine::sharedEngine()->moduleManager();
  manager->unregister(rt::Value("CModuleWorldPrelude"));
  auto prelude = std::make_shared<CModulePrelude>();
  manager->register_(rt::Value(prelude));
  int old = 0;
  CEngine::enterModule(CModules::PRELUDE, rt::Value::object({{"callback", rt::Value::function([&](const rt::ValueList&) {
                                                               ++old;
                                                               return rt::Value();
                                                             })},
                                                            {"keep", 1}}));
  ASSERT_TRUE(prelude->isEnter());
  guideStep("guide3", 1);
  makeView();
  GuideProbe::hand(1).hide();  // a hand shown after the callback is the pointing step's
  view->refreshUI();
  EXPECT_EQ(prelude->params().get("keep").toNumber(), 1);
  rt::Value cb = prelude->params().get("callback");
  ASSERT_TRUE(cb.isFunction());
  guideStep("guide_prelude_7_0", 1);
  guideStep("guide2", 1);
  cb.call();
  EXPECT_EQ(old, 0);
  EXPECT_TRUE(GuideProbe::handShown(1));  // the pointing step ran
  CEngine::exitModule(CModules::PRELUDE);
}

// The prologue's close button with the prologue unfinished: leaving runs the map's tutorial again, which
// finds the prologue left and enters it anew (not a blank stage).
TEST_F(WorldMapGuideTest, LeavingAnUnfinishedPrologueEntersItAgain) {
  auto manager = CEngine::sharedEngine()->moduleManager();
  manager->unregister(rt::Value("CModuleWorldPrelude"));
  auto prelude = std::make_shared<CModulePrelude>();
  manager->register_(rt::Value(prelude));
  guideStep("guide3", 1);
  makeView();
  view->refreshUI();
  ASSERT_TRUE(prelude->isEnter());
  ASSERT_TRUE(prelude->params().get("callback").isFunction());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    CEngine::exitModule(CModules::PRELUDE);
    advance(100);
    EXPECT_TRUE(prelude->isEnter()) << "entered again";
    EXPECT_TRUE(prelude->params().get("callback").isFunction());
    EXPECT_TRUE(view->isBackFromBattle());
  }
  // Finished (the tutorial battles behind), the prologue's leave runs the task step instead.
  guideStep("guide_prelude_7_0", 1);
  guideStep("battle0-1", 1);
  guideStep("battle0-2", 1);
  session->sent.clear();
  CEngine::exitModule(CModules::PRELUDE);
  advance(100);
  EXPECT_FALSE(prelude->isEnter());
  EXPECT_EQ(routes(), std::vector<std::string>{"main.dailyHandler.publishQISHITask"});
}

TEST_F(WorldMapGuideTest, TaskStepFetchesAndShowsTheTasksThenPoints) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    GuideService::inst()->getUserGuideInfo();
    answer("main.guideHandler.getGuideInfo", rt::Value::object({{"errcode", 0}, {"guides", rt::Value::array()}}));
    advance(1);
    IDailyTaskStarter::isTaskShowed = false;
    guideStep("guide3", 1);
    guideStep("guide_prelude_7_0", 1);
    guideStep("battle0-1", 1);
    guideStep("battle0-2", 1);
    tasks()->initData();
    if (view) view->removeFromParent(true);
    makeView();
    view->isBackFromBattle(true);
    session->sent.clear();
    GuideProbe::hand(1).hide();  // a hand shown after the replies is the pointing step's
    view->refreshUI();
    ASSERT_EQ(routes(), std::vector<std::string>{"main.dailyHandler.publishQISHITask"});
    EXPECT_TRUE(overlayUp());
    rt::Value task = rt::Value::object({{"id", 7}});
    answer("main.dailyHandler.publishQISHITask", refused ? rt::Value::object({{"errcode", 1}, {"errmsg", "no"}})
                                                         : rt::Value::object({{"errcode", 0}, {"task", task}}));
    advance(1);
    EXPECT_EQ(tasks()->newTasks().size(), refused ? 0u : 1u);
    ASSERT_EQ(session->sent.back().route, "main.dailyHandler.requireTasks");
    EXPECT_FALSE(IDailyTaskStarter::isTaskShowed);
    EXPECT_EQ(step("guide2"), 0);
    answer("main.dailyHandler.requireTasks", rt::Value::array({rt::Value::object({{"id", 8}})}));
    advance(1);
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(IDailyTaskStarter::isTaskShowed);
    EXPECT_EQ(step("guide2"), 1);
    EXPECT_EQ(session->sent.back().route, REPORT);
    EXPECT_FALSE(view->isBackFromBattle());
    // The hand on the task's bare rectangle, on frame 2, without a ring, in the map art's parent.
    ASSERT_TRUE(GuideProbe::handShown(1));
    EXPECT_EQ(GuideProbe::hand(1).target().lock(), nullptr);
    const fl::Rectangle& p = GuideProbe::hand(1).pointed();
    EXPECT_EQ(std::vector<double>({p.x, p.y, p.width, p.height}), std::vector<double>({180, 640 - 330, 60, 400}));
    EXPECT_EQ(GuideProbe::handFrame(1), 2);
    EXPECT_FALSE(GuideProbe::ringDrawn(1));
    EXPECT_EQ(GuideProbe::handParent(1), view.get());
  }
  EXPECT_EQ(analytics(), (std::vector<std::string>{"EVENT_MISSION0", "EVENT_MISSION0"}));
}

TEST_F(WorldMapGuideTest, AMarkerTapBelowStepTwoEndsThePointingStepOnce) {
  openAtThePointingStep();
  int hidden = GuideManager::inst()->hideAutoPointCalls();
  session->sent.clear();
  tapOn(view->chapterMC(1));
  EXPECT_EQ(step("guide2"), 2);
  EXPECT_EQ(GuideManager::inst()->hideAutoPointCalls(), hidden + 1);
  tapOn(view->chapterMC(1));
  EXPECT_EQ(step("guide2"), 2);
  EXPECT_EQ(GuideManager::inst()->hideAutoPointCalls(), hidden + 1);
  EXPECT_EQ(routes(), std::vector<std::string>{REPORT});
  EXPECT_EQ(analytics(), std::vector<std::string>{"EVENT_BEGIN_YIZHANG"});
  EXPECT_EQ(recorded("CModuleWorldMapChapter")->entered.size(), 2u);
}

// The pointing step's hand lies on a fixed rectangle of the stage; a player's press in its middle lands on
// chapter 1's marker (not on bare ground, which would leave the step waiting for ever), ends the step and
// opens chapter 1. The hero stands by that marker.
TEST_F(WorldMapGuideTest, APressWhereThePointingStepsHandPointsOpensChapterOne) {
  openAtThePointingStep();
  const auto& hand = GuideManager::inst()->gestureView();
  ASSERT_TRUE(hand);
  ASSERT_TRUE(hand->visible());
  const fl::Rectangle r = hand->pointed();
  ASSERT_FALSE(r.isEmpty());
  const fl::Point middle = hand->localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
  ASSERT_TRUE(middle.x > 0 && middle.x < 960 && middle.y > 0 && middle.y < 640)
      << middle.x << "," << middle.y << ": the hand's rectangle is off the stage";
  ASSERT_TRUE(view->chapterMC(1));
  const fl::Rectangle marker = view->chapterMC(1)->getBounds(fl::Stage::main().get());
  EXPECT_TRUE(marker.contains(middle.x, middle.y))
      << "the hand's middle " << middle.x << "," << middle.y << " is off chapter 1's marker at " << marker.x << ","
      << marker.y << " " << marker.width << "x" << marker.height;
  const auto& hero = view->heroMC();
  ASSERT_TRUE(hero);
  const fl::Rectangle figure = hero->getBounds(fl::Stage::main().get());
  EXPECT_FALSE(figure.intersection({marker.x - 20, marker.y - 60, marker.width + 40, marker.height + 60}).isEmpty())
      << "the hero at " << figure.x << "," << figure.y << " is not by chapter 1's marker";
  session->sent.clear();
  tapAt(middle.x, middle.y);
  advance(10);
  EXPECT_EQ(step("guide2"), 2);
  EXPECT_EQ(routes(), std::vector<std::string>{REPORT});
  auto chapter = recorded("CModuleWorldMapChapter");
  ASSERT_EQ(chapter->entered.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(chapter->entered[0]), "{\"chapterId\":1}");
}

}  // namespace
