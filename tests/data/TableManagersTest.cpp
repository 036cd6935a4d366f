/*
 * Checks the managers that answer from the settings record and from the level, VIP and story
 * tables. They differ in when they read: level lookups follow a replaced table at once, the VIP
 * map is kept until _reset, and the story tests enter the module again after changing its rows.
 * The tests therefore replace tables in different ways. The progress tests feed rows to
 * CDataStoryProgress and compare how it groups them by chapter.
 */
#include <cmath>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/CDataStory.h"
#include "data/DataManagers.h"
#include "kernel/CToolLanguage.h"
#include "support/ContentTables.h"

namespace {

class TableManagersTest : public DataTest {
 protected:
  void configure() override {
    DataTest::configure();
    // The VIP map is static and kept once built, so without this reset the rows of an earlier test
    // would answer.
    VipDataManager::_reset();
  }
};

TEST_F(TableManagersTest, BattleSpeedMatchesOnlyItsThreeNumbers) {
  table("xdataDic", "{}");
  // The module has not been entered yet. Reading then gives the normal speed 1, and writing is
  // dropped with a log line.
  EXPECT_EQ(CSystemSettingManager::getBattleSpeed(), 1);  // no settings record yet
  CSystemSettingManager::setBattleSpeed(2);                // nothing written
  EXPECT_TRUE(logged("CSystemSettingManager.setBattleSpeed: no \"CSystemSetting\" record; nothing written"));
  CEngine::enterDataModule("CSystemSetting");
  struct Case {
    rt::Value stored;
    // The numbers 1, 1.5 and 2 are taken as they are. The number 3, the text "2" and a missing
    // value all read as 1, so a speed stored as text has no effect.
    double speed;
  } cases[] = {{1.5, 1.5}, {2, 2}, {1, 1}, {3, 1}, {"2", 1}, {rt::Value(), 1}};
  for (const auto& c : cases) {
    CSystemSettingManager::setBattleSpeed(0);
    rt::Value record = CEngine::getData("CSystemSetting");
    record.set("battleSpeed", c.stored);
    CEngine::setData("CSystemSetting", record);
    EXPECT_EQ(CSystemSettingManager::getBattleSpeed(), c.speed) << rt::JSON::stringify(c.stored);
  }
  CSystemSettingManager::setBattleSpeed(1.5);
  EXPECT_EQ(CEngine::getData("CSystemSetting")["battleSpeed"], rt::Value(1.5));
}

TEST_F(TableManagersTest, LevelLookUpsReadTheTableOnEveryCall) {
  // The second row holds its numbers as texts, and both the search for level 2 and the returned
  // values have to convert them.
  table("playerLevelup", R"([{"level": 1, "exptotal": 100, "cost": 10, "friends": 20},
                             {"level": "2", "exptotal": "250", "cost": "12.5", "friends": 22}])");
  EXPECT_EQ(LevelDataManager::GetNextLevelExp(0), 0u);
  EXPECT_EQ(LevelDataManager::GetNextLevelExp(2), 250u);
  EXPECT_EQ(LevelDataManager::GetCurrentLevelCost(2), 12.5);
  // A level beyond the table gives fixed large values, 99999999, 99 and 999, not an error or zero.
  EXPECT_EQ(LevelDataManager::GetNextLevelExp(3), 99999999u);
  EXPECT_EQ(LevelDataManager::GetCurrentLevelCost(3), 99);
  EXPECT_EQ(LevelDataManager::GetCurrentLevelFriends(3), 999);
  // Level 0 is answered with a record that holds just exptotal 0. Its cost is therefore missing,
  // and a missing value converts to NaN, which needs isnan because NaN is not equal to itself.
  EXPECT_TRUE(std::isnan(LevelDataManager::GetCurrentLevelCost(0)));
  EXPECT_EQ(rt::JSON::stringify(LevelDataManager::GetLevelInfoByLevelID(0)), R"({"exptotal":0})");
  // Replaced without a reset: level 3 is found at once, and level 1, whose row is gone, falls back
  // to the large value.
  table("playerLevelup", R"([{"level": 3, "exptotal": 7}])");
  EXPECT_EQ(LevelDataManager::GetNextLevelExp(3), 7u);
  EXPECT_EQ(LevelDataManager::GetNextLevelExp(1), 99999999u);
}

TEST_F(TableManagersTest, VipPrivilegesFollowTheirRowsAndLevelZeroReadsNoTable) {
  ASSERT_TRUE(loadContentTable("vip"));
  // This takes the place of the sample table before the first lookup builds the map, so rows
  // missing here, such as dogpack_vip2, count as missing below. An id is the privilege's name
  // followed by the level.
  table("vip", R"([{"id": "headpic_vip3", "value": 1}, {"id": "hero_vip1", "value": 0}, {"id": "hero_vip2", "value": "1"},
                   {"id": "cost_vip2", "value": "3"}, {"id": "dig_vip2", "value": 0.15}, {"id": "headpic_vip1", "value": 0}])");
  EXPECT_TRUE(VipDataManager::hasUserGodenFrame(3));
  // The row for level 1 exists but holds 0. A privilege needs a value that counts as true, not
  // merely a row.
  EXPECT_FALSE(VipDataManager::hasUserGodenFrame(1));
  EXPECT_FALSE(VipDataManager::CanUserFreeRestHero(1));
  EXPECT_TRUE(VipDataManager::CanUserFreeRestHero(2));
  // One row serves two questions: the text "1" in hero_vip2 answers whether a free rest is allowed
  // and also how many there are.
  EXPECT_EQ(VipDataManager::GetUserFreeRestHeroTimes(2), 1);
  EXPECT_EQ(VipDataManager::GetUserCostDownLevel(2), 3u);
  EXPECT_EQ(VipDataManager::GetUserDigGain(2), 0.15);
  // A level without a row answers false or 0, logged.
  EXPECT_FALSE(VipDataManager::hasUserDogpack(2));
  EXPECT_EQ(VipDataManager::GetUserFreeEnergy(2), 0u);
  EXPECT_TRUE(logged("VipDataManager: no \"vip\" row energy_vip2"));
  // The map is kept for the run: a later table is not read; level 0 reads nothing at all.
  CEngine::assetManager()->addObject("vip", nullptr);
  // Emptied so that the check below sees just the log lines of the level 0 calls, which must be
  // none.
  lines.clear();
  EXPECT_FALSE(VipDataManager::hasUserGodenFrame(0));
  EXPECT_EQ(VipDataManager::GetUserFreeDiamond(0), 0u);
  EXPECT_FALSE(VipDataManager::CanUserFreeRestHero(0));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(VipDataManager::hasUserGodenFrame(3));
}

TEST_F(TableManagersTest, TheSampleVipTableHoldsEveryPrivilegeOfItsLevels) {
  ASSERT_TRUE(loadContentTable("vip"));
  for (uint32_t level = 1; level <= 3; ++level) {
    for (const char* key : {"headpic_vip", "dogpack_vip", "dig_vip", "expcoin_vip", "hamburg_vip", "energy_vip",
                            "diamond_vip", "cost_vip", "cardcombine_vip", "hero_vip"})
      EXPECT_TRUE(VipDataManager::getVipInfoByID(key + std::to_string(level)).isObject()) << key << level;
  }
  ASSERT_TRUE(loadContentTable("playerLevelup"));
  // Staying below 99999999 proves that a level has a row of its own, because that number stands
  // for a missing one. Level 41 is the first to give it.
  for (uint32_t level = 1; level <= 40; ++level) EXPECT_LT(LevelDataManager::GetNextLevelExp(level), 99999999u) << level;
  EXPECT_EQ(LevelDataManager::GetNextLevelExp(41), 99999999u);
}

TEST_F(TableManagersTest, EnergyConstants) {
  EXPECT_EQ(AccountDataManager::Rechange_Max_Energy, 200);
  EXPECT_EQ(AccountDataManager::Max_Energy(), 50);
  rt::Value a = AccountDataManager::Buy_Energy_Info(), b = AccountDataManager::Buy_Energy_Info();
  // Each call makes a new object, so a caller that changes its result does not change what the
  // next caller gets.
  EXPECT_FALSE(a.sameReference(b));
  EXPECT_EQ(rt::JSON::stringify(a), R"({"diamond":50,"energy":20})");
  EXPECT_EQ(rt::JSON::stringify(a), rt::JSON::stringify(b));
}

class StoryTest : public DataTest {
 protected:
  void configure() override {
    DataTest::configure();
    // A language instance left by an earlier suite is dropped, and init runs after lang_cn is
    // loaded so that the condition and chapter texts can be found.
    CToolLanguage::resetInstance();
    loadContentTable("story");
    loadContentTable("lang_cn");
    CToolLanguage::o()->init();
  }
  std::shared_ptr<CDataStory> story() const {
    // The cast is unchecked, so the module name and the type must agree. The module can also be
    // fetched after it was left, which a later test relies on.
    return std::static_pointer_cast<CDataStory>(CEngine::sharedEngine()->dataManager()->getDataModule("CDataStory"));
  }
};

TEST_F(StoryTest, LevelsAndTowerLevelsPerChapter) {
  CEngine::enterDataModule("CDataStory");
  EXPECT_EQ(story()->getNumOfTowerLevel(1), 1);
  EXPECT_EQ(story()->getNumOfChaptLevel(1), 18);
  EXPECT_EQ(story()->getNumOfChaptLevel(2), 17);
  // Rows the test adds: 11_0_1 counts for chapter 1 too; 1_123_1 and 1_2_10 are no levels of it.
  rt::Value rows = CEngine::assetManager()->getObject("story").clone();
  for (const char* id : {"11_0_1", "1_123_1", "1_2_10"}) rows.push(rt::Value::object({{"id", id}, {"conditions", "-1"}}));
  CEngine::assetManager()->addObject("story", rows);
  // Left and entered again so that the counts are taken from the enlarged table.
  CEngine::exitDataModule("CDataStory");
  CEngine::enterDataModule("CDataStory");
  EXPECT_EQ(story()->getNumOfTowerLevel(1), 2);
  // The added tower row raises both the row count and the tower count by one. The difference stays
  // 53, and 53 / 3 rounds up to 18 as before.
  EXPECT_EQ(story()->getNumOfChaptLevel(1), 18);  // ceil((55 - 2) / 3)
}

TEST_F(StoryTest, ClearConditionsAreTextsOfTheirTypeWithTheirValues) {
  CEngine::enterDataModule("CDataStory");
  auto* language = CToolLanguage::o();
  // A condition of -1 means there is none, and it gives an empty text whether the table holds it
  // as a text or as a number.
  EXPECT_EQ(story()->getBarrierCond(2, 1, 1), "");  // "-1"
  EXPECT_EQ(story()->getBarrierCond(2, 1, 2), "");  // -1 as a number
  // The expected text is the language string without its heading. substr counts bytes, so the
  // heading is measured with size(): five characters of three bytes each in UTF-8 make 15.
  EXPECT_EQ(story()->getBarrierCond(2, 2, 1),
            language->getLanguageString("PASS_BARRIER_COND_3", rt::Value::object({{"value1", 5}})).substr(
                std::string("过关条件：").size()));
  std::string group = language->getLanguageString("GROUP_NAME_2");
  // The group's name comes from the language table, so a new wording there does not break this
  // check. The 3 is the number of wins.
  EXPECT_EQ(story()->getBarrierCond(2, 3, 1), "使用" + group + "卡牌获胜3次");
  EXPECT_EQ(story()->getBgid(2, 3, 1), "12");
  EXPECT_TRUE(story()->isBossLevel("2_3_1"));
  EXPECT_TRUE(story()->isBossLevel("1_10_3"));
  EXPECT_FALSE(story()->isBossLevel("1_1_1"));
  // An unknown stage is answered with false and a log line here, while getBgid below throws for
  // one. Callers of getBgid must be ready for the error.
  EXPECT_FALSE(story()->isBossLevel("9_9_9"));
  EXPECT_TRUE(logged("CDataStory.isBossLevel: no stage 9_9_9"));
  try {
    story()->getBgid(9, 1, 1);
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "找不到关卡配置:9_1_1");
  }
  EXPECT_EQ(story()->getChapterName(1), rt::Value(language->getLanguageString("CHAPTER_NAME_ONE")));
  EXPECT_EQ(story()->getChapterName(8), rt::Value(language->getLanguageString("CHAPTER_NAME_EIGHT")));
  // Names exist for the chapters 1 to 8, and the numbers just outside that range give null instead
  // of raising.
  EXPECT_TRUE(story()->getChapterName(9).isNull());
  EXPECT_TRUE(story()->getChapterName(0).isNull());
  EXPECT_TRUE(story()->isChapterValid(8));
  EXPECT_FALSE(story()->isChapterValid(9));
  // The rows stay readable after leaving.
  CEngine::exitDataModule("CDataStory");
  EXPECT_EQ(story()->getNumOfChaptLevel(1), 18);
}

TEST_F(StoryTest, ProgressRowsAreGroupedByConsecutiveChapters) {
  CEngine::enterDataModule("CDataStoryProgress");
  // Flattens the groups into texts such as "1_2", chapter then level, so that the nesting can be
  // compared in one step.
  auto grouped = [] {
    std::vector<std::vector<std::string>> out;
    rt::Value groups = CEngine::getData("CDataStoryProgress");
    for (const auto& g : groups.items()) {
      out.emplace_back();
      for (const auto& row : g.items()) out.back().push_back(row["mapStageId"].toString() + "_" + row["stageLevelId"].toString());
    }
    return out;
  };
  CEngine::setData("CDataStoryProgress", rt::JSON::parse(R"([{"mapStageId": 1, "stageLevelId": 1}, {"mapStageId": "1", "stageLevelId": 2},
      {"mapStageId": 2, "stageLevelId": 3, "passHardType": 1}, {"mapStageId": 1, "stageLevelId": 3}])"));
  // A new group starts when the chapter differs from that of the row before, with 1 and "1" taken
  // as equal. The last row is chapter 1 again but follows chapter 2, so it opens a third group
  // instead of joining the first.
  EXPECT_EQ(grouped(), (std::vector<std::vector<std::string>>{{"1_1", "1_2"}, {"2_3"}, {"1_3"}}));
  auto module = std::static_pointer_cast<CDataStoryProgress>(
      CEngine::sharedEngine()->dataManager()->getDataModule("CDataStoryProgress"));
  // The row is found by chapter and level together, again across texts and numbers. Row 2_3 at
  // index 2 is updated from 1 to 3, and the number of rows stays 4.
  module->updateProgress(rt::JSON::parse(R"({"mapStageId": "2", "stageLevelId": "3", "passHardType": 3})"));
  EXPECT_EQ(module->progressOrgData()[2]["passHardType"], rt::Value(3));
  EXPECT_EQ(module->progressOrgData().size(), 4u);
  // No row has level 4 of chapter 2, so it is appended. It comes after a chapter 1 row and
  // therefore forms a group of its own, apart from 2_3.
  module->updateProgress(rt::JSON::parse(R"({"mapStageId": 2, "stageLevelId": 4})"));
  EXPECT_EQ(grouped(), (std::vector<std::vector<std::string>>{{"1_1", "1_2"}, {"2_3"}, {"1_3"}, {"2_4"}}));
  // An object in place of an array is ignored, and the four groups stay as they were.
  CEngine::setData("CDataStoryProgress", rt::Value::object());
  EXPECT_EQ(grouped().size(), 4u);
  CEngine::exitDataModule("CDataStoryProgress");
  // Leaving this module drops its data, unlike CDataStory, whose rows can still be read
  // afterwards.
  EXPECT_TRUE(CEngine::getData("CDataStoryProgress").isNull());
}

}  // namespace
