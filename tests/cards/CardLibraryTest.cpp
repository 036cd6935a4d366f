// The card library: its module's arrivals, failures and capacity warning; the count, capacity label,
// expansion and close check; the rows; sell mode.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CardScreensFixture.h"
#include "common/RewardBoxItem.h"
#include "data/CAccountInfo.h"
#include "data/CardDataManager.h"
#include "kernel/CEventBus.h"
#include "fl/TextField.h"

namespace {

// Fixture of the library tests. It adds one user and two decks to the shared set-up, and the
// expected coin, level and skipped cards below are worked out from those values, so a change here
// shifts numbers in many tests.
class CardLibraryTest : public CardScreensTest {
 protected:
  void SetUp() override {
    CardScreensTest::SetUp();
    ButtonService::inst()->cardUpUnlocked(true);
    // The sale test ends at 4500 coin from these 1000, 150 diamonds cover the 100 an expansion
    // costs, and level 15 is read back through the module's user data.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 15}, {"coin", 1000}, {"diamond", 150}}));
    // Cards 1 and 2 sit in deck 1 and card 3 in deck 2, so select-all has to pass over these three
    // in any library that holds them.
    holdDecks(rt::Value::array({deck(1, {1, 2}, true), deck(2, {3})}));
  }
  // n level-1 cards (ownedCards), the first the hero, the second a VIP card; rarity of order id i is
  // 1 + i % 5.
  static rt::Value library(int n) {
    // Index i holds order id i + 1, so the hero is id 1 and the VIP card id 2, both also deck
    // cards. n has to be at least 1, since cards[0] is written without a check, while the VIP mark
    // is guarded for a library of one.
    rt::Value cards = ownedCards(n);
    cards[0].set("cardid", 1011);
    cards[0].set("cardmaxlevel", 30);
    if (n > 1) cards[1].set("vipcard", 1);
    return cards;
  }
  // The records in display order, after the sort and the filter. A card the filter leaves out is
  // not among them.
  static rt::Value shown() { return lib()->cardlist()->scrollBox()->dataProvider; }
  // Gives null for a card that isn't listed, which the sale test uses to prove that a sold card
  // has gone.
  static std::shared_ptr<UserCardData> shownId(double id) {
    for (const auto& v : shown().items())
      if (v.as<UserCardData>()->cardOrderId() == id) return v.as<UserCardData>();
    return nullptr;
  }
  // Searches the scroll box's units, not the records. A unit may be of another type or hold no
  // record, so both are checked before the id is read. Null means no unit holds that card, hence
  // the asserts at the callers.
  static std::shared_ptr<CardLibraryUnit> rowOf(double id) {
    for (const auto& u : lib()->cardlist()->scrollBox()->units())
      if (auto r = std::dynamic_pointer_cast<CardLibraryUnit>(u); r && r->data().as<UserCardData>() &&
                                                                  r->data().as<UserCardData>()->cardOrderId() == id)
        return r;
    return nullptr;
  }
  // Marks a record the way its row does.
  static void mark(double id) {
    // Works on the record, so the card needs no row on screen. Nothing here checks whether the
    // card may be sold, so callers pass free cards only. A second call on the same id takes the
    // mark back.
    auto c = shownId(id);
    ASSERT_TRUE(c);
    c->isSelected(!c->isSelected());
    // Sent after the flag is flipped, so a listener that reads the record finds its new state.
    CEventBus::sharedBus()->dispatchEventWith(CardLibraryUnit::SELECT_EVENT, false, rt::Value(c));
  }
  static std::string sellText(const char* name) { return lib()->sellText(name)->text(); }
  static bool hasBox(const std::string& t) {
    // Kept in a local because begin and end must come from the same vector. Whole texts are
    // compared, so a box that merely contains t doesn't count.
    auto b = boxes();
    return std::find(b.begin(), b.end(), t) != b.end();
  }
  static void clearLayer() {
    // Takes child 0 until none is left. Counting an index upwards would skip children, as the rest
    // move down after each removal.
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  }
  void confirmQuestion() {
    auto q = question();
    // A failed assert in a helper leaves only the helper, so the calling test runs on and its next
    // checks fail too.
    ASSERT_TRUE(q);
    auto p = centre(q->confirmBtn());
    tapAt(p.x, p.y);
    advance(1);
  }
};

// ---- the module ----------------------------------------------------------------------------------------

TEST_F(CardLibraryTest, TheModuleWarnsAboveTheCapacityOnceTheSceneIsPushed) {
  // One card over the capacity warns, with a different text at 200 than at 500. A library exactly
  // at its capacity, 200 of 200, gives no box.
  struct Case {
    int cards;
    uint32_t cap;
    const char* key;
  } cases[] = {{201, 200, "CARD_COUNT_OVERMAX2"}, {501, 500, "CARD_COUNT_OVERMAX3"}, {200, 200, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    // From the second case on, the library of the case before is still entered. It is left and its
    // boxes are removed, or the last case, which expects no box at all, would find an old warning.
    if (libModule()->isEnter()) CEngine::exitModule("CModuleCardLib");
    clearLayer();
    CModuleCardCountsCheck::cardCapacity(c.cap);
    openLib(ownedCards(c.cards));
    ASSERT_TRUE(lib());
    advance(1000);
    if (c.key)
      EXPECT_TRUE(hasBox(text(c.key, rt::Value::object({{"cap", c.cap}}))));
    else
      EXPECT_TRUE(boxes().empty());
  }
  EXPECT_EQ(libModule()->userData()->level(), 15);
}

TEST_F(CardLibraryTest, TheModuleWaitsForAllThreeAndIgnoresSecondReplies) {
  // Taken before the module is entered, so the checks hold however many scenes the set-up has
  // pushed.
  const size_t depth = VUXDirector::o()->sceneStack().size();
  CEngine::enterModule("CModuleCardLib");
  answer(CModuleCardLib::DECKS_ROUTE, decksReply);
  EXPECT_FALSE(lib());
  answer(CModuleCardLib::CARDS_ROUTE, rt::Value::object({{"allcards", ownedCards(3)}}));
  // A second reply with a single card, given before the view is looked at. The three cards
  // expected below show that the first reply is the one kept.
  answer(CModuleCardLib::CARDS_ROUTE, rt::Value::object({{"allcards", ownedCards(1)}}));
  advance(10);
  ASSERT_TRUE(lib());
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(lib()->userCardArray().size(), 3u);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
  CEngine::exitModule("CModuleCardLib");
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);

  // A failure: no screen, a box, the module stays entered.
  session->sent.clear();
  CEngine::enterModule("CModuleCardLib");
  // The refusal comes first and a good card reply follows. The late success must not open the
  // screen after all, yet the loading overlay still has to go.
  answer(CModuleCardLib::DECKS_ROUTE, rt::Value::object({{"errcode", 3}, {"errmsg", "牌库忙"}}));
  answer(CModuleCardLib::CARDS_ROUTE, rt::Value::object({{"allcards", ownedCards(3)}}));
  advance(10);
  EXPECT_FALSE(lib());
  EXPECT_FALSE(overlayUp());
  EXPECT_TRUE(libModule()->isEnter());
  EXPECT_TRUE(hasBox("牌库忙"));
  CEngine::exitModule("CModuleCardLib");

  // No card to fill: an empty library; the card module keeps its cards.
  session->sent.clear();
  openLib(rt::Value::array({rt::Value::object({{"cardorderid", 9}, {"cardid", 99991}})}));
  ASSERT_TRUE(lib());
  EXPECT_TRUE(lib()->userCardArray().empty());
  // The three cards were stored by the earlier entries of this test, so the size shows that the
  // empty result did not overwrite them.
  EXPECT_EQ(CEngine::getData("CDataCards").size(), 3u);
}

TEST_F(CardLibraryTest, EnteredAgainTheLastViewsListenersAndSceneGo) {
  const size_t depth = VUXDirector::o()->sceneStack().size();
  openLib(library(10));
  // This pointer keeps the last view alive on purpose. If it still listened on the shared bus, the
  // mark below would be counted in it as well.
  auto first = lib();
  ASSERT_TRUE(first);
  first->enterSellMode();
  openLib(library(10));
  ASSERT_TRUE(lib());
  ASSERT_NE(lib(), first);
  lib()->enterSellMode();
  mark(5);
  // The mark reaches the shown library alone, even while something still holds the last one.
  EXPECT_EQ(lib()->sellCardNums(), 1);
  EXPECT_EQ(first->sellCardNums(), 0);
  EXPECT_TRUE(first->selectedCardData().empty());
  // One scene above the start, not two: the second entry has to take the first view's scene off
  // the stack.
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
  CEngine::exitModule("CModuleCardLib");
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
}

TEST_F(CardLibraryTest, ACardReplyWithoutItsListIsAFailedLoad) {
  // A success that carries no card list (empty, or of the wrong type) tells like a refusal: the
  // connection-failure text, no screen, nothing stored, and the next entry loads again.
  const rt::Value replies[] = {rt::Value::object(), rt::Value::object({{"errcode", 0}}),
                               rt::Value::object({{"allcards", 7}, {"cardcap", "x200"}}),
                               rt::Value::object({{"allcards", nullptr}})};
  // Two cards are stored beforehand, so a failed reply that cleared or replaced them would show in
  // the size checked in each round.
  CEngine::setData("CDataCards", UserCardsParser().initWithData(rt::Value::object({{"allcards", ownedCards(2)}})),
                   false);
  for (const auto& reply : replies) {
    SCOPED_TRACE(rt::JSON::stringify(reply));
    session->sent.clear();
    lines.clear();
    CEngine::enterModule("CModuleCardLib");
    answer(CModuleCardLib::CARDS_ROUTE, reply);
    answer(CModuleCardLib::DECKS_ROUTE, decksReply);
    advance(10);
    EXPECT_FALSE(lib());
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(libModule()->loadFailed());
    // The whole list is compared, so exactly one box may be open. That holds in each round because
    // the round before ends by leaving the module and clearing the layer.
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_EQ(CEngine::getData("CDataCards").size(), 2u);
    EXPECT_TRUE(warnedNaming(CModuleCardLib::CARDS_ROUTE));
    CEngine::exitModule("CModuleCardLib");
    clearLayer();
  }
  openLib(ownedCards(3));
  ASSERT_TRUE(lib());
  EXPECT_EQ(lib()->userCardArray().size(), 3u);
}

// ---- count, capacity and close ----------------------------------------------------------------------------

TEST_F(CardLibraryTest, OverCapacityTheCountIsRedAndCloseIsRefused) {
  openLib(ownedCards(205));
  ASSERT_TRUE(lib());
  EXPECT_EQ(lib()->cardsPoolText()->text(), "205");
  EXPECT_EQ(lib()->cardsPoolText()->textColor(), 0xFF0000u);
  EXPECT_EQ(lib()->cardsLimitText()->text(), " / 200");
  EXPECT_EQ(ids(shown()).front(), 205);  // highest order id first
  // Opening above the capacity raises the same warning, so the layer is emptied first; the box
  // found below then has to come from the close check.
  clearLayer();
  lib()->closeCheck();
  EXPECT_TRUE(libModule()->isEnter());
  EXPECT_TRUE(hasBox(text("CARD_COUNT_OVERMAX2", rt::Value::object({{"cap", 200}}))));
}

// The count as drawn on the bar: its digits in the art's colour (red over the capacity), then the
// " / cap" label in white, with bare bar between the last digit and the label's first mark.
struct CountInk {
  // The edges start at values that any pixel replaces: -1 for the rightmost, 2^30 for the
  // leftmost. With no ink at all they would still look like a wide gap, so the pixel counts have
  // to be checked along with them.
  int countPixels = 0, exactPixels = 0, limitPixels = 0;
  int countRight = -1, limitLeft = 1 << 30;
};
// Scans the rectangle around both text fields in a snapshot of the stage and sorts each pixel by
// colour into count, label or neither. Both fields are measured in stage coordinates, which are
// used directly as snapshot pixels.
CountInk countInk(const fl::TextField& poolText, const fl::TextField& limitText, uint32_t colour) {
  auto shot = fl::Stage::main()->snapshot();
  auto pool = poolText.getBounds(fl::Stage::main().get());
  auto limit = limitText.getBounds(fl::Stage::main().get());
  CountInk ink;
  const int top = int(std::min(pool.y, limit.y)), bottom = int(std::max(pool.y + pool.height, limit.y + limit.height));
  // Widened by 20 pixels on both sides, so ink drawn outside a field's bounds is still found.
  const int left = int(std::min(pool.x, limit.x) - 20), right = int(std::max(pool.x + pool.width, limit.x + limit.width) + 20);
  // The bar is a cold grey (blue above red): the count's yellow or red has red well above blue, the
  // label's white has all three high and alike.
  for (int y = top; y < bottom; ++y)
    for (int x = std::max(0, left); x < right; ++x) {
      // The mask drops the alpha byte, so the pixel can be compared with a plain RGB colour.
      uint32_t p = shot->getPixel32(x, y) & 0xFFFFFF;
      int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // The count's yellow 0xE0E0A0 has r = g = 224 but b = 160, so it fails this white test and
      // passes the next one with r - b = 64. Pure red passes there with 255.
      if (r > 200 && g > 200 && b > 200 && std::abs(r - b) < 20) {
        ++ink.limitPixels;
        ink.limitLeft = std::min(ink.limitLeft, x);
      } else if (r - b > 25 && r > 100) {
        ++ink.countPixels;
        // Counted apart because smoothed glyph edges blend with the bar: they still count as ink
        // but don't have the exact colour.
        if (p == colour) ++ink.exactPixels;
        ink.countRight = std::max(ink.countRight, x);
      }
    }
  return ink;
}

TEST_F(CardLibraryTest, TheCountIsDrawnInTheArtsColourWithAGapBeforeTheCapacity) {
  struct Case {
    int cards;
    uint32_t colour;  // the art's 14737568 under the capacity
  } cases[] = {{26, 0xE0E0A0}, {205, 0xFF0000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    // Each case gets a fresh fixture. The framework has already called SetUp and will call
    // TearDown at the end, so tearing down first and setting up after keeps the calls in pairs.
    TearDown();
    SetUp();
    openLib(ownedCards(c.cards));
    ASSERT_TRUE(lib());
    EXPECT_EQ(lib()->cardsPoolText()->text(), std::to_string(c.cards));
    EXPECT_EQ(lib()->cardsLimitText()->text(), " / 200");
    CountInk ink = countInk(*lib()->cardsPoolText(), *lib()->cardsLimitText(), c.colour);
    EXPECT_GT(ink.exactPixels, 10);
    EXPECT_GT(ink.limitPixels, 10);
    // Demands at least two bare columns: with the count ending at x = 100, the label may begin at
    // 103 at the earliest.
    EXPECT_LT(ink.countRight + 2, ink.limitLeft) << "the count ends at " << ink.countRight << ", the label begins at "
                                                 << ink.limitLeft;
  }
}

TEST_F(CardLibraryTest, ExpansionNeedsDiamondsTakesTheCapAndHidesAtTheTop) {
  // 205 cards lie above the opening capacity of 200 and within 250, so the first expansion has to
  // turn the count from red back to its own colour.
  openLib(ownedCards(205));
  // 99 diamonds: the no-diamond dialog, no request.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"diamond", 99}}));
  // Called directly, this skips the question and goes straight to the diamond check; 99 is one
  // short of the price.
  lib()->expandConfirmed();
  EXPECT_TRUE(sentTo(CardLibraryView::ENHANCE_ROUTE).empty());
  EXPECT_EQ(questionText(), text("NO_DIAMOND_TIP"));
  // A success with cap 250: the label, the count's designed colour, a close within.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"diamond", 150}}));
  // The no-diamond dialog is a question too. It has to go first, or the text and the confirm tap
  // below could belong to it.
  closeBoxes();
  tapOn(lib()->enhanceBtn());
  EXPECT_EQ(questionText(), "是否消费100晶钻扩充50牌库容量？");
  confirmQuestion();
  ASSERT_EQ(sentTo(CardLibraryView::ENHANCE_ROUTE).size(), 1u);
  answer(CardLibraryView::ENHANCE_ROUTE, rt::Value::object({{"cap", 250}}));
  EXPECT_TRUE(hasBox("扩容成功！"));
  EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), 250u);
  // After an expansion the label begins with the slash, whereas on opening it reads " / 200" with
  // a leading space. Comparisons must use the right form.
  EXPECT_EQ(lib()->cardsLimitText()->text(), "/ 250");
  EXPECT_NE(lib()->cardsPoolText()->textColor(), 0xFF0000u);
  EXPECT_TRUE(lib()->enhanceBtn()->visible());
  // errcode 0 is a success; a reply without a capacity keeps it (logged) and tells no success.
  lib()->expandConfirmed();
  answer(CardLibraryView::ENHANCE_ROUTE, rt::Value::object({{"errcode", 0}, {"cap", 300}}));
  EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), 300u);
  for (const char* reply : {R"({"errcode": 0})", R"({})", R"({"cap": "x350"})", R"({"cap": null})"}) {
    SCOPED_TRACE(reply);
    // Boxes of earlier replies are closed in each round; the success box left from the last good
    // expansion would otherwise fail the check that none is shown.
    closeBoxes();
    lib()->expandConfirmed();
    answer(CardLibraryView::ENHANCE_ROUTE, rt::JSON::parse(reply));
    EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), 300u);
    EXPECT_EQ(lib()->cardsLimitText()->text(), "/ 300");
    EXPECT_FALSE(hasBox("扩容成功！"));
    EXPECT_TRUE(hasBox("未知错误"));
    EXPECT_TRUE(mentions("carries no capacity"));
  }
  closeBoxes();
  // A refusal keeps it; 500 hides the button.
  lib()->expandConfirmed();
  answer(CardLibraryView::ENHANCE_ROUTE, rt::Value::object({{"errcode", 1}, {"errmsg", "晶钻不足"}}));
  EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), 300u);
  EXPECT_TRUE(hasBox("晶钻不足"));
  lib()->expandConfirmed();
  answer(CardLibraryView::ENHANCE_ROUTE, rt::Value::object({{"cap", 500}}));
  EXPECT_FALSE(lib()->enhanceBtn()->visible());
  // With 205 cards under a capacity of 500 the check passes, so this call leaves the module
  // instead of warning.
  lib()->closeCheck();
  EXPECT_FALSE(libModule()->isEnter());

  // Capacity 500 from the start: no expand button.
  session->sent.clear();
  openLib(ownedCards(3));
  EXPECT_FALSE(lib()->enhanceBtn()->visible());
}

TEST_F(CardLibraryTest, EveryCardUnsellableStillRefusesTheCloseAboveCapacity) {
  CModuleCardCountsCheck::cardCapacity(1);
  // Both cards are unsellable: the hero and the VIP card, both in deck 1. Two cards over a
  // capacity of 1 must still refuse the close, though the player has nothing to sell.
  rt::Value cards = library(2);
  openLib(cards);
  lib()->enterSellMode();
  lib()->selectAll();
  EXPECT_EQ(lib()->sellCardNums(), 0);
  lib()->closeCheck();
  EXPECT_TRUE(libModule()->isEnter());
}

TEST_F(CardLibraryTest, ChangedCardsRefreshAtTheNextReturnKeepingTheSort) {
  openLib(ownedCards(6));
  // Chosen before the cards change, so that the refresh has a sort other than the opening one to
  // keep.
  lib()->_onUserScrollListSelectHandler(rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_SORT_RARITY_HL}}));
  auto above = std::make_shared<VFlashLayerScene>();
  VUXDirector::o()->pushScene(above);
  advance(10);
  UserCardsParser parser;
  rt::Value parsed = parser.initWithData(rt::Value::object({{"allcards", ownedCards(4)}}));
  // With another scene on top, new card data only flags the view as changed. The rows and the
  // count are rebuilt when that scene is removed and the library is on top again.
  CEngine::setData("CDataCards", parsed);
  EXPECT_TRUE(lib()->isDataChange());
  VUXDirector::o()->removeScene(above);
  advance(10);
  EXPECT_EQ(lib()->userCardArray().size(), 4u);
  EXPECT_EQ(lib()->cardsPoolText()->text(), "4");
  // Highest order id first would also show 4, 3, 2, 1 here, so the sort type is checked by itself.
  EXPECT_EQ(lib()->selectSortUtil()->curSortType(), CSelectListItemTypeConsts::SSLIST_SORT_RARITY_HL);
  EXPECT_EQ(ids(shown()), (std::vector<double>{4, 3, 2, 1}));  // rarity 5, 4, 3, 2
}

TEST_F(CardLibraryTest, TheFilterBarTogglesOnTheNextTurnAndOtherClicksHideIt) {
  openLib(ownedCards(6));
  lib()->filterToggleClick();
  // The click changes nothing at once; the bar appears only after the next turn, so code that
  // toggles it can't read the new state straight away.
  EXPECT_FALSE(lib()->filterBar()->visible());
  advance(1);
  EXPECT_TRUE(lib()->filterBar()->visible());
  const size_t races = lib()->menus().race.size();
  lib()->openFilter(1);  // hides the bar and completes the race list once
  EXPECT_FALSE(lib()->filterBar()->visible());
  const size_t completed = lib()->menus().race.size();
  EXPECT_GT(completed, races);
  lib()->filterToggleClick();
  advance(1);
  CEngine::exitModule("CModuleScrollSelector");
  lib()->openFilter(1);
  // Completing the list adds entries, so an unchanged size shows that opening the filter again did
  // not add them twice.
  EXPECT_EQ(lib()->menus().race.size(), completed);
  CEngine::exitModule("CModuleScrollSelector");
  // A stage click beside the filter buttons hides the bar.
  lib()->filterToggleClick();
  advance(1);
  ASSERT_TRUE(lib()->filterBar()->visible());
  tapAt(480, 400);
  advance(1);
  EXPECT_FALSE(lib()->filterBar()->visible());
  // A choice sets the label and filters the rows.
  lib()->_onUserScrollListSelectHandler(rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_RARITY},
                                                           {"value", 5}, {"text", "S"}}));
  EXPECT_EQ(lib()->filterBar()->getChild<fl::TextField>("filterRarityBtnText")->text(), "S");
  // Ids 1 to 6 have rarities 2, 3, 4, 5, 1 and 2, so card 4 is the only one of rarity 5.
  EXPECT_EQ(ids(shown()), (std::vector<double>{4}));
}

// ---- rows ----------------------------------------------------------------------------------------------------

TEST(CardLibraryRowRulesTest, TheBarShareAndTheButtons) {
  // The share is exp / need held between 0 and 1: 30 of 100 gives 0.3, 150 of 100 gives 1 and -5
  // gives 0. A need of zero or less counts as full, so there is no division by it, and a card at
  // its top level is full whatever its exp.
  struct Bar {
    int level, max;
    double exp, need, share;
  } bars[] = {{1, 3, 30, 100, 0.3}, {1, 3, 150, 100, 1}, {1, 3, 30, 0, 1}, {1, 3, 30, -1, 1}, {3, 3, 0, 100, 1},
              {1, 3, -5, 100, 0}};
  for (const auto& b : bars) EXPECT_DOUBLE_EQ(CardLibraryUnit::expRatio(b.level, b.max, b.exp, b.need), b.share);
  // The first five values go in, the last two are expected. Upgrade needs browsing, the unlocked
  // feature and a card neither awakened nor at the top; awaken needs the top level and a further
  // form. No row gives both, and selling or the lock gives neither.
  struct Btn {
    bool sell, unlocked, awakened, top, form, upgrade, awaken;
  } btns[] = {{false, true, false, false, false, true, false}, {false, true, false, true, true, false, true},
              {false, true, false, true, false, false, false}, {false, true, true, false, true, false, false},
              {true, true, false, false, false, false, false}, {false, false, false, false, false, false, false}};
  for (const auto& b : btns) {
    auto r = CardLibraryUnit::buttonsFor(b.sell, b.unlocked, b.awakened, b.top, b.form);
    EXPECT_EQ(r.upgrade, b.upgrade);
    EXPECT_EQ(r.awaken, b.awaken);
  }
}

TEST_F(CardLibraryTest, RowsDrawStarsTipsAndTakeTapsAsTheModeAllows) {
  // Shown highest order id first: 6 the hero (level 3 of 5), 5 a VIP card, 4 free, 3 in deck 2.
  rt::Value cards = ownedCards(6);
  // Index 5 is order id 6, which is shown first. Unlike in library(), the hero and the VIP card
  // here are in no deck, so each reason not to sell has a card of its own.
  cards[5].set("cardid", 1011);
  cards[5].set("level", 3);
  cards[5].set("cardmaxlevel", 5);
  cards[4].set("vipcard", 1);
  openLib(cards);
  auto hero = rowOf(6);
  ASSERT_TRUE(hero);
  std::vector<std::pair<double, double>> at;
  for (const auto& s : hero->stars()) at.emplace_back(s->x(), s->y());
  // One star for each of the five levels: the three reached stand 31 apart at y 101, the two still
  // open 28 apart at y 103.
  EXPECT_EQ(at, (std::vector<std::pair<double, double>>{{148, 101}, {179, 101}, {210, 101}, {243, 103}, {271, 103}}));
  // Browsing: the picture opens the detail with upgrade; tips hidden.
  hero->tapPicture();
  ASSERT_EQ(cardShow()->entered.size(), 1u);
  EXPECT_TRUE(cardShow()->entered[0].get("showUpgrade").asBool());
  EXPECT_FALSE(hero->part("cardtip")->visible());

  lib()->enterSellMode();
  auto tipOf = [](const std::shared_ptr<CardLibraryUnit>& r) {
    // A hidden tip counts as empty whatever text its field holds, so the comparisons below test
    // visibility and wording together.
    auto tip = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(r->part("cardtip"));
    return tip->visible() ? tip->getChild<fl::TextField>("mtext")->text() : std::string();
  };
  ASSERT_TRUE(rowOf(6) && rowOf(3) && rowOf(4));
  EXPECT_EQ(tipOf(rowOf(6)), "英雄卡");
  EXPECT_EQ(tipOf(rowOf(3)), "第2卡组");
  EXPECT_EQ(tipOf(rowOf(4)), "");
  EXPECT_FALSE(rowOf(4)->part("upgrade_btn")->visible());
  // Hero, deck and VIP taps change nothing.
  for (double id : {6, 5, 3}) rowOf(id)->tapInSellMode();
  EXPECT_EQ(lib()->sellCardNums(), 0);
  rowOf(4)->tapInSellMode();
  EXPECT_EQ(lib()->sellCardNums(), 1);
  EXPECT_TRUE(rowOf(4)->part("selectedBg")->visible());
  // In sell mode the picture still opens the detail, but without the upgrade; the newest entry is
  // read because browsing has already added one.
  rowOf(4)->tapPicture();
  EXPECT_FALSE(cardShow()->entered.back().get("showUpgrade").asBool());
  // Past 20 levels a row shows 20 stars.
  rt::Value many = ownedCards(1);
  many[0].set("cardid", 1011);
  many[0].set("cardmaxlevel", 40);
  lib()->refreshView(UserCardsParser().initWithData(rt::Value::object({{"allcards", many}})));
  lib()->cancelSell();
  ASSERT_TRUE(rowOf(1));
  EXPECT_EQ(rowOf(1)->stars().size(), 20u);
}

// ---- sell mode -----------------------------------------------------------------------------------------

TEST_F(CardLibraryTest, MarksAddTheirPriceAndSelectAllSkipsUnsellableCards) {
  openLib(library(8));  // rarities: id i has 1 + i % 5
  lib()->enterSellMode();
  EXPECT_EQ(sellText("card_nums"), "0/8");
  // Id 4 has rarity 1 + 4 % 5 = 5, which sells for 5000. The second mark below takes the same
  // amount off again.
  mark(4);  // rarity 5
  EXPECT_EQ(lib()->sellCardCoin(), 5000);
  EXPECT_EQ(sellText("coin_value"), "5000");
  mark(4);
  EXPECT_EQ(lib()->sellCardCoin(), 0);
  lib()->selectAll();  // skips the hero (1), the VIP card (2) and the deck cards (1, 2, 3)
  EXPECT_EQ(orderIds(lib()->selectedCardData()).size(), 5u);
  for (double id : {1, 2, 3}) EXPECT_FALSE(shownId(id)->isSelected());
  EXPECT_EQ(sellText("card_nums"), "5/8");
  // A second call takes back the marks of the first, and the count and the coin return to zero
  // with them.
  lib()->selectAll();
  EXPECT_EQ(sellText("card_nums"), "0/8");
  EXPECT_EQ(lib()->sellCardCoin(), 0);
  // The toggle lives across modes.
  lib()->selectAll();
  lib()->cancelSell();
  EXPECT_TRUE(lib()->allSelected());
}

TEST_F(CardLibraryTest, TheWarningFollowsTheFirstUpgradedOrRareMark) {
  rt::Value cards = library(8);
  // Each of the two cards gives one reason alone: id 5 is upgraded but of the lowest rarity, id 8
  // is rare but still level 1. The warning therefore shows which of them was marked first.
  cards[4].set("level", 2);  // id 5: level 2, rarity 1
  openLib(cards);
  lib()->enterSellMode();
  mark(5);
  mark(8);  // rarity 4
  lib()->confirmSell();
  EXPECT_EQ(questionText(), text("CARD_UPGRADE_WARN2") + text("SELL_CARD_CONFIRM"));
  question()->close();
  // Closing the question sells nothing. Leaving sell mode and entering it again starts an empty
  // selection, so the next two marks set a new order.
  lib()->cancelSell();
  lib()->enterSellMode();
  mark(8);
  mark(5);
  lib()->confirmSell();
  EXPECT_EQ(questionText(), text("CARD_UPGRAD_WARN1") + text("SELL_CARD_CONFIRM"));
  question()->close();
  // Nothing marked: the failure text, no request.
  lib()->cancelSell();
  lib()->enterSellMode();
  lib()->confirmSell();
  EXPECT_TRUE(hasBox(text("SELL_CARD_FAILURE")));
  EXPECT_TRUE(sentTo(CardLibraryView::SELL_ROUTE).empty());
}

TEST_F(CardLibraryTest, ASaleRemovesTheRowsCreditsTheCoinAndStaysInSellMode) {
  openLib(library(205));
  lib()->enterSellMode();
  for (double id : {5, 7, 12}) mark(id);  // rarities 1, 3, 3: 3500
  EXPECT_EQ(lib()->sellCardCoin(), 3500);
  // Skips the questions and sends the marked cards at once. The request carries order ids, not
  // card ids.
  lib()->sendSale();
  auto sent = sentTo(CardLibraryView::SELL_ROUTE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sent[0].msg.get("sellCards")), "[5,7,12]");
  // A refusal keeps the selection; a failed request shows the server's text.
  answer(CardLibraryView::SELL_ROUTE, rt::Value::object({{"status", "fail"}}));
  EXPECT_EQ(lib()->sellCardNums(), 3);
  EXPECT_TRUE(hasBox(text("SELL_CARD_FAILURE")));
  lib()->sendSale();
  answer(CardLibraryView::SELL_ROUTE, rt::Value::object({{"errcode", 4}, {"errmsg", "卡牌不可出售"}}));
  EXPECT_EQ(lib()->sellCardNums(), 3);
  EXPECT_TRUE(hasBox("卡牌不可出售"));
  lib()->sendSale();
  // Only now do the cards go, from the view and from the stored data alike: 205 - 3 = 202. The
  // coin rises by the marked price, 1000 + 3500 = 4500, and the selection is emptied.
  answer(CardLibraryView::SELL_ROUTE, rt::Value::object({{"status", "ok"}}));
  EXPECT_EQ(lib()->userCardArray().size(), 202u);
  for (double id : {5, 7, 12}) EXPECT_FALSE(shownId(id));
  EXPECT_EQ(CEngine::getData("CDataCards").size(), 202u);
  EXPECT_EQ(CEngine::getData("CDataUserInfo").get("coin").toNumber(), 4500);
  EXPECT_EQ(sellText("card_nums"), "0/202");
  EXPECT_EQ(lib()->sellCardCoin(), 0);
  EXPECT_TRUE(lib()->selectedCardData().empty());
  EXPECT_TRUE(lib()->sellMode());
}

TEST_F(CardLibraryTest, UnderALevelSortDeckCardsAreStillSkipped) {
  openLib(library(6));
  // The sort changes the order of the records, so skipping deck cards must depend on the card and
  // not on its place in the list. Of six cards, 4, 5 and 6 remain.
  lib()->_onUserScrollListSelectHandler(rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_SORT_LEVEL_HL}}));
  lib()->enterSellMode();
  lib()->selectAll();
  for (double id : {1, 2, 3}) EXPECT_FALSE(shownId(id)->isSelected());
  EXPECT_EQ(lib()->sellCardNums(), 3);
  // The sort button opens its menu on the next turn and leaves the library bar under the sell panel hidden.
  lib()->sortClick();
  EXPECT_FALSE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector")->isEnter());
  advance(1);
  EXPECT_TRUE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector")->isEnter());
  EXPECT_FALSE(lib()->sellbar()->visible());
  CEngine::exitModule("CModuleScrollSelector");
  // A sort clears the marks.
  lib()->_onUserScrollListSelectHandler(rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_SORT_POWER_HL}}));
  EXPECT_EQ(lib()->sellCardNums(), 0);
  EXPECT_EQ(sellText("coin_value"), "0");
  EXPECT_TRUE(lib()->selectedCardData().empty());
}

}  // namespace
