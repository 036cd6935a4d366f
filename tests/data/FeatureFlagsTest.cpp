/*
 * Checks which features of the game are open for a given player level, guide progress and unlock
 * table. The helper player() loads a level and a guide list through answered requests, resets the
 * flags and has them recomputed; the tests then compare the flags with tables of expected values.
 * A second group feeds a level to showUnlockInfo and reads the messages it queues. The flag
 * service and the dialog queue are reached through shared instances, so the helpers clear what one
 * case leaves behind before the next one runs.
 */
#include <string>
#include <vector>

#include "GuideFixture.h"
#include "common/RewardBoxMsg.h"
#include "data/ButtonService.h"
#include "data/GuideService.h"
#include "kernel/GameSlot.h"
#include "ui/VUXDialogQueue.h"

namespace {

using Strings = std::vector<std::string>;

// "xdata" with the unlock rows: row 2 ladder 8, row 4 role training 12, row 5 berserk 18, row 6 shield 22,
// and the rows named by id.
constexpr const char* kXdata = R"([
  {"id": 9}, {"id": "a", "level": 3}, {"id": "ladder", "level": 8}, {"id": "b", "level": 10},
  {"id": "train", "level": 12}, {"id": "crazy", "level": 18}, {"id": "shield", "level": 22},
  {"id": "fragA", "level": 10}, {"id": "fragS", "level": 20}, {"id": "arenaUnlock", "level": 16}])";

class FeatureFlagsTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    table("xdata", kXdata);
    CEngine::enterDataModule("CDataUserInfo");
  }
  ButtonService& flags() { return *ButtonService::inst(); }
  // Sets the player level (none: no record) and the guides, then recomputes from a fresh init.
  void player(const rt::Value& level, const std::string& guides = "[]") {
    // With an undefined level no account is requested, so the flags are computed while the user
    // module holds no level.
    if (!level.isUndefined()) {
      CEngine::getRemoteData("CDataUserInfo");
      // The level goes into the JSON as it was given: the string "10" arrives as a string and the
      // number 10 as a number, which lets a case test both forms.
      ASSERT_TRUE(answer("main.userAccountHandler.getMyAccountAndEx",
                         R"({"accountInfo": {"uid": 1, "level": )" + rt::JSON::stringify(level) + "}}"));
    }
    GuideService::inst()->getUserGuideInfo();
    ASSERT_TRUE(answer("main.guideHandler.getGuideInfo", R"({"guides": )" + guides + "}"));
    // Both answers have to be in before this point, because unlockButton works from the level and
    // guides just loaded. The init before it drops flags that an earlier case opened, which a
    // recompute alone can leave standing.
    flags().init();
    flags().unlockButton();
  }
  // The texts of the reward message boxes queued since the last call (the one on show first); the
  // queue starts afresh.
  static Strings queuedMessages() {
    Strings texts;
    auto* queue = VUXDialogQueue::o();
    // The box on show is no longer in the queue, so it is taken first. It may be null; the cast
    // below then yields null and the entry is skipped.
    std::vector<std::shared_ptr<VUXDialogBase>> boxes{queue->currentDialog()};
    while (auto next = queue->ShiftQueue()) boxes.push_back(next);
    for (const auto& box : boxes)
      if (auto msg = std::dynamic_pointer_cast<RewardBoxMsg>(box)) texts.push_back(msg->shownText());
    // The box on show is taken off the display before the queue is dropped, otherwise it would
    // stay on the stage into the next case.
    if (auto shown = queue->currentDialog()) shown->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
    return texts;
  }
};

TEST_F(FeatureFlagsTest, AfterInitOnlyMailIsOpen) {
  // Opened beforehand, so that the check below shows init closing a flag and not just finding it
  // closed.
  flags().storyUnLocked(true);
  flags().init();
  EXPECT_TRUE(flags().mailUnlocked());
  for (bool f : {flags().taskUnlock(),         flags().isLosing(),          flags().threeLoseUnlocked(),
                 flags().showAchMsgUnlocked(), flags().cardEightUnlocked(), flags().cardEditUnlocked(),
                 flags().fightBtnUnlocked(),   flags().remoteMsgUnlocked(), flags().playerInfoUnlocked(),
                 flags().settingUnlocked(),    flags().friendUnlocked(),    flags().shopUnlocked(),
                 flags().cardUnlocked(),       flags().noticeUnlocked(),    flags().storyUnLocked(),
                 flags().cardFragmentA(),      flags().cardFragmentS(),     flags().ladderFightUnlocked(),
                 flags().arenaFightUnlocked(), flags().freeFightUnlocked(), flags().roleTrainUnlocked(),
                 flags().crazyUnlocked(),      flags().shieldUnlocked(),    flags().cardUpUnlocked()})
    EXPECT_FALSE(f);
}

TEST_F(FeatureFlagsTest, LevelRulesFollowTheRowsByPositionAndById) {
  // A flag opens when the level reaches the row's level, not one above it: 22 opens the shield of
  // level 22. At 15 the rows of 8, 10 and 12 are reached, while arena (16), berserk (18) and
  // fragment S (20) stay closed. Task and free fight have no row here: task is closed at 3 and
  // open at 4, free fight is closed at 10 and open at 15.
  struct Case {
    rt::Value level;
    bool task, ladder, fragA, train, arena, crazy, fragS, shield, freeFight;
  } cases[] = {
      {3, false, false, false, false, false, false, false, false, false},
      {4, true, false, false, false, false, false, false, false, false},
      {"10", true, true, true, false, false, false, false, false, false},
      {15, true, true, true, true, false, false, false, false, true},
      {22, true, true, true, true, true, true, true, true, true},
      {rt::Value(), false, false, false, false, false, false, false, false, false},  // no player record
  };
  for (const auto& c : cases) {
    player(c.level);
    std::string at = rt::JSON::stringify(c.level);
    EXPECT_EQ(flags().taskUnlock(), c.task) << at;
    EXPECT_EQ(flags().ladderFightUnlocked(), c.ladder) << at;
    EXPECT_EQ(flags().cardFragmentA(), c.fragA) << at;
    EXPECT_EQ(flags().roleTrainUnlocked(), c.train) << at;
    EXPECT_EQ(flags().arenaFightUnlocked(), c.arena) << at;
    EXPECT_EQ(flags().crazyUnlocked(), c.crazy) << at;
    EXPECT_EQ(flags().cardFragmentS(), c.fragS) << at;
    EXPECT_EQ(flags().shieldUnlocked(), c.shield) << at;
    EXPECT_EQ(flags().freeFightUnlocked(), c.freeFight) << at;
    // Leaving the module empties the account record. Without this the last case, which loads no
    // level, would still run with the 22 of the case before it.
    CEngine::exitDataModule("CDataUserInfo");
    CEngine::enterDataModule("CDataUserInfo");
  }
}

TEST_F(FeatureFlagsTest, AMissingTableOrRowGrantsNothing) {
  // The second table has an empty level in row 2, the ladder's place, no row 6 for the shield and
  // no arenaUnlock id. An empty level must not be read as 0, which any player would have reached.
  for (const char* rows : {"null", R"([{"id": 9}, {}, {"level": ""}])"}) {
    table("xdata", rows);
    // Level 99 is above the thresholds used in these tests, so a closed flag can only come from
    // the missing row. Free fight and task open without the table.
    player(99);
    EXPECT_FALSE(flags().ladderFightUnlocked()) << rows;
    EXPECT_FALSE(flags().shieldUnlocked()) << rows;
    EXPECT_FALSE(flags().arenaFightUnlocked()) << rows;
    EXPECT_TRUE(flags().freeFightUnlocked()) << rows;
    EXPECT_TRUE(flags().taskUnlock()) << rows;
  }
}

TEST_F(FeatureFlagsTest, GuideRulesAndTheCommentOffer) {
  // Notice needs two things at once: with guide7 but no offer it stays closed, with an offer but
  // neither guide7 nor guide7_a it stays closed too, and only the second case, which has both,
  // opens it.
  struct Case {
    const char* guides;
    bool offer;
    bool friends, notice, shop, story, card, ach, eight, cardUp, freeFight;
  } cases[] = {
      {R"([{"guideName": "guide7", "step": 1}])", false, true, false, false, false, false, false, false,
       false, false},
      {R"([{"guideName": "guide7_a", "step": 1}])", true, true, true, false, false, false, false, false,
       false, false},
      {R"([{"guideName": "gudie_shop", "step": 1}, {"guideName": "first_in", "step": 1}])", true, false,
       false, true, true, false, false, false, false, false},
      {R"([{"guideName": "guide_card", "step": 1}, {"guideName": "guide_dig", "step": 1},
           {"guideName": "guide_eight_unlocked", "step": 1}, {"guideName": "gudie_card_up_unlock", "step": 1},
           {"guideName": "guide_free_fight", "step": 1}])",
       true, false, false, false, false, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    // The offer is a static switch, so each case sets it before the recompute; the fixture's
    // TearDown puts it back to false.
    BreakFruitManager::isValid = c.offer;
    // Level 1 opens nothing by itself, so free fight in the last case comes from its guide and not
    // from the level.
    player(1, c.guides);
    EXPECT_EQ(flags().friendUnlocked(), c.friends) << c.guides;
    EXPECT_EQ(flags().settingUnlocked(), c.friends) << c.guides;
    EXPECT_EQ(flags().remoteMsgUnlocked(), c.friends) << c.guides;
    EXPECT_EQ(flags().noticeUnlocked(), c.notice) << c.guides;
    EXPECT_EQ(flags().shopUnlocked(), c.shop) << c.guides;
    EXPECT_EQ(flags().storyUnLocked(), c.story) << c.guides;
    EXPECT_EQ(flags().playerInfoUnlocked(), c.story) << c.guides;
    EXPECT_EQ(flags().fightBtnUnlocked(), c.story) << c.guides;
    EXPECT_EQ(flags().cardUnlocked(), c.card) << c.guides;
    EXPECT_EQ(flags().showAchMsgUnlocked(), c.ach) << c.guides;
    EXPECT_EQ(flags().cardEightUnlocked(), c.eight) << c.guides;
    EXPECT_EQ(flags().cardUpUnlocked(), c.cardUp) << c.guides;
    EXPECT_EQ(flags().freeFightUnlocked(), c.freeFight) << c.guides;
  }
}

TEST_F(FeatureFlagsTest, ThreeDefeatsOpenOnceBelowStepFive) {
  player(1, R"([{"guideName": "gudie_card_up_unlock", "step": 4}])");
  // The recompute uses the losing mark up: it opens the flag and clears the mark, so the next
  // recompute finds no mark and closes the flag again.
  flags().isLosing(true);
  flags().unlockButton();
  EXPECT_TRUE(flags().threeLoseUnlocked());
  EXPECT_FALSE(flags().isLosing());
  flags().unlockButton();
  EXPECT_FALSE(flags().threeLoseUnlocked());
  // This step recomputes the flags too, which is why the losing mark is set after it and not
  // before.
  GuideService::inst()->updateGuide2("gudie_card_up_unlock");  // step 5
  flags().isLosing(true);
  flags().unlockButton();
  EXPECT_FALSE(flags().threeLoseUnlocked());
  // From step 5 on the mark is neither acted on nor cleared.
  EXPECT_TRUE(flags().isLosing());
}

TEST_F(FeatureFlagsTest, ASetterStaysUnlessTheFlagIsRecomputed) {
  player(1);
  // A recompute without the matching guides leaves these two flags as they were set, while notice
  // is written anew each time, open or closed.
  flags().storyUnLocked(true);
  flags().cardEditUnlocked(true);
  flags().noticeUnlocked(true);  // recomputed: the comment offer is off
  flags().unlockButton();
  EXPECT_TRUE(flags().storyUnLocked());
  EXPECT_TRUE(flags().cardEditUnlocked());
  EXPECT_FALSE(flags().noticeUnlocked());
}

TEST_F(FeatureFlagsTest, UnlockMessagesOfALevel) {
  // Packages match by key prefix and level: 20131 has level 12 but another prefix, and 10139 has
  // level 5, so neither appears at 12. The messages come in the order of the table, 10132 before
  // 10131, not by number.
  table("xdataDic", R"({"package_10132_level": "12", "package_10132_desc": "礼包B",
                        "package_10131_level": 12, "package_10131_desc": "礼包A", "package_10139_level": 5,
                        "package_20131_level": 12, "package_20131_desc": "不是"})");
  // At most one feature message comes from the positional rows, the earlier row winning: with rows
  // 4 and 5 both at 12 only row 4 is named, with rows 5 and 6 only row 5. The fragments work
  // alike, S before A: at level 7 both match and only S is shown. Package messages follow after
  // these.
  struct Case {
    const char* rows;
    int level;
    Strings messages;
    bool roleTrainEvent;
  } cases[] = {
      // the ladder opens at 12 too: no feature message; then the packages of that level ("12" and 12)
      {R"([{}, {}, {"level": 12}, {}, {"level": 12}, {"level": 12}, {"level": 12}])",
       12,
       {"礼包B", "礼包A"},
       false},
      {R"([{}, {}, {"level": 8}, {}, {"level": 12}, {"level": 12}])",
       12,
       {"角色培养功能解锁", "礼包B", "礼包A"},
       true},
      {R"([{}, {}, {"level": 8}, {}, {"level": 9}, {"level": 12}, {"level": 12}])",
       12,
       {"狂化功能解锁", "礼包B", "礼包A"},
       false},
      {R"([{}, {}, {}, {}, {}, {}, {"level": 7}, {"id": "fragS", "level": 7}, {"id": "fragA", "level": 7}])",
       7,
       {"圣光解锁", "S卡牌合成功能解锁"},
       false},
      {R"([{"id": "fragA", "level": 5}])", 4, {}, false},
  };
  watch({"roletrain unlock"});
  for (const auto& c : cases) {
    table("xdata", c.rows);
    player(c.level);
    flags().showUnlockInfo(c.level);
    // Reading the messages also empties the queue, so the next case does not see them again.
    EXPECT_EQ(queuedMessages(), c.messages) << c.rows;
    EXPECT_EQ(!events.empty(), c.roleTrainEvent) << c.rows;
    events.clear();
    CEngine::exitDataModule("CDataUserInfo");
    CEngine::enterDataModule("CDataUserInfo");
  }
}

TEST_F(FeatureFlagsTest, TheTaskFlagOpensAtLevelFourDuringARun) {
  player(3);
  EXPECT_FALSE(flags().taskUnlock());
  // The stored level is still 3 here; the flag opens from the level passed in, without a
  // recompute.
  flags().showUnlockInfo(4);
  EXPECT_TRUE(flags().taskUnlock());
}

}  // namespace
