// The deck editor module: its parameters, the three arrivals in any order, failed loads.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "CardEditFixture.h"
#include "kernel/CEventBus.h"
#include "common/MessageBox.h"

namespace {

// Runs the module through entry, loading and leaving, with the test deciding when each server
// reply comes. An entry sends a card request and a deck request and also needs the editor's art;
// the screen is built once these are there, and a failed reply leaves the module entered without a
// screen. The scene stack's depth, taken before entry, shows whether leaving pops exactly what was
// pushed.
class CardEditModuleTest : public CardEditTest {
 protected:
  // Deck 1 is the default and deck 2 is not, so the slot shown tells a requested deck from the
  // fallback. holdDecks() also sets the reply that open() gives.
  void SetUp() override {
    CardEditTest::SetUp();
    holdDecks(rt::Value::array({deck(1, {1}, true), deck(2, {2})}));
  }
  rt::Value cardsReply() const { return rt::Value::object({{"allcards", ownedCards(4)}}); }
  // Counts open boxes only, since a closed one may still be a child of the layer.
  static size_t topBoxes() {
    size_t n = 0;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) ++n;
    return n;
  }
};

// Null parameters read as deck id 0, while an object without the key reads as NaN; both end on
// deck 1. NaN equals nothing, itself included, so that case is checked with isnan.
TEST_F(CardEditModuleTest, TheParametersNameTheSlot) {
  struct Case {
    rt::Value params;
    double deckId;
    double slot;
  } cases[] = {{rt::Value::object({{"deckId", 2}}), 2, 2}, {nullptr, 0, 1}, {rt::Value::object(), NAN, 1}};
  for (const auto& c : cases) {
    if (module()->isEnter()) CEngine::exitModule("CModuleCardEdit");
    open(c.params, ownedCards(4));
    if (std::isnan(c.deckId))
      EXPECT_TRUE(std::isnan(module()->deckId()));
    else
      EXPECT_EQ(module()->deckId(), c.deckId);
    EXPECT_EQ(view()->curDeck()->deckId(), c.slot);
  }
}

TEST_F(CardEditModuleTest, EnteredAgainTheLastViewsListenersAndSceneGo) {
  auto* bus = CEventBus::sharedBus();
  const size_t depth = VUXDirector::o()->sceneStack().size();
  // Once, then twice with no leave between: after the leave the bus holds no listener of the screen's.
  for (int entries : {1, 2}) {
    SCOPED_TRACE(entries);
    for (int i = 0; i < entries; ++i) open(rt::Value::object({{"deckId", 2}}), ownedCards(4));
    // Holds after two entries as well: the second must replace the first one's scene, or the depth
    // would be two more.
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
    EXPECT_TRUE(bus->hasEventListener(CardEditSelectUnit::EVENT));
    CEngine::exitModule("CModuleCardEdit");
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    // The bus is shared, so a listener left by the first of two views would still show here after
    // the single leave.
    EXPECT_FALSE(bus->hasEventListener(CardEditSelectUnit::EVENT));
    EXPECT_FALSE(bus->hasEventListener(CardEditDeckUnit::EVENT));
  }
}

TEST_F(CardEditModuleTest, TheScreenIsBuiltOnceWhenTheLastOfTheThreeArrives) {
  const size_t depth = VUXDirector::o()->sceneStack().size();
  std::array<std::string, 3> order = {"art", "cards", "decks"};
  int runs = 0;
  // The names start in sorted order, which next_permutation needs to go through all 3! = 6 orders
  // before it returns false.
  do {
    SCOPED_TRACE(order[0] + " " + order[1] + " " + order[2]);
    ++runs;
    if (module()->isEnter()) CEngine::exitModule("CModuleCardEdit");
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    // Unloads the editor's own art, so that this entry has to wait for it; otherwise "art" would
    // not be an arrival at all.
    loadArt(false);
    session->sent.clear();
    CEngine::enterModule("CModuleCardEdit", rt::Value::object({{"deckId", 1}}));
    EXPECT_EQ(sentTo(CModuleCardEdit::CARDS_ROUTE).size(), 1u);
    EXPECT_EQ(sentTo(CModuleCardEdit::DECKS_ROUTE).size(), 1u);
    // Before each arrival, the last included, the overlay must still be up and no view built. The
    // loop advances time only at the "art" turn.
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_TRUE(overlayUp());
      EXPECT_FALSE(view());
      if (order[i] == "art")
        advance(10);
      else if (order[i] == "cards")
        answer(CModuleCardEdit::CARDS_ROUTE, cardsReply());
      else
        answer(CModuleCardEdit::DECKS_ROUTE, decksReply);
    }
    advance(10);
    EXPECT_FALSE(overlayUp());
    ASSERT_TRUE(view());
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
    EXPECT_EQ(ids(view()->usedArray()).size(), 4u);
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(runs, 6);
  // Leaving pops the editor's scene and lets the screen go.
  CEngine::exitModule("CModuleCardEdit");
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
  EXPECT_FALSE(view());
}

// Each case fails one request, then answers the other. A server message is shown as it stands,
// code 203 shows a text from the language table, and a card reply whose list is missing or is no
// array counts as a failure too.
TEST_F(CardEditModuleTest, AFailedLoadShowsTheReasonBuildsNothingAndLeavingKeepsTheCallersScene) {
  const size_t depth = VUXDirector::o()->sceneStack().size();
  struct Case {
    const char* failing;
    rt::Value reply;
    std::string box;
  } cases[] = {
      {CModuleCardEdit::DECKS_ROUTE, rt::Value::object({{"errcode", 500}, {"errmsg", "卡组读取失败"}}),
       "卡组读取失败"},
      {CModuleCardEdit::CARDS_ROUTE, rt::Value::object({{"errcode", 203}}), "LOGIN_CONNECT_FAIL"},
      // A card reply without its list is no answer: no editor that could save a deck without its cards.
      {CModuleCardEdit::CARDS_ROUTE, rt::Value::object(), "未知错误"},
      {CModuleCardEdit::CARDS_ROUTE, rt::Value::object({{"allcards", 7}, {"cardcap", "x200"}}),
       "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    session->sent.clear();
    CEngine::enterModule("CModuleCardEdit", rt::Value::object({{"deckId", 1}}));
    answer(c.failing, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(topBoxes(), 1u);
    // The other reply still comes: nothing is built for this entry.
    bool decksFailed = std::string(c.failing) == CModuleCardEdit::DECKS_ROUTE;
    answer(decksFailed ? CModuleCardEdit::CARDS_ROUTE : CModuleCardEdit::DECKS_ROUTE,
           decksFailed ? cardsReply() : decksReply);
    advance(10);
    EXPECT_FALSE(view());
    // The module stays entered without a scene of its own, so the leave below must not pop the
    // caller's.
    EXPECT_TRUE(module()->isEnter());
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
    std::string expected = c.box == "LOGIN_CONNECT_FAIL" ? CToolLanguage::o()->getLanguageString(c.box) : c.box;
    bool shown = false;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Looks for the text in the open boxes of the layer; a box without a "msg" field is passed
    // over.
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) shown = shown || t->text() == expected;
    EXPECT_TRUE(shown);
    // The next case expects exactly one open box, so this one has to be gone by then.
    click(30, 30);
    // Leaving pops nothing: the caller's scene stays.
    CEngine::exitModule("CModuleCardEdit");
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
  }
  // The next entry loads again and builds the screen.
  open(rt::Value::object({{"deckId", 1}}), ownedCards(4));
  EXPECT_TRUE(view());
}

}  // namespace
