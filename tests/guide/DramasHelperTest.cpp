// The dialogue tables: speakers, pictures and texts resolved once, lines by id and first lines by name.
#include <gtest/gtest.h>

#include <string>

#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "guide/DramasHelper.h"
#include "support/LogCapture.h"

namespace {

// Fills the engine's asset manager with small language, card and drama tables before each test,
// then checks the lines that DramasHelper makes from them. CToolLanguage is initialised after its
// table is in place. The tests ask for lines by id or by name without a separate build step, so
// the first lookup has to prepare the tables itself. The drama rows and the expected cases are
// tied by id, so a changed row needs its case changed too.
class DramasHelperTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    auto* assets = CEngine::assetManager();
    assets->addObject("lang_cn", rt::JSON::parse(R"([
      {"langid": "DRAMA_000", "lang_cn": "narrator"}, {"langid": "DRAMA_037", "lang_cn": "guide"},
      {"langid": "DRAMA_BOSSNAME", "lang_cn": "boss"}, {"langid": "DRAMA_039", "lang_cn": "won {value1}"},
      {"langid": "NAME_KEY", "lang_cn": "Aria"}, {"langid": "LINE", "lang_cn": "hello"},
      {"langid": "CARD_SHORTNAME_7", "lang_cn": "seven"}, {"langid": "CARD_SHORTNAME_101", "lang_cn": "hero"}])"));
    // The speaker text is keyed by cardtype, not by cardid: card 1013 has type 101 and reads
    // CARD_SHORTNAME_101, "hero", while card 2005 has type 7 and reads "seven".
    assets->addObject("cardbase", rt::JSON::parse(R"([{"cardid": 2005, "cardtype": 7},
      {"cardid": 1013, "cardtype": 101}])"));
    // Row 2 holds its cardid as a string and row 10 its id as a number, while the lookups pass
    // strings, so both forms must work.
    assets->addObject("drama", rt::JSON::parse(R"([
      {"id": "1", "type": "0", "cardid": 1, "title": "NAME_KEY", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "2", "type": "0", "cardid": "2", "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "3", "type": "0", "cardid": 3, "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "4", "type": "0", "cardid": 4, "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "5", "type": "0", "cardid": 0, "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "6", "type": "0", "cardid": 50, "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "7", "type": "0", "cardid": 1013, "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "8", "type": "0", "cardid": 2005, "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": "9", "type": "0", "cardid": 9999, "title": "", "text": "LINE", "headpic": "own.png", "nextid": "0"},
      {"id": 10, "type": "4", "cardid": 0, "title": "", "text": "DRAMA_039", "nextid": "0"}])"));
    assets->addObject("dramaMap", rt::JSON::parse(R"([{"dramaname": "story_1_2", "dramaid": "7"}])"));
    CToolLanguage::o()->init();
  }
};

TEST_F(DramasHelperTest, TheSpeakerAndPictureComeFromTheCardId) {
  struct Case {
    const char* id;
    const char* speaker;
    const char* headpic;
  };
  // Row 1 has a title, which wins as speaker. Rows 1 to 3 keep their own headpic, and row 4 swaps
  // it for the boss picture. Rows 5, 6 and 9 come out with an empty headpic although the table
  // gives them own.png.
  const Case cases[] = {
      {"1", "Aria", "own.png"},   {"2", "narrator", "own.png"},      {"3", "guide", "own.png"},
      {"4", "boss", "drama/boss.png"}, {"5", "", ""},                 {"6", "", ""},
      {"7", "hero", "drama/101_3.png"}, {"8", "seven", "drama/7.png"}, {"9", "", ""},
  };
  for (const auto& c : cases) {
    rt::Value line = DramasHelper::getDramaById(c.id);
    ASSERT_TRUE(line.isObject()) << c.id;
    EXPECT_EQ(line.get("speakername").toString(), c.speaker) << c.id;
    EXPECT_EQ(line.get("headpic").toString(), c.headpic) << c.id;
    EXPECT_EQ(line.get("text").toString(), "hello") << c.id;
    EXPECT_TRUE(line.get("cardid").isUndefined()) << c.id;
  }
  EXPECT_EQ(DramasHelper::getDramaById("1").get("title").toString(), "Aria");
  // Preparing the lines logs no line per speaker picture (a drama of fifty lines by one speaker logged
  // the same line fifty times).
  for (const auto& m : messages()) EXPECT_EQ(m.find("headpic:"), std::string::npos) << m;
  EXPECT_TRUE(logged("DramasHelper: line 9 names card 9999, which has no base row; no speaker"));
}

TEST_F(DramasHelperTest, TheWinTextShowsItsFixedNumber) {
  // The stored text is "won {value1}" and the lookup passes nothing but an id, so the number is
  // filled in while the line is prepared.
  EXPECT_EQ(DramasHelper::getDramaById("10").get("text").toString(), "won 9999");
}

TEST_F(DramasHelperTest, NamesLeadToTheirFirstLineAndTheTablesAreBuiltOnce) {
  // This must stay ahead of the lookups, since the first of them builds the tables.
  EXPECT_FALSE(DramasHelper::inited());
  rt::Value row = DramasHelper::getDramaByName("story_1_2");
  ASSERT_TRUE(row.isObject());
  EXPECT_EQ(row.get("dramaid").toString(), "7");
  EXPECT_TRUE(DramasHelper::getDramaByName("story_9_9").isUndefined());
  EXPECT_TRUE(DramasHelper::getDramaById("404").isUndefined());
  EXPECT_TRUE(DramasHelper::inited());
  CEngine::assetManager()->addObject("drama", rt::Value::array());
  EXPECT_TRUE(DramasHelper::getDramaById("1").isObject()) << "never rebuilt";
}

}  // namespace
