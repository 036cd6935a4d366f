// The profile's rules over the sample tables: offered head pictures, experience line, win rate, title
// order, nickname trimming and length, head picture names.
#include <gtest/gtest.h>

#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "profile/ProfileRules.h"
#include "rt/Json.h"
#include "support/ContentTables.h"
#include "support/LogCapture.h"

namespace {

using Names = std::vector<std::string>;

// Checks the profile rules as plain function calls: literal input goes in and the returned names,
// texts or numbers are compared. The fixture starts the engine, loads three content tables and
// then initialises the language tool. These are shared singletons, so the language tool is reset
// after each test, and one test puts a level table of its own in place.
class ProfileRulesTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    for (const char* t : {"cardbase", "playerLevelup", "lang_cn"}) loadContentTable(t);
    CToolLanguage::o()->init();
  }
  void TearDown() override {
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
};

// Cards arrive as JSON text mapping a type to its card ids, and the last id decides whether the
// type earns a head. For {"101": [1011, 1013]} that is 1013, so card_head_101.png follows the
// default, which gender picks (0 gives 1011, 1 gives 1031). Input of another shape leaves the
// default alone.
TEST_F(ProfileRulesTest, TheChooserOffersTheDefaultThenEachTopForm) {
  struct Case {
    const char* what;
    rt::Value gender;
    rt::Value cards;
    Names offered;
  } cases[] = {
      {"empty handbook, gender 0", 0, rt::Value("{}"), {"card_head_1011.png"}},
      {"gender 1", 1, rt::Value("{}"), {"card_head_1031.png"}},
      {"a type at its top level", 0, rt::Value(R"({"101": [1011, 1013]})"), {"card_head_1011.png", "card_head_101.png"}},
      {"last card below the top level", 0, rt::Value(R"({"1010": [10101, 10103]})"), {"card_head_1011.png"}},
      {"awakened last card: the lowest card id's head", 0, rt::Value(R"({"1010": [10103, 10106]})"),
       {"card_head_1011.png", "card_head_1010.png"}},
      {"an unknown card id", 0, rt::Value(R"({"999": [99901]})"), {"card_head_1011.png"}},
      {"ids as text, key order kept", 1, rt::Value(R"({"1010": ["10106"], "101": ["1013"]})"),
       {"card_head_1031.png", "card_head_1010.png", "card_head_101.png"}},
      {"bad JSON", 0, rt::Value("{\"101\": ["), {"card_head_1011.png"}},
      {"no cards (an error reply)", 0, rt::Value(), {"card_head_1011.png"}},
      {"cards not text", 0, rt::JSON::parse(R"({"101": [1013]})"), {"card_head_1011.png"}},
      {"a list, not an object", 0, rt::Value("[1, 2]"), {"card_head_1011.png"}},
  };
  for (const auto& c : cases) EXPECT_EQ(profile::offeredHeads(c.gender, c.cards), c.offered) << c.what;

  // Rows hold four names and the last one is not padded.
  EXPECT_EQ(rt::JSON::stringify(profile::headRows({"a", "b", "c", "d", "e"})), R"([["a","b","c","d"],["e"]])");
  EXPECT_EQ(rt::JSON::stringify(profile::headRows({"a"})), R"([["a"]])");
}

// The text shows the level's total minus exp; the bar is 204 times the share of the span since the
// previous total. At level 2 the span is 100 to 400, so exp 250 leaves 150 and fills 150/300 of
// 204, which is 102.
TEST_F(ProfileRulesTest, ExperienceLineAndWinRate) {
  struct Case {
    double level, exp;
    std::string text;
    double bar;
  } cases[] = {
      {1, 0, "距下级:100", 0},           // level 1 over the level-0 start
      {1, 50, "距下级:50", 102},
      {2, 250, "距下级:150", 102},       // 100 .. 400
      {2, 9000, "距下级:0", 204},        // clamped to the span
      {2, 50, "距下级:350", 0},          // below the previous total
      {999, 10, "", 0},                  // no row
      {2, NAN, "距下级:400", 0},
  };
  for (const auto& c : cases) {
    auto line = profile::expLine(c.level, c.exp);
    EXPECT_EQ(line.text, c.text) << c.level << " " << c.exp;
    EXPECT_DOUBLE_EQ(line.barWidth, c.bar) << c.level << " " << c.exp;
  }
  // 3/7 is 42.86 percent: the fraction is cut off, not rounded up to 43.
  EXPECT_EQ(profile::winRate(3, 7), "42%");
  EXPECT_EQ(profile::winRate(0, 0), "0%");
  EXPECT_EQ(profile::winRate(7, 7), "100%");
  EXPECT_EQ(profile::winRate(NAN, NAN), "0%");
}

TEST_F(ProfileRulesTest, ExperienceBeyondTheThresholdIsShortened) {
  // A table of its own: far totals, a missing previous row, a span of 0.
  CEngine::assetManager()->addObject("playerLevelup", rt::JSON::parse(R"([
      {"level": 1, "exptotal": 9999999}, {"level": 2, "exptotal": 30000000},
      {"level": 4, "exptotal": 500}, {"level": 5, "exptotal": 500}])"));
  EXPECT_EQ(profile::expLine(1, 0).text, "距下级:9999999");
  // 30000000 - 20000000 leaves 10000000, one more than the number printed in full above. Only the
  // prefix is pinned, not the shortened form.
  EXPECT_NE(profile::expLine(2, 20000000).text, "距下级:10000000");
  EXPECT_EQ(profile::expLine(2, 20000000).text.rfind("距下级:", 0), 0u);
  EXPECT_DOUBLE_EQ(profile::expLine(4, 250).barWidth, 102);  // no row of level 3: it counts as 0
  EXPECT_DOUBLE_EQ(profile::expLine(5, 500).barWidth, 204);  // a span of 0 is full
}

TEST_F(ProfileRulesTest, TitleOrderNicknameAndPictureNames) {
  auto ids = [](const char* titles, int current) {
    std::string out;
    for (const auto& v : profile::titleOrder(rt::JSON::parse(titles), rt::Value(current)))
      out += (out.empty() ? "" : ",") + v.toString();
    return out;
  };
  // The current title leads, 0 follows and the rest keep their order without repeats. A current
  // title absent from the list, such as 7, still leads.
  EXPECT_EQ(ids("[5, 3]", 3), "3,0,5");
  EXPECT_EQ(ids("[5, 3]", 7), "7,0,5,3");
  EXPECT_EQ(ids("[5, 3]", 0), "0,5,3");
  EXPECT_EQ(ids("null", 2), "2,0");

  EXPECT_EQ(profile::trimBlanks("  老王六个字啊 \t"), "老王六个字啊");
  // U+3000, the ideographic space, as UTF-8 bytes. The literal is split because a and b are hex
  // digits and would otherwise join the \x80 escape.
  EXPECT_EQ(profile::trimBlanks("\xE3\x80\x80" "ab" "\xE3\x80\x80"), "ab");
  EXPECT_EQ(profile::utf16Length("六个字的昵称"), 6u);
  EXPECT_EQ(profile::utf16Length("七个字的好昵称"), 7u);
  EXPECT_EQ(profile::utf16Length("ab\xF0\x9F\x98\x80"), 4u);  // a surrogate pair counts two

  for (const char* ok : {"card_head_1011.png", "card_head_3000_1.png"}) EXPECT_TRUE(profile::isHeadPicName(ok)) << ok;
  // The whole name has to match: missing digits, a directory part, a query tail or another
  // extension each fail it.
  for (const char* bad : {"", "card_head_.png", "../card_head_1.png", "card_head_1/../../x.png", "head/2602.png",
                          "card_head_1011.png?x", "card_head_1011.jpg"})
    EXPECT_FALSE(profile::isHeadPicName(bad)) << bad;
  EXPECT_EQ(profile::langText("TITLE_0"), "新兵");
  EXPECT_EQ(profile::langText("TITLE_404"), "");
}

}  // namespace
