// The deck rules: minimum and markers, the card count, the level-total line, and the save's checks.
#include <memory>
#include <string>
#include <vector>

#include "CardsFixture.h"
#include "cards/DeckRules.h"
#include "data/ButtonService.h"
#include "fl/TextField.h"

namespace {

// Checks the deck rules on small decks made of card id and level pairs. The VIP and player level
// set by player() are what currentCost() turns into an allowance and a limit, and that cost then
// feeds both the displayed line and the rule check. Empty-slot markers pad a deck up to the
// minimum and must drop out of totals, counts and saved ids. Saving is observed through callbacks
// that record what was told, asked and sent.
class DeckRulesTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    // The deck minimum and the count's colour depend on this service's unlock flags, so it is
    // initialised before each test.
    ButtonService::inst()->init();
  }
  // A deck of records of those card ids and levels (order ids 1, 2, ...).
  static rt::Value deck(const std::vector<std::pair<double, double>>& cards) {
    rt::Value out = rt::Value::array();
    double id = 1;
    for (const auto& [cardId, level] : cards)
      out.push(rt::Value(std::make_shared<UserCardData>(rt::Value::object(
          {{"cardorderid", id++}, {"cardid", cardId}, {"level", level}, {"groupid", 1}, {"awaken", 0}}))));
    return out;
  }
  // Has to run before currentCost() or save(), which work from these two records.
  void player(double viplevel, double level) {
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", viplevel}}));
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", level}}));
  }
  static uint32_t colorAt(const fl::TextField& f, int i) { return *f.getTextFormat(i, i + 1).color; }
  // An unset size reads as -1, which cannot match a real font size.
  static double sizeAt(const fl::TextField& f, int i) { return f.getTextFormat(i, i + 1).size.value_or(-1); }
};

TEST_F(DeckRulesTest, TheLevelTotalLineAndTheSaveFollowTheCostRuleFirst) {
  // Sample tables: player level 5 allows 30, level 15 allows 50; VIP 1 has no allowance, VIP 2 and 3 have 5.
  struct Case {
    const char* name;
    double viplevel, level;
    std::vector<std::pair<double, double>> cards;
    const char* line;
    bool red;
    const char* rule;
  } cases[] = {
      {"over the limit", 2, 5, {{10011, 10}, {10021, 12}, {10031, 15}}, "32 (VIP2) / 30", true, "CARD_EDIT_OVER_COST"},
      {"sum 60", 2, 15, {{10011, 20}, {10021, 20}, {10031, 20}}, "55 (VIP2) / 50", true, "CARD_EDIT_OVER_COST"},
      {"no VIP", 0, 15, {{10011, 20}, {10021, 22}}, "42 / 50", false, ""},
      {"VIP without allowance", 1, 15, {{10011, 20}, {10021, 22}}, "42 / 50", false, ""},
      {"equal passes", 2, 5, {{10011, 20}, {10021, 15}}, "30 (VIP2) / 30", false, ""},
      {"same type after cost", 2, 15, {{5011, 10}, {5013, 10}}, "15 (VIP2) / 50", false, "CARD_EDIT_NOT_ALLOW_SAME_TYPE"},
      {"same type over cost", 0, 5, {{5011, 20}, {5013, 20}}, "40 / 30", true, "CARD_EDIT_OVER_COST"},
      {"empty", 2, 5, {}, "0 (VIP2) / 30", false, ""},
  };
  // The allowance is taken off the level sum before comparing: 10 + 12 + 15 = 37 less 5 is 32,
  // over 30, while 35 less 5 equals 30 and passes. An empty deck shows 0, not -5. Ids 5011 and
  // 5013 count as the same type, but that rule is reported only when the cost fits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player(c.viplevel, c.level);
    rt::Value cards = deck(c.cards);
    DeckRules::Cost cost = DeckRules::currentCost();
    fl::TextField field;
    DeckRules::showLevelTotal(field, DeckRules::levelTotal(cards), cost);
    EXPECT_EQ(field.text(), c.line);
    EXPECT_EQ(colorAt(field, 0), c.red ? 0xFF0000u : (c.viplevel > 0 && cost.allowance ? 0xFFFF00u : 0xFFFFFFu));
    EXPECT_EQ(DeckRules::brokenRule(cards, cost), c.rule);
  }
}

TEST_F(DeckRulesTest, TheVipPartIsYellowInSizeFourteenMeasuredFromTheText) {
  // A two-digit VIP level makes the bracket one character longer, so a fixed range would format
  // the wrong characters.
  for (double vip : {2.0, 10.0}) {
    SCOPED_TRACE(vip);
    DeckRules::Cost cost{static_cast<uint32_t>(vip), 5, 50};
    fl::TextField field;
    fl::TextFormat base;
    base.size = 12;
    field.setDefaultTextFormat(base);
    // A sum of 60 less the allowance of 5 gives 55, above the limit of 50, so the digits turn red
    // while the VIP part stays yellow.
    DeckRules::showLevelTotal(field, 60, cost);
    std::string head = "55 (VIP" + rt::Value(vip).toString() + ")";
    EXPECT_EQ(field.text(), head + " / 50");
    EXPECT_EQ(field.autoSize(), "left");
    EXPECT_EQ(colorAt(field, 0), 0xFF0000u);  // the cost digits, above the limit
    EXPECT_EQ(colorAt(field, 1), 0xFF0000u);
    EXPECT_EQ(sizeAt(field, 1), 12);
    // Starts at index 2, the space after "55", and ends with the closing bracket.
    for (int i = 2; i < int(head.size()); ++i) {
      EXPECT_EQ(colorAt(field, i), 0xFFFF00u) << i;
      EXPECT_EQ(sizeAt(field, i), 14) << i;
    }
    EXPECT_EQ(sizeAt(field, int(head.size())), 12);  // the rest keeps the field's format
  }
}

TEST_F(DeckRulesTest, MinimumMarkersAndTheCountFollowTheUnlocks) {
  EXPECT_EQ(DeckRules::deckMinCount(), 2u);
  ButtonService::inst()->cardEightUnlocked(true);
  EXPECT_EQ(DeckRules::deckMinCount(), 8u);
  rt::Value content = deck({{10011, 1}, {10021, 1}, {10031, 1}});
  // Three cards are padded with five markers to reach the minimum of 8.
  DeckRules::padWithEmptySlots(content, DeckRules::deckMinCount());
  ASSERT_EQ(content.size(), 8u);
  EXPECT_EQ(DeckRules::realCards(content).size(), 3u);
  EXPECT_TRUE(DeckRules::isEmptySlot(content[3]));
  EXPECT_FALSE(DeckRules::isEmptySlot(content[2]));
  // Only the exact marker key counts; a similar key does not make an empty slot.
  EXPECT_FALSE(DeckRules::isEmptySlot(rt::Value::object({{"showEmptyX", true}})));
  EXPECT_EQ(DeckRules::levelTotal(content), 3);
  fl::TextField count;
  DeckRules::showCardCount(count, 3, 8);
  EXPECT_EQ(count.text(), "3");
  EXPECT_EQ(count.textColor(), 0xFFFFFFu);  // editing still locked
  ButtonService::inst()->cardEditUnlocked(true);
  // Red needs both conditions: editing unlocked and fewer cards than the minimum.
  DeckRules::showCardCount(count, 3, 8);
  EXPECT_EQ(count.textColor(), 0xFF0000u);
  DeckRules::showCardCount(count, 9, 8);
  EXPECT_EQ(count.textColor(), 0xFFFFFFu);
  rt::Value big = deck({{10011, 1}, {10021, 1}, {10031, 1}, {10041, 1}, {10051, 1}, {10061, 1}, {10071, 1}, {10081, 1},
                        {10091, 1}});
  DeckRules::padWithEmptySlots(big, 8);
  // Padding only adds; a deck already above the minimum keeps its nine cards.
  EXPECT_EQ(big.size(), 9u);
}

TEST_F(DeckRulesTest, ASaveBelowTheMinimumAsksFirstAndSendsTheIdsWithoutMarkers) {
  // Level 15 without VIP allows 50, so these decks of level 1 cards never break the cost rule.
  player(0, 15);
  std::vector<std::string> told, asked;
  std::function<void()> confirm;
  std::vector<std::string> sent;
  auto tell = [&](const std::string& t) { told.push_back(t); };
  auto ask = [&](const std::string& t, std::function<void()> yes) {
    asked.push_back(t);
    // Keeps the latest confirmation so the test can decide when, or whether, the player says yes.
    confirm = std::move(yes);
  };
  auto doSetDeck = [&](const rt::Value& ids) { sent.push_back(rt::JSON::stringify(ids)); };
  rt::Value five = deck({{10011, 1}, {10021, 1}, {10031, 1}, {10041, 1}, {10051, 1}});
  // The padded deck has eight entries but five real cards, so the question appears only if save
  // counts without markers.
  DeckRules::padWithEmptySlots(five, 8);
  DeckRules::save(five, 8, doSetDeck, tell, ask);
  ASSERT_EQ(asked, (std::vector<std::string>{"卡组不足8张，确定要保存吗？"}));
  EXPECT_TRUE(sent.empty());  // a cancel sends nothing
  confirm();
  EXPECT_EQ(sent, (std::vector<std::string>{"[1,2,3,4,5]"}));
  // An empty deck asks too; confirmed, it sends no ids.
  rt::Value empty = rt::Value::array();
  DeckRules::padWithEmptySlots(empty, 2);
  DeckRules::save(empty, 2, doSetDeck, tell, ask);
  ASSERT_EQ(asked.size(), 2u);
  confirm();
  EXPECT_EQ(sent.back(), "[]");
  // A broken rule tells and sends nothing; a full deck goes without a question.
  DeckRules::save(deck({{5011, 1}, {5013, 1}}), 2, doSetDeck, tell, ask);
  EXPECT_EQ(told, (std::vector<std::string>{"同一种卡牌只能放入一张"}));
  DeckRules::save(deck({{10011, 1}, {10021, 1}}), 2, doSetDeck, tell, ask);
  EXPECT_EQ(sent.back(), "[1,2]");
  // The count is still 2, so neither the broken rule nor the full deck raised a question.
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
