// The guide-following player's reward check on the real result screen and the real reward boxes: a
// reward the result or a box shows that the player's record (as the server pushes it) never takes in is
// a finding once it is left; one the record holds, before it is left or within the grace after, is none.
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
#include "ui/common/RewardBoxItem.h"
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
  // The account record; tickets < 0: a record without the member (an account that never had any).
  static void record(long long coin, long long exp, long long diamond, long long tickets = -1) {
    rt::Value r = rt::Value::object({{"level", 3}, {"exp", exp}, {"coin", coin}, {"diamond", diamond}});
    if (tickets >= 0) r.set("ldticket", tickets);
    CEngine::setData("CDataUserInfo", r);
  }
  static bool boxUp() {
    for (const auto& r : app::shownRewards(fl::Stage::main()))
      if (r.from == app::ShownReward::From::Box) return true;
    return false;
  }
  // Waits for the queued reward box to show its amounts.
  void waitForBox() {
    for (int i = 0; i < 200 && !boxUp(); ++i) frame();
    ASSERT_TRUE(boxUp());
  }
  void closeBox() {
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    for (int i = 0; i < 50 && boxUp(); ++i) frame();
    ASSERT_FALSE(boxUp());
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
  for (const auto& r : app::shownRewards(fl::Stage::main()))
    if (r.from != app::ShownReward::From::Box) shown.push_back(r.kind + " " + r.text);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (Strings{"coin +120", "coin +7", "diamond x5", "exp +30"}));
  // The box the result queues of its slots: its diamonds, not its fragments.
  waitForBox();
  if (HasFatalFailure()) return;
  shown.clear();
  for (const auto& r : app::shownRewards(fl::Stage::main()))
    if (r.from == app::ShownReward::From::Box) shown.push_back(r.kind + " " + r.text);
  EXPECT_EQ(shown, Strings{"diamond \u00D7 5"});
  closeBox();
  leaveResult();
  EXPECT_TRUE(app::shownRewards(fl::Stage::main()).empty());
}

TEST_F(FollowerRewardsTest, ARewardShownIsFoundInTheRecordOrReported) {
  struct Case {
    const char* what;
    const char* reward;
    // The record (coin, exp, diamond, tickets) while the result is shown, and after it is left (within the
    // grace).
    long long shown[4], after[4];
    Strings findings, credited;
    // The result queues a box of its slots: shown and closed before the result is left, or held by the
    // dialog queue until it is left.
    enum { None, Over, After } box = None;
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
      {"the diamonds of a slot lacking, its box's repeat said once", R"({"coin": 10, "diamond": 5})", {1010, 500, 50},
       {1010, 500, 50}, {"reward shown not in record: x5 diamond (the record gained 0 since the last result)"},
       {"reward credited: +10 coin"}, Case::Over},
      {"the diamonds of a slot credited once for the slot and its box", R"({"coin": 10, "diamond": 5})",
       {1010, 500, 55}, {1010, 500, 55}, {}, {"reward credited: +10 coin", "reward credited: x5 diamond"},
       Case::Over},
      {"the diamonds of a slot credited once, its box shown after the result", R"({"coin": 10, "diamond": 5})",
       {1010, 500, 55}, {1010, 500, 55}, {}, {"reward credited: +10 coin", "reward credited: x5 diamond"},
       Case::After},
      {"the tickets of a slot lacking", R"({"coin": 10, "ldticket": 2})", {1010, 500, 50}, {1010, 500, 50},
       {"reward shown not in record: x2 ldticket (the record gained 0 since the last result)"},
       {"reward credited: +10 coin"}, Case::Over},
      {"the account's first tickets, pushed after the result", R"({"coin": 10, "ldticket": 2})", {1010, 500, 50},
       {1010, 500, 50, 2}, {}, {"reward credited: +10 coin", "reward credited: x2 ldticket"}, Case::Over},
      {"coins credited, then spent", R"({"coin": 100})", {1100, 500, 50}, {900, 500, 50}, {},
       {"reward credited: +100 coin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check = app::RewardCheck();
    record(1000, 500, 50);
    EXPECT_EQ(look(0), Strings{});
    if (c.box == Case::After) VUXDialogQueue::o()->SetDoNotDisturbMode(true);
    showResult(c.reward);
    if (HasFatalFailure()) return;
    EXPECT_EQ(look(100), Strings{});
    if (c.box == Case::Over) {
      waitForBox();
      if (HasFatalFailure()) return;
      EXPECT_EQ(look(150), Strings{});
    }
    record(c.shown[0], c.shown[1], c.shown[2], c.shown[3] ? c.shown[3] : -1);
    EXPECT_EQ(look(200), Strings{});
    if (c.box == Case::Over) {
      closeBox();
      if (HasFatalFailure()) return;
      EXPECT_EQ(look(250), Strings{});
    }
    leaveResult();
    if (c.box == Case::After) {
      EXPECT_EQ(look(260), Strings{});
      VUXDialogQueue::o()->SetDoNotDisturbMode(false);
      waitForBox();
      if (HasFatalFailure()) return;
      EXPECT_EQ(look(270), Strings{});
      closeBox();
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(look(300), Strings{}) << "nothing is said before the grace is over";
    record(c.after[0], c.after[1], c.after[2], c.after[3] ? c.after[3] : -1);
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

// A reward box's amounts (a task's or an achievement's claim, a chest, a check-in, a package) are read
// from the items the box was given and must reach the record as a result's do; what the record does not
// hold (cards, fragments) is not asked of it.
TEST_F(FollowerRewardsTest, ARewardBoxsAmountsAreFoundInTheRecordOrReported) {
  struct Case {
    const char* what;
    const char *first, *second;
    long long after[4];  // the record (coin, exp, diamond, tickets) once the box is closed
    Strings findings, credited;
  } cases[] = {
      {"a task's coins and diamonds the record lacks", R"({"name": "coin", "value": 50})",
       R"({"name": "diamond", "value": 3})", {1000, 500, 50, 0},
       {"reward shown not in record: \u00D7 50 coin (the record gained 0 since the last result)",
        "reward shown not in record: \u00D7 3 diamond (the record gained 0 since the last result)"},
       {}},
      {"a check-in's coins and experience the record holds", R"({"name": "coin", "value": 50})",
       R"({"name": "exp", "value": 20})", {1050, 520, 50, 0}, {},
       {"reward credited: \u00D7 50 coin", "reward credited: \u00D7 20 exp"}},
      {"a chest's tickets lacking", R"({"name": "ticket", "value": 2})", "null", {1000, 500, 50, 0},
       {"reward shown not in record: \u00D7 2 ldticket (the record gained 0 since the last result)"}, {}},
      {"a package's tickets, the account's first", R"({"name": "ticket", "value": 2})", "null", {1000, 500, 50, 2}, {},
       {"reward credited: \u00D7 2 ldticket"}},
      {"fragments and a title are not the record's", R"({"name": "fragment", "value": 4})",
       R"({"name": "title", "value": 7})", {1000, 500, 50, 0}, {}, {}},
      {"an amount that is no number shows nothing gained", R"({"name": "coin", "value": "lots"})", "null",
       {1000, 500, 50, 0}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check = app::RewardCheck();
    record(1000, 500, 50);
    EXPECT_EQ(look(0), Strings{});
    RewardBoxItem::popWithData(nullptr, rt::JSON::parse(c.first), rt::JSON::parse(c.second));
    auto onStage = [] {
      auto box = std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog());
      return box && box->parent();
    };
    for (int i = 0; i < 200 && !onStage(); ++i) frame();
    ASSERT_TRUE(onStage());
    EXPECT_EQ(look(100), Strings{});
    closeBox();
    if (HasFatalFailure()) return;
    EXPECT_EQ(look(200), Strings{}) << "nothing is said before the grace is over";
    record(c.after[0], c.after[1], c.after[2], c.after[3] ? c.after[3] : -1);
    Strings findings = look(200 + app::RewardCheck::kGraceMs);
    EXPECT_EQ(findings, c.findings);
    EXPECT_EQ(check.takeCredited(), c.credited);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
  }
}

// In the shop a box's coins come with the price of what was bought in one push: the record gains only
// the difference, which is no finding.
TEST_F(FollowerRewardsTest, ABoxInTheShopIsNotAskedOfTheRecord) {
  record(1000, 500, 50);
  look(0);
  CEngine::enterModule("CModuleShop");
  ASSERT_TRUE(entered("CModuleShop"));
  RewardBoxItem::popWithData(nullptr, rt::JSON::parse(R"({"name": "coin", "value": 150})"));
  auto onStage = [] {
    auto box = std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog());
    return box && box->parent();
  };
  for (int i = 0; i < 200 && !onStage(); ++i) frame();
  ASSERT_TRUE(onStage());
  record(1050, 500, 50);  // 150 coins for a package of 100
  EXPECT_EQ(look(100), Strings{});
  if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
  for (int i = 0; i < 50 && onStage(); ++i) frame();
  ASSERT_FALSE(onStage());
  EXPECT_EQ(look(200), Strings{});
  EXPECT_EQ(look(200 + app::RewardCheck::kGraceMs), Strings{});
  CEngine::exitModule("CModuleShop");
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
