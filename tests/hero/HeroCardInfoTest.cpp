// The hero record: the server object key by key, its battle card, and the default hero of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "data/Card.h"
#include "game/Registrations.h"
#include "hero/CHeroCardInfo.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "support/ContentTables.h"
#include "support/LogCapture.h"

namespace {

// The fixture gives each test the language table and a race table of two rows: group 2 with real
// values and group 0 filled with nines, so that a value left over from the row for no race stands
// out. The language is set up after its table is loaded, and the base set-up comes before both.
class HeroCardInfoTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    loadContentTable("lang_cn");
    CToolLanguage::o()->init();
    // A race table that holds a row for "no race" too.
    CEngine::assetManager()->addObject(
        "group", rt::JSON::parse(R"([{"groupid": 2, "gskilleffecttype": 2, "gskillcond_1": 2, "gskillcond_2": 3,
                                      "gskilleffectvalue_1": 5, "gskilleffectvalue_2": 0, "extra": "b"},
                                     {"groupid": 0, "gskilleffecttype": 9, "gskillcond_1": 9, "gskillcond_2": 9,
                                      "gskilleffectvalue_1": 9, "gskilleffectvalue_2": 9, "racename": "none"}])"));
  }
  void TearDown() override {
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  // Goes through JSON text, so a test's record is filled from parsed values just as a server
  // object would be, strings and numbers mixed.
  static std::shared_ptr<CHeroCardInfo> record(const std::string& json) {
    auto r = std::make_shared<CHeroCardInfo>();
    r->initWithData(rt::JSON::parse(json));
    return r;
  }
};

TEST_F(HeroCardInfoTest, ServerKeysFillTheTypedFieldsAndTheRestIsKeptByName) {
  // Numbers come both quoted and bare on purpose: "2001" and "5" must read as numbers, while
  // leadership keeps its fraction in the record.
  auto r = record(R"({"uid": "2001", "level": 3, "cardmaxlevel": "5", "leadership": 4.7, "power": 2,
                      "photo": 3, "groupid": 2, "elementalid": 6, "skilltype": 4, "skilleffectvalue_1": "15",
                      "skilleffectvalue_2": 3, "skillcond_1": 1, "skilleffecttype": 7, "mood": "calm"})");
  EXPECT_EQ(r->uid(), 2001);
  EXPECT_EQ(r->maxLevel(), 5);
  EXPECT_EQ(r->leadership(), 4.7);
  EXPECT_EQ(r->skillvalue1(), 15);
  // The effect values are held twice, the second time in the server's form.
  EXPECT_EQ(r->get("skilleffectvalue_1"), rt::Value("15"));
  EXPECT_EQ(r->get("mood"), rt::Value("calm"));
  // Absent keys leave not-a-number.
  EXPECT_TRUE(std::isnan(r->maxpower()));
  // Not-a-number equals nothing, itself included, so these checks need isnan and not EXPECT_EQ.
  EXPECT_TRUE(std::isnan(r->rarity()));
  EXPECT_TRUE(r->skillTree().isUndefined());

  auto card = r->convertToCard();
  // The photo number picks only the pictures: photo 3 gives card_big_1013, photo 1 gives
  // card_big_1011. The card id and both atlases stay at 1011 whatever the photo.
  EXPECT_EQ(card->get("cardid").toInt(), 1011);
  EXPECT_EQ(card->get("cardtype").toInt(), 101);
  EXPECT_EQ(card->get("level").toInt(), 3);
  EXPECT_EQ(card->get("cardmaxlevel").toInt(), 5);
  // The card holds whole points: 4.7 is cut to 4, where rounding would give 5.
  EXPECT_EQ(card->leadership(), 4);
  EXPECT_EQ(card->power(), 2);
  EXPECT_EQ(card->get("needexp").toInt(), -1);
  EXPECT_EQ(card->get("originpic"), rt::Value("card_big_1013.jpg"));
  EXPECT_EQ(card->get("thumbnail"), rt::Value("card_small_1013.jpg"));
  EXPECT_EQ(card->get("headpic"), rt::Value("card_head_1013.png"));
  EXPECT_EQ(card->get("soldieratlas"), rt::Value("soldier_1011.atf"));
  EXPECT_EQ(card->get("bossatlas"), rt::Value("boss_1011.atf"));
  EXPECT_EQ(card->get("skillcond_1").toInt(), 1);
  EXPECT_EQ(card->get("skilleffecttype").toInt(), 7);
  EXPECT_EQ(card->get("skilleffectvalue_1"), rt::Value("15"));
  // A key the server left out is not put on the card at all, and a key the record does not know,
  // like mood, stays behind in the record.
  EXPECT_FALSE(card->has("skillcond_2"));
  EXPECT_FALSE(card->has("mood"));
  EXPECT_EQ(card->get("skilltype").toInt(), 4);
  EXPECT_EQ(card->get("cardname"), rt::Value(CToolLanguage::o()->getLanguageString("CARD_NAME_101")));
  // The race row over it.
  EXPECT_EQ(card->get("gskillcond_2").toInt(), 3);
  // No hero field is called extra, so finding it shows that the whole race row is copied and not
  // just the race skill keys.
  EXPECT_EQ(card->get("extra"), rt::Value("b"));
}

// The order matters for group 0: its row first writes nines into the race skill keys, then they
// are set to null. Clearing first would let the nines survive. Group 2 keeps its row's values, and
// group 7 has no row, so nothing is merged.
TEST_F(HeroCardInfoTest, TheRaceRowIsMergedThenANoRaceHeroLosesItsRaceSkill) {
  struct Case {
    int groupid;
    bool hasRow;
    bool raceSkillNull;
  } cases[] = {{0, true, true}, {2, true, false}, {7, false, false}};
  for (const auto& c : cases) {
    auto card = record(R"({"photo": 1, "groupid": )" + std::to_string(c.groupid) + "}")->convertToCard();
    // The column racename is found only in the row of group 0 and extra only in that of group 2,
    // so either one proves that a row was merged.
    EXPECT_EQ(card->has("racename") || card->has("extra"), c.hasRow) << c.groupid;
    EXPECT_EQ(card->get("originpic"), rt::Value("card_big_1011.jpg"));
    for (const char* key : CHeroCardInfo::RACE_SKILL_KEYS) {
      // Null and absent are told apart here: group 0 has the keys with null in them, group 7 does
      // not have the keys.
      if (c.raceSkillNull)
        EXPECT_TRUE(card->get(key).isNull()) << c.groupid << " " << key;
      else
        EXPECT_EQ(card->has(key), c.hasRow) << c.groupid << " " << key;
    }
    EXPECT_EQ(card->get("groupid").toInt(), c.groupid);
  }
}

// Checked in both directions, since a copy made at conversion would fail either way: a write
// through the card shows in the record, and a later write through the record shows in the card.
TEST_F(HeroCardInfoTest, TheCardSharesTheRecordsSkillTree) {
  auto r = record(R"({"photo": 2, "skillTree": [0, 1, 0]})");
  auto card = r->convertToCard();
  card->get("skillTree").setAt(1, 3);
  EXPECT_EQ(r->skillTree()[1].toInt(), 3);
  r->skillTree().setAt(2, 5);
  EXPECT_EQ(card->get("skillTree")[2].toInt(), 5);
}

TEST_F(HeroCardInfoTest, AValueThatIsNoObjectFillsNothingAndIsLogged) {
  CHeroCardInfo r;
  r.initWithData(rt::Value("level"));
  EXPECT_TRUE(std::isnan(r.level()));
  // Must stop the test when nothing was logged, as back() needs at least one line.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("CHeroCardInfo.initWithData"), std::string::npos);
}

TEST_F(HeroCardInfoTest, TheDefaultHeroFollowsThePlayerLevel) {
  struct Case {
    int playerLv;
    // One grade for every ten player levels, fraction dropped and capped at 5: 7 gives 0, 35 gives
    // 3, 50 gives 5, and 60 would give 6 but stays at 5. The grade is used for both level and
    // rarity.
    int grade;
  } cases[] = {{7, 0}, {35, 3}, {50, 5}, {60, 5}};
  for (const auto& c : cases) {
    auto card = CHeroCardInfo::makeInitCardData(c.playerLv);
    EXPECT_EQ(card->get("level").toInt(), c.grade) << c.playerLv;
    EXPECT_EQ(card->get("rarity").toInt(), c.grade) << c.playerLv;
    EXPECT_EQ(card->get("cardmaxlevel").toInt(), 5);
    EXPECT_EQ(card->get("originpic"), rt::Value("card_big_1011.jpg"));
    EXPECT_EQ(card->get("elementalid").toInt(), 6);
    EXPECT_EQ(card->leadership(), 1);
    EXPECT_EQ(card->power(), 1);
    EXPECT_EQ(card->get("skilltype").toInt(), 0);
    EXPECT_EQ(card->get("skilleffectvalue_2").toInt(), 0);
    // Comparing the text checks the length of sixteen and every zero at once.
    EXPECT_EQ(rt::JSON::stringify(card->get("skillTree")), "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]");
    EXPECT_TRUE(card->get("gskilleffecttype").isNull());
  }
  // Each default hero has a tree of its own.
  EXPECT_NE(CHeroCardInfo::makeInitCardData(7)->get("skillTree"), CHeroCardInfo::makeInitCardData(7)->get("skillTree"));
}

}  // namespace
