// The guide-following player's reward check on the real result screen: a reward the result shows that
// the player's record (as the server pushes it) never takes in is a finding once the result is left;
// one the record holds, before the result is left or within the grace after, is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "FollowerRewards.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "flow/CModuleBattleAccount.h"
#include "kernel/GameSlot.h"
#include "model/Duel.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"
#include "views/BattleAccountView.h"

namespace {

using Strings = std::vector<std::string>;

class FollowerRewardsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadContentTable("playerLevelup");
    UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
    home = std::make_shared<VFlashStarlingScene>();
    VUXDirector::o()->pushScene(home, nullptr, false);
    frames(2);
    CEngine::enterDataModule(CDataModuleDuel::NAME);
  }
  void TearDown() override {
    if (entered("CModuleBattleAccount")) CEngine::exitModule("CModuleBattleAccount");
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
    home.reset();
    FlowTest::TearDown();
  }
  static void record(long long coin, long long exp, long long diamond) {
    CEngine::setData("CDataUserInfo",
                     rt::Value::object({{"level", 3}, {"exp", exp}, {"coin", coin}, {"diamond", diamond}}));
  }
  Strings look(double at) {
    return check.look(app::shownRewards(fl::Stage::main()), CEngine::getData("CDataUserInfo"), at);
  }
  // The stage's result of a won stage battle with that reward, entered and waited for.
  void showResult(const char* reward) {
    rt::Value d = duelRecord(60, 0);
    d.remove("battleType");
    d["player2"].set("uid", 3001);
    auto duel = std::make_shared<Duel>();
    duel->refreshWithData(d);
    VUXDirector::o()->pushScene(std::make_shared<VFlashStarlingScene>(), nullptr, false);
    CEngine::enterModule("CModuleBattleAccount",
                         rt::Value::object({{"duel", rt::Value(duel)},
                                            {"win", true},
                                            {"battleParam", rt::Value::object({{"battleType", 3}})},
                                            {"reward", rt::JSON::parse(reward)}}));
    auto account = moduleAs<CModuleBattleAccount>("CModuleBattleAccount");
    for (int i = 0; i < 200 && !(account->view() && account->view()->contentMovie()->parent()); ++i) frame();
    ASSERT_TRUE(account->view() && account->view()->contentMovie()->parent());
  }
  void leaveResult() {
    CEngine::exitModule("CModuleBattleAccount");
    for (int i = 0; i < 50 && !app::shownRewards(fl::Stage::main()).empty(); ++i) frame();
  }
  std::shared_ptr<VFlashStarlingScene> home;
  app::RewardCheck check;
};

// What the result shows is read from its own fields: coins and experience with their bonuses, the
// diamonds of a reward slot; a ticket's and a fragment's slots are not in the user record.
TEST_F(FollowerRewardsTest, TheResultsShownRewardsAreReadFromTheScreen) {
  record(1000, 500, 50);
  showResult(R"({"coin": 120, "exp": 30, "extCoin": 7, "diamond": 5, "fragment": 2})");
  if (HasFatalFailure()) return;
  Strings shown;
  for (const auto& r : app::shownRewards(fl::Stage::main())) shown.push_back(r.kind + " " + r.text);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (Strings{"coin +120", "coin +7", "diamond x5", "exp +30"}));
  leaveResult();
  EXPECT_TRUE(app::shownRewards(fl::Stage::main()).empty());
}

TEST_F(FollowerRewardsTest, ARewardShownIsFoundInTheRecordOrReported) {
  struct Case {
    const char* what;
    const char* reward;
    // The record (coin, exp, diamond) while the result is shown, and after it is left (within the grace).
    long long shown[3], after[3];
    Strings findings, credited;
  } cases[] = {
      {"the record lacks the reward", R"({"coin": 100, "exp": 30})", {1000, 500, 50}, {1000, 500, 50},
       {"reward shown not in record: +100 coin (the record gained 0 since the last result)",
        "reward shown not in record: +30 exp (the record gained 0 since the last result)"},
       {}},
      {"the record holds it", R"({"coin": 100, "exp": 30})", {1100, 530, 50}, {1100, 530, 50}, {},
       {"reward credited: +100 coin", "reward credited: +30 exp"}},
      {"the push comes after the result is left", R"({"coin": 100, "exp": 30})", {1000, 500, 50}, {1100, 530, 50}, {},
       {"reward credited: +100 coin", "reward credited: +30 exp"}},
      {"a part of the coins only", R"({"coin": 100, "extCoin": 20})", {1100, 500, 50}, {1100, 500, 50},
       {"reward shown not in record: +20 coin (the record gained 0 since the last result)"},
       {"reward credited: +100 coin"}},
      {"the diamonds of a slot lacking", R"({"coin": 10, "diamond": 5})", {1010, 500, 50}, {1010, 500, 50},
       {"reward shown not in record: x5 diamond (the record gained 0 since the last result)"},
       {"reward credited: +10 coin"}},
      {"coins credited, then spent", R"({"coin": 100})", {1100, 500, 50}, {900, 500, 50}, {},
       {"reward credited: +100 coin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check = app::RewardCheck();
    record(1000, 500, 50);
    EXPECT_EQ(look(0), Strings{});
    showResult(c.reward);
    if (HasFatalFailure()) return;
    EXPECT_EQ(look(100), Strings{});
    record(c.shown[0], c.shown[1], c.shown[2]);
    EXPECT_EQ(look(200), Strings{});
    leaveResult();
    EXPECT_EQ(look(300), Strings{}) << "nothing is said before the grace is over";
    record(c.after[0], c.after[1], c.after[2]);
    Strings findings = look(300 + app::RewardCheck::kGraceMs / 2);
    Strings late = look(300 + app::RewardCheck::kGraceMs);
    findings.insert(findings.end(), late.begin(), late.end());
    EXPECT_EQ(findings, c.findings);
    EXPECT_EQ(check.takeCredited(), c.credited);
    EXPECT_EQ(look(400 + 2 * app::RewardCheck::kGraceMs), Strings{}) << "each finding is said once";
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
  }
}

// A result left unchecked when the run ends is checked then; a second result does not take the first
// one's coins: each is covered by what the record gained after the one before was settled.
TEST_F(FollowerRewardsTest, EachResultNeedsItsOwnCreditAndTheRunsEndChecksWhatIsLeft) {
  record(1000, 500, 50);
  look(0);
  showResult(R"({"coin": 100})");
  if (HasFatalFailure()) return;
  record(1300, 500, 50);  // more than the result's 100 (a task's coins as well)
  look(100);
  leaveResult();
  EXPECT_EQ(look(200), Strings{});
  showResult(R"({"coin": 100})");
  if (HasFatalFailure()) return;
  look(300);
  EXPECT_EQ(check.finish(CEngine::getData("CDataUserInfo")),
            Strings{"reward shown not in record: +100 coin (the record gained 0 since the last result)"});
}

}  // namespace
