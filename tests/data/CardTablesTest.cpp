/*
 * Checks the lookups over the card and hero tables, first with small tables made for each rule and
 * then with the sample ones. A card row is joined with the level row of its rarity and the row of
 * its race into an enhanced record, and a Card takes that record before the server's own keys go
 * on top. The two managers hold static state that outlives a test, so the fixture resets them
 * before any table is put in. Texts are made from their own key names, which lets a test read from
 * the result which keys were used and in what order.
 */
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataFixture.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/HeroCardDataManager.h"
#include "kernel/CToolLanguage.h"
#include "support/ContentTables.h"

namespace {

// Texts that name their keys: "<KEY>", and "<KEY|{value1}|{value2}|{value3}>" for the effects.
std::string namingTexts(const std::vector<std::string>& keys) {
  rt::Value rows = rt::Value::array();
  for (const auto& k : keys) {
    // rfind with position 0 tests for a prefix, so SKILL_EFFECT_SHORT_4 counts as an effect too.
    // SKILL_EFFECT_4 becomes <SKILL_EFFECT_4|{value1}|{value2}|{value3}>, and the slots show which
    // values were filled in.
    bool effect = k.rfind("SKILL_EFFECT_", 0) == 0;
    rows.push(rt::Value::object({{"langid", k}, {"lang_cn", "<" + k + (effect ? "|{value1}|{value2}|{value3}>" : ">")}}));
  }
  return rt::JSON::stringify(rows);
}

class CardTablesTest : public DataTest {
 protected:
  // Without the resets, rows cached by an earlier test in the same process would answer for this
  // one's tables. The language object is dropped as well, so a test has to call init() after it
  // has set "lang_cn".
  void configure() override {
    DataTest::configure();
    CardDataManager::_reset();
    HeroCardDataManager::_reset();
    CToolLanguage::resetInstance();
  }
  void cardTables() {
    // Numbers and texts are mixed on purpose, as the lookups must accept both. Type 500 is a full
    // line whose level 3 is the awakened form. The ids of type 77 are out of order to show the
    // sorting, and their rarity 9 has no level row.
    table("cardbase", R"([
      {"cardid": 5001, "cardtype": 500, "level": 1, "awaken": 0, "rarity": 2, "groupid": "1", "elementalid": 2},
      {"cardid": 5002, "cardtype": 500, "level": 2, "awaken": "0", "rarity": 2, "groupid": 3, "elementalid": 2},
      {"cardid": 5003, "cardtype": "500", "level": "3", "awaken": "1", "rarity": 2, "groupid": 3, "elementalid": 5},
      {"cardid": 1010, "cardtype": 77, "level": 1, "awaken": 0, "rarity": 9},
      {"cardid": 1002, "cardtype": 77, "level": 2, "awaken": 0, "rarity": 9},
      {"cardid": 102, "cardtype": 77, "level": 3, "awaken": 0, "rarity": 9},
      {"cardid": 1001, "cardtype": 77, "level": 4, "awaken": 0, "rarity": 9}])");
    table("cardLevelup", R"([{"rarity": 2, "level1": 30, "level2": "60", "gain": 4, "coincoeff": 1.5, "awakencoin": 900}])");
    table("group", R"([{"groupid": 1, "gskilleffecttype": 0, "extra": "race"}, {"groupid": 3}])");
    table("lang_cn", namingTexts({"CARD_NAME_500", "CARD_NAME_77"}));
    CToolLanguage::o()->init();
  }
};

TEST_F(CardTablesTest, TheCardRulesOfOneTable) {
  cardTables();
  rt::Value r1 = CardDataManager::getCardEnhancedInfoByCardID(5001);
  rt::Value r2 = CardDataManager::getCardEnhancedInfoByCardID(5002);
  rt::Value r3 = CardDataManager::getCardEnhancedInfoByCardID(5003);
  rt::Value other = CardDataManager::getCardEnhancedInfoByCardID(1001);
  // The level picks the column: level 1 reads "level1" and level 2 reads "level2", passed on as
  // the text it is. The level 3 card gets -1.
  EXPECT_EQ(r1["needexp"], rt::Value(30));
  EXPECT_EQ(r2["needexp"], rt::Value("60"));
  EXPECT_EQ(r3["needexp"], rt::Value(-1));
  EXPECT_FALSE(other.has("needexp"));  // no row for its rarity
  EXPECT_EQ(r1["cardmaxlevel"], rt::Value(3));
  EXPECT_EQ(r1["cardname"], rt::Value("<CARD_NAME_500>"));
  EXPECT_EQ(r1["groupid"], rt::Value(1));  // the race row's column replaces the card's "1"
  EXPECT_EQ(r1["extra"], rt::Value("race"));
  EXPECT_EQ(CardDataManager::getCardInfoWithNextLevel(5001)["cardid"], rt::Value(5002));
  EXPECT_TRUE(CardDataManager::getCardInfoWithNextLevel(5002).isNull());  // level 3 is the awakened form
  // Each card of the type leads to the same awakened card, the awakened one included. A type
  // without one and an unknown id both give -1.
  for (uint32_t id : {5001u, 5002u, 5003u}) EXPECT_EQ(CardDataManager::getAwakendCardId(id), 5003) << id;
  EXPECT_EQ(CardDataManager::getAwakendCardId(1001), -1);
  EXPECT_EQ(CardDataManager::getAwakendCardId(9), -1);
  // The ids are ordered as text, not as numbers: "102" comes after "1010" because its third
  // character is larger. By number it would be first.
  EXPECT_EQ(CardDataManager::getAllCardIdWithType("77"), (std::vector<int32_t>{1001, 1002, 1010, 102}));
  // By number 77 would come before 500. As text "500" is the smaller one.
  EXPECT_EQ(CardDataManager::getAllType(), (std::vector<int32_t>{500, 77}));
  EXPECT_EQ(CardDataManager::getNumOfType(), 2);
  EXPECT_EQ(CardDataManager::getCardMaxReachableLevel("77"), 4u);
  EXPECT_EQ(CardDataManager::getCardMaxReachableLevel("78"), 0u);
  EXPECT_EQ(CardDataManager::getCardListByType("78").size(), 0u);
  // The sum of the level columns, 30 + 60 = 90, with the text "60" read as a number. The awakened
  // card of the type gives the same total as the row.
  EXPECT_EQ(CardDataManager::getSingleCardExpTotal(5003), 90u);
  EXPECT_EQ(CardDataManager::getAwakenCoinCost(5001), 900u);
  EXPECT_EQ(CardDataManager::getLevelupGainInfo(5001), 4u);
  EXPECT_EQ(CardDataManager::getLevelupCoinCoeff(5001), 1.5);
  EXPECT_TRUE(CardDataManager::getCardBaseInfoByCardID(9).isNull());
  EXPECT_TRUE(CardDataManager::getCardEnhancedInfoByCardID(9).isNull());
  // For an unknown id the two plain lookups above return null, but these two raise an error, so
  // callers have to know that the card exists.
  EXPECT_THROW(CardDataManager::getCardInfoWithNextLevel(9), rt::Error);
  EXPECT_THROW(CardDataManager::getSingleCardLevelInfo(9), rt::Error);
}

TEST_F(CardTablesTest, CachesAreFilledOnceFromTheirOwnCopies) {
  cardTables();
  rt::Value first = CardDataManager::getCardEnhancedInfoByCardID(5001);
  // The table is emptied after the first lookup. Getting the same object again shows that the
  // answer came from the cache.
  table("cardbase", "[]");
  EXPECT_TRUE(CardDataManager::getCardEnhancedInfoByCardID(5001).sameReference(first));
  // Never refreshed: the rows of the first table stay.
  rt::Value mapRow = CardDataManager::getCardBaseInfoByCardID(5002);
  // Position 1 of the type list is card 5002, the row the lookup by id has just returned.
  rt::Value typeRow = CardDataManager::getCardListByType("500")[1];
  ASSERT_TRUE(mapRow.isObject());
  EXPECT_EQ(rt::JSON::stringify(mapRow), rt::JSON::stringify(typeRow));
  EXPECT_FALSE(mapRow.sameReference(typeRow));
  // The two caches hold equal rows in separate objects, so a mark set through one does not show in
  // the other.
  mapRow.set("isOwn", true);
  EXPECT_TRUE(typeRow["isOwn"].isUndefined());
}

TEST_F(CardTablesTest, AMissingTableIsNamedAnswersEmptyAndCountsOnceAdded) {
  table("lang_cn", namingTexts({"CARD_NAME_500", "GROUP_NAME_1"}));
  CToolLanguage::o()->init();
  // Each lookup below has its own empty answer: null for a row, an empty list or map for a
  // collection, -1 for an id and false for the restriction.
  EXPECT_TRUE(CardDataManager::getCardBaseInfoByCardID(5001).isNull());
  EXPECT_TRUE(logged("CardDataManager: no table \"cardbase\""));
  EXPECT_TRUE(CardDataManager::getAllType().empty());
  EXPECT_EQ(CardDataManager::getCardListByType("500").size(), 0u);
  EXPECT_EQ(CardDataManager::getAwakendCardId(5001), -1);
  EXPECT_EQ(CardDataManager::InitGroupListContent().size(), 0u);
  EXPECT_TRUE(CardDataManager::getCardLevelInfo().empty());
  auto a = std::make_shared<Card>(), b = std::make_shared<Card>();
  EXPECT_FALSE(CardDataManager::isCardElementalRestrict(a, b));
  // The empty answers must not have been cached, or the tables added here would stay unseen.
  cardTables();
  EXPECT_EQ(CardDataManager::getCardBaseInfoByCardID(5001)["cardid"], rt::Value(5001));
  EXPECT_EQ(CardDataManager::getCardListByType("500").size(), 3u);
  // An enhanced record made while "cardLevelup" was missing is not kept.
  CEngine::assetManager()->addObject("cardLevelup", nullptr);
  rt::Value partial = CardDataManager::getCardEnhancedInfoByCardID(5001);
  EXPECT_FALSE(partial.has("needexp"));
  table("cardLevelup", R"([{"rarity": 2, "level1": 30}])");
  EXPECT_EQ(CardDataManager::getCardEnhancedInfoByCardID(5001)["needexp"], rt::Value(30));
}

// Each row gives an effect type, two conditions and the two texts expected. Effect type 0 gives
// the "none" text whatever the conditions are. A lone condition reads the same in either place,
// since a 0 is skipped. In the detail text condition 1 stands by itself, while 2 and 3 are wrapped
// in IF and THEN and joined by AND. The short text puts the conditions side by side without those
// words.
TEST_F(CardTablesTest, SkillTextsFollowTheConditionTable) {
  table("lang_cn", namingTexts({"NONE_TEXT", "SKILL_COND_TEXT_IF", "SKILL_COND_TEXT_AND", "SKILL_COND_TEXT_THEN",
                                "SKILL_COND_1", "SKILL_COND_2", "SKILL_COND_3", "SKILL_COND_1_DESP", "SKILL_COND_2_DESP",
                                "SKILL_COND_3_DESP", "SKILL_EFFECT_4", "SKILL_EFFECT_SHORT_4"}));
  CToolLanguage::o()->init();
  struct Case {
    int type, c1, c2;
    const char* shortText;
    const char* detail;
  } cases[] = {
      {4, 0, 0, "<SKILL_EFFECT_SHORT_4|8|x|{value3}>", "<SKILL_EFFECT_4|8|x|{value3}>"},
      {4, 1, 0, "<SKILL_COND_1><SKILL_EFFECT_SHORT_4|8|x|{value3}>", "<SKILL_COND_1_DESP><SKILL_EFFECT_4|8|x|{value3}>"},
      {4, 2, 0, "<SKILL_COND_2><SKILL_EFFECT_SHORT_4|8|x|{value3}>",
       "<SKILL_COND_TEXT_IF><SKILL_COND_2_DESP><SKILL_COND_TEXT_THEN><SKILL_EFFECT_4|8|x|{value3}>"},
      {4, 0, 1, "<SKILL_COND_1><SKILL_EFFECT_SHORT_4|8|x|{value3}>", "<SKILL_COND_1_DESP><SKILL_EFFECT_4|8|x|{value3}>"},
      {4, 0, 3, "<SKILL_COND_3><SKILL_EFFECT_SHORT_4|8|x|{value3}>",
       "<SKILL_COND_TEXT_IF><SKILL_COND_3_DESP><SKILL_COND_TEXT_THEN><SKILL_EFFECT_4|8|x|{value3}>"},
      {4, 2, 3, "<SKILL_COND_2><SKILL_COND_3><SKILL_EFFECT_SHORT_4|8|x|{value3}>",
       "<SKILL_COND_TEXT_IF><SKILL_COND_2_DESP><SKILL_COND_TEXT_AND><SKILL_COND_3_DESP><SKILL_COND_TEXT_THEN>"
       "<SKILL_EFFECT_4|8|x|{value3}>"},
      {0, 2, 3, "<NONE_TEXT>", "<NONE_TEXT>"},
  };
  for (const auto& c : cases) {
    // Only two values are passed, 8 and "x", so the third slot stays in the text as {value3}.
    rt::Value t = CardDataManager::getSkillInfo(c.type, c.c1, c.c2, 8, "x");
    EXPECT_EQ(t["short"].toString(), c.shortText) << c.c1 << "," << c.c2;
    EXPECT_EQ(t["detail"].toString(), c.detail) << c.c1 << "," << c.c2;
  }
  EXPECT_THROW(CardDataManager::getCardSkillText(nullptr), rt::Error);
  EXPECT_THROW(CardDataManager::getCardGroupSkillText(nullptr), rt::Error);
}

TEST_F(CardTablesTest, RaceSkillsStopAtTheFirstEmptyValueAndReadRowsAndCardsAlike) {
  table("lang_cn", namingTexts({"NONE_TEXT", "SKILL_COND_TEXT_IF", "SKILL_COND_TEXT_AND", "SKILL_COND_TEXT_THEN",
                                "SKILL_COND_2", "SKILL_COND_3", "SKILL_COND_2_DESP", "SKILL_COND_3_DESP",
                                "SKILL_EFFECT_2", "SKILL_EFFECT_SHORT_2"}));
  CToolLanguage::o()->init();
  // Each series has a gap. Condition 3 is 0, so condition 4 is not read although it holds 3. Value
  // 2 is 0, so the 7 in value 3 is not used and both slots stay open.
  rt::Value row = rt::JSON::parse(R"({"groupid": 2, "gskilleffecttype": "2", "gskillcond_1": "2", "gskillcond_2": 3,
      "gskillcond_3": 0, "gskillcond_4": 3, "gskilleffectvalue_1": 5, "gskilleffectvalue_2": 0, "gskilleffectvalue_3": 7})");
  rt::Value fromRow = CardDataManager::getCardGroupSkillText(row);
  EXPECT_EQ(fromRow["short"].toString(), "<SKILL_COND_2><SKILL_COND_3><SKILL_EFFECT_SHORT_2|5|{value2}|{value3}>");
  EXPECT_EQ(fromRow["detail"].toString(),
            "<SKILL_COND_TEXT_IF><SKILL_COND_2_DESP><SKILL_COND_TEXT_AND><SKILL_COND_3_DESP><SKILL_COND_TEXT_THEN>"
            "<SKILL_EFFECT_2|5|{value2}|{value3}>");
  // A Card with the same keys must give the same texts as the plain row, so the function cannot
  // depend on which of the two it is given.
  auto card = std::make_shared<Card>();
  for (const auto& key : row.keys()) card->set(key, row[key]);
  EXPECT_EQ(rt::JSON::stringify(CardDataManager::getCardGroupSkillText(rt::Value(card))), rt::JSON::stringify(fromRow));
  EXPECT_EQ(CardDataManager::getCardGroupSkillText(rt::JSON::parse(R"({"gskilleffecttype": 0})"))["short"].toString(),
            "<NONE_TEXT>");
}

TEST_F(CardTablesTest, ARestrictionHoldsOneWay) {
  // The id is the first card's element, an underscore and the second's. Elements 2 and 5 make
  // "2_5", which has a row, and swapped they make "5_2", which has none. The numeric 2 and the
  // text "5" build the key alike.
  table("elemrestrict", R"([{"restrictid": "2_5"}])");
  auto two = std::make_shared<Card>(), five = std::make_shared<Card>();
  two->set("elementalid", 2);
  five->set("elementalid", "5");
  EXPECT_TRUE(CardDataManager::isCardElementalRestrict(two, five));
  EXPECT_FALSE(CardDataManager::isCardElementalRestrict(five, two));
  EXPECT_THROW(CardDataManager::isCardElementalRestrict(nullptr, two), rt::Error);
}

TEST_F(CardTablesTest, ACardIsFilledFromItsEnhancedRecordThenTheServersKeys) {
  cardTables();
  Card card;
  // An unknown id returns false and leaves the card without a single key, so the result has to be
  // checked before the card is read.
  EXPECT_FALSE(card.initWithCardid(9));
  EXPECT_TRUE(card.keys().empty());
  rt::Value server = rt::JSON::parse(R"({"cardid": "5002", "cardorderid": 77, "level": 9, "power": "12"})");
  EXPECT_TRUE(card.initWithData(server));
  // The table has level 2 for card 5002 and the server's 9 replaces it. The maximum level 3 was
  // not sent, so the table's value stays.
  EXPECT_EQ(card.get("level"), rt::Value(9));
  EXPECT_EQ(card.get("cardorderid"), rt::Value(77));
  EXPECT_EQ(card.get("cardmaxlevel"), rt::Value(3));
  EXPECT_EQ(card.power(), 12);
  EXPECT_FALSE(card.used());
  Card unknown;
  // The server's keys are not kept either when the card id has no row: the level 2 is dropped with
  // the rest.
  EXPECT_FALSE(unknown.initWithData(rt::JSON::parse(R"({"cardid": 9, "level": 2})")));
  EXPECT_TRUE(unknown.keys().empty());
  // Null in place of the server object raises an error, unlike an unknown id, which returns false.
  EXPECT_THROW(unknown.initWithData(nullptr), rt::Error);
}

TEST_F(CardTablesTest, HeroSkillTreeLevelsAndResetPrice) {
  table("heroCardSkillActive", R"([{"id": 9}, {"id": "10"}, {"id": 101}])");
  table("heroCardPower", R"([{"level": 1, "exptotal": 50}, {"level": "2", "exptotal": "200"}])");
  table("heroCardMaxLevel", R"([{"maxlevel": 19, "exptotal": 5000}])");
  // The tree is ordered by the ids as text, so "10" and "101" come before "9" although the table
  // lists 9 first. A position past the end gives 0.
  EXPECT_EQ(HeroCardDataManager::getSkillIdByIndexInSkillTree(0), 10);
  EXPECT_EQ(HeroCardDataManager::getSkillIdByIndexInSkillTree(1), 101);
  EXPECT_EQ(HeroCardDataManager::getSkillIdByIndexInSkillTree(2), 9);
  EXPECT_EQ(HeroCardDataManager::getSkillIdByIndexInSkillTree(3), 0);
  EXPECT_EQ(HeroCardDataManager::getIndexBySkillIdInSkillTree(9), 2);
  // An unknown skill id gives -1, as 0 is a valid position.
  EXPECT_EQ(HeroCardDataManager::getIndexBySkillIdInSkillTree(11), -1);
  EXPECT_TRUE(HeroCardDataManager::getSkillUpgradeInfoByID(11).isNull());
  EXPECT_EQ(HeroCardDataManager::getSkillUpgradeInfoByID(10)["id"], rt::Value("10"));
  // 20 is answered by the row with "maxlevel" 19, one below it. With 5 no row fits and the answer
  // is 0.
  EXPECT_EQ(HeroCardDataManager::getStarCutNeedExpByCurStarNum(20), 5000);
  EXPECT_EQ(HeroCardDataManager::getStarCutNeedExpByCurStarNum(5), 0);
  EXPECT_EQ(HeroCardDataManager::getPowerUpgradeExpInfoByLevel(2), 200);
  EXPECT_TRUE(std::isnan(HeroCardDataManager::getPowerUpgradeExpInfoByLevel(3)));
  EXPECT_FALSE(HeroCardDataManager::getPowerUpgradeExpInfoByLevel(3) <= 1e9);  // no upgrade looks affordable
  EXPECT_TRUE(std::isnan(HeroCardDataManager::getLeadershipUpgradeExpInfoByLevel(1)));  // no table
  // With no "xdata" table the price is 200. Once there is one, the row with id 9 decides, whether
  // its id and cost are numbers or texts.
  EXPECT_EQ(HeroCardDataManager::resetHeoCardCost(), 200);
  table("xdata", R"([{"id": 3, "heroDiamondCost": 1}, {"id": "9", "heroDiamondCost": "120"}])");
  EXPECT_EQ(HeroCardDataManager::resetHeoCardCost(), 120);
  table("xdata", R"([{"id": 9, "heroDiamondCost": 80}])");
  // The price is read from the table at each call, so exchanging the table changes it at once,
  // unlike the cached card rows.
  EXPECT_EQ(HeroCardDataManager::resetHeoCardCost(), 80);
  EXPECT_EQ(HeroCardDataManager::HERO_CARD_ID, 1011);
}

class SampleCardTablesTest : public CardTablesTest {
 protected:
  // The resets of the base come first and the tables after them, so nothing cached before can hide
  // the sample rows.
  void configure() override {
    CardTablesTest::configure();
    rt::Settings::o().set("debug", "true");  // a missing text key raises
    for (const char* name : {"cardbase", "cardLevelup", "elemental", "elemrestrict", "group", "heroCardSkillActive",
                             "heroCardPower", "heroCardLeaderShip", "heroCardMaxLevel", "xdata", "lang_cn"})
      loadContentTable(name);
    CToolLanguage::o()->init();
  }
};

TEST_F(SampleCardTablesTest, EverySampleCardFillsACardWithItsTexts) {
  rt::Value rows = CEngine::assetManager()->getObject("cardbase");
  EXPECT_EQ(CardDataManager::getNumOfType(), 31);  // with the deck editor's types 501 (two cards) and 5011, and the
  // handbook's 1010 to 1016, and 1017 (awakening at its top level, not in the handbook), and the tutorial
  // battles' 8000, 4007, 5010, 4000 and 2000, and the battle movie's demonstration's 2001 and 3001, and the
  // cards the screens name by id: 200 (card 2001), 1000 (10001), 3005, 2006 and 5003 (the award draw's)
  for (const auto& row : rows.items()) {
    auto card = std::make_shared<Card>();
    // Stops at the first card that cannot be filled, since the lines below read its fields.
    ASSERT_TRUE(card->initWithCardid(row["cardid"].toInt())) << row["cardid"].toString();
    // The sample ids follow a rule: the type is the id without its last digit, so 30051 belongs to
    // type 3005.
    EXPECT_EQ(card->get("cardtype").toInt(), row["cardid"].toInt() / 10);
    EXPECT_FALSE(CardDataManager::getCardSkillText(card)["detail"].toString().empty());
    EXPECT_FALSE(CardDataManager::getCardGroupSkillText(rt::Value(card))["short"].toString().empty());
  }
  EXPECT_EQ(CardDataManager::InitGroupListContent().size(), 4u);
  rt::Value elements = CardDataManager::InitElementListContent();
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0]["type"], rt::Value(CSelectListItemTypeConsts::SSLIST_FILTER_ELEMENT));
  EXPECT_EQ(CardDataManager::InitGroupListContent()[0]["type"], rt::Value(CSelectListItemTypeConsts::SSLIST_FILTER_RACE));
  // The sample tree must fill the positions 0 to 15. A missing one would give the id 0.
  for (int i = 0; i < 16; ++i) {
    int32_t id = HeroCardDataManager::getSkillIdByIndexInSkillTree(i);
    EXPECT_FALSE(HeroCardDataManager::_getSkillNameById(id).empty()) << id;
  }
  // The sample "xdata" row answers here, as the price without that table would be 200.
  EXPECT_EQ(HeroCardDataManager::resetHeoCardCost(), 150);
  EXPECT_GT(HeroCardDataManager::getLeadershipUpgradeExpInfoByLevel(2), 0);
  // Missing texts raise in this fixture, so an empty list shows that none of the cards lacked one.
  EXPECT_TRUE(uncaught.empty());
}

// The cards the screens name by their ids: the upgrade tutorial's and the VIP's daily card 2001, the
// sample collections' 10001, the award draw's stand-ins 30051, 20061 and 50039.
TEST_F(SampleCardTablesTest, TheCardsTheScreensNameByIdHaveRowsAndNames) {
  for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
           {2001, "汉堡"}, {10001, "新兵"}, {30051, "雷鸣战将"}, {20061, "沙漠游骑"}, {50039, "深渊魔像"}}) {
    SCOPED_TRACE(id);
    auto card = std::make_shared<Card>();
    ASSERT_TRUE(card->initWithCardid(id));
    // The name hangs on the type, not the id: card 2001 is of type 200 and is looked up as
    // CARD_NAME_200.
    EXPECT_EQ(CToolLanguage::o()->getLanguageString("CARD_NAME_" + card->get("cardtype").toString()), name);
  }
  EXPECT_TRUE(uncaught.empty());
}

// The big card box writes every card's type line ("CARD_TYPE_DESP_" and the type): each type of the
// sample card table has that text.
TEST_F(SampleCardTablesTest, EveryCardTypeHasItsTypeLine) {
  rt::Value rows = CEngine::assetManager()->getObject("cardbase");
  for (const auto& row : rows.items()) {
    const std::string key = "CARD_TYPE_DESP_" + row["cardtype"].toString();
    SCOPED_TRACE(key);
    const std::string line = CToolLanguage::o()->getLanguageString(key);
    EXPECT_FALSE(line.empty());
    // A text that merely repeats its key would pass the check for emptiness, so the key must not
    // appear in the line.
    EXPECT_EQ(line.find("CARD_TYPE_DESP"), std::string::npos);
  }
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
