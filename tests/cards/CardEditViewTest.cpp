// The deck editor screen: the slot it opens on and its two lists, taps and long presses, the moves,
// saving with the deck rules, the sort, filter and slot menus.
#include <string>
#include <vector>

#include "CardEditFixture.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "fl/MovieClip.h"

namespace {

using Ids = std::vector<double>;

class CardEditViewTest : public CardEditTest {
 protected:
  // Slots: 1 [1, 2], 2 [3, 4, 5] (default unless told otherwise), 3 [6], 4 [].
  void fourDecks(bool withDefault = true) {
    holdDecks(rt::Value::array({deck(1, {1, 2}), deck(2, {3, 4, 5}, withDefault), deck(3, {6}), deck(4, {})}));
  }
  // The top message or question box's text ("" when none shows).
  static std::string boxText() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;) {
      auto child = layer->getChildAt(i);
      std::shared_ptr<fl::MovieClip> content;
      if (auto m = std::dynamic_pointer_cast<MessageBox>(child); m && !m->closed()) content = m->content();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(child); q && !q->closed()) content = q->content();
      if (content)
        if (auto t = content->getChild<fl::TextField>("msg")) return t->text();
    }
    return "";
  }
  // A tap beside the editor's lists: closes a message box.
  void dismiss() { click(30, 30); }
  std::vector<FakeSessionClient::Sent> saves() const { return sentTo("main.deckHandler.setDeck"); }
  static std::string text(const char* key, const rt::Value& params = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, params);
  }
  void reopen(const rt::Value& params, const rt::Value& cards) {
    if (module()->isEnter()) CEngine::exitModule("CModuleCardEdit");
    open(params, cards);
  }
};

TEST_F(CardEditViewTest, ItOpensOnTheSlotAskedForElseTheDefaultElseSlotOne) {
  struct Case {
    const char* name;
    rt::Value params;
    bool withDefault;
    bool eight;
    double slot;
    Ids deck;
  } cases[] = {
      {"deck id 3", rt::Value::object({{"deckId", 3}}), true, true, 3, {6, 0, 0, 0, 0, 0, 0, 0}},
      {"none, default 2", nullptr, true, true, 2, {3, 4, 5, 0, 0, 0, 0, 0}},
      {"none, no default", nullptr, false, true, 1, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"deck id 5", rt::Value::object({{"deckId", 5}}), true, true, 1, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"{}", rt::Value::object(), true, true, 1, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"before the eight-card unlock", rt::Value::object({{"deckId", 4}}), true, false, 4, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonService::inst()->cardEightUnlocked(c.eight);
    fourDecks(c.withDefault);
    reopen(c.params, ownedCards(8));
    EXPECT_EQ(view()->_getCurDeckId(), c.slot);
    EXPECT_EQ(view()->curDeck()->deckId(), c.slot);
    EXPECT_EQ(deckIds(), c.deck);
    EXPECT_EQ(view()->cardIndexMC()->currentFrame(), c.slot);
    // Every owned card but the edited deck's, highest order id first: another slot's cards stay offered.
    Ids owned;
    for (double id = 8; id >= 1; --id)
      if (std::find(c.deck.begin(), c.deck.end(), id) == c.deck.end()) owned.push_back(id);
    EXPECT_EQ(ownedIds(), owned);
    EXPECT_EQ(view()->deckList()->scrollBox()->units().size(), 12u);
    EXPECT_EQ(view()->cardSelList()->scrollBox()->units().size(), 5u);
  }
  EXPECT_TRUE(logged("CardEditView: deck id NaN matches no slot; slot 1 is edited"));
}

TEST_F(CardEditViewTest, WithoutDecksEverySlotIsANewEmptyDeck) {
  CEngine::setData("CDataDeck", rt::Value::array());
  reopen(rt::Value::object({{"deckId", 2}}), ownedCards(3));
  EXPECT_EQ(view()->curDeck()->deckId(), 2);
  EXPECT_EQ(deckIds(), Ids(8, 0));
  EXPECT_EQ(ownedIds(), (Ids{3, 2, 1}));
  EXPECT_TRUE(logged("CardEditView: no decks in CDataDeck; every slot starts as a new empty deck"));
}

TEST_F(CardEditViewTest, TapsLongPressesAndScrollsAreToldApartByTimeAndPlace) {
  struct Case {
    const char* name;
    double dx, dy, wait;
    // where the finger is lifted: 0 where it moved to, 1 on the next owned cell
    int releaseOn;
    bool moved, detail;
  } cases[] = {
      {"599 ms in place", 0, 0, 599, 0, true, false},
      {"9 px on both axes", 9, 9, 100, 0, true, false},
      {"12 px: scrolled", 0, 12, 100, 0, false, false},
      {"600 ms: the detail", 0, 0, 600, 0, false, true},
      {"15 px then 600 ms", 15, 0, 600, 0, false, false},
      {"released on another cell", 0, 0, 100, 1, false, false},
  };
  fourDecks();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reopen(rt::Value::object({{"deckId", 3}}), ownedCards(8));
    cardShow()->entered.clear();
    Ids owned = ownedIds();
    press(kOwnedX, ownedY(0));
    if (c.dx || c.dy) move(kOwnedX + c.dx, ownedY(0) + c.dy);
    advance(c.wait);
    EXPECT_EQ(cardShow()->entered.size(), c.detail ? 1u : 0u);
    if (c.releaseOn == 1)
      release(kOwnedX, ownedY(1));
    else
      release(kOwnedX + c.dx, ownedY(0) + c.dy);
    advance(600);
    EXPECT_EQ(view()->deckCardCount(), c.moved ? 2u : 1u);
    EXPECT_EQ(ownedIds().size(), c.moved ? owned.size() - 1 : owned.size());
    if (c.moved) {
      EXPECT_EQ(deckIds()[1], owned[0]);
    }
    if (c.detail) {
      ASSERT_EQ(cardShow()->entered.size(), 1u);
      auto card = cardShow()->entered[0].as<Card>();
      ASSERT_TRUE(card);
      EXPECT_EQ(card->get("cardorderid").toNumber(), owned[0]);
    }
    EXPECT_FALSE(view()->tapTimerRunning());
  }
  // The deck list: a card pressed and released on an empty slot moves nothing.
  reopen(rt::Value::object({{"deckId", 2}}), ownedCards(8));
  press(deckX(0), deckY(0));
  release(deckX(6), deckY(6));
  EXPECT_EQ(deckIds(), (Ids{3, 4, 5, 0, 0, 0, 0, 0}));
  advance(600);  // the long press of a finger gone elsewhere opens nothing
  EXPECT_TRUE(cardShow()->entered.empty());
  // An empty slot sends nothing: its press does not even start the long press.
  press(deckX(5), deckY(5));
  EXPECT_FALSE(view()->tapTimerRunning());
  release(deckX(5), deckY(5));
}

TEST_F(CardEditViewTest, MovesFillTheFirstEmptySlotAppendPastEightAndPadBackOut) {
  // Into the first empty slot.
  fourDecks();
  open(rt::Value::object({{"deckId", 3}}), ownedCards(24));
  tap(kOwnedX, ownedY(0));
  EXPECT_EQ(deckIds(), (Ids{6, 24, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(countText(), "2");
  EXPECT_EQ(view()->insertedCurDeckArray().size(), 1u);
  // The tenth card of a deck of nine is appended.
  holdDecks(rt::Value::array({deck(1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true)}));
  reopen(nullptr, ownedCards(24));
  tap(kOwnedX, ownedY(0));
  EXPECT_EQ(deckIds(), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 24}));
  // The 7th of 8 out: 7 cards and an empty slot, the count red; the card first in the owned list.
  holdDecks(rt::Value::array({deck(1, {1, 2, 3, 4, 5, 6, 7, 8}, true)}));
  reopen(nullptr, ownedCards(24));
  tap(deckX(6), deckY(6));
  EXPECT_EQ(deckIds(), (Ids{1, 2, 3, 4, 5, 6, 8, 0}));
  EXPECT_EQ(countText(), "7");
  EXPECT_EQ(countColor(), 0xFF0000u);
  EXPECT_EQ(ownedIds()[0], 7);
  EXPECT_EQ(ids(view()->notUsedCardArray())[0], 7);
  // A card out of a long deck scrolls to four places before it (index 9: index 5, row 1); one of the
  // first five to its own place (index 4: row 1).
  struct Scroll {
    unsigned shown;
    int out;
    double y;
  };
  for (const Scroll& c : {Scroll{8, 9, -210}, Scroll{4, 4, -210}}) {
    SCOPED_TRACE(c.out);
    std::vector<int> many;
    for (int i = 1; i <= 28; ++i) many.push_back(i);
    holdDecks(rt::Value::array({deck(1, many, true)}));
    reopen(nullptr, ownedCards(30));
    auto grid = view()->deckList()->scrollBox();
    grid->scrollToIndex(c.shown, 0, 0);
    advance(100);
    double top = grid->scrollTarget()->y();
    tap(deckX(c.out), deckY(c.out) + top);
    advance(600);
    EXPECT_EQ(view()->deckCardCount(), 27u);
    EXPECT_EQ(grid->scrollTarget()->y(), c.y);
  }
}

TEST_F(CardEditViewTest, UnderALevelSortTheMovedRecordIsACopyAndItsIdIsSaved) {
  fourDecks();
  ButtonService::inst()->cardEightUnlocked(false);
  open(rt::Value::object({{"deckId", 4}}), ownedCards(5));
  // Levels: order id i has level i % 3 + 1 in this list.
  for (const auto& v : view()->notUsedCardArray().items()) {
    auto c = v.as<UserCardData>();
    c->level(static_cast<double>(static_cast<int>(c->cardOrderId()) % 3 + 1));
  }
  view()->_onUserScrollListSelectHandler(rt::Value::object({{"type", 21}}));
  EXPECT_EQ(ownedIds(), (Ids{5, 2, 4, 1, 3}));
  tap(kOwnedX, ownedY(0));
  auto moved = view()->curDeck()->deckcontent()[0].as<UserCardData>();
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->cardOrderId(), 5);
  for (const auto& v : view()->usedArray().items()) EXPECT_NE(v.as<UserCardData>(), moved);
  tap(kOwnedX, ownedY(0));
  click(centreOf("save_btn").x, centreOf("save_btn").y);
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(saves()[0].msg), R"({"deckid":4,"deckcontent":[5,2]})");
}

TEST_F(CardEditViewTest, SavingAppliesTheRulesAndAsksBelowTheMinimum) {
  fourDecks();
  auto save = [&] { click(centreOf("save_btn").x, centreOf("save_btn").y); };
  // Ids in deck order, no markers (two cards at minimum 2).
  ButtonService::inst()->cardEightUnlocked(false);
  open(rt::Value::object({{"deckId", 1}}), ownedCards(8));
  save();
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(saves()[0].msg), R"({"deckid":1,"deckcontent":[1,2]})");
  EXPECT_TRUE(overlayUp());
  answer("main.deckHandler.setDeck", rt::Value::object({{"status", "fail"}}));
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(boxText(), text("CARDGROUD_SET_FAILURE"));
  dismiss();

  // Two cards of one type: refused, nothing sent.
  session->sent.clear();
  rt::Value sameType = rt::Value::array(
      {rt::Value::object({{"cardorderid", 1}, {"cardid", 5011}, {"level", 1}, {"awaken", 0}}),
       rt::Value::object({{"cardorderid", 2}, {"cardid", 5013}, {"level", 1}, {"awaken", 0}})});
  reopen(rt::Value::object({{"deckId", 1}}), sameType);
  save();
  EXPECT_TRUE(saves().empty());
  EXPECT_EQ(boxText(), text("CARD_EDIT_NOT_ALLOW_SAME_TYPE"));
  dismiss();

  // Five cards at minimum 8: the question; cancel sends nothing, confirm sends.
  ButtonService::inst()->cardEightUnlocked(true);
  holdDecks(rt::Value::array({deck(1, {1, 2, 3, 4, 5}, true)}));
  reopen(nullptr, ownedCards(8));
  save();
  EXPECT_EQ(boxText(), text("CARD_EDIT_WARN1", rt::Value::object({{"value1", 8}})));
  click(380, 404);  // cancel
  advance(1000);
  EXPECT_TRUE(saves().empty());
  save();
  EXPECT_EQ(boxText(), text("CARD_EDIT_WARN1", rt::Value::object({{"value1", 8}})));
  click(580, 404);  // confirm
  advance(1);
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(saves()[0].msg["deckcontent"]), "[1,2,3,4,5]");
  answer("main.deckHandler.setDeck", rt::Value::object({{"errcode", 0}, {"status", "fail"}}));
  dismiss();

  // An empty deck: the question, then [].
  session->sent.clear();
  fourDecks();
  reopen(rt::Value::object({{"deckId", 4}}), ownedCards(8));
  save();
  click(580, 404);
  advance(1);
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(saves()[0].msg), R"({"deckid":4,"deckcontent":[]})");
}

TEST_F(CardEditViewTest, ASavedDeckIsHeldAndTheEditorLeavesOtherRepliesKeepItOpen) {
  struct Case {
    const char* name;
    rt::Value reply;
    std::string box;
  } cases[] = {
      {"status OK", rt::Value::object({{"status", "OK"}}), "CARDGROUD_SET_FAILURE"},
      {"status 200", rt::Value::object({{"status", 200}}), "CARDGROUD_SET_FAILURE"},
      {"errcode", rt::Value::object({{"errcode", 500}, {"errmsg", "服务器忙"}}), "服务器忙"},
      {"connection lost", rt::Value::object({{"errcode", 202}}), "LOGIN_CONNECT_FAIL"},
  };
  ButtonService::inst()->cardEightUnlocked(false);
  fourDecks();
  const size_t depth = VUXDirector::o()->sceneStack().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session->sent.clear();
    reopen(rt::Value::object({{"deckId", 3}}), ownedCards(8));
    tap(kOwnedX, ownedY(0));
    click(centreOf("save_btn").x, centreOf("save_btn").y);
    ASSERT_EQ(saves().size(), 1u);
    answer("main.deckHandler.setDeck", c.reply);
    std::string expected = c.box.find('_') != std::string::npos ? text(c.box.c_str()) : c.box;
    EXPECT_EQ(boxText(), expected);
    dismiss();
    EXPECT_TRUE(module()->isEnter());
    EXPECT_EQ(deckIds(), (Ids{6, 8}));
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
  }
  // "ok": the reply's decks held, the editor left and its scene gone.
  session->sent.clear();
  reopen(rt::Value::object({{"deckId", 3}}), ownedCards(8));
  tap(kOwnedX, ownedY(0));
  click(centreOf("save_btn").x, centreOf("save_btn").y);
  answer("main.deckHandler.setDeck",
         rt::Value::object({{"status", "ok"}, {"alldecks", rt::Value::array({deck(1, {1, 2}), deck(3, {6, 8}, true)})}}));
  EXPECT_FALSE(module()->isEnter());
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  rt::Value held = CEngine::getData("CDataDeck");
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1].as<DeckData>()->deckcontent().size(), 2u);
  // An "ok" without decks keeps the decks held.
  reopen(rt::Value::object({{"deckId", 3}}), ownedCards(8));
  click(centreOf("save_btn").x, centreOf("save_btn").y);
  click(580, 404);
  advance(1);
  answer("main.deckHandler.setDeck", rt::Value::object({{"status", "ok"}, {"alldecks", "broken"}}));
  EXPECT_FALSE(module()->isEnter());
  EXPECT_EQ(CEngine::getData("CDataDeck").size(), 2u);
}

TEST_F(CardEditViewTest, SortChoicesMatchTheirCodeStrictly) {
  fourDecks();
  open(rt::Value::object({{"deckId", 4}}), ownedCards(5));
  view()->_onUserScrollListSelectHandler(rt::Value::object({{"type", 29}}));
  EXPECT_EQ(ownedIds(), (Ids{1, 2, 3, 4, 5}));  // power 101 to 105, low to high
  EXPECT_EQ(view()->selectSortUtil()->curSortType(), 29);
  for (const rt::Value& t : {rt::Value(28), rt::Value("11"), rt::Value(11.5)}) {
    view()->_onUserScrollListSelectHandler(rt::Value::object({{"type", t}}));
    EXPECT_EQ(ownedIds(), (Ids{1, 2, 3, 4, 5}));
  }
  view()->_onUserScrollListSelectHandler(rt::Value::object({{"type", 11}}));
  EXPECT_EQ(ownedIds(), (Ids{5, 4, 3, 2, 1}));
}

TEST_F(CardEditViewTest, TheFilterBarTogglesOnTheNextTurnAndOtherClicksHideIt) {
  fourDecks();
  open(rt::Value::object({{"deckId", 4}}), ownedCards(8));
  auto bar = view()->filterBar();
  fl::Point filter = centreOf("filter_btn");
  click(filter.x, filter.y);
  EXPECT_FALSE(bar->visible());
  advance(1);
  EXPECT_TRUE(bar->visible());
  EXPECT_EQ(bar->parent(), VUXDirector::o()->currentFlashScene()->aboveLayer().get());
  // A click elsewhere hides it.
  click(500, 300);
  EXPECT_FALSE(bar->visible());
  // Shown again, then the filter button hides it.
  click(filter.x, filter.y);
  advance(1);
  click(filter.x, filter.y);
  advance(1);
  EXPECT_FALSE(bar->visible());
  // The race button: the bar goes and the race menu opens, completed from the table once.
  click(filter.x, filter.y);
  advance(1);
  auto race = bar->getChild<fl::DisplayObjectContainer>("filterSelBar")->getChildByName("filterRaceBtn");
  auto r = race->getBounds(fl::Stage::main().get());
  click(r.x + r.width / 2, r.y + 10);
  EXPECT_FALSE(bar->visible());
  EXPECT_TRUE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector")->isEnter());
  size_t races = view()->menus().race.size();
  EXPECT_GT(races, 1u);
  CEngine::exitModule("CModuleScrollSelector");
  click(filter.x, filter.y);
  advance(1);
  click(r.x + r.width / 2, r.y + 10);
  EXPECT_EQ(view()->menus().race.size(), races);
  CEngine::exitModule("CModuleScrollSelector");
  // A rarity choice narrows the owned list and labels the button.
  view()->_onUserScrollListSelectHandler(view()->menus().rarity[5]);
  for (const auto& v : view()->cardSelList()->scrollBox()->dataProvider.items())
    EXPECT_EQ(v.as<UserCardData>()->rarity(), 5);
  EXPECT_EQ(ownedIds(), (Ids{4}));
}

TEST_F(CardEditViewTest, ASlotChoiceDropsUnsavedMovesAClosedMenuKeepsThem) {
  fourDecks();
  ButtonService::inst()->cardEightUnlocked(false);
  open(rt::Value::object({{"deckId", 1}}), ownedCards(8));
  tap(kOwnedX, ownedY(0));
  EXPECT_EQ(deckIds(), (Ids{1, 2, 8}));
  // The slot menu closed without a choice: the deck keeps the added card and saves it.
  fl::Point sw = centreOf("switch_cardgroup_btn");
  click(sw.x, sw.y);
  EXPECT_TRUE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector")->isEnter());
  CEngine::exitModule("CModuleScrollSelector");
  EXPECT_EQ(deckIds(), (Ids{1, 2, 8}));
  // Slot 2 chosen, then slot 1 again: the move is gone.
  const rt::Value& slots = view()->cardSwitchContentArr();
  auto choose = [&](int slot) {
    for (const auto& e : slots.items()) e.set("isSelected", e["deckId"].toNumber() == slot);
    view()->_onUserScrollListSelectHandler(slots[slot - 1]);
  };
  choose(2);
  EXPECT_EQ(deckIds(), (Ids{3, 4, 5}));
  EXPECT_EQ(view()->cardIndexMC()->currentFrame(), 2);
  EXPECT_EQ(ownedIds(), (Ids{8, 7, 6, 2, 1}));
  choose(1);
  EXPECT_EQ(deckIds(), (Ids{1, 2}));
  EXPECT_EQ(countText(), "2");
  EXPECT_TRUE(view()->insertedCurDeckArray().empty());
}

TEST_F(CardEditViewTest, NothingArmedFiresAfterTheScreenIsGone) {
  fourDecks();
  open(rt::Value::object({{"deckId", 4}}), ownedCards(8));
  fl::Point filter = centreOf("filter_btn");
  auto bar = view()->filterBar();
  click(filter.x, filter.y);
  press(kOwnedX, ownedY(0));
  CEngine::exitModule("CModuleCardEdit");
  advance(1000);
  EXPECT_TRUE(cardShow()->entered.empty());
  EXPECT_FALSE(bar->visible());
  EXPECT_FALSE(bar->parent());
  EXPECT_TRUE(uncaught.empty()) << (uncaught.empty() ? "" : uncaught[0]);
}

}  // namespace
