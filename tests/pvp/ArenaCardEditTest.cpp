// The arena deck editor over the sample card tables and the "arena.card.edit" art: the slots as cards
// move, the confirm rules, touches on the manual clock, the counters, the redraw, the entry, and the
// selection list's filters and sorts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PvpFixture.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "assets/JsonManager.h"
#include "common/QuestionBox.h"
#include "data/UserCardData.h"
#include "fl/Stage.h"
#include "kernel/CEventBus.h"
#include "pvp/ArenaCardEdit.h"
#include "pvp/CModuleArenaCardEdit.h"
#include "rt/Json.h"
#include "support/ContentTables.h"
#include "support/FixtureReads.h"

namespace {

// Tests read what the editor passes to these three modules through entries(), so each name must
// match the string the editor enters by.
PVP_STAND_IN(EditCardShowStandIn, "CModuleCardShow")
PVP_STAND_IN(EditDrawStandIn, "CModuleArenaDraw")
PVP_STAND_IN(EditSelectorStandIn, "CModuleScrollSelector")

using Ids = std::vector<double>;

// Serves both as the draft handed to the editor and as the expected save payload, so the two
// compare as the same JSON text.
rt::Value idList(const Ids& ids) {
  rt::Value out = rt::Value::array();
  for (double i : ids) out.push(i);
  return out;
}

// Fixture that drives the editor from outside: touches go in as bus events, server answers through
// the session, and results are read from the two data providers.
class ArenaCardEditTest : public PvpTest {
 protected:
  // The base set-up runs first because bundle and the module registry are used right after it. The
  // tables are loaded before CardDataManager is reset, so card data read during a test comes from
  // them.
  void SetUp() override {
    PvpTest::SetUp();
    bundle->copySample("card_edit.swf");
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental"}) loadContentTable(name);
    CardDataManager::_reset();
    install<CModuleArenaCardEdit>(CModuleArenaCardEdit::NAME);
    install<EditCardShowStandIn>("CModuleCardShow");
    install<EditDrawStandIn>("CModuleArenaDraw");
    install<EditSelectorStandIn>("CModuleScrollSelector");
    // ButtonService is shared between tests and one of them switches this flag on, so every test
    // starts from the locked state.
    ButtonService::inst()->cardEditUnlocked(false);
  }
  // A test may end with the editor still entered, or already left by a save or redraw, hence the
  // check. The exit comes before the base tear-down, while the engine is still up.
  void TearDown() override {
    if (entered(CModuleArenaCardEdit::NAME)) CEngine::exitModule(CModuleArenaCardEdit::NAME);
    CardDataManager::_reset();
    PvpTest::TearDown();
  }
  // Null until the state query has been answered with a usable record. Most helpers below
  // dereference it without a check, so call them after open().
  static std::shared_ptr<ArenaCardEdit> view() {
    auto m = module<CModuleArenaCardEdit>(CModuleArenaCardEdit::NAME);
    return m ? m->view() : nullptr;
  }
  // Enters the editor with the draft and answers its state query.
  void open(const Ids& draft, const rt::Value& state = rt::Value::object({{"type", 0}, {"reset", 100}})) {
    // Drops requests of earlier rounds, so the size check below counts this entry's query alone
    // and index 0 is the one to answer.
    session->sent.clear();
    CEngine::enterModule(CModuleArenaCardEdit::NAME, rt::Value::object({{"cardlist", idList(draft)}}));
    advance(10);
    // A failed ASSERT returns from open() and not from the test that called it, so the test body
    // would go on with no view.
    ASSERT_EQ(sentTo(CModuleArenaCardEdit::STATE_ROUTE).size(), 1u);
    session->reply(sentTo(CModuleArenaCardEdit::STATE_ROUTE)[0].id, state);
    advance(100);
    ASSERT_TRUE(view());
  }
  // An empty slot becomes 0, so positions are kept: a deck of seven cards gives eight numbers, the
  // last of them 0.
  static Ids ids(const rt::Value& records) {
    Ids out;
    for (const auto& v : records.items()) out.push_back(v.as<UserCardData>() ? v.as<UserCardData>()->cardId() : 0);
    return out;
  }
  // No bounds check: the index must be below the size of the shown selection list.
  static std::shared_ptr<UserCardData> selAt(size_t i) { return view()->cardSelDataProvider()[i].as<UserCardData>(); }
  // Null means an empty slot; an index past the last entry is not allowed.
  static std::shared_ptr<UserCardData> deckAt(size_t i) { return view()->deckDataProvider()[i].as<UserCardData>(); }
  // Searches the list as currently filtered and sorted, and returns the first match. With two
  // copies of a card that is the upper one; null means no shown record has the id.
  static std::shared_ptr<UserCardData> selCard(double id) {
    for (const auto& v : view()->cardSelDataProvider().items())
      if (auto r = v.as<UserCardData>(); r && r->cardId() == id) return r;
    return nullptr;
  }
  // Sends the event on the shared bus, so no list cell has to be laid out or hit. itemDown and
  // itemUp are opposites: one call is either the press or the release. The pointer position is not
  // part of the event; tests set it on the stage.
  static void touch(const char* event, bool down, const std::shared_ptr<UserCardData>& record) {
    CEventBus::sharedBus()->dispatchEventWith(
        event, false,
        rt::Value::object({{"itemDown", down}, {"itemUp", !down}, {"userCard", rt::Value(record)}}));
  }
  // A still finger on a record: down and up at once.
  static void tapSel(const std::shared_ptr<UserCardData>& r) {
    touch("KUserCardItemSelect", true, r);
    touch("KUserCardItemSelect", false, r);
  }
  static void tapDeck(const std::shared_ptr<UserCardData>& r) {
    touch("KUserDeckItemSelect", true, r);
    touch("KUserDeckItemSelect", false, r);
  }
  // Dispatches the click directly on the named child, without any hit test, so a covered button
  // would react as well. A missing child fails with its name and ends this helper alone.
  static void pressButton(const char* name) {
    auto b = view()->movieClip()->getChild<fl::InteractiveObject>(name);
    ASSERT_TRUE(b) << name;
    b->dispatchEvent(*std::make_shared<fl::MouseEvent>(fl::MouseEvent::CLICK, true));
  }
  // Counts the entries that hold no card record. It differs from size() minus eight, since the
  // deck can hold more than eight cards.
  static size_t empties() {
    size_t n = 0;
    for (const auto& v : view()->deckDataProvider().items())
      if (!v.as<UserCardData>()) ++n;
    return n;
  }
};

// levels: 10011 1, 10012 2, 10013 3, 10021 1, 10022 2, 10023 3, 10031 1, 10032 2, 10033 3, 10104 4, 10105 5,
// 10125 5 (races 1, 1, 1, 2, 2, 2, 3, 3, 3, 1, 1, 3).
const Ids kDraft{10011, 10012, 10013, 10021, 10022, 10023, 10031, 10032, 10033, 10104, 10105, 10125};

// The deck list is padded to eight entries but not capped there: below eight cards the rest are
// empty slots, above eight it has one entry for each card.
TEST_F(ArenaCardEditTest, TheDeckKeepsEightSlotsWhateverMovesInOrOut) {
  open(kDraft);
  EXPECT_EQ(view()->deckDataProvider().size(), 8u);
  EXPECT_EQ(empties(), 8u);
  EXPECT_EQ(view()->countText()->text(), "0");
  EXPECT_EQ(view()->levelText()->text(), "0 / 28");
  // Twelve in: twelve entries, none empty.
  while (view()->cardSelDataProvider().size() > 0) tapSel(selAt(0));
  // All twelve draft cards fit in, although a deck of that size cannot be saved.
  EXPECT_EQ(view()->deckDataProvider().size(), 12u);
  EXPECT_EQ(empties(), 0u);
  EXPECT_EQ(view()->cardlistSelect().size(), 0u);
  // Back one: eleven; back to seven: eight entries, the last empty.
  tapDeck(deckAt(11));
  // From twelve cards, one going back removes its entry outright, because eleven are still more
  // than the eight slots.
  EXPECT_EQ(view()->deckDataProvider().size(), 11u);
  while (view()->deckCardCount() > 7) tapDeck(deckAt(0));
  // At seven cards the padding sets in: seven records and one empty slot, with the gap at the end
  // and not where the card was taken out.
  EXPECT_EQ(view()->deckDataProvider().size(), 8u);
  EXPECT_EQ(empties(), 1u);
  EXPECT_FALSE(deckAt(7));
  // Cards are moved and not copied: 5 in the selection and 7 in the deck still make the 12 of the
  // draft.
  EXPECT_EQ(view()->cardSelDataProvider().size() + view()->deckCardCount(), 12u);
  // A tap on an empty slot changes nothing.
  CEventBus::sharedBus()->dispatchEventWith(
      "KUserDeckItemSelect", false,
      rt::Value::object({{"itemDown", true}, {"itemUp", false}, {"userCard", view()->deckDataProvider()[7]}}));
  CEventBus::sharedBus()->dispatchEventWith(
      "KUserDeckItemSelect", false,
      rt::Value::object({{"itemDown", false}, {"itemUp", true}, {"userCard", view()->deckDataProvider()[7]}}));
  EXPECT_EQ(view()->deckCardCount(), 7u);
  // Reset: the deck's cards lead the selection list, the last first; eight empty slots.
  const Ids deck = ids(view()->deckDataProvider());
  pressButton("resetBtn");
  EXPECT_EQ(view()->deckCardCount(), 0u);
  EXPECT_EQ(empties(), 8u);
  EXPECT_EQ(view()->deckDataProvider().size(), 8u);
  const Ids selection = ids(view()->cardSelDataProvider());
  Ids lead(selection.begin(), selection.begin() + 7);
  // rbegin() + 1 skips that trailing 0. A deck of a, b, c, d, e, f, g must therefore lead the
  // selection as g, f, e, d, c, b, a.
  EXPECT_EQ(lead, Ids(deck.rbegin() + 1, deck.rend()));
  EXPECT_EQ(view()->countText()->text(), "0");
  EXPECT_EQ(view()->levelText()->text(), "0 / 28");
}

// Records are told apart by identity and not by card id. Matching by id would take both copies
// out, or bring the wrong one back.
TEST_F(ArenaCardEditTest, TwoCopiesOfOneCardMoveApart) {
  open({10011, 10011, 10012});
  auto first = selCard(10011);
  tapSel(first);
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10011, 10012}));
  EXPECT_EQ(deckAt(0), first);
  // The id is still found, but it now belongs to the copy that stayed behind.
  EXPECT_NE(selCard(10011), first);
  // The moved-back copy shows first, whatever the order.
  tapDeck(first);
  // Compares the pointer, since both copies have the same id and the id list below could not show
  // which one leads.
  EXPECT_EQ(selAt(0), first);
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10011, 10011, 10012}));
}

// Each case builds a deck by taps and presses confirm. The level sum is compared with 28 first,
// then the card count with eight, and a request goes out only when both pass.
TEST_F(ArenaCardEditTest, ConfirmChecksTheLevelSumThenTheSizeThenSaves) {
  struct Case {
    Ids deck;
    const char* message;  // null: the deck is sent
  };
  // Levels: 10175 5, 10174 4 (and kDraft's).
  const Case cases[] = {
      {{10175, 10105, 10125, 10174, 10104, 10033, 10011, 10021}, nullptr},                // 8 cards, 28
      {{10175, 10105, 10125, 10174, 10104, 10033, 10012, 10021}, "CARD_EDIT_OVER_COST"},  // 29
      {{10175, 10105, 10125, 10174, 10104, 10033, 10023}, "CARD_EDIT_OVER_COST"},         // 7 cards, 29
      {{10011, 10012, 10013, 10021, 10022, 10023, 10031}, "CARD_EDIT_WARN2"},             // 7 cards
      {{}, "CARD_EDIT_WARN2"}};
  // The twelve cards alone have too few high levels for these sums, so the two extra cards are
  // drafted as well.
  Ids draft = kDraft;
  draft.push_back(10174);
  draft.push_back(10175);
  // Traces of the sums: 5+5+5+4+4+3+1+1 = 28 passes, and swapping a level 1 card for a level 2 one
  // gives 29. The third deck breaks both rules, 5+5+5+4+4+3+3 = 29 with seven cards, and its
  // message shows which check comes first.
  for (const Case& c : cases) {
    open(draft);
    for (double id : c.deck) tapSel(selCard(id));
    // Boxes left by an earlier case are closed, so they do not lie over this one.
    for (auto& box : boxesOpen()) box->close();
    // open() leaves its state query in the list; clearing it here means that what follows was
    // caused by the confirm button.
    session->sent.clear();
    pressButton("confirmBtn");
    if (c.message) {
      // CARD_EDIT_WARN2 has a placeholder for the required card count, so its text is built with
      // 8; the other message is used as it is.
      std::string expected = c.message == std::string("CARD_EDIT_WARN2")
                                 ? text("CARD_EDIT_WARN2", rt::Value::object({{"value1", 8}}))
                                 : text(c.message);
      ASSERT_FALSE(boxes().empty()) << c.message;
      EXPECT_EQ(boxes().back(), expected);
      EXPECT_TRUE(sentTo(ArenaCardEdit::SAVE_ROUTE).empty());
    } else {
      ASSERT_EQ(sentTo(ArenaCardEdit::SAVE_ROUTE).size(), 1u);
      // The deck is sent as card ids in the order they were tapped in, not in the order of the
      // selection list.
      EXPECT_EQ(rt::JSON::stringify(sentTo(ArenaCardEdit::SAVE_ROUTE)[0].msg.get("cardlist")),
                rt::JSON::stringify(idList(c.deck)));
      // A refused save keeps the editor; an accepted one leaves it.
      session->reply(sentTo(ArenaCardEdit::SAVE_ROUTE)[0].id, rt::Value::object({{"status", 500}}));
      EXPECT_EQ(boxes().back(), "发送错误");
      EXPECT_TRUE(entered(CModuleArenaCardEdit::NAME));
      pressButton("confirmBtn");
      session->reply(sentTo(ArenaCardEdit::SAVE_ROUTE)[1].id, rt::Value::object({{"status", 200}}));
      EXPECT_FALSE(entered(CModuleArenaCardEdit::NAME));
    }
    // The refused cases leave the editor entered; it has to go before the next case opens it with
    // an empty deck.
    if (entered(CModuleArenaCardEdit::NAME)) CEngine::exitModule(CModuleArenaCardEdit::NAME);
    advance(10);
  }
}

// The press starts a clock and notes the pointer. What happens by the release depends on the
// distance on each axis and on the time held.
TEST_F(ArenaCardEditTest, OnlyAStillShortTouchMovesAndAHoldShowsTheCard) {
  open(kDraft);
  auto stage = fl::Stage::main();
  struct Case {
    const char* what;
    double dx, dy, holdMs;
    bool moves, shows;
  };
  // The distance limit is 10 on either axis by itself: 9.9 on both still counts as still, although
  // the diagonal is about 14, while exactly 10 on one axis does not. A hold of 600 ms shows the
  // card and then does not move it.
  const Case cases[] = {{"a tap", 0, 0, 0, true, false},
                        {"a move of 9.9 on both axes", 9.9, -9.9, 0, true, false},
                        {"a move of 10 across", 10, 0, 0, false, false},
                        {"a move of 10 down", 0, -10, 0, false, false},
                        {"a 600 ms hold", 0, 0, 600, false, true},
                        {"a hold that scrolled", 0, 12, 600, false, false}};
  for (const Case& c : cases) {
    const size_t deckBefore = view()->deckCardCount();
    const size_t showsBefore = entries("CModuleCardShow").size();
    auto r = selAt(0);
    // Each case starts from the same point before the press, so dx and dy are the whole travel the
    // editor sees.
    stage->mouseMove(300, 300);
    touch("KUserCardItemSelect", true, r);
    stage->mouseMove(300 + c.dx, 300 + c.dy);
    // Time passes on the manual clock after the move, so in the last case the finger has already
    // scrolled when the hold would come due.
    if (c.holdMs > 0) advance(c.holdMs);
    touch("KUserCardItemSelect", false, r);
    EXPECT_EQ(view()->deckCardCount(), deckBefore + (c.moves ? 1 : 0)) << c.what;
    EXPECT_EQ(entries("CModuleCardShow").size(), showsBefore + (c.shows ? 1 : 0)) << c.what;
  }
  ASSERT_FALSE(entries("CModuleCardShow").empty());
  // The show module gets the Card itself and not the user's record that was touched.
  EXPECT_TRUE(entries("CModuleCardShow").back().as<Card>());
  // A release on another record than the pressed one moves nothing.
  stage->mouseMove(300, 300);
  touch("KUserCardItemSelect", true, selAt(0));
  touch("KUserCardItemSelect", false, selAt(1));
  // Still the two cards that the first two cases moved; the mismatched pair added none.
  EXPECT_EQ(view()->deckCardCount(), 2u);
}

// The count is red only when editing is unlocked and the deck has fewer than eight cards. The
// level sum turns red above 28 in both states.
TEST_F(ArenaCardEditTest, TheCountersColour) {
  for (bool unlocked : {false, true}) {
    // Set before the editor opens, so that it holds from the first count drawn.
    ButtonService::inst()->cardEditUnlocked(unlocked);
    // The levels are 5, 5, 4, 3, 3, 3, 2, 1, 1 and 2, which add up to 29, one over the limit.
    open({10105, 10125, 10104, 10033, 10013, 10023, 10012, 10021, 10011, 10032});
    for (int i = 0; i < 7; ++i) tapSel(selAt(0));
    EXPECT_EQ(view()->countText()->text(), "7");
    EXPECT_EQ(view()->countText()->textColor(), unlocked ? 0xFF0000u : 0xFFFFFFu);
    tapSel(selAt(0));
    // The eighth card completes the deck and the count is white in both rounds.
    EXPECT_EQ(view()->countText()->textColor(), 0xFFFFFFu);
    while (view()->cardSelDataProvider().size() > 0) tapSel(selAt(0));
    // 29 / 28: the sum red, the rest white.
    EXPECT_EQ(view()->levelText()->text(), "29 / 28");
    // Characters 0 and 1 are the "29"; the range from 2 up to 7 is " / 28". The two are formatted
    // separately within one text field.
    EXPECT_EQ(view()->levelText()->getTextFormat(0, 2).color, 0xFF0000u);
    EXPECT_EQ(view()->levelText()->getTextFormat(2, 7).color, 0xFFFFFFu);
    CEngine::exitModule(CModuleArenaCardEdit::NAME);
    advance(10);
  }
}

// The whole path of a redraw: question, confirm, one request, success box, and the draw module,
// which finally closes the editor through the callback it was given.
TEST_F(ArenaCardEditTest, ARedrawIsAskedPaidOnceAndHandsOverToANewDraft) {
  struct Case {
    double type;
    const char* currency;
  };
  // Type 0 pays with coins; types 1 and 2 both pay with diamonds and count as elite for the new
  // draft.
  for (const Case& c : {Case{0, "COMMON_COIN"}, Case{1, "COMMON_DIAMAND"}, Case{2, "COMMON_DIAMAND"}}) {
    open(kDraft, rt::Value::object({{"type", c.type}, {"reset", 100}}));
    pressButton("redrawBtn");
    // Gathers the questions in child order, so back() is the topmost and newest. It is called anew
    // each time, as a second press adds another question.
    auto questions = [] {
      std::vector<std::shared_ptr<QuestionBox>> out;
      auto layer = VFlashRootNode::o()->aboveLayer();
      for (int i = 0; i < layer->numChildren(); ++i)
        if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) out.push_back(q);
      return out;
    };
    ASSERT_FALSE(questions().empty());
    auto q = questions().back();
    EXPECT_EQ(q->content()->getChild<fl::TextField>("msg")->text(),
              text("ARENA_REDRAW_HINT", rt::Value::object({{"value1", 100}, {"value2", text(c.currency)}})));
    tap(q->content()->getChild<fl::DisplayObject>("confirmBtn"));
    // A second press while the first is out sends nothing more.
    pressButton("redrawBtn");
    // The question may open again; it is the confirm that must not send while a request is
    // pending.
    tap(questions().back()->content()->getChild<fl::DisplayObject>("confirmBtn"));
    ASSERT_EQ(sentTo(ArenaCardEdit::REDRAW_ROUTE).size(), 1u);
    EXPECT_TRUE(view()->redrawPending());
    session->reply(sentTo(ArenaCardEdit::REDRAW_ROUTE)[0].id, rt::Value::object({{"status", 200}}));
    ASSERT_FALSE(boxesOpen().empty());
    EXPECT_EQ(boxes().back(), "重置成功！");
    // Entries add up over the rounds of this loop, so the check compares with the count before
    // closing instead of with 1.
    const size_t draws = entries("CModuleArenaDraw").size();
    // Closing the success box is what enters the draw module; the reply alone only opens the box.
    boxesOpen().back()->close();
    ASSERT_EQ(entries("CModuleArenaDraw").size(), draws + 1);
    const rt::Value params = entries("CModuleArenaDraw").back();
    EXPECT_EQ(params.get("elite").truthy(), c.type != 0);
    ASSERT_TRUE(params.get("enterCallback").isFunction());
    params.get("enterCallback").call();
    EXPECT_FALSE(entered(CModuleArenaCardEdit::NAME));
    for (auto& box : boxesOpen()) box->close();
    // Questions stay on the layer after the run, and a leftover would be found by the next round's
    // search.
    for (auto& qb : questions()) qb->removeFromParent(true);
    advance(10);
  }
  // A refused redraw keeps the editor and says so.
  open(kDraft);
  pressButton("redrawBtn");
  auto layer = VFlashRootNode::o()->aboveLayer();
  std::shared_ptr<QuestionBox> q;
  // Keeps overwriting q, so it ends up with the topmost question.
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto b = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) q = b;
  ASSERT_TRUE(q);
  tap(q->content()->getChild<fl::DisplayObject>("confirmBtn"));
  // The editor answers code 2002 with the general error text.
  session->reply(sentTo(ArenaCardEdit::REDRAW_ROUTE).back().id, rt::Value::object({{"errcode", 2002}}));
  EXPECT_EQ(boxes().back(), "发生错误！");
  // The pending flag must drop on a refusal too, or the confirm would stay blocked as it is while
  // a request is out.
  EXPECT_FALSE(view()->redrawPending());
  EXPECT_TRUE(entered(CModuleArenaCardEdit::NAME));
}

TEST_F(ArenaCardEditTest, AFailedStateShowsNothingAndTheCallbackWaitsForTheScreen) {
  // Shared by all the entries below, so the final 1 also proves that no failed state called back
  // late.
  int calls = 0;
  rt::Value callback = rt::Value::function([&](const rt::ValueList&) {
    ++calls;
    return rt::Value();
  });
  // A refusal, or a state without the run's kind and redraw price (none, or of the wrong type).
  for (const rt::Value& reply : {rt::Value::object({{"errcode", 0}}), rt::Value::object({{"errcode", 500}}),
                                 rt::Value::object(), rt::Value::object({{"type", "x0"}, {"reset", "x100"}})}) {
    SCOPED_TRACE(rt::JSON::stringify(reply));
    session->sent.clear();
    // Noted before entering: a failed entry must leave the same scene running, not an empty
    // editor.
    auto running = VUXDirector::o()->runningScene();
    // From the second round on the module is still entered, so this also covers entering it again
    // after a failure. Its query is sent afresh each time.
    CEngine::enterModule(CModuleArenaCardEdit::NAME,
                         rt::Value::object({{"cardlist", idList(kDraft)}, {"enterCallback", callback}}));
    advance(10);
    session->reply(sentTo(CModuleArenaCardEdit::STATE_ROUTE)[0].id, reply);
    advance(100);
    EXPECT_FALSE(view());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(VUXDirector::o()->runningScene(), running);
    EXPECT_TRUE(entered(CModuleArenaCardEdit::NAME));
    // The player is told.
    EXPECT_EQ(fixture::openBoxTexts(), std::vector<std::string>{"未知错误"});
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Runs from the last child down, so a box that leaves the layer on closing does not shift the
    // ones still to visit. With the boxes gone, the next round can expect exactly one text.
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->close();
  }
  session->sent.clear();
  // No cardlist is given here: a missing draft opens an editor with an empty selection instead of
  // failing.
  CEngine::enterModule(CModuleArenaCardEdit::NAME, rt::Value::object({{"enterCallback", callback}}));
  advance(10);
  session->reply(sentTo(CModuleArenaCardEdit::STATE_ROUTE)[0].id, rt::Value::object({{"type", 0}, {"reset", 1}}));
  advance(100);
  ASSERT_TRUE(view());
  // Called once, and only after the view exists, so the caller can close its own screen without a
  // gap.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(view()->cardSelDataProvider().size(), 0u);
}

TEST_F(ArenaCardEditTest, FiltersCombineAndRaceCountsLeadTheRememberedSort) {
  // Races: 1 has five cards (10011, 10012, 10013, 10104, 10105), 3 four, 2 three.
  open(kDraft);
  // First order: race count high to low, race low to high, rarity high to low.
  EXPECT_EQ(ids(view()->cardSelDataProvider()),
            (Ids{10104, 10105, 10011, 10012, 10013, 10031, 10032, 10033, 10125, 10021, 10022, 10023}));
  // Finds a filter entry by its value, as the selector would hand it back. An unknown value gives
  // undefined.
  auto entryOf = [&](int type, double value) {
    for (const auto& e : view()->filterContent(type).items())
      if (e.get("value").toNumber() == value) return e;
    return rt::Value();
  };
  EXPECT_EQ(view()->filterContent(1).size(), 6u);
  EXPECT_EQ(view()->sortContent().size(), 8u);
  EXPECT_EQ(view()->sortContent()[7].get("type").toNumber(), 29);
  // Race 1 and level 3; then race cleared: level 3 stays.
  view()->_onFilterListChanged(entryOf(0, 1));
  view()->_onFilterListChanged(entryOf(1, 3));
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10013}));
  // Value 0 switches that one filter off.
  view()->_onFilterListChanged(entryOf(0, 0));
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10013, 10023, 10033}));
  // The index is the filter type: race off, level 3, the other two off.
  EXPECT_EQ((std::array<double, 4>{0, 3, 0, 0}), view()->prevFilterStatus());
  view()->_onFilterListChanged(entryOf(1, 0));
  // A level sort low to high: the whole list by level, then card type, without the race grouping.
  view()->_onSortListChanged(rt::Value::object({{"type", 22}}));
  EXPECT_EQ(ids(view()->cardSelDataProvider()),
            (Ids{10011, 10021, 10031, 10012, 10022, 10032, 10013, 10023, 10033, 10104, 10105, 10125}));
  // The next filter change puts the race counts first, the level after them.
  view()->_onFilterListChanged(entryOf(3, 0));
  EXPECT_EQ(ids(view()->cardSelDataProvider()),
            (Ids{10011, 10012, 10013, 10104, 10105, 10031, 10032, 10033, 10125, 10021, 10022, 10023}));
  // A card moved back shows first whatever the filters; the next filter change places it.
  view()->_onFilterListChanged(entryOf(0, 3));
  tapSel(selCard(10031));
  view()->_onFilterListChanged(entryOf(0, 2));
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10021, 10022, 10023}));
  // 10031 is of race 3 while the filter shows race 2, yet it leads the list until the next change
  // applies the filter to it.
  tapDeck(deckAt(0));
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10031, 10021, 10022, 10023}));
  view()->_onFilterListChanged(entryOf(1, 0));
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10021, 10022, 10023}));
}

// Sort values are compared as strings, so "12" comes before "5" and "5" before "9". Anyone
// changing this to numbers changes the order players see.
TEST_F(ArenaCardEditTest, SortsCompareFieldValuesAsText) {
  // Three cards whose power reads 9, 5 and 12.
  rt::Value table = JsonManager::o()->getJson("cardbase", true);
  for (const auto& row : table.items()) {
    const double id = row.get("cardid").toNumber();
    if (id == 10011) row.set("power", 9);
    if (id == 10012) row.set("power", 5);
    if (id == 10013) row.set("power", 12);
  }
  // The changed table is put back under its name and the manager reset, so that the cards are read
  // again with the new powers.
  CEngine::assetManager()->addObject("cardbase", table);
  CardDataManager::_reset();
  // The draft order matches neither expected result, so each sort has to do real work.
  open({10012, 10013, 10011});
  view()->_onSortListChanged(rt::Value::object({{"type", 27}}));
  // Type 27 runs from high to low: "9", "5", "12". By number it would be 12, 9, 5.
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10011, 10012, 10013}));
  view()->_onSortListChanged(rt::Value::object({{"type", 29}}));
  // Type 29 is the same comparison from low to high, which puts 12 first.
  EXPECT_EQ(ids(view()->cardSelDataProvider()), (Ids{10013, 10012, 10011}));
}

// The catcher takes clicks beside the open bar. The two must change together, or an invisible
// catcher would go on taking clicks, or the bar would stay open.
TEST_F(ArenaCardEditTest, TheFilterBarAndItsCatcherShowTogether) {
  open(kDraft);
  EXPECT_FALSE(view()->filterBar()->visible());
  pressButton("filter_btn");
  EXPECT_TRUE(view()->filterBar()->visible());
  EXPECT_TRUE(view()->clickCatcher()->visible());
  view()->clickCatcher()->dispatchEvent(*std::make_shared<fl::MouseEvent>(fl::MouseEvent::CLICK, true));
  EXPECT_FALSE(view()->filterBar()->visible());
  EXPECT_FALSE(view()->clickCatcher()->visible());
  pressButton("filter_btn");
  // The filter buttons and their captions sit in an inner clip of the bar, so they are looked up
  // there.
  auto bar = view()->filterBar()->getChild<fl::DisplayObjectContainer>("filterSelBar");
  ASSERT_TRUE(bar);
  bar->getChild<fl::InteractiveObject>("filterRaceBtn")
      ->dispatchEvent(*std::make_shared<fl::MouseEvent>(fl::MouseEvent::CLICK, true));
  EXPECT_FALSE(view()->filterBar()->visible());
  EXPECT_FALSE(view()->clickCatcher()->visible());
  ASSERT_EQ(entries("CModuleScrollSelector").size(), 1u);
  // The selector gets the editor's own list and not a copy, so the entry it returns is one the
  // editor already knows.
  EXPECT_TRUE(entries("CModuleScrollSelector")[0].get("data").sameReference(view()->filterContent(0)));
  // The selector's answer filters and shows the caption.
  rt::Value race3 = view()->filterContent(0)[3];
  // Plays the selector's part: it hands back the chosen entry, and the editor takes both caption
  // and filter value from it.
  entries("CModuleScrollSelector")[0].get("callback").call({race3});
  EXPECT_EQ(bar->getChild<fl::TextField>("filterRaceBtnText")->text(), race3.get("text").toString());
  EXPECT_EQ(view()->prevFilterStatus()[0], race3.get("value").toNumber());
}

}  // namespace
