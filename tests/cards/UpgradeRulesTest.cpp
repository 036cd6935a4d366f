// The upgrade screen's rules: what a consumed card gives, what the selection costs, the level the target
// would reach, and the selection buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpgradeFixture.h"

// Checks the upgrade screen's arithmetic by building a view over cards made for each case, tapping
// list entries and reading the totals back. The first test fixes what one consumed card is worth,
// and the cost, preview and button tests reuse those values. An untouched 9001 gives 30, and
// levels 1 to 3 of the 900x cards need 100, 150 and 200. Selection is the shared state: taps and
// the two selection buttons change it, and experience, cost and preview are derived from it.
TEST_F(UpgradeRulesTest, ExpValueOfAConsumedCard) {
  struct Case {
    const char* what;
    double cardId, level, exp;
    uint32_t value;
  } cases[] = {
      {"level 3 with 40: its exp, levels 1 and 2, the gain", 9003, 3, 40, 320},
      {"level 1: its exp and the gain", 9001, 1, 12, 42},
      {"race-less: the sum of its expAdd rows only", 9101, 1, 99, 30},
      {"race-less at level 2: its own rows, level ignored", 9102, 2, 500, 7},
  };
  auto view = screen(owned(1, 9001, 1), {});
  // The 320 of the first case is 40 + 100 + 150 + 30: its own exp, the requirements of the two
  // levels already passed, then the gain. Race-less cards ignore their exp, so 99 and 500 leave no
  // trace in the results.
  for (const auto& c : cases)
    EXPECT_EQ(CardUpgradeViewAlt::_expValueOf(view->_makeEntry(owned(5, c.cardId, c.level, c.exp))), c.value)
        << c.what;
}

TEST_F(UpgradeRulesTest, CostTruncatesTheCoefficientTimesTheWholeSelection) {
  auto view = screen(owned(1, 9001, 1), {owned(2, 9102, 2), owned(3, 9003, 3, 40)});
  EXPECT_EQ(view->coinCoeff(), 1.5);
  tap(view->dataProvider()[0], true);
  EXPECT_EQ(view->expAdd(), 7u);
  EXPECT_EQ(view->coinCost(), 10u);  // 10.5
  tap(view->dataProvider()[1], true);
  EXPECT_EQ(view->coinCost(), 490u);  // 327 x 1.5, past the top level too
  // Deselecting takes the 7 back out of the sum. The selection is keyed by order id as text, so
  // the remaining key is "3".
  tap(view->dataProvider()[0], false);
  EXPECT_EQ(view->expAdd(), 320u);
  EXPECT_EQ(view->coinCost(), 480u);
  EXPECT_EQ(view->selectCount(), 1u);
  EXPECT_EQ(view->selectedItems().keys(), (std::vector<std::string>{"3"}));
}

// Experience spills from level to level: 90 + 320 = 410, less 100 and 150, leaves 160 of 200 at
// level 3. With two such cards 730 leaves 480 there, which passes the 200, so level 4 is reached
// and the preview is held at 200 of 200.
TEST_F(UpgradeRulesTest, PreviewWalksTheLevelsTheSelectionReaches) {
  struct Case {
    const char* what;
    rt::Value target;
    std::vector<rt::Value> picks;
    int32_t level;
    double exp, need, cardId;
    std::vector<double> passed;  // the requirement of every level gained below the top
    bool full;
  } cases[] = {
      {"within the level", owned(1, 9001, 1, 10), {owned(2, 9001, 1)}, 1, 40, 100, 9001, {}, false},
      {"two levels", owned(1, 9001, 1, 90), {owned(2, 9003, 3, 40)}, 3, 160, 200, 9003, {100, 150}, false},
      {"past the top: full, no entry for the last level",
       owned(1, 9001, 1, 90), {owned(2, 9003, 3, 40), owned(3, 9003, 3, 40)}, 4, 200, 200, 9004, {100, 150},
       true},
      {"a target at its top reads full", owned(1, 9004, 4), {}, 4, 200, 200, 9004, {}, true},
      {"a table gap below the top counts as the top", owned(1, 9201, 1, 90), {owned(2, 9001, 1)}, 1, 100, 100,
       9201, {}, true},
  };
  for (auto& c : cases) {
    auto view = screen(c.target, c.picks);
    for (const auto& e : view->dataProvider().items()) tap(e, true);
    view->_refreshExpText(false);
    EXPECT_EQ(view->previewLevel(), c.level) << c.what;
    EXPECT_EQ(view->previewExp(), c.exp) << c.what;
    EXPECT_EQ(view->previewNeed(), c.need) << c.what;
    EXPECT_EQ(view->previewCardInfo()->get("cardid").toNumber(), c.cardId) << c.what;
    std::vector<double> passed;
    for (const auto& o : view->overUpgrade().items()) passed.push_back(o.get("needexp").toNumber());
    EXPECT_EQ(passed, c.passed) << c.what;
    EXPECT_EQ(view->_isExpFull(), c.full) << c.what;
  }
  // Logged by the last case: 90 + 30 = 120 passes the 100 that 9201 needs, but no higher level
  // exists, so the preview stays at level 1 with 100 of 100.
  EXPECT_TRUE(logged("CardUpgradeViewAlt: no level above card 9201; the level reached counts as the top"));
}

// One entry is already selected before the first press, so a partial selection is completed, not
// cleared, and that entry is not counted twice. The cost is 87 x 1.5 = 130.5, cut to 130.
TEST_F(UpgradeRulesTest, SelectAllTakesEveryEntryAndASecondPressClears) {
  auto view = screen(owned(1, 9001, 1), {owned(2, 9001, 1), owned(3, 9301, 1), owned(4, 9102, 2, 9)});
  tap(view->dataProvider()[1], true);
  view->_onAllButtonClicked();
  EXPECT_EQ(view->selectCount(), 3u);
  EXPECT_EQ(view->expAdd(), 30u + 50u + 7u);
  EXPECT_EQ(view->coinCost(), 130u);
  for (const auto& e : view->dataProvider().items()) EXPECT_TRUE(field(e, "isSelected").truthy());
  EXPECT_EQ(view->selectedItems().size(), 3u);

  view->_onAllButtonClicked();
  EXPECT_EQ(view->selectCount(), 0u);
  EXPECT_EQ(view->expAdd(), 0u);
  EXPECT_EQ(view->coinCost(), 0u);
  EXPECT_TRUE(view->selectedItems().empty());
  for (const auto& e : view->dataProvider().items()) EXPECT_FALSE(field(e, "isSelected").truthy());
}

// In the first case order id 3 has 5 exp and is kept as the best 9001, which frees 2; of three
// equal 9201 cards the first is kept. In the second, 150 + 30 + 30 = 210 passes the 200 needed, so
// 12 is left alone.
TEST_F(UpgradeRulesTest, AutomaticPickTakesSpareCopiesUntilFull) {
  struct Case {
    const char* what;
    rt::Value target;
    std::vector<rt::Value> candidates;
    std::vector<double> picked;  // order ids, in list order after the pick
  } cases[] = {
      {"the best copy of a type stays; levelled, experienced, race-less and rare copies stay",
       owned(1, 9001, 1),
       {owned(2, 9001, 1), owned(3, 9001, 1, 5), owned(4, 9002, 2), owned(5, 9101, 1), owned(6, 9101, 1),
        owned(7, 9301, 1), owned(8, 9301, 1), owned(9, 9201, 1), owned(10, 9201, 1), owned(11, 9201, 1)},
       {2, 10, 11}},
      {"stops once full, the last pick may pass the top",
       owned(1, 9003, 3, 150),
       {owned(9, 9201, 1), owned(10, 9201, 1), owned(11, 9201, 1), owned(12, 9201, 1)},
       {10, 11}},
      {"no type with a spare copy", owned(1, 9001, 1), {owned(2, 9001, 1), owned(7, 9301, 1)}, {}},
  };
  for (auto& c : cases) {
    auto view = screen(c.target, c.candidates);
    // A selection made by hand must not survive the automatic pick: the last case ends with
    // nothing selected despite this tap.
    tap(view->dataProvider()[0], true);
    view->_onLazyButtonClick();
    std::vector<double> picked;
    for (const auto& e : view->dataProvider().items())
      if (field(e, "isSelected").truthy()) picked.push_back(field(e, "cardorderid").toNumber());
    EXPECT_EQ(picked, c.picked) << c.what;
    EXPECT_EQ(view->selectCount(), c.picked.size()) << c.what;
    EXPECT_EQ(view->expAdd(), 30u * c.picked.size()) << c.what;
    for (size_t i = 0; i < c.picked.size(); ++i)
      EXPECT_EQ(field(view->dataProvider()[static_cast<int>(i)], "cardorderid").toNumber(), c.picked[i])
          << c.what << ": the picks come first";
  }
}
