// The rules all card faces share: award texts, portraits, glows, borders, star rows, skill texts and the
// experience bar.
#include <gtest/gtest.h>

#include <memory>

#include "RewardFixture.h"
#include "data/Card.h"
#include "rewards/FaceRules.h"
#include "rt/Json.h"
#include "support/CardJson.h"

TEST(FaceRulesTest, AwardTextsGiveCaptionFramesCountAndArt) {
  struct Case {
    const char* text;
    const char* caption;
    // For the four known kinds the flash frame is the GPU frame plus one, as in 4 and 3 for a
    // fragment. The unknown kind "ticket" breaks that pattern with 1 and 2, so neither can be
    // derived from the other.
    int flashFrame, gpuFrame, count;
    const char* art;
    bool hideBadge;
  };
  // The count is read from the text after the colon: leading blanks are skipped and reading stops
  // at the first character that is no digit, so " 12x" gives 12 and "abc" or no colon gives 0. Too
  // large a number wraps to 32 bits: 4294967297 is 2^32 + 1 and gives 1. An unknown kind has count
  // 0 whatever its text says. The badge is hidden for a single fragment but not for three.
  const Case cases[] = {
      {"coin:500", "一包金币", 1, 0, 500, "card_big_jinbi.jpg", false},
      {"fragment:1", "卡牌碎片", 4, 3, 1, "card_big_fragment.jpg", true},
      {"fragment:3", "卡牌碎片", 4, 3, 3, "card_big_fragment.jpg", false},
      {"diamond:20", "一包晶钻", 2, 1, 20, "card_big_jingzuan.jpg", false},
      {"ldticket:7", "一包纹章", 3, 2, 7, "card_big_jingzuan.jpg", false},
      {"ticket:5", "", 1, 2, 0, "card_big_jingzuan.jpg", false},
      {"coin:abc", "一包金币", 1, 0, 0, "card_big_jinbi.jpg", false},
      {"coin", "一包金币", 1, 0, 0, "card_big_jinbi.jpg", false},
      {"coin: 12x", "一包金币", 1, 0, 12, "card_big_jinbi.jpg", false},
      {"coin:4294967297", "一包金币", 1, 0, 1, "card_big_jinbi.jpg", false},
  };
  for (const auto& c : cases) {
    auto a = facerules::parseAward(c.text);
    EXPECT_EQ(a.caption, c.caption) << c.text;
    EXPECT_EQ(a.flashFrame, c.flashFrame) << c.text;
    EXPECT_EQ(a.gpuFrame, c.gpuFrame) << c.text;
    EXPECT_EQ(a.count, c.count) << c.text;
    EXPECT_EQ(a.art, c.art) << c.text;
    EXPECT_EQ(a.hideBadge, c.hideBadge) << c.text;
  }
}

TEST(FaceRulesTest, PortraitsGlowsAndBorders) {
  struct Portrait {
    const char* card;
    const char* originpic;
  };
  // Levels 1, 11 and 41 replace the picture; level 20 and a card without unlockLevel keep their
  // own a.jpg. applyPortrait writes the result into the card itself, so each case needs a fresh
  // card.
  const Portrait portraits[] = {
      {R"({"unlockLevel": 1, "originpic": "a.jpg"})", "card_big_1011.jpg"},
      {R"({"unlockLevel": 11, "originpic": "a.jpg"})", "card_big_1012.jpg"},
      {R"({"unlockLevel": 20, "originpic": "a.jpg"})", "a.jpg"},
      {R"({"unlockLevel": 41, "originpic": "a.jpg"})", "card_big_1015.jpg"},
      {R"({"originpic": "a.jpg"})", "a.jpg"},
  };
  for (const auto& p : portraits) {
    auto card = cardOf(p.card);
    facerules::applyPortrait(*card);
    EXPECT_EQ(card->get("originpic").toString(), p.originpic) << p.card;
  }
  EXPECT_EQ(facerules::glowColor(3), 0x046499u);
  EXPECT_EQ(facerules::glowColor(4), 0x771295u);
  EXPECT_EQ(facerules::glowColor(5), 0xEA2200u);
  EXPECT_EQ(facerules::borderRarity(1), 1);
  // Rarity 2 has no border of its own and takes that of 1.
  EXPECT_EQ(facerules::borderRarity(2), 1);
  EXPECT_EQ(facerules::borderRarity(3), 3);
  EXPECT_EQ(facerules::borderRarity(5), 5);
}

TEST(FaceRulesTest, WholeNumbersOnlyEnterNames) {
  EXPECT_EQ(facerules::wholeNumber(rt::Value(3)), 3);
  EXPECT_EQ(facerules::wholeNumber(rt::Value("12")), 12);
  // Text must be a number from end to end: this is not cut down to its leading 1. Likewise 2.5 is
  // not rounded and null is not read as 0; all three give no number.
  EXPECT_FALSE(facerules::wholeNumber(rt::Value("1/../x")));
  EXPECT_FALSE(facerules::wholeNumber(rt::Value(2.5)));
  EXPECT_FALSE(facerules::wholeNumber(rt::Value()));
}

TEST(FaceRulesTest, StarRowsStepByKindAndStopAtTheCap) {
  // The step after a star depends on whether that star is lit: 31 after each of the three lit ones
  // gives 31, 62 and 93, then 26 after the first empty one gives 119.
  auto flash = facerules::starRow(3, 5, 0, 31, 26, 5);
  ASSERT_EQ(flash.size(), 5u);
  const double flashXs[] = {0, 31, 62, 93, 119};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(flash[i].x, flashXs[i]);
    EXPECT_EQ(flash[i].lit, i < 3);
  }
  EXPECT_TRUE(facerules::starRow(0, 0, 0, 31, 26, 5).empty());
  // A maximum of zero or less gives no stars, even with a level above zero.
  EXPECT_TRUE(facerules::starRow(2, -3, 0, 31, 26, 5).empty());
  auto capped = facerules::starRow(7, 7, 0, 31, 26, 5);
  ASSERT_EQ(capped.size(), 5u);
  EXPECT_TRUE(capped.back().lit);
  // The cap of 20 does not cut this row of four: 58.95 + 22.1 + 22.1 reaches 103.15, and the empty
  // step of 20.1 ends at 123.25.
  auto small = facerules::starRow(2, 4, 58.95, 22.1, 20.1, 20);
  ASSERT_EQ(small.size(), 4u);
  const double smallXs[] = {58.95, 81.05, 103.15, 123.25};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(small[i].x, smallXs[i], 1e-9);
}

// A row whose last star would start past lastX is drawn closer, every step by one factor; one that
// fits keeps its steps.
TEST(FaceRulesTest, AStarRowLongerThanItsFaceIsDrawnCloser) {
  struct Case {
    const char* name;
    int level, max;
    double litStep, emptyStep, lastX;
    std::vector<double> xs;
  };
  // The factor is the room up to lastX divided by the row's full length. Nine lit stars from 10
  // would end at 170, so 80 / 160 halves the step to 10; with steps 20 and 10 the row is 30 long
  // and has 15, giving 10, 20, 25. A row ending exactly at lastX is left alone, and a lastX before
  // x0 gives factor 0, never a step backwards.
  const std::vector<Case> cases = {
      {"fits", 2, 3, 20, 20, 200, {10, 30, 50}},
      {"ends at lastX", 3, 3, 20, 20, 50, {10, 30, 50}},
      {"nine lit past lastX", 9, 9, 20, 20, 90, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {"lit and empty steps shrink alike", 1, 3, 20, 10, 25, {10, 20, 25}},
      {"no room at all: every star at x0", 2, 2, 20, 20, 5, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> xs;
    for (const auto& star : facerules::starRow(c.level, c.max, 10, c.litStep, c.emptyStep, 20, c.lastX))
      xs.push_back(star.x);
    // The sizes must agree before the loop, since a longer row would read past the expected list.
    ASSERT_EQ(xs.size(), c.xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << i;
  }
}

TEST(FaceRulesTest, ExperienceBarIsFullOrCutByExperience) {
  struct Case {
    const char* card;
    // The two answers part only for the card that has no awaken field but does have needexp: full
    // by default, not full when the second argument is false.
    bool full, fullOnGpu;
    double maskX;  // for a mask of width 100
  };
  // The mask moves left by the missing share of the bar times 102: 30 of 100 gives -0.7 * 102, and
  // no exp at all gives -102. It stays at 0 when needexp is missing, zero, negative or not a
  // number, and when exp exceeds it. Being full does not change the mask, as the first case shows.
  const Case cases[] = {
      {R"({"awaken": 1, "needexp": 100, "exp": 30})", true, true, -0.7 * 102},
      {R"({"needexp": 100, "exp": 30})", true, false, -0.7 * 102},
      {R"({"awaken": 0, "cardid": 1011, "skilleffecttype": 2})", true, true, 0},
      {R"({"awaken": 0, "cardid": 1011})", false, false, 0},
      {R"({"awaken": 0, "needexp": -1, "exp": 5})", false, false, 0},
      {R"({"awaken": 0, "needexp": 0, "exp": 5})", false, false, 0},
      {R"({"awaken": 0, "exp": 5})", false, false, 0},
      {R"({"awaken": 0, "needexp": 100, "exp": 130})", false, false, 0},
      {R"({"awaken": 0, "needexp": 100, "exp": 30})", false, false, -0.7 * 102},
      {R"({"awaken": 0, "needexp": 100})", false, false, -102},
      {R"({"awaken": 0, "needexp": "x", "exp": 5})", false, false, 0},
  };
  for (const auto& c : cases) {
    auto card = cardOf(c.card);
    EXPECT_EQ(facerules::fullExperience(*card), c.full) << c.card;
    EXPECT_EQ(facerules::fullExperience(*card, false), c.fullOnGpu) << c.card;
    EXPECT_NEAR(facerules::expMaskX(*card, 100), c.maskX, 1e-9) << c.card;
  }
}

// Skill texts are checked on the reward fixture, whose SetUp loads the language table and starts
// CToolLanguage.
class FaceRulesTextTest : public RewardTest {};

TEST_F(FaceRulesTextTest, SkillTextsJoinConditionsAndFillTheEffect) {
  struct Case {
    const char* card;
    bool group;
    const char* text;
  };
  // Without an effect type the answer is "无", even if conditions are set. The value of a condition
  // picks its word, so 3 gives 【残血】 in the first or second place alike, while the third condition
  // and third value leave no trace in the text. With group set only the fields with the g prefix
  // are read, so the last card gives "无" despite its own skilleffecttype.
  const Case cases[] = {
      {R"({"skillcond_1": 1})", false, "无"},
      {R"({"skilleffecttype": 0})", false, "无"},
      {R"({"skilleffecttype": 2, "skillcond_1": 1, "skillcond_2": 3, "skilleffectvalue_1": 40,
           "skilleffectvalue_2": 2})",
       false, "【先手】【残血】生命+40，持续2回合"},
      {R"({"skilleffecttype": 1, "skillcond_1": 2, "skillcond_3": 1, "skilleffectvalue_1": 5,
           "skilleffectvalue_3": 9})",
       false, "【后手】攻击+5"},
      {R"({"skilleffecttype": 1, "gskilleffecttype": 1, "gskillcond_1": 3, "gskilleffectvalue_1": 7})", true,
       "【残血】攻击+7"},
      {R"({"skilleffecttype": 1})", true, "无"},
  };
  for (const auto& c : cases) EXPECT_EQ(facerules::skillText(*cardOf(c.card), c.group), c.text) << c.card;
}
