// The guide-following player's reward check on the real result screen and the real reward boxes: a
// reward the result or a box shows that the player's record (as the server pushes it) never takes in is
// a finding once it is left; one the record holds, before it is left or within the grace after, is none.
// Cards and fragments are asked of the world's holdings (the server's card list and fragment count)
// once they are left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FollowerRewards.h"
#include "ResultFixture.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "flow/CModuleBattleAccount.h"
#include "kernel/GameSlot.h"
#include "model/Duel.h"
#include "ui/VFlashRootNode.h"
#include "ui/common/RewardBoxItem.h"
#include "rewards/BigCardTextures.h"
#include "tower/CModuleGetCard.h"
#include "tower/GetCardMainView.h"
#include "ui/rewards/RewardBox.h"
#include "ui/rewards/RewardBoxBigCard.h"
#include "ui/VUXDialogQueue.h"
#include "views/BattleAccountView.h"

namespace {

using Strings = std::vector<std::string>;

class FollowerRewardsTest : public ResultScreenTest {
 protected:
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
  // The boxes' rewards shown now ("diamond × 5", "card 10021").
  static Strings boxes() {
    Strings shown;
    for (const auto& r : app::shownRewards(fl::Stage::main()))
      if (r.from == app::ShownReward::From::Box) shown.push_back(r.kind == "card" ? r.text : r.kind + " " + r.text);
    return shown;
  }
  // Closes each queued box in turn, looked at while it is up; answers the findings.
  Strings closeBoxes(double at) {
    Strings findings;
    auto* queue = VUXDialogQueue::o();
    std::shared_ptr<VUXDialogBase> closed;
    for (int i = 0; i < 300 && (queue->currentDialog() || queue->waiting() > 0 || boxUp()); ++i) {
      for (const auto& f : look(at)) findings.push_back(f);
      // The box's own close, which opens the next queued one.
      if (auto current = queue->currentDialog(); current && current != closed && current->parent()) {
        closed = current;
        current->close();
      }
      frame();
    }
    EXPECT_FALSE(queue->currentDialog() || queue->waiting() > 0 || boxUp());
    return findings;
  }
  // The world's answer to the check's ask: its card list ({order id: card id}) and fragment count, or a
  // refusal of the card list.
  void answerWorld(double at, const std::map<long long, long long>& cards, long long fragments, bool refuse = false) {
    const size_t asked = sentCount(kCards), fragmentsAsked = sentCount(kFragments);
    check.askWorld(CEngine::getData("CDataUserInfo"), at);
    ASSERT_EQ(sentCount(kCards), asked + 1) << "the check asks the world";
    if (refuse) {
      ASSERT_TRUE(answer(kCards, rt::Value::object({{"errcode", 1}, {"errmsg", "not entered"}})));
      frames(2);
      return;
    }
    rt::Value list = rt::Value::array();
    for (const auto& [order, id] : cards) list.push(rt::Value::object({{"cardorderid", order}, {"cardid", id}}));
    ASSERT_TRUE(answer(kCards, rt::Value::object({{"cardcap", 200}, {"allcards", list}})));
    for (int i = 0; i < 50 && sentCount(kFragments) == fragmentsAsked; ++i) frame();
    ASSERT_TRUE(answer(kFragments, rt::Value::object({{"fragmentInfo", fragments}})));
    frames(2);
  }
  static constexpr const char* kCards = "main.cardHandler.getAllCards";
  static constexpr const char* kFragments = "main.cardHandler.getUserFragmentInfo";
  Strings look(double at) {
    return check.look(app::shownRewards(fl::Stage::main()), CEngine::getData("CDataUserInfo"), at);
  }
  // The stage's result of a won stage battle with that reward, entered and waited for.
  void showResult(const char* reward) {
    auto view = open(result(true, rt::Value::object({{"battleType", 3}}), rt::JSON::parse(reward)));
    ASSERT_TRUE(view && view->contentMovie()->parent());
  }
  void leaveResult() {
    CEngine::exitModule("CModuleBattleAccount");
    for (int i = 0; i < 50 && !app::shownRewards(fl::Stage::main()).empty(); ++i) frame();
  }
  app::RewardCheck check;
};

// What the result shows is read from its own fields: coins and experience with their bonuses, the
// diamonds and the fragments of its reward slots; its card from the card's own box.
TEST_F(FollowerRewardsTest, TheResultsShownRewardsAreReadFromTheScreen) {
  record(1000, 500, 50);
  showResult(R"({"coin": 120, "exp": 30, "extCoin": 7, "diamond": 5, "fragment": 2, "cardid": 10021})");
  if (HasFatalFailure()) return;
  Strings shown;
  for (const auto& r : app::shownRewards(fl::Stage::main()))
    if (r.from != app::ShownReward::From::Box) shown.push_back(r.kind + " " + r.text);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (Strings{"coin +120", "coin +7", "diamond x5", "exp +30", "fragment x2"}));
  // The box the result queues of its slots, then the card's.
  waitForBox();
  if (HasFatalFailure()) return;
  EXPECT_EQ(boxes(), (Strings{"diamond \u00D7 5", "fragment \u00D7 2"}));
  VUXDialogQueue::o()->currentDialog()->close();
  for (int i = 0; i < 200 && boxes() != Strings{"card 10021"}; ++i) frame();
  EXPECT_EQ(boxes(), Strings{"card 10021"});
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
// from the items the box was given and must reach the record as a result's do; what no holding keeps (a
// title) is not asked of it.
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
      {"a title is not the record's", R"({"name": "title", "value": 7})", "null", {1000, 500, 50, 0}, {}, {}},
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

// A card or fragments a result or a claim shows as gained must be in the world's holdings once they are
// left: a card under an order id the world did not list before, fragments as a rise of the count. The
// check asks the world (its card list and fragment count) at the start and again after they are left.
TEST_F(FollowerRewardsTest, CardsAndFragmentsShownAreFoundInTheWorldsHoldingsOrReported) {
  using Cards = std::map<long long, long long>;
  struct Case {
    const char* what;
    bool claim;  // shown by a claim's boxes (a mail's, a chest's), else by a stage's result
    const char* reward;  // the result's reward, or the claim's items
    Cards before, after;
    long long fragmentsBefore, fragmentsAfter;
    Strings findings, credited;
    bool refusedOnce = false;  // the world's first answer after the reward is a refusal
  } cases[] = {
      {"a result's card the world holds", false, R"({"cardid": 10021})", {{1, 1011}}, {{1, 1011}, {2, 10021}}, 0, 0,
       {}, {"reward credited: card 10021"}},
      {"a result's card the world does not hold", false, R"({"cardid": 10021})", {{1, 1011}}, {{1, 1011}}, 0, 0,
       {"reward not held: card 10021 (the world holds 0 of card 10021, none new since the last reward)"}, {}},
      {"a card of an id the world held before is no new one", false, R"({"cardid": 10021})", {{1, 10021}},
       {{1, 10021}}, 0, 0,
       {"reward not held: card 10021 (the world holds 1 of card 10021, none new since the last reward)"}, {}},
      {"a new card under the order id of one gone", false, R"({"cardid": 10021})", {{1, 1011}, {2, 10031}},
       {{1, 1011}, {2, 10021}}, 0, 0, {}, {"reward credited: card 10021"}},
      {"a claim's card shown twice, held once", true,
       R"([{"name": "cardid", "value": 10021}, {"name": "cardid", "value": 10021}])", {{1, 1011}},
       {{1, 1011}, {2, 10021}}, 0, 0,
       {"reward not held: card 10021 (the world holds 1 of card 10021, none new since the last reward)"},
       {"reward credited: card 10021"}},
      {"a claim's card shown twice, held twice", true,
       R"([{"name": "cardid", "value": 10021}, {"name": "cardid", "value": 10021}])", {{1, 1011}},
       {{1, 1011}, {2, 10021}, {3, 10021}}, 0, 0, {}, {"reward credited: card 10021", "reward credited: card 10021"}},
      {"a result's fragments, its slot and its box counted once", false, R"({"fragment": 2})", {}, {}, 5, 7, {},
       {"reward credited: x2 fragment"}},
      {"a result's fragments the world lacks", false, R"({"fragment": 2})", {}, {}, 5, 5,
       {"reward not held: x2 fragment (the world holds 5, 0 gained since the last reward)"}, {}},
      {"a claim's fragments, fewer in the world", true, R"([{"name": "fragment", "value": 4}])", {}, {}, 5, 7,
       {"reward not held: \u00D7 4 fragment (the world holds 7, 2 gained since the last reward)"}, {}},
      {"a claim's card and fragments both held", true,
       R"([{"name": "fragment", "value": 3}, {"name": "cardid", "value": 10011}])", {{1, 1011}},
       {{1, 1011}, {2, 10011}}, 0, 3, {}, {"reward credited: \u00D7 3 fragment", "reward credited: card 10011"}},
      {"the world refuses once, then answers", false, R"({"cardid": 10021})", {{1, 1011}}, {{1, 1011}, {2, 10021}}, 0,
       0, {}, {"reward credited: card 10021"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check = app::RewardCheck();
    record(1000, 500, 50);
    EXPECT_EQ(look(0), Strings{});
    answerWorld(0, c.before, c.fragmentsBefore);
    if (HasFatalFailure()) return;
    EXPECT_EQ(look(10), Strings{});
    if (c.claim) {
      RewardBox::popWithData(rt::Value("COMMON_AWARD"), rt::JSON::parse(c.reward));
    } else {
      showResult(c.reward);
      if (HasFatalFailure()) return;
      waitForBox();
      if (HasFatalFailure()) return;
    }
    for (int i = 0; i < 200 && !boxUp(); ++i) frame();
    EXPECT_EQ(look(100), Strings{});
    EXPECT_EQ(closeBoxes(200), Strings{});
    if (!c.claim) leaveResult();
    EXPECT_EQ(look(300), Strings{}) << "nothing is said before the world answers";
    if (c.refusedOnce) {
      answerWorld(300, c.after, c.fragmentsAfter, true);
      if (HasFatalFailure()) return;
      EXPECT_EQ(look(400), Strings{}) << "a refusal decides nothing";
      answerWorld(400 + 1000, c.after, c.fragmentsAfter);
    } else {
      answerWorld(300, c.after, c.fragmentsAfter);
    }
    if (HasFatalFailure()) return;
    EXPECT_EQ(look(2000), c.findings);
    EXPECT_EQ(check.takeCredited(), c.credited);
    EXPECT_EQ(look(3000), Strings{}) << "each finding is said once";
    EXPECT_FALSE(check.wantsHoldings()) << "nothing more is asked of the world";
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
  }
}

// A card left just before the run ends, the world's answer not yet in: it is said as unchecked, no
// finding; the check asks nothing before the player is in the game.
TEST_F(FollowerRewardsTest, ACardTheWorldHasNotAnsweredForAtTheEndIsNoFinding) {
  CEngine::setData("CDataUserInfo", rt::Value::object());
  EXPECT_EQ(look(0), Strings{});
  check.askWorld(CEngine::getData("CDataUserInfo"), 0);
  EXPECT_EQ(sentCount(kCards), 0u) << "no ask before the player's record is known";
  record(1000, 500, 50);
  answerWorld(10, {{1, 1011}}, 0);
  if (HasFatalFailure()) return;
  RewardBoxBigCard::popWithData(10021);
  for (int i = 0; i < 200 && !boxUp(); ++i) frame();
  ASSERT_TRUE(boxUp());
  EXPECT_EQ(look(100), Strings{});
  EXPECT_EQ(closeBoxes(200), Strings{});
  EXPECT_EQ(look(300), Strings{});
  EXPECT_EQ(check.finish(CEngine::getData("CDataUserInfo")), Strings{});
  EXPECT_EQ(check.takeCredited(),
            Strings{"reward not checked: card 10021 (the world had not answered when the run ended)"});
}

// The tower's award draw: the card of the back the player turned is a card gained, asked of the world
// once the draw is left; the backs turned at the leave show what could have been drawn and are not.
TEST_F(FollowerRewardsTest, ACardDrawnIsFoundInTheWorldsHoldingsOrReported) {
  struct Case {
    const char* what;
    std::map<long long, long long> after;
    Strings findings, credited;
  } cases[] = {
      {"the world holds the drawn card", {{1, 1011}, {2, 10041}}, {}, {"reward credited: card 10041"}},
      {"the world lacks it", {{1, 1011}},
       {"reward not held: card 10041 (the world holds 0 of card 10041, none new since the last reward)"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check = app::RewardCheck();
    BigCardTextures::install(nullptr);
    record(1000, 500, 50);
    EXPECT_EQ(look(0), Strings{});
    answerWorld(0, {{1, 1011}}, 0);
    if (HasFatalFailure()) return;
    CEngine::enterModule("CModuleGetCard", rt::Value::object({{"bgImageName", "battleground_3_0.atf"}}));
    auto draw = CModuleGetCard::registered();
    for (int i = 0; i < 200 && !(draw && draw->mainView() && draw->mainView()->backs().size() == 3); ++i) frame();
    ASSERT_TRUE(draw && draw->mainView() && draw->mainView()->backs().size() == 3);
    EXPECT_EQ(boxes(), Strings{}) << "no card before a back is turned";
    fl::MouseEvent tap(fl::MouseEvent::CLICK);
    draw->mainView()->backs()[1].clip->dispatchEvent(tap);
    ASSERT_TRUE(answer(CModuleGetCard::DRAW_ROUTE,
                       rt::JSON::parse(R"({"errcode": 0, "diamond": "20", "cards": [10041, 1012, 1013]})")));
    for (int i = 0; i < 50 && boxes().empty(); ++i) frame();
    EXPECT_EQ(boxes(), Strings{"card 10041"});
    EXPECT_EQ(look(100), Strings{});
    CEngine::exitModule("CModuleGetCard");
    frames(2);
    EXPECT_EQ(look(200), Strings{}) << "nothing is said before the world answers";
    answerWorld(200, c.after, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(look(300), c.findings);
    EXPECT_EQ(check.takeCredited(), c.credited);
  }
}

}  // namespace
