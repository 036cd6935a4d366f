// The editor's resets: free while free resets remain, then paid with diamonds; either rebuilds the hero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroFixture.h"

namespace {

// Follows a reset from the button through the question to the server's reply. open() enters the
// editor with a hero unlike the default one, so a rebuilt hero can be told from an untouched one,
// and expectInitialHero() checks the card, the spent counters and the texts together. The number
// of free resets in the entry reply decides whether the free or the paid route is used.
class HeroResetTest : public HeroTest {
 protected:
  void open(int freeResets, double diamond) {
    account(rt::Value::object({{"level", 35}, {"exp", 5000}, {"diamond", diamond}}));
    EntryReplies r;
    r.freeReset = rt::Value::object({{"status", 200}, {"leftTimes", freeResets}});
    r.hero = rt::Value::object({{"heroCard", heroJson(rt::Value::object(
                                                  {{"power", 7}, {"leadership", 6}, {"cardmaxlevel", 4}, {"photo", 2}}))}});
    openEditor(nullptr, r);
    session->sent.clear();
  }
  // The hero and the pool after a reset: the default hero of level 35 and the whole experience spendable.
  void expectInitialHero() {
    EXPECT_EQ(heroCard()->power(), 1);
    EXPECT_EQ(heroCard()->leadership(), 1);
    EXPECT_EQ(heroCard()->get("level").toInt(), 3);
    EXPECT_EQ(heroCard()->get("cardmaxlevel").toInt(), 5);
    EXPECT_EQ(heroCard()->get("originpic"), rt::Value("card_big_1011.jpg"));
    EXPECT_EQ(CHeroCard::attriCostExp, 0u);
    EXPECT_EQ(CHeroCard::skillCostExp, 0u);
    // With both counters at 0 nothing is taken off the account's 5000.
    EXPECT_EQ(textOf("exp_pool_text")->text(), "5000");
    EXPECT_EQ(textOf("powerValueText")->text(), "1");
    EXPECT_EQ(view()->stars().size(), 5u);
  }
};

TEST_F(HeroResetTest, TwoFreeResetsKeepTheBadgeOnceThenThePaidResetTakesOver) {
  open(2, 300);
  watch(CDataEventConsts::KDataHeroCard);
  for (int left : {1, 0}) {
    tap(part("resetBtn"));
    EXPECT_EQ(questions(), std::vector<std::string>{lang("HEROCARD_MSG_FREERESET")});
    answerQuestion(true);
    // Requests add up over the passes: one when 1 reset is left, two when none is.
    ASSERT_EQ(sentTo(CardHeroEditView::FREE_RESET_ROUTE).size(), static_cast<size_t>(2 - left));
    // A spent amount is planted before the answer, because the first reset has already zeroed the
    // counter and the second would otherwise prove nothing.
    CHeroCard::attriCostExp = 700;
    answer(CardHeroEditView::FREE_RESET_ROUTE, rt::Value::object({{"status", 200}}));
    expectInitialHero();
    EXPECT_EQ(view()->freeResetTimes(), left);
    EXPECT_EQ(part("viplogo")->visible(), left > 0);
    EXPECT_EQ(view()->resetIsFree(), left > 0);
  }
  EXPECT_EQ(events(CDataEventConsts::KDataHeroCard), 2);
  tap(part("resetBtn"));
  // With no free reset left, the same button asks about the price of 150 diamonds.
  EXPECT_EQ(questions(), std::vector<std::string>{lang("HEROCARD_MSG_RESET", rt::Value::object({{"value1", 150}}))});
}

TEST_F(HeroResetTest, AFreeResetRefusedOrFailedChangesNothing) {
  // Only status -1 has a message. An "errcode" key spoils the answer even when it is 0 and the
  // status is 200. In each case the free reset isn't used up.
  struct Case {
    rt::Value reply;
    std::vector<std::string> shown;
  } cases[] = {{rt::Value::object({{"status", -1}}), {"HEROCARD_MSG_FREERESET_ERR1"}},
               {rt::Value::object({{"errcode", 0}, {"status", 200}}), {}},
               {rt::Value::object({{"status", 500}}), {}}};
  for (const auto& c : cases) {
    open(1, 300);
    tap(part("resetBtn"));
    answerQuestion(true);
    answer(CardHeroEditView::FREE_RESET_ROUTE, c.reply);
    std::vector<std::string> shown;
    for (const auto& k : c.shown) shown.push_back(lang(k));
    EXPECT_EQ(boxes(), shown) << rt::JSON::stringify(c.reply);
    EXPECT_EQ(heroCard()->power(), 7);
    EXPECT_EQ(view()->freeResetTimes(), 1);
    EXPECT_TRUE(view()->resetIsFree());
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

TEST_F(HeroResetTest, APaidResetNeedsThePriceInDiamonds) {
  struct Case {
    double diamond;
    // The price of 150 is inclusive: 150 diamonds send the request, 149 don't.
    bool sent;
  } cases[] = {{150, true}, {149, false}};
  for (const auto& c : cases) {
    open(0, c.diamond);
    tap(part("resetBtn"));
    answerQuestion(true);
    // Both cases confirm the paid question; the balance decides only afterwards whether a request
    // follows.
    EXPECT_EQ(sentTo(CardHeroEditView::RESET_ROUTE).size(), c.sent ? 1u : 0u) << c.diamond;
    if (c.sent) {
      answer(CardHeroEditView::RESET_ROUTE, rt::Value::object({{"status", "ok"}}));
      expectInitialHero();
    } else {
      // The no-diamond question offers the recharge.
      EXPECT_EQ(questions(), std::vector<std::string>{lang("NO_DIAMOND_TIP")});
      EXPECT_EQ(heroCard()->power(), 7);
    }
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    CEngine::exitModule("CModuleHeroCardEdit");
  }
  // Any answer but a plain "ok" changes nothing.
  open(0, 300);
  tap(part("resetBtn"));
  answerQuestion(true);
  // As with the free reset, the mere presence of "errcode" outweighs the "ok", so power stays at
  // 7.
  answer(CardHeroEditView::RESET_ROUTE, rt::Value::object({{"errcode", 0}, {"status", "ok"}}));
  EXPECT_EQ(heroCard()->power(), 7);
}

}  // namespace
