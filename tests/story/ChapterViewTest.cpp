// The chapter map view: the map built from the progress (nodes, hero, tower and dig buttons, figures),
// the difficulty chooser and the feature buttons, and the stage updates played on "back_to_map".
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "bridges/CModuleShareWeibo.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "services/StoryNeighbours.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/DifficultyLevelItem.h"
#include "story/LevelItem.h"
#include "story/MapScrollContainer.h"
#include "story/StoryModules.h"
#include "story/WorldMapChapterFrontView.h"
#include "story/WorldMapChapterView.h"
#include "ui/ShopServices.h"

namespace {

class ChapterViewTest : public StoryTest {
 protected:
  static constexpr double kFrame = 1000.0 / 60;
  void SetUp() override {
    StoryTest::SetUp();
    fl::Stage::main()->setFrameRate(60);
    loadContentTable("chapterIncomeConfig");
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value(CModuleWorldMapChapter::NAME));
    manager->template register_<CModuleWorldMapChapter>();
    chooser = recordModule("CModuleDifficultChoose");
    passedChapterTutorial();
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 3}, {"energy", 30}}));  // map 120: 1.2
    onMoveHero = gpu::EventListener([this](gpu::Event&) { ++moveHero; });
    CEventBus::sharedBus()->addEventListener(WorldMapChapterView::MOVE_HERO_EVENT, onMoveHero);
    module<CModuleShareWeibo>("CModuleShareWeibo")->setEntryObserver(
        [this](const rt::Value& params) { shareEntries.push_back(params); });
  }
  static std::shared_ptr<WorldMapChapterView> view() {
    return module<CModuleWorldMapChapter>(CModuleWorldMapChapter::NAME)->mainView();
  }
  // Chapters before the last done with three stars; the last reached up to its newest stage with the
  // given stars (missing ones 0).
  static rt::Value progress(int chapter, int newest, std::vector<int> stars = {}) {
    rt::Value rows = rt::Value::array();
    const int stages[] = {0, 18, 17, 17};
    for (int c = 1; c < chapter; ++c)
      for (int s = 1; s <= stages[c]; ++s) rows.push(row(c, s, 3));
    for (int s = 1; s <= newest; ++s)
      rows.push(row(chapter, s, static_cast<size_t>(s - 1) < stars.size() ? stars[s - 1] : 0));
    return rows;
  }
  void open(int chapter, const rt::Value& rows) {
    CEngine::setData("CDataStoryProgress", rows);
    CEngine::enterModule(CModuleWorldMapChapter::NAME, rt::Value::object({{"chapterId", chapter}}));
    advance(100);
    ASSERT_TRUE(view());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) advance(kFrame);
  }
  void pushNewLevel(const rt::Value& record) {
    session->push(WorldMapChapterView::NEW_LEVEL_PUSH, rt::Value::object({{"data", record}}));
    advance(1);
  }
  static void backToMap() { CEventBus::sharedBus()->dispatchEventWith(WorldMapChapterView::BACK_TO_MAP); }
  static std::string front(const char* which) {
    auto f = view()->getFronterView();
    return std::string(which) == "progress" ? f->progressTxt()->text() : f->comeinTxt()->text();
  }
  static rt::Value newRecord(int chapter, int stage, int stars, bool isNew) {
    rt::Value r = row(chapter, stage, stars);
    if (isNew) r.set("isNew", "1");
    return r;
  }
  int shares() const { return static_cast<int>(shareEntries.size()); }
  std::vector<rt::Value> shareEntries;  // the share module's entries

  std::shared_ptr<StoryRecordingModule> chooser;
  int moveHero = 0;
  gpu::EventListener onMoveHero;
};

TEST_F(ChapterViewTest, TowerAndDigFollowTheNewestStage) {
  struct Case {
    int newest;
    bool tower, dig;
  } cases[] = {{10, true, true}, {7, false, true}, {6, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newest);
    open(2, progress(2, c.newest));
    EXPECT_EQ(view()->towerBtn()->visible(), c.tower);
    EXPECT_EQ(view()->digBtn()->visible(), c.dig);
    EXPECT_TRUE(view()->hitareaMC()->visible());
    CEngine::exitModule(CModuleWorldMapChapter::NAME);
    advance(50);
  }
  // Chapter 2's dig button is pressed through its larger hit area; the tower opens its chapter's tower.
  open(2, progress(2, 10));
  auto area = view()->hitareaMC();
  auto r = area->getBounds(fl::Stage::main().get());
  auto dig = recordModule("CModuleDig");
  tapAt(r.x + r.width - 5, r.y + r.height - 5);  // outside the button's own picture
  advance(1);
  ASSERT_EQ(dig->entered.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(dig->entered[0]), R"({"chapter":2})");
  auto tower = recordModule("CModuleTower");
  tapOn(view()->towerBtn());
  ASSERT_EQ(tower->entered.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(tower->entered[0]), R"({"towerId":2})");
}

TEST_F(ChapterViewTest, NodesHeroAndFiguresFromTheProgress) {
  open(1, progress(2, 3));  // chapter 1 below the newest chapter
  EXPECT_FALSE(view()->heroMC()->visible());
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  advance(50);
  open(1, progress(1, 4, {3, 2, 1, 0}));
  EXPECT_TRUE(view()->heroMC()->visible());
  EXPECT_EQ(front("progress"), "6/54");
  EXPECT_EQ(front("income"), "360");  // 1.2 x 50 x (3 + 2 + 1) in whole steps
  ASSERT_EQ(view()->levels().size(), 18u);
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(view()->level(n)->visible(), n <= 4) << n;
  EXPECT_EQ(view()->level(2)->levelNum()->text(), "1-2");
  EXPECT_EQ(view()->getFronterView()->chapterNameMC()->currentFrame(), 1);
  // Stage 10 of chapter 1 is a boss in the sample table (its hard row).
  EXPECT_TRUE(view()->level(10)->isBossLevel());
  EXPECT_FALSE(view()->level(5)->isBossLevel());
}

TEST_F(ChapterViewTest, IncomeIsTruncatedAtEveryStep) {
  loadContentTable("chapterIncomeConfig");
  CEngine::assetManager()->addObject("chapterIncomeConfig", rt::JSON::parse(R"([{"chapterid": 1, "income": "50"}])"));
  struct Case {
    std::vector<int> stars;
    double income;
  } cases[] = {{{3}, 180}, {{3, 1}, 240}, {{3, 1, 0}, 240}};
  open(1, progress(1, 1));
  for (const auto& c : cases) {
    CEngine::setData("CDataStoryProgress", progress(1, static_cast<int>(c.stars.size()), c.stars));
    EXPECT_EQ(view()->calCrtChapterIncome(), c.income);
  }
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 999}}));
  EXPECT_EQ(view()->calCrtChapterIncome(), 0);
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", "3"}}));  // loosely equal
  EXPECT_EQ(view()->calCrtChapterIncome(), 240);
}

TEST_F(ChapterViewTest, AVisitedNodeOpensTheChooserWithItsRecord) {
  open(1, progress(1, 4, {3, 2, 1, 0}));
  tapOn(view()->level(2)->getLevelIconDisplayObject());
  ASSERT_EQ(chooser->entered.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(chooser->entered[0]), R"({"pickedStageLevel":2,"currentStage":1,"currentDifficult":2})");
}

TEST_F(ChapterViewTest, AChapterWithoutRecordsShowsNoNodeAndNoHero) {
  open(3, progress(2, 5));
  EXPECT_FALSE(view()->heroMC()->visible());
  for (const auto& n : view()->levels()) EXPECT_FALSE(n->visible());
  EXPECT_TRUE(mentions("chapter 3 has no progress records"));
}

TEST_F(ChapterViewTest, BackFromAWonBattleThePassedStarThenTheWalkToTheOpenedStage) {
  open(1, progress(1, 16, std::vector<int>(15, 3)));
  auto passed = newRecord(1, 16, 1, false), opened = newRecord(1, 17, 0, true);
  pushNewLevel(opened);  // the opened stage comes first; it is played last
  pushNewLevel(passed);
  EXPECT_EQ(view()->updatedLevels().size(), 2u);
  EXPECT_FALSE(view()->level(17)->visible());  // pushes only queue
  EXPECT_EQ(front("progress"), std::to_string(15 * 3 + 1) + "/54");
  backToMap();
  EXPECT_TRUE(view()->isRefreshUI());
  EXPECT_TRUE(view()->isLockMoveMap());
  ASSERT_EQ(shares(), 1);
  auto share = shareEntries[0];
  EXPECT_EQ(rt::JSON::stringify(share.get("source")), R"({"type":"chapter","cptnum":1})");
  EXPECT_EQ(share.get("style").toNumber(), 1);
  EXPECT_EQ(view()->level(16)->star(1)->currentFrame(), 1);
  int pathDone = 0;
  gpu::EventListener onPath([&](gpu::Event&) { ++pathDone; });
  CEventBus::sharedBus()->addEventListener(WorldMapChapterView::PATH_COMPLETE, onPath);
  frames(100);  // the star, then the centring and its wait
  EXPECT_EQ(view()->level(16)->star(1)->currentFrame(), 15);
  EXPECT_TRUE(view()->level(17)->visible());
  EXPECT_TRUE(view()->isHeroMove());
  frames(600);
  int stop = StoryHeroAnimConfig::inst()->getHeroAnimConfig(1, 17).get("herostopfps").toInt();
  EXPECT_EQ(view()->heroMC()->currentFrame(), stop);
  EXPECT_EQ(view()->pathLine()->currentFrame(), stop - 1);
  EXPECT_EQ(pathDone, 1);
  EXPECT_EQ(view()->level(17)->alpha(), 1);
  EXPECT_TRUE(view()->level(17)->mouseEnabled());
  EXPECT_EQ(view()->updatedLevels().size(), 0u);
  EXPECT_FALSE(view()->isRefreshUI());
  EXPECT_FALSE(view()->isHeroMove());
  EXPECT_FALSE(view()->isLockMoveMap());
  EXPECT_EQ(moveHero, 0);
}

TEST_F(ChapterViewTest, OtherQueues) {
  struct Case {
    const char* what;
    std::vector<rt::Value> records;
    bool challengeAgain;
    int heroFrom;      // the hero's frame before; -1: expect the walk to stage 6's frame
    int moveHero;      // "worldmap_move_hero" sent
    bool animated;     // stage 4's third star played
  } cases[] = {
      {"one record", {newRecord(1, 4, 3, false)}, false, 0, 0, true},
      {"three records", {newRecord(1, 4, 3, false), newRecord(1, 5, 0, true), newRecord(1, 6, 0, true)}, false, 0, 0, true},
      {"another chapter", {newRecord(1, 4, 3, false), newRecord(2, 1, 0, true)}, false, 0, 1, true},
      {"fight again", {newRecord(1, 4, 3, false)}, true, 0, 0, false},
      {"empty", {}, false, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    moveHero = 0;
    open(1, progress(1, 4, {3, 3, 3, 2}));
    int heroBefore = view()->heroMC()->currentFrame();
    BattleAccountFlags::isChallengeAgine(c.challengeAgain);
    for (const auto& r : c.records) pushNewLevel(r);
    backToMap();
    frames(900);
    EXPECT_EQ(view()->level(4)->star(3)->currentFrame(), c.animated ? 15 : (c.challengeAgain ? 1 : 1));
    EXPECT_EQ(moveHero, c.moveHero);
    if (std::string(c.what) == "three records") {
      // Stage 6's record (the last one opened) stays last: stage 5 plays second, stage 6 not at all.
      int stop = StoryHeroAnimConfig::inst()->getHeroAnimConfig(1, 5).get("herostopfps").toInt();
      EXPECT_EQ(view()->heroMC()->currentFrame(), stop);
      EXPECT_TRUE(view()->level(5)->visible());
      EXPECT_FALSE(view()->level(6)->visible());
    } else if (c.moveHero == 0) {
      EXPECT_EQ(view()->heroMC()->currentFrame(), heroBefore);
    }
    if (!c.challengeAgain && c.moveHero == 0) {
      EXPECT_EQ(view()->updatedLevels().size(), 0u);
      EXPECT_FALSE(view()->isLockMoveMap());
      EXPECT_FALSE(view()->isRefreshUI());
    }
    BattleAccountFlags::isChallengeAgine(false);
    CEngine::exitModule(CModuleWorldMapChapter::NAME);
    advance(50);
  }
}

// Stage 9 won (stage 10 opened), fought again and won again: the queue holds [9, 10 new, 9]. The stage
// the first win opened is shown and walked to all the same.
TEST_F(ChapterViewTest, AfterAFightAgainAndASecondWinTheStageTheFirstWinOpenedIsWalkedTo) {
  open(1, progress(1, 9, {3, 3, 3, 3, 3, 3, 3, 3, 0}));
  ASSERT_FALSE(view()->level(10)->visible());
  pushNewLevel(newRecord(1, 9, 1, false));
  pushNewLevel(newRecord(1, 10, 0, true));
  BattleAccountFlags::isChallengeAgine(true);  // the fight-again choice leaves the result screen
  backToMap();
  frames(100);
  EXPECT_FALSE(view()->level(10)->visible()) << "the fight-again return changes nothing";
  BattleAccountFlags::isChallengeAgine(false);  // the second result screen
  pushNewLevel(newRecord(1, 9, 2, false));
  backToMap();
  frames(900);
  EXPECT_EQ(view()->level(9)->star(2)->currentFrame(), 15) << "the second win's star";
  EXPECT_TRUE(view()->level(10)->visible());
  EXPECT_EQ(view()->level(10)->alpha(), 1);
  const int stop = StoryHeroAnimConfig::inst()->getHeroAnimConfig(1, 10).get("herostopfps").toInt();
  EXPECT_EQ(view()->heroMC()->currentFrame(), stop) << "the hero at stage 10";
  EXPECT_EQ(view()->updatedLevels().size(), 0u);
  EXPECT_FALSE(view()->isRefreshUI());
  EXPECT_FALSE(view()->isLockMoveMap());
}

// Stage 9 won (stage 10 opened), then fight again with too little energy: the retry is refused. The map
// is not left stale: it plays what the win opened, and later returns play their records too.
TEST_F(ChapterViewTest, ARefusedFightAgainLeavesTheMapPlayingItsRecords) {
  CEnergyManager::install(nullptr);  // the energy purchase that a refusal for want of energy offers: recorded
  open(1, progress(1, 9, {3, 3, 3, 3, 3, 3, 3, 3, 0}));
  pushNewLevel(newRecord(1, 9, 1, false));
  pushNewLevel(newRecord(1, 10, 0, true));
  BattleAccountFlags::isChallengeAgine(true);  // the fight-again choice leaves the result screen
  backToMap();
  DifficultyLevelItem::requestFunction(1, 9, 1, true).call({});  // the battle's retry
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", DifficultyLevelItem::NO_ENERGY}}));
  frames(900);
  EXPECT_FALSE(BattleAccountFlags::isChallengeAgine());
  EXPECT_TRUE(view()->level(10)->visible());
  const int stop = StoryHeroAnimConfig::inst()->getHeroAnimConfig(1, 10).get("herostopfps").toInt();
  EXPECT_EQ(view()->heroMC()->currentFrame(), stop) << "the hero at stage 10";
  EXPECT_EQ(view()->updatedLevels().size(), 0u);
  // A later win's return plays its record.
  pushNewLevel(newRecord(1, 10, 1, false));
  backToMap();
  frames(300);
  EXPECT_EQ(view()->level(10)->star(1)->currentFrame(), 15);
  EXPECT_EQ(view()->updatedLevels().size(), 0u);
}

TEST_F(ChapterViewTest, WalksThatCannotBePlayedEndTheRefreshUnlocked) {
  struct Case {
    const char* what;
    rt::Value opened;
  } cases[] = {{"no hero row", newRecord(1, 5, 0, true)}, {"no node", newRecord(1, 40, 0, true)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CEngine::assetManager()->addObject("stagelevelconfig", rt::Value::array());
    open(1, progress(1, 4));
    pushNewLevel(newRecord(1, 4, 1, false));
    pushNewLevel(c.opened);
    backToMap();
    frames(300);
    EXPECT_EQ(view()->updatedLevels().size(), 0u);
    EXPECT_FALSE(view()->isLockMoveMap());
    EXPECT_FALSE(view()->isRefreshUI());
    EXPECT_FALSE(view()->isHeroMove());
    EXPECT_TRUE(mentions("no walk"));
    CEngine::exitModule(CModuleWorldMapChapter::NAME);
    advance(50);
  }
}

TEST_F(ChapterViewTest, LeftMidWalkNothingIsTouched) {
  open(1, progress(1, 4, {3, 3, 3, 2}));
  auto v = view();
  pushNewLevel(newRecord(1, 4, 3, false));
  pushNewLevel(newRecord(1, 5, 0, true));
  backToMap();
  frames(70);
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  advance(50);
  int hero = v->heroMC()->currentFrame();
  frames(600);
  EXPECT_EQ(v->heroMC()->currentFrame(), hero);
  pushNewLevel(newRecord(1, 6, 0, true));
  backToMap();
  EXPECT_EQ(v->updatedLevels().size(), 2u);  // the disposed view hears nothing more
}

}  // namespace
