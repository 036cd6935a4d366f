/*
 * Checks how the card, hero card and deck modules store what they are given, when they announce
 * it, and how the records behind them convert server data. Values go in through setData, server
 * replies or pushes, and come back through getData; the fixture's session, event list and log
 * lines show the side effects. Cards and decks are held as copies, while a hero card is held as
 * the same object. The record tests at the end need no session and work on the parser and the
 * records directly.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "kernel/CEventConsts.h"

namespace {

class CardModulesTest : public DataSessionTest {};

// Builds a complete owned card in which just the order id and card id vary, so tests can tell
// cards apart by these two.
rt::Value owned(double orderId, double cardId) {
  return rt::Value(std::make_shared<UserCardData>(rt::Value::object(
      {{"uid", 7}, {"cardorderid", orderId}, {"cardid", cardId}, {"exp", 3}, {"level", 2}, {"groupid", 1},
       {"elementalid", 2}, {"rarity", 3}, {"leadership", 4}, {"power", 5}, {"awaken", 0}})));
}

TEST_F(CardModulesTest, CardsAreClonedAndAnnouncedUnlessParamsIsFalse) {
  CEngine::enterDataModule("CDataCards");
  watch({"KDataUserAllCards"});
  rt::Value given = rt::Value::array({owned(1, 10011), owned(2, 10021), owned(3, 10031)});
  // With false as params the list is still replaced, but silently.
  CEngine::setData("CDataCards", given, false);
  rt::Value held = CEngine::getData("CDataCards");
  ASSERT_EQ(held.size(), 3u);
  EXPECT_TRUE(events.empty());
  for (size_t i = 0; i < 3; ++i) {
    // The pointers must differ while the order ids agree: the module holds clones, so later
    // changes to the given cards cannot reach it.
    EXPECT_NE(held[i].as<UserCardData>(), given[i].as<UserCardData>());
    EXPECT_EQ(held[i].as<UserCardData>()->cardOrderId(), given[i].as<UserCardData>()->cardOrderId());
  }
  // Null params count as "announce"; false alone is silent. The size of 1 shows that the new list
  // replaces the three cards and is not appended.
  CEngine::setData("CDataCards", rt::Value::array({owned(4, 10041)}), nullptr);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(CEngine::getData("CDataCards").size(), 1u);
  // Anything but an array keeps the list and still announces it.
  CEngine::setData("CDataCards", rt::Value::object({{"a", 1}}));
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(CEngine::getData("CDataCards").size(), 1u);
  // Null, undefined and false are ignored.
  for (const rt::Value& v : {rt::Value(nullptr), rt::Value(), rt::Value(false)}) CEngine::setData("CDataCards", v);
  EXPECT_EQ(events.size(), 2u);
  CEngine::exitDataModule("CDataCards");
  // Leaving drops the card list, so reading gives null until the next entry starts an empty one.
  // Decks behave differently and stay readable after leaving.
  EXPECT_TRUE(CEngine::getData("CDataCards").isNull());
  CEngine::enterDataModule("CDataCards");
  EXPECT_EQ(CEngine::getData("CDataCards").size(), 0u);
}

TEST_F(CardModulesTest, AHeroCardIsKeptAndAnnouncedOnlyWithParamsTrue) {
  watch({"KDataHeroCard"});
  auto card = std::make_shared<Card>();
  card->set("cardid", 1011);
  // No module is entered first: the hero card can be set and read without it. Here silence is the
  // default, and both false and null store the card without an event.
  CEngine::setData("CHeroCard", rt::Value(card), false);
  CEngine::setData("CHeroCard", rt::Value(card), nullptr);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(CEngine::getData("CHeroCard").as<Card>(), card);
  CEngine::setData("CHeroCard", rt::Value(card), true);
  CEngine::setData("CHeroCard", rt::Value::object({{"cardid", 5}}), true);  // not a card: the old one is sent
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(CEngine::getData("CHeroCard").as<Card>(), card);
  CHeroCard::skillCostExp = 3;
  // The sum of 3 also shows that attriCostExp is 0. The counter is static and would carry over
  // into other tests, so it is set back afterwards.
  EXPECT_EQ(CHeroCard::skillCostExp + CHeroCard::attriCostExp, 3u);
  CHeroCard::skillCostExp = 0;
}

TEST_F(CardModulesTest, DecksAreFetchedOnEntryAndCopied) {
  CEngine::enterDataModule("CDataDeck");
  // Entering the module sends the request by itself; the list is filled when the reply comes.
  ASSERT_EQ(sentTo("main.deckHandler.getAllDecks").size(), 1u);
  session->replyLast(rt::JSON::parse(R"({"alldecks": [
      {"uid": 7, "deckid": 1, "isdefault": 1, "deckcontent": "[512, 977]"},
      {"uid": 7, "deckid": 2, "isdefault": 0, "deckcontent": [512, 977]}]})"));
  rt::Value decks = CEngine::getData("CDataDeck");
  ASSERT_EQ(decks.size(), 2u);
  auto a = decks[0].as<DeckData>(), b = decks[1].as<DeckData>();
  // The content may arrive as JSON text or as a real array, and both must give the same result.
  EXPECT_EQ(rt::JSON::stringify(a->deckcontent()), rt::JSON::stringify(b->deckcontent()));
  EXPECT_TRUE(a->isDefault());
  EXPECT_FALSE(b->isDefault());
  EXPECT_EQ(a->deckId(), 1);
  EXPECT_EQ(a->uid(), 7);
  // A copy: changing the given deck does not touch the held one.
  rt::Value given = rt::Value::array({rt::Value(std::make_shared<DeckData>(
      rt::JSON::parse(R"({"uid": 7, "deckid": 3, "deckcontent": [1]})")))});
  CEngine::setData("CDataDeck", given);
  // Pushing into the given deck's array tests a deep copy: a copied record that shared the array
  // would now read [1,2].
  given[0].as<DeckData>()->deckcontent().push(2);
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataDeck")[0].as<DeckData>()->deckcontent()), "[1]");
  EXPECT_NE(CEngine::getData("CDataDeck")[0].as<DeckData>(), given[0].as<DeckData>());
  // A non-array changes nothing; an empty array empties the list.
  CEngine::setData("CDataDeck", rt::Value::object());
  EXPECT_EQ(CEngine::getData("CDataDeck").size(), 1u);
  CEngine::setData("CDataDeck", rt::Value::array());
  EXPECT_EQ(CEngine::getData("CDataDeck").size(), 0u);
}

TEST_F(CardModulesTest, DeckPushesArriveOnlyWhileEnteredAndTheDecksOutliveLeaving) {
  CEngine::enterDataModule("CDataDeck");
  CEngine::enterDataModule("CDataDeck");  // entered twice: one listener
  session->push("onRemoteUserDeckChanged", rt::JSON::parse(R"({"alldecks": [{"uid": 7, "deckid": 4, "deckcontent": []}]})"));
  ASSERT_EQ(CEngine::getData("CDataDeck").size(), 1u);
  // Remembers the newest request while it is unanswered, so that its reply can be delivered after
  // the module was left.
  int inFlight = session->sent.back().id;
  CEngine::exitDataModule("CDataDeck");
  session->push("onRemoteUserDeckChanged", rt::JSON::parse(R"({"alldecks": []})"));
  // Neither the push nor this late reply may touch the decks once the module is left; the push
  // would empty the list and the reply would make it two.
  session->reply(inFlight, rt::JSON::parse(R"({"alldecks": [{"uid": 1, "deckid": 1, "deckcontent": []}, {"uid": 1, "deckid": 2, "deckcontent": []}]})"));
  EXPECT_EQ(CEngine::getData("CDataDeck").size(), 1u);
  EXPECT_EQ(CEngine::getData("CDataDeck")[0].as<DeckData>()->deckId(), 4);
  // Entering again clears the old decks at once, before a new reply arrives.
  CEngine::enterDataModule("CDataDeck");
  EXPECT_EQ(CEngine::getData("CDataDeck").size(), 0u);
}

TEST_F(CardModulesTest, ADeckReplyThatCannotBeReadIsReportedAndChangesNothing) {
  CEngine::enterDataModule("CDataDeck");
  // The content text lacks its closing bracket, so parsing fails in the middle of handling the
  // reply. The failure must show up in the log and leave the list empty, not half filled.
  session->replyLast(rt::JSON::parse(R"({"alldecks": [{"uid": 7, "deckid": 1, "deckcontent": "[1, 2"}]})"));
  advance(1);  // the guard reports on the next turn
  bool reported = false;
  for (const auto& line : lines) reported = reported || line.find("deckcontent is not JSON") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(CEngine::getData("CDataDeck").size(), 0u);
  // An error reply has no decks: nothing reaches setData.
  CEngine::exitDataModule("CDataDeck");
  CEngine::enterDataModule("CDataDeck");
  session->replyLast(rt::JSON::parse(R"({"errcode": 202})"));
  EXPECT_EQ(CEngine::getData("CDataDeck").size(), 0u);
}

class DeckRecordTest : public ::testing::Test {};

TEST_F(DeckRecordTest, DeckParserReadsAllDecksAndAppendsOnEveryCall) {
  DeckParser parser;
  // An empty list and a non-array both give null rather than an empty array, so callers have to
  // expect null.
  EXPECT_TRUE(parser.initWithData(rt::JSON::parse(R"({"alldecks": []})")).isNull());
  EXPECT_TRUE(parser.initWithData(rt::JSON::parse(R"({"alldecks": 3})")).isNull());
  rt::Value reply = rt::JSON::parse(R"({"alldecks": [{"uid": "7", "deckid": "2", "isdefault": true}]})");
  EXPECT_EQ(parser.initWithData(reply).size(), 1u);
  // The parser keeps its results between calls, so the same reply read twice gives two decks. Use
  // a fresh parser where one reply should stand alone.
  rt::Value twice = parser.initWithData(reply);
  ASSERT_EQ(twice.size(), 2u);
  auto d = twice[0].as<DeckData>();
  // Ids sent as text are converted to numbers, and a missing deckcontent gives null.
  EXPECT_EQ(d->uid(), 7);
  EXPECT_EQ(d->deckId(), 2);
  EXPECT_TRUE(d->deckcontent().isNull());
  // A null reply or a record that is no object throws instead of giving an empty result.
  EXPECT_THROW(parser.initWithData(nullptr), rt::Error);
  EXPECT_THROW(DeckData(rt::Value(3)), rt::Error);
  // A text that parses to something else than an array gives no content.
  EXPECT_TRUE(DeckData(rt::JSON::parse(R"({"deckcontent": "{}"})")).deckcontent().isNull());
}

TEST_F(DeckRecordTest, AnOwnedCardFromTheServerAndItsClone) {
  auto card = std::make_shared<UserCardData>(rt::JSON::parse(
      R"({"uid": 7, "cardorderid": 512, "cardid": 20053, "exp": 1, "level": "3", "groupid": 2, "groupid2": 0,
          "elementalid": 1, "rarity": 4, "leadership": 6, "power": 9, "awaken": 1, "deckRowId": 2, "vipcard": 1,
          "cardtypeArr": [1, 2]})"));
  EXPECT_TRUE(card->isParsed());
  // The type is the card id without its last digit: 20053 gives 2005.
  EXPECT_EQ(card->cardType(), 2005);
  EXPECT_EQ(card->level(), 3);
  // A groupid2 of 0 reads as NaN, the same as a number the server did not send, such as
  // cardmaxlevel.
  EXPECT_TRUE(std::isnan(card->groupid2()));
  EXPECT_TRUE(std::isnan(card->cardmaxlevel()));
  EXPECT_TRUE(card->originpic().isNull());
  EXPECT_EQ(card->deckRowId, 2);
  EXPECT_TRUE(card->vipcard);
  EXPECT_FALSE(card->isHeroCard);
  card->isSelected(true);
  auto copy = card->clone();
  EXPECT_NE(copy, card);
  // Selection belongs to the single object and is not cloned, while the card data compared below
  // is identical.
  EXPECT_FALSE(copy->isSelected());
  EXPECT_EQ(rt::JSON::stringify(copy->generateCardData()), rt::JSON::stringify(card->generateCardData()));
  // The clone has its own array, so pushing to it leaves the original at two entries.
  copy->cardtypeArr().push(3);
  EXPECT_EQ(card->cardtypeArr().size(), 2u);
  EXPECT_THROW(UserCardData(rt::Value(nullptr)), rt::Error);
}

TEST_F(DeckRecordTest, TheCardRecordKeepsTypedMembersAndOtherKeysInOrder) {
  Card card;
  // Typed members exist with defaults before anything is set, so has("used") is true from the
  // start.
  EXPECT_EQ(card.get("used"), rt::Value(false));
  EXPECT_EQ(card.get("power"), rt::Value(0));
  card.set("power", "12");
  card.set("leadership", 3.7);
  card.set("zeta", 1);
  card.set("cardid", 10011);
  card.set("alpha", "x");
  // Typed members convert on set: the text "12" becomes 12, and 3.7 loses its fraction.
  EXPECT_EQ(card.power(), 12);
  EXPECT_EQ(card.leadership(), 3);
  // keys() lists just the untyped keys, in the order they were first set; power and leadership are
  // left out.
  EXPECT_EQ(card.keys(), (std::vector<std::string>{"zeta", "cardid", "alpha"}));
  EXPECT_EQ(card.get("cardid"), rt::Value(10011));
  EXPECT_TRUE(card.get("missing").isUndefined());
  EXPECT_TRUE(card.has("used"));
  EXPECT_FALSE(card.has("missing"));
}

}  // namespace
