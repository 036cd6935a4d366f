// The owned-card record, its parser and the deck resolution, over the sample card tables.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "kernel/CToolLanguage.h"
#include "rt/Error.h"
#include "support/ContentTables.h"

namespace {

// Each test starts with the sample tables registered and the language object set up, so a record
// can be filled either from its JSON or from the "cardbase" rows.
class CardRecordsTest : public DataTest {
 protected:
  // The tables go in before init(), because "lang_cn" is one of them and the language object is
  // set up over it.
  void configure() override {
    DataTest::configure();
    for (const char* name : {"cardbase", "cardLevelup", "group", "lang_cn"}) loadContentTable(name);
    CToolLanguage::o()->init();
  }
  // Matches any fragment of a log line, so the tests need not spell out the level mark or the rest
  // of the message.
  bool loggedPart(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

std::shared_ptr<UserCardData> record(const char* json) { return std::make_shared<UserCardData>(rt::JSON::parse(json)); }
bool isNaN(double v) { return std::isnan(v); }
// Comparing as JSON text keeps null apart from a string: a null picture prints as null, while
// a.png prints with its quotes.
std::string str(const rt::Value& v) { return rt::JSON::stringify(v); }

// One server object per row, and what the record holds. NaN is written as -999 in the table.
struct RecordCase {
  const char* name;
  const char* json;
  // What isParsed() returns right after construction. False means that neither the object nor the
  // card table could fill the record.
  bool parsed;
  double cardType, level, groupid, groupid2, leadership, power, awaken, cardmaxlevel;
  const char* originpic;  // "" for null
  int32_t deckRowId;
  bool hero;
};
// NaN never equals itself, so the table needs an ordinary number in its place. No row may use -999
// as a real expected value.
constexpr double U = -999;
double val(double v) { return v == U ? std::nan("") : v; }
// Two NaNs count as equal. With NaN on one side only, the first part is false and a == b is false
// too, so a missing value never passes for a number.
bool same(double a, double b) { return (isNaN(a) && isNaN(b)) || a == b; }

// The rows pick the fill path. Card id 1011 is the hero, whatever other keys it has: its "awaken"
// 3 and "groupid2" 4 are expected as 0 and NaN. Any other object with "awaken" supplies its own
// values, and one without it is looked up in the card table. The type is the card id without its
// last digit, so 10012 gives 1001 and 1011 gives 101, even for the unknown 99991. A "groupid2" of
// 0 reads as NaN, like a missing one.
const RecordCase kCases[] = {
    {"awaken, two races", R"({"uid": 7, "cardorderid": 1, "cardid": 10012, "exp": 3, "level": 2, "groupid": 1, "groupid2": 5,
        "elementalid": 2, "rarity": 1, "leadership": 4, "power": 201, "awaken": 0})",
     true, 1001, 2, 1, 5, 4, 201, 0, U, "", -1, false},
    {"awaken, groupid2 0", R"({"cardorderid": 2, "cardid": 10021, "level": "3", "groupid": 2, "groupid2": 0, "awaken": 1})",
     true, 1002, 3, 2, U, U, U, 1, U, "", -1, false},
    {"awaken, deck row", R"({"cardorderid": 3, "cardid": 20053, "level": 1, "groupid": 1, "awaken": 0, "deckRowId": 2})",
     true, 2005, 1, 1, U, U, U, 0, U, "", 2, false},
    {"table, known id", R"({"uid": 7, "cardorderid": 4, "cardid": 10031, "exp": 0})",
     true, 1003, 1, 3, 4, 3, 103, 0, 3, "card_10031.png", -1, false},
    {"table, unknown id", R"({"uid": 7, "cardorderid": 5, "cardid": 99991})",
     false, 9999, U, U, U, U, U, U, U, "", -1, false},
    {"hero, race 2", R"({"uid": 7, "cardorderid": 6, "cardid": 1011, "cardmaxlevel": 30, "level": 12, "groupid": 2,
        "elementalid": 1, "rarity": 3, "leadership": 9, "power": 400, "skilleffecttype": 4, "skillcond_1": 1,
        "skillcond_2": 2, "skilleffectvalue_1": 30, "skilleffectvalue_2": 5, "originpic": "hero.png",
        "thumbnail": "hero_t.png", "headpic": "hero_h.png", "awaken": 3, "groupid2": 4})",
     true, 101, 12, 2, U, 9, 400, 0, 30, "hero.png", -1, true},
};

TEST_F(CardRecordsTest, RecordsFollowTheirFillPathAndCopiesLoseOnlyTheTableValues) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto r = record(c.json);
    EXPECT_EQ(r->isParsed(), c.parsed);
    EXPECT_EQ(r->cardType(), c.cardType);
    EXPECT_TRUE(same(r->level(), val(c.level)));
    EXPECT_TRUE(same(r->groupid(), val(c.groupid)));
    EXPECT_TRUE(same(r->groupid2(), val(c.groupid2)));
    EXPECT_TRUE(same(r->leadership(), val(c.leadership)));
    EXPECT_TRUE(same(r->power(), val(c.power)));
    EXPECT_TRUE(same(r->awaken(), val(c.awaken)));
    EXPECT_TRUE(same(r->cardmaxlevel(), val(c.cardmaxlevel)));
    // The record's null is compared as the bare word null, so a picture that is an empty string
    // would fail here.
    EXPECT_EQ(str(r->originpic()), *c.originpic ? "\"" + std::string(c.originpic) + "\"" : "null");
    EXPECT_EQ(r->deckRowId, c.deckRowId);
    EXPECT_EQ(r->isHeroCard, c.hero);
    // The remaining checks need a filled record to copy, so the row of the unknown card ends here.
    if (!c.parsed) {
      EXPECT_FALSE(r->isParsed());  // reading the level tried the table again, in vain
      continue;
    }
    auto copy = r->clone();
    // Compares the pointers: the copy has to be an object of its own, not a second handle on the
    // same record.
    EXPECT_NE(copy, r);
    EXPECT_TRUE(copy->isParsed());
    EXPECT_EQ(copy->cardOrderId(), r->cardOrderId());
    EXPECT_TRUE(same(copy->level(), r->level()));
    EXPECT_TRUE(same(copy->groupid2(), r->groupid2()));
    EXPECT_TRUE(same(copy->power(), r->power()));
    EXPECT_EQ(copy->deckRowId, r->deckRowId);
    // The hero's copy keeps its maximum level and pictures, unlike the copy of card 10031, which
    // had both from the table.
    if (c.hero) {
      EXPECT_EQ(copy->cardmaxlevel(), 30);
      EXPECT_EQ(str(copy->headpic()), "\"hero_h.png\"");
      EXPECT_EQ(copy->skilleffectvalue_2(), 5);
      // The object sent no race skill. This 3 comes from the group row of race 2, so the copy has
      // it as well.
      EXPECT_EQ(copy->gskillcond_2(), 3);
    } else {
      // A copy goes through the "awaken" path: no maximum level, no pictures.
      EXPECT_TRUE(isNaN(copy->cardmaxlevel()));
      EXPECT_TRUE(copy->originpic().isNull());
      EXPECT_TRUE(copy->headpic().isNull());
    }
  }
}

// The hero's own skill and its race skill are separate: the object sends effect type 4, while the
// race row found through "groupid" gives 2. The race arrives as the text "2" and must still match
// its row.
TEST_F(CardRecordsTest, TheHeroTakesItsRaceSkillFromTheGroupTable) {
  auto hero = record(R"({"cardid": 1011, "groupid": "2", "skilleffecttype": 4, "level": 1})");
  EXPECT_EQ(hero->gskilleffecttype(), 2);
  EXPECT_EQ(hero->gskillcond_1(), 2);
  EXPECT_EQ(hero->gskillcond_2(), 3);
  EXPECT_EQ(hero->gskilleffectvalue_1(), 5);
  EXPECT_EQ(hero->gskilleffectvalue_2(), 2);
  EXPECT_EQ(hero->awaken(), 0);
  // Race 0 and the unknown race 77 both leave the race skill at zero. The sum checks three fields
  // at once.
  for (const char* json : {R"({"cardid": 1011, "groupid": 0})", R"({"cardid": 1011, "groupid": 77})"}) {
    auto none = record(json);
    EXPECT_EQ(none->gskilleffecttype() + none->gskillcond_1() + none->gskilleffectvalue_1(), 0) << json;
  }
  EXPECT_TRUE(loggedPart("no \"group\" row for the hero's race 77"));
  // The hero's source object: its values, then the hero's extras, never the selection mark nor sNum.
  hero->isSelected(true);
  // The marks are set to other than their defaults first, so their absence below shows that they
  // are left out even when in use.
  hero->sNum = 4;
  rt::Value data = hero->generateCardData();
  // Keys 0 to 16 are the 17 common values and keys 17 to 31 the hero's 15 extras, which makes 32.
  // The positions matter as well as the names, so a new key shifts the checks below.
  EXPECT_EQ(rt::Value(data.keys().size()).toString(), "32");
  EXPECT_EQ(data.keys()[0], "uid");
  EXPECT_EQ(data.keys()[16], "bossCard");
  EXPECT_EQ(data.keys()[17], "maxlevel");
  EXPECT_EQ(data.keys().back(), "headpic");
  EXPECT_TRUE(data["isHeroCard"].asBool());
  EXPECT_FALSE(data.has("isSelected"));
  EXPECT_FALSE(data.has("sNum"));
}

TEST_F(CardRecordsTest, ARecordNotFilledIsFilledFromTheTableWhenItsLevelIsRead) {
  auto r = record(R"({"cardorderid": 1, "cardid": 10042, "level": 9, "groupid": 1, "awaken": 0})");
  EXPECT_EQ(r->level(), 9);
  // Clearing the mark is enough to have the next level() call go to the table. The values from the
  // JSON are then replaced, not merged: level 9 becomes 2 and race 1 becomes 4.
  r->isParsed(false);
  EXPECT_EQ(r->level(), 2);  // the table's
  EXPECT_EQ(r->groupid(), 4);
  EXPECT_TRUE(r->isParsed());
  // The "awaken" path leaves the maximum level NaN, so a number here proves that the table filled
  // the record.
  EXPECT_EQ(r->cardmaxlevel(), 3);
}

TEST_F(CardRecordsTest, EveryValueIsReachableByNameWithTheAliases) {
  auto r = record(R"({"cardorderid": 11, "cardid": 1011, "level": 1, "groupid": 0})");
  EXPECT_EQ(r->getProperty("cardOrderId")->toNumber(), 11);
  EXPECT_EQ(r->getProperty("cardorderid")->toNumber(), 11);
  EXPECT_EQ(r->getProperty("cardtype")->toNumber(), 101);
  // Written under one spelling and read under the other, so both names must reach the same field.
  EXPECT_TRUE(r->setProperty("cardId", 1012));
  EXPECT_EQ(r->getProperty("cardid")->toNumber(), 1012);
  // What the hero editor writes.
  EXPECT_TRUE(r->setProperty("skilleffecttype", "7"));
  // Integer fields convert what they are given: the text "7" becomes 7, and 3.9 is cut to 3, not
  // rounded to 4.
  EXPECT_TRUE(r->setProperty("gskilleffectvalue_2", 3.9));
  EXPECT_TRUE(r->setProperty("cardmaxlevel", 40));
  EXPECT_TRUE(r->setProperty("headpic", "h.png"));
  EXPECT_EQ(r->skilleffecttype(), 7);
  EXPECT_EQ(r->gskilleffectvalue_2(), 3);
  // The field is set as "cardmaxlevel" but leaves in the source object under the key "maxlevel".
  EXPECT_EQ(r->generateCardData()["maxlevel"].toNumber(), 40);
  EXPECT_EQ(r->generateCardData()["headpic"].toString(), "h.png");
  for (const char* name : {"uid", "exp", "level", "groupid2", "elementalid", "rarity", "leadership", "power", "awaken",
                           "cardtypeArr", "skillcond_1", "skillcond_2", "skilleffectvalue_1", "skilleffectvalue_2",
                           "gskillcond_1", "gskillcond_2", "gskilleffectvalue_1", "originpic", "thumbnail",
                           "isSelected", "isParsed", "isHeroCard", "deckRowId", "vipcard", "sNum", "bossCard"})
    EXPECT_TRUE(r->hasProperty(name)) << name;
}

// A parser keeps its list between calls, so a second reply adds to the first instead of replacing
// it.
TEST_F(CardRecordsTest, TheParserAppendsDropsUnknownCardsAndSkipsWhatItCannotRead) {
  UserCardsParser parser;
  // An empty "allcards" gives null, not an empty list, so callers must test for null before they
  // ask for a size.
  EXPECT_TRUE(parser.initWithData(rt::JSON::parse(R"({"allcards": []})")).isNull());
  rt::Value reply = rt::JSON::parse(R"({"allcards": [
      {"cardorderid": 1, "cardid": 10011, "awaken": 0, "cardtypeArr": [[1, 2]]},
      {"cardorderid": 2, "cardid": 99991},
      7,
      {"cardorderid": 3, "cardid": 10021, "awaken": 0, "cardtypeArr": "x"}]})");
  rt::Value once = parser.initWithData(reply);
  // Four entries leave two records: the unknown card 99991 and the number 7 are dropped, while a
  // "cardtypeArr" that is no list costs only that field, which becomes empty.
  ASSERT_EQ(once.size(), 2u);
  EXPECT_EQ(str(once[0].as<UserCardData>()->cardtypeArr()), "[[1,2]]");
  EXPECT_EQ(str(once[1].as<UserCardData>()->cardtypeArr()), "[]");
  // The index counts entries of the reply, not records kept: the 7 is entry 2 though only one
  // record precedes it.
  EXPECT_TRUE(loggedPart("allcards[2] is no object (number): skipped"));
  EXPECT_TRUE(loggedPart("cardtypeArr is no list (string)"));
  rt::Value twice = parser.initWithData(reply);
  // The same list comes back, so the value in once has grown to four records too.
  EXPECT_TRUE(twice.sameReference(once));
  ASSERT_EQ(twice.size(), 4u);
  EXPECT_EQ(twice[2].as<UserCardData>()->cardOrderId(), 1);
  // Order id 3 now stands at positions 1 and 3, and the first one is returned.
  EXPECT_EQ(parser.selectUserCardDataByOrderId(3), twice[1].as<UserCardData>());
  EXPECT_EQ(parser.selectUserCardDataByOrderId(2), nullptr);
  // Records log at debug level only.
  for (const auto& l : lines) {
    if (l.find("UserCard") != std::string::npos) {
      EXPECT_NE(l.find("[DEBUG]"), std::string::npos) << l;
    }
  }
}

rt::Value decksOf(const char* json) {
  // A new parser for each call, so decks of one call cannot add to those of another.
  DeckParser p;
  return p.initWithData(rt::JSON::parse(json));
}

std::vector<double> ids(const rt::Value& content) {
  std::vector<double> out;
  for (const auto& v : content.items()) out.push_back(v.as<UserCardData>()->cardOrderId());
  return out;
}

// The two decks differ only in how "deckcontent" is sent, as a list or as JSON text, and must
// resolve alike. Their content is a list of order ids until it is resolved to cards.
TEST_F(CardRecordsTest, DecksResolveToCopiesInOrderWithoutUnownedIdsAndWithDuplicates) {
  rt::Value decks = decksOf(R"({"alldecks": [
      {"uid": 7, "deckid": 1, "isdefault": 1, "deckcontent": [3, 1, 99, 3]},
      {"uid": 7, "deckid": 2, "isdefault": 0, "deckcontent": "[3, 1, 99, 3]"}]})");
  ASSERT_EQ(decks.size(), 2u);
  EXPECT_EQ(str(decks[0].as<DeckData>()->deckcontent()), str(decks[1].as<DeckData>()->deckcontent()));
  auto parser = std::make_shared<UserCardsParser>();
  // Order id 3 is listed twice with levels 2 and 3, to show which record a deck takes.
  rt::Value cards = parser->initWithData(rt::JSON::parse(R"({"allcards": [
      {"cardorderid": 1, "cardid": 10011, "awaken": 0, "level": 1},
      {"cardorderid": 3, "cardid": 10021, "awaken": 0, "level": 2},
      {"cardorderid": 3, "cardid": 10031, "awaken": 0, "level": 3}]})"));
  DeckParser deckParser;
  rt::Value passed = rt::Value::array({1, 2});
  EXPECT_TRUE(deckParser._convertToUserCardWithParser(decks, passed).isNull());  // no parser yet
  deckParser._configAllUserCardsParser(parser);
  // Round 0 hands over the card list and round 1 uses the parser set above. Both work on the same
  // decks, so round 0 must leave the order ids in them for round 1.
  for (int withParser = 0; withParser < 2; ++withParser) {
    SCOPED_TRACE(withParser);
    rt::Value resolved = withParser ? deckParser._convertToUserCardWithParser(decks, passed)
                                    : deckParser._convertToUserCardWithAllCards(cards, decks, passed);
    // The caller's array is emptied but the result is a different one, so the return value is what
    // has to be used.
    EXPECT_TRUE(passed.empty());
    EXPECT_FALSE(resolved.sameReference(passed));
    ASSERT_EQ(resolved.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      auto deck = resolved[i].as<DeckData>();
      // From [3, 1, 99, 3] the unowned 99 drops out, while the order and the second 3 stay.
      EXPECT_EQ(ids(deck->deckcontent()), (std::vector<double>{3, 1, 3}));
      EXPECT_EQ(deck->deckId(), i + 1);
      EXPECT_EQ(deck->isDefault(), i == 0);
      EXPECT_EQ(deck->uid(), 7);
      auto first = deck->deckcontent()[0].as<UserCardData>();
      EXPECT_EQ(first->level(), 2);  // the first record of an id wins
      EXPECT_NE(first, cards[1].as<UserCardData>());
      // Marking the deck's card must not mark the owned card, which a shared record would do.
      first->isSelected(true);
      EXPECT_FALSE(cards[1].as<UserCardData>()->isSelected());
    }
    // Refills the array, since round 1 could not show that it gets emptied if it started empty.
    passed.push(5);
  }
  // Without a card list no id can be resolved, so the decks stay but with empty content. The third
  // argument may be null.
  rt::Value empty = deckParser._convertToUserCardWithAllCards(nullptr, decks, nullptr);
  EXPECT_EQ(empty[0].as<DeckData>()->deckcontent().size(), 0u);
  EXPECT_EQ(DeckParser::selectUserCardDataByOrderId(1, cards), cards[0].as<UserCardData>());
  EXPECT_EQ(DeckParser::selectUserCardDataByOrderId(2, cards), nullptr);
  EXPECT_EQ(DeckParser::selectUserCardDataByOrderId(1, nullptr), nullptr);
  EXPECT_TRUE(decksOf(R"({"alldecks": []})").isNull());
}

TEST_F(CardRecordsTest, ADeckContentTextPassesTheJsonReadersLimits) {
  // The brackets are balanced, so the nesting depth of 100000 is the only thing that can stop the
  // reader.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  rt::Value deck = rt::Value::object({{"uid", 7}, {"deckid", 1}, {"deckcontent", deep}});
  try {
    DeckData d(deck);
    // Without this line the test would pass if the constructor threw nothing.
    ADD_FAILURE() << "a text nested that deep was read";
  } catch (const rt::Error& e) {
    EXPECT_NE(std::string(e.message()).find("deckcontent is not JSON"), std::string::npos) << e.message();
  }
  // Text that is valid JSON but holds an object instead of a list raises no error. The content is
  // null.
  EXPECT_TRUE(DeckData(rt::Value::object({{"deckcontent", "{\"a\": 1}"}})).deckcontent().isNull());
}

}  // namespace
