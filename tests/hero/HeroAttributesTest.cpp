// The editor's attribute upgrades: limits, the question with its cost, the experience check, and the
// answers of the server per action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroFixture.h"

namespace {

// Ties one upgrade button to the request it sends and the hero value it changes, so each test can
// run the same steps over the three upgrades.
struct Action {
  const char* button;
  const char* route;
  const char* key;  // the attribute's key on the hero record
};
// This one counts downwards: a success lowers the maximum level, as from 5 to 4, while power and
// leadership go up by one.
const Action kStar{"upgradeLevelBtn", CardHeroEditView::STAR_ROUTE, "cardmaxlevel"};
const Action kPower{"upgradePowerBtn", CardHeroEditView::POWER_ROUTE, "power"};
const Action kLead{"upgradeLeaderBtn", CardHeroEditView::LEADERSHIP_ROUTE, "leadership"};

// Opens the hero editor in a chosen state for each case, on top of the hero fixture. A case ends
// by clearing its boxes where it may have raised any and by leaving the editor, so the next open
// starts afresh.
class HeroAttributesTest : public HeroTest {
 protected:
  // Opens the editor with the attribute at that value and this much spendable experience.
  void open(const Action& a, int value, double pool) {
    account(rt::Value::object({{"level", 35}, {"exp", pool}, {"diamond", 300}}));
    EntryReplies r;
    // Both spent amounts start at zero, so the whole of the given experience can be spent and the
    // pool text shows it in full.
    r.costExp = rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", 0}, {"skillcostexp", 0}})}});
    r.hero = rt::Value::object({{"heroCard", heroJson(rt::Value::object({{a.key, value}}))}});
    openEditor(nullptr, r);
    // Drops the requests made by opening, so that later checks on the sent list see just what the
    // upgrade itself sends.
    session->sent.clear();
  }
  void clearBoxes() { VFlashRootNode::o()->aboveLayer()->removeChildren(); }
  // The costs of the sample tables: cutting the Nth star costs the "exptotal" of "heroCardMaxLevel" row
  // N - 1; raising power or leadership to L costs row L of "heroCardPower" or "heroCardLeaderShip".
  static constexpr int kCutFifthStar = 4000, kPowerTo5 = 1250, kPowerTo9 = 4050, kLeadTo9 = 3240;
};

// Power and leadership stop at 9 and the star cut stops at 3. One step before the limit the
// question names the cost: power 8 asks for row 9, 4050, and a fourth star asks for row 3, 3000.
TEST_F(HeroAttributesTest, AtTheLimitTheButtonSaysSoAndBelowItAsksWithTheCost) {
  struct Case {
    Action a;
    int value;
    bool atMax;
    const char* question;
    const char* cost;
  } cases[] = {{kPower, 8, false, "HEROCARD_MSG_QUEST_LVUP_POWER", "4050"}, {kPower, 9, true, "", ""},
               {kLead, 8, false, "HEROCARD_MSG_QUEST_LVUP_LEAD", "3240"},   {kLead, 9, true, "", ""},
               {kStar, 4, false, "HEROCARD_MSG_QUEST_SUB_STAR", "3000"},    {kStar, 3, true, "", ""}};
  for (const auto& c : cases) {
    // The pool is far above any cost here, so the outcome depends on the limit alone.
    open(c.a, c.value, 100000);
    tap(part(c.a.button));
    if (c.atMax) {
      EXPECT_EQ(boxes(), std::vector<std::string>{lang("HEROCARD_MSG_IS_MAX")}) << c.a.button << c.value;
      EXPECT_TRUE(questions().empty());
    } else {
      // The cost of the step being bought, looked up before anything changes.
      EXPECT_EQ(questions(), std::vector<std::string>{lang(c.question, rt::Value::object({{"value1", c.cost}}))})
          << c.a.button << c.value;
      answerQuestion(false);
    }
    // Holds on both paths: neither the limit message nor a declined question may send a request.
    EXPECT_TRUE(session->sent.empty());
    clearBoxes();
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

// Checks the boundary of the experience test, which comes after the player has agreed: power 8
// with 4050 sends the request, with 4049 it shows a message and sends nothing.
TEST_F(HeroAttributesTest, APoolEqualToTheCostSendsAndOneLessOnlyTells) {
  struct Case {
    Action a;
    int value;
    double cost;
  } cases[] = {{kPower, 8, kPowerTo9}, {kLead, 8, kLeadTo9}, {kStar, 5, kCutFifthStar}};
  for (const auto& [a, value, cost] : cases) {
    for (double pool : {cost, cost - 1}) {
      open(a, value, pool);
      tap(part(a.button));
      answerQuestion(true);
      // The pool is either a copy of the cost or one less, so comparing the doubles for equality
      // is exact.
      if (pool == cost) {
        EXPECT_EQ(sentTo(a.route).size(), 1u) << a.route;
        EXPECT_TRUE(boxes().empty());
        // Answers the pending request with a refusal, so that it is settled before the editor is
        // left.
        answer(a.route, rt::Value::object({{"status", "fail"}}));
      } else {
        EXPECT_TRUE(session->sent.empty()) << a.route;
        EXPECT_EQ(boxes(), std::vector<std::string>{lang("HEROCARD_MSG_NOT_ENOUGH_EXP")});
      }
      clearBoxes();
      CEngine::exitModule("CModuleHeroCardEdit");
    }
  }
}

TEST_F(HeroAttributesTest, FailedAnswersTellPerActionAndChangeNothing) {
  const rt::Value error = rt::Value::object({{"errcode", 500}, {"errmsg", "服务器忙"}});
  const rt::Value refusal = rt::Value::object({{"status", "fail"}});
  const rt::Value clientError = rt::Value::object({{"errcode", 202}});
  struct Case {
    Action a;
    rt::Value reply;
    std::string shown;  // "" for nothing
  } cases[] = {{kStar, error, "服务器忙"},
               {kPower, error, "服务器忙"},
               {kLead, error, "服务器忙"},
               {kStar, refusal, "CARD_UPGRADE_ERR"},
               {kPower, refusal, "fail!"},
               {kLead, refusal, "CARD_UPGRADE_ERR"},
               {kLead, rt::Value::object(), "CARD_UPGRADE_ERR"},
               {kStar, clientError, "LOGIN_CONNECT_FAIL"},
               {kPower, clientError, "LOGIN_CONNECT_FAIL"},
               {kLead, clientError, "LOGIN_CONNECT_FAIL"},
               // A star cut taken without its new numbers: nothing changes, nothing is charged.
               {kStar, rt::Value::object({{"status", "ok"}}), "CARD_UPGRADE_ERR"},
               {kStar, rt::Value::object({{"status", "ok"}, {"maxlevel", 4}}), "CARD_UPGRADE_ERR"},
               {kStar, rt::Value::object({{"status", "ok"}, {"maxlevel", "abc"}, {"level", 2}}), "CARD_UPGRADE_ERR"},
               {kStar, rt::Value::object({{"status", "ok"}, {"maxlevel", 4}, {"level", nullptr}}), "CARD_UPGRADE_ERR"}};
  // Watched once for the whole loop, so the count of 0 below covers every case so far and also
  // shows that opening the editor raises no such event.
  watch(CDataEventConsts::KDataHeroCard);
  for (const auto& c : cases) {
    // Both starting values lie off the limits, 5 above the lowest star maximum and 4 below the
    // highest power and leadership, so each tap leads to a question.
    const int value = c.a.route == kStar.route ? 5 : 4;
    open(c.a, value, 100000);
    tap(part(c.a.button));
    answerQuestion(true);
    ASSERT_TRUE(answer(c.a.route, c.reply));
    std::vector<std::string> expected;
    // Texts starting with "CARD_" or "LOGIN_" are language keys and are looked up. The others,
    // such as "fail!", are expected on screen as written.
    if (!c.shown.empty()) expected.push_back(c.shown.rfind("CARD_", 0) == 0 || c.shown.rfind("LOGIN_", 0) == 0 ? lang(c.shown) : c.shown);
    EXPECT_EQ(boxes(), expected) << c.a.route << " " << rt::JSON::stringify(c.reply);
    EXPECT_EQ(heroCard()->get(c.a.key).toInt(), value);
    // A separate check from the maximum, because a star reply carries both numbers: one case sends
    // level 2 with a maximum that is no number, and neither may be applied.
    EXPECT_EQ(heroCard()->get("level").toInt(), 3);
    EXPECT_EQ(CHeroCard::attriCostExp, 0u);
    EXPECT_EQ(textOf("exp_pool_text")->text(), "100000");
    EXPECT_EQ(events(CDataEventConsts::KDataHeroCard), 0);
    clearBoxes();
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

// The charge is the cost of the step just bought, worked out from the value before it changed.
// Power 4 to 5 costs row 5, 1250, leaving 98750; looking it up after the change would charge for
// row 6.
TEST_F(HeroAttributesTest, ASuccessUpdatesTheCardCountsTheOldCostAndRedraws) {
  struct Case {
    Action a;
    int value;
    rt::Value reply;
    int after;
    uint32_t cost;
    const char* pool;  // 100000 less the cost
  } cases[] = {{kStar, 5, rt::Value::object({{"status", "ok"}, {"maxlevel", 4}, {"level", 2}}), 4, kCutFifthStar, "96000"},
               {kPower, 4, rt::Value::object({{"status", "ok"}}), 5, kPowerTo5, "98750"},
               {kLead, 8, rt::Value::object({{"status", "ok"}}), 9, kLeadTo9, "96760"}};
  watch(CDataEventConsts::KDataHeroCard);
  for (const auto& c : cases) {
    open(c.a, c.value, 100000);
    // Taken after opening, so the difference counts just the events of the upgrade; exactly one is
    // expected.
    const int before = events(CDataEventConsts::KDataHeroCard);
    tap(part(c.a.button));
    answerQuestion(true);
    ASSERT_TRUE(answer(c.a.route, c.reply));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(heroCard()->get(c.a.key).toInt(), c.after) << c.a.route;
    EXPECT_EQ(CHeroCard::attriCostExp, c.cost) << c.a.route;
    EXPECT_EQ(events(CDataEventConsts::KDataHeroCard) - before, 1) << c.a.route;
    EXPECT_EQ(textOf("exp_pool_text")->text(), c.pool);
    // Compares pointers, not text. It works because each case holds a copy of the action with the
    // same route pointer.
    if (c.a.route == kStar.route) {
      // The star row: the reply's level lit of the reply's maximum.
      ASSERT_EQ(view()->stars().size(), 4u);
      EXPECT_NEAR(view()->stars()[1]->width(), 28, 1e-6);
      // The third star stands two steps of 31 from 462, at 524.
      EXPECT_NEAR(view()->stars()[2]->x(), 462 + 31 * 2, 1e-9);
    }
    // The counter is static and outlives the editor, so it is zeroed to keep this case's cost out
    // of the next one.
    CHeroCard::attriCostExp = 0;
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

}  // namespace
