// The draft's rules and pool over a small card table: groups 3 and 7 (and 5), levels and rarities
// chosen so that every ordering rule decides somewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/Card.h"
#include "data/CardDataManager.h"
#include "assets/JsonManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "pvp/ArenaDraft.h"
#include "support/ContentTables.h"
#include "support/LogCapture.h"

namespace {

// The card type is the id without its last digit, so 301 and 302 both give 30. The level is an
// rt::Value because one row carries it as a string.
rt::Value draftRow(int id, int group, rt::Value level, int rarity) {
  return rt::Value::object({{"cardid", id},
                            {"cardtype", id / 10},
                            {"level", level},
                            {"rarity", rarity},
                            {"groupid", group},
                            {"groupid2", 0},
                            {"elementalid", 1}});
}

// Gives each test a known card table with names for its card types, and reads single columns from
// the pool's lists so that a whole order is compared at once.
class ArenaDraftTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    // Group 3 sums to level 5 (2 plus the string "3"), group 7 to 7 and group 9 to 0. Rarities do
    // not follow the ids, so a strip left in id order fails.
    CEngine::assetManager()->addObject(
        "cardbase", rt::Value::array({draftRow(301, 3, 2, 3), draftRow(302, 3, "3", 5), draftRow(701, 7, 1, 2),
                                      draftRow(702, 7, 4, 4), draftRow(703, 7, 2, 1), draftRow(501, 5, 2, 2),
                                      draftRow(502, 5, 0, 3), draftRow(901, 9, 0, 1)}));
    CardDataManager::_reset();
    loadContentTable("lang_cn");
    rt::Value lang = JsonManager::o()->getJson("lang_cn", true);
    if (!lang.isArray()) lang = rt::Value::array();
    for (int type : {30, 50, 70, 90}) {
      std::string key = "CARD_NAME_" + std::to_string(type);
      lang.push(rt::Value::object({{"langid", key}, {"lang_cn", key}}));
    }
    CEngine::assetManager()->addObject("lang_cn", lang);
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
  }
  void TearDown() override {
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  // An item that is a Card is read through the card, a plain row directly, so the helper serves
  // both lists of the pool.
  static std::vector<double> column(const rt::Value& arr, const char* key) {
    std::vector<double> out;
    for (const auto& v : arr.items()) {
      auto c = v.as<Card>();
      out.push_back(c ? c->get(key).toNumber() : v.get(key).toNumber());
    }
    return out;
  }
  using Nums = std::vector<double>;
};

// An elite value of 1 counts like true; false, a missing key, undefined params and the bare string
// "elite" all give the plain route.
TEST_F(ArenaDraftTest, RoundRouteIsEliteOnlyForAnOwnTrueKey) {
  struct Case {
    rt::Value params;
    const char* route;
  } cases[] = {
      {rt::Value::object({{"elite", true}}), ArenaDraft::ROUND_ROUTE_ELITE},
      {rt::Value::object({{"elite", 1}}), ArenaDraft::ROUND_ROUTE_ELITE},
      {rt::Value::object({{"elite", false}}), ArenaDraft::ROUND_ROUTE},
      {rt::Value::object(), ArenaDraft::ROUND_ROUTE},
      {rt::Value(), ArenaDraft::ROUND_ROUTE},
      {rt::Value("elite"), ArenaDraft::ROUND_ROUTE},
  };
  for (const auto& c : cases) EXPECT_EQ(ArenaDraft::roundRoute(c.params), c.route) << c.params.toString();
}

// Two separate verdicts: an own errcode fails the reply whatever its value, even 0 beside status
// 200. Status 500 or an empty object is no failure, yet no change is accepted without 200, as a
// number or a string.
TEST_F(ArenaDraftTest, RepliesFailOnAnyErrcodeAndChangesNeedStatus200) {
  struct Case {
    rt::Value reply;
    bool failed, accepted;
  } cases[] = {
      {rt::Value::object({{"status", 200}}), false, true},
      {rt::Value::object({{"status", "200"}}), false, true},
      {rt::Value::object({{"status", 500}}), false, false},
      {rt::Value::object(), false, false},
      {rt::Value::object({{"errcode", 0}, {"status", 200}}), true, false},
      {rt::Value::object({{"errcode", 201}}), true, false},
      {rt::Value(nullptr), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArenaDraft::replyFailed(c.reply), c.failed) << rt::Value(c.reply).toString();
    EXPECT_EQ(ArenaDraft::changeAccepted(c.reply), c.accepted);
  }
}

TEST_F(ArenaDraftTest, AnOfferNeedsThreeIds) {
  // Four entries go in and the first three come out, so the unknown 999 behind them does not
  // matter; the string "702" is read as a number.
  auto ids = ArenaDraft::offerIds(rt::Value::array({301, "702", 501, 999}));
  ASSERT_TRUE(ids);
  EXPECT_EQ((*ids)[0], 301u);
  EXPECT_EQ((*ids)[1], 702u);
  EXPECT_EQ((*ids)[2], 501u);
  EXPECT_FALSE(ArenaDraft::offerIds(rt::Value::array({301, 702})));
  EXPECT_TRUE(logged("ArenaDraft: an offer needs three card ids, got [301,702]"));
  EXPECT_FALSE(ArenaDraft::offerIds(rt::Value("301,702,501")));
}

TEST_F(ArenaDraftTest, ResumedPoolLeadsWithTheLargerGroup) {
  ArenaPool pool;
  pool.rebuild(rt::Value::array({301, 302, 701, 702, 703}));
  // Group 7 has levels 1 + 4 + 2 = 7, group 3 has 2 + 3 = 5, and drawLevel is their sum. Card 302
  // has the highest rarity, 5, and still comes after 703 with rarity 1, because the group order
  // decides first.
  EXPECT_EQ(column(pool.rows(), "groupid"), (Nums{7, 3}));
  EXPECT_EQ(column(pool.rows(), "selectNum"), (Nums{3, 2}));
  EXPECT_EQ(column(pool.rows(), "levelTotal"), (Nums{7, 5}));
  // Group 7 first, each group by rarity high to low.
  EXPECT_EQ(column(pool.strip(), "cardid"), (Nums{702, 701, 703, 302, 301}));
  EXPECT_EQ(column(pool.strip(), "sNum"), (Nums{3, 3, 3, 2, 2}));
  EXPECT_EQ(pool.drawLevel(), 12u);
}

TEST_F(ArenaDraftTest, EqualCountsGoByAscendingGroupAndZeroLevelGroupsMakeNoRow) {
  ArenaPool pool;
  pool.rebuild(rt::Value::array({701, 501, 902, 901, 302}));
  // 902 is unknown (logged, left out); group 9 sums to level 0 and has no row.
  EXPECT_TRUE(logged("ArenaDraft: card 902 is not in the card tables; left out of the pool"));
  EXPECT_EQ(column(pool.rows(), "groupid"), (Nums{3, 5, 7}));
  // Card 901 stays in the strip without a row for its group: it goes last and its sNum is 0.
  EXPECT_EQ(column(pool.strip(), "cardid"), (Nums{302, 501, 701, 901}));
  EXPECT_EQ(column(pool.strip(), "sNum"), (Nums{1, 1, 1, 0}));
  EXPECT_TRUE(pool.row(9).isUndefined());
}

TEST_F(ArenaDraftTest, AddedPicksRaiseTheirRowAndReorderBothLists) {
  ArenaPool pool;
  pool.rebuild(rt::Value::array({301, 302, 701}));
  EXPECT_EQ(column(pool.rows(), "groupid"), (Nums{3, 7}));
  // The result of add() is the new card's index in the sorted strip: 702 lands at 2, behind 302
  // and 301. Card 703 gets 2 as well, as the lowest rarity of the group that now leads.
  EXPECT_EQ(pool.add(702), 2);  // group 7 has 2 now: it ties group 3 and goes after it
  EXPECT_EQ(column(pool.strip(), "cardid"), (Nums{302, 301, 702, 701}));
  EXPECT_EQ(pool.add(703), 2);  // group 7 leads with 3
  EXPECT_EQ(column(pool.rows(), "groupid"), (Nums{7, 3}));
  EXPECT_EQ(column(pool.rows(), "levelTotal"), (Nums{7, 5}));
  EXPECT_EQ(column(pool.strip(), "cardid"), (Nums{702, 701, 703, 302, 301}));
  // A zero-level card picked on its own has its row.
  EXPECT_EQ(pool.add(502), 5);
  EXPECT_EQ(column(pool.rows(), "groupid"), (Nums{7, 3, 5}));
  EXPECT_EQ(pool.add(999), -1);
  // Neither the level-0 card nor the unknown 999 changes the total: 2 + 3 + 1 + 4 + 2 = 12.
  EXPECT_EQ(pool.drawLevel(), 12u);
}

TEST_F(ArenaDraftTest, ReadsABoundedPickList) {
  rt::Value many = rt::Value::array();
  // Repeated ids stay separate picks, so one card is enough to reach the limit.
  for (int i = 0; i < 200; ++i) many.push(701);
  ArenaPool pool;
  pool.rebuild(many);
  EXPECT_EQ(pool.strip().size(), ArenaDraft::kMaxReadIds);
  EXPECT_TRUE(logged("ArenaDraft: the picked ids hold 200 entries; only the first 64 are read"));
  // A string is not parsed as a list, and the rebuild empties the pool filled just before.
  pool.rebuild(rt::Value("[1,2]"));
  EXPECT_TRUE(pool.strip().empty());
  EXPECT_TRUE(pool.rows().empty());
}

}  // namespace
