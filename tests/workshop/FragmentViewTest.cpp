// The fragment compose screen and its host: the offer, the filters, the choice, the compose and the
// renewal with their checks and replies, the count-down, and the host's start-up and leave.
#include <string>
#include <vector>

#include "WorkshopFixture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolString.h"
#include "rewards/RewardBoxBigCard.h"
#include "rt/Json.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "workshop/CModuleFragment.h"
#include "workshop/CardFragmentRenderer.h"
#include "workshop/CardFragmentView.h"

using Codes = CSelectListItemTypeConsts;

// Drives the compose screen first on its own, with offers parsed from JSON text, and then through
// the module that requests the offer and pushes the scene. The first group builds the view
// directly, acts through its handlers and buttons, and answers the requests that the scripted
// session caught. The second group enters the module by name and checks scene stack and data
// together. Time moves only through advance, so a reply or a tick shows its effect after the clock
// has been moved on.
class FragmentViewTest : public WorkshopScreenTest {
 protected:
  void TearDown() override {
    if (view) view->removeFromParent(true);
    view.reset();
    WorkshopScreenTest::TearDown();
  }
  void show(const char* cardlist, const char* vip = "[]", uint32_t leftTime = 7200000, uint32_t fragment = 100) {
    auto cls = CClass::getClassDirect(CModuleFragment::SYMBOL, CModuleFragment::LIBRARY);
    ASSERT_NE(cls, nullptr);
    // The count goes to the data module as well as to the view, because a compose has to lower
    // both and the tests compare them.
    user()->fragment(fragment);
    view = std::make_shared<CardFragmentView>(cls->createAs<fl::MovieClip>(), fragment, rt::JSON::parse(cardlist),
                                              rt::JSON::parse(vip), leftTime);
    fl::Stage::main()->addChild(view);
  }
  // Reads the list as filtered for the grid, in display order; the unfiltered offer is in
  // fragmentData.
  std::vector<int> listed() const {
    std::vector<int> out;
    for (const auto& e : view->dataProvider().items()) out.push_back(e.get("cardid").toInt());
    return out;
  }
  std::vector<bool> vipFlags() const {
    std::vector<bool> out;
    // Only a real true counts, so an entry without a vip key reads as false.
    for (const auto& e : view->dataProvider().items()) out.push_back(e.get("vip") == rt::Value(true));
    return out;
  }
  // The returned value refers to the listed entry itself, so marks set on it are seen by the view.
  // An entry that is filtered out or unknown gives null.
  rt::Value entry(int cardid) const {
    for (const auto& e : view->dataProvider().items())
      if (e.get("cardid").toInt() == cardid) return e;
    return nullptr;
  }
  // A tap on a cell: the screen first, then the mark flips.
  static void tap(const rt::Value& e) {
    // The handler has to see the old mark, as it does with a real cell: a false mark means a new
    // choice, a true one means that the chosen entry was tapped again.
    e.get("onSelect").call({e});
    e.set("isSelected", !e.get("isSelected").truthy());
  }
  // Calls the selector's callback directly, with the shape of a picked list item, and so skips the
  // bar and the selector module.
  void filter(int type, double value, const char* caption = "caption") {
    view->_onFilterListChanged(
        rt::Value::object({{"type", type}, {"value", value}, {"text", caption}, {"isSelected", true}}));
  }
  // Any filter on the compose button counts as grey; which filter it is goes unchecked.
  bool grey() const { return !view->composeBtn()->filters().empty(); }

  std::shared_ptr<CardFragmentView> view;
};

TEST_F(FragmentViewTest, TheOfferIsTheTwoRandomEntriesThenTheCardsThenTheVipCards) {
  struct Case {
    const char* cardlist;
    const char* vip;
    std::vector<int> listed;
    std::vector<bool> flags;
  } cases[] = {
      {"[]", "[]", {-1, -2}, {false, false}},
      {R"([4001, 9999, "5001"])", "[5101]", {-1, -2, 4001, 5001, 5101}, {false, false, false, false, true}},
      {R"({"a": 4002})", R"({"b": 4001})", {-1, -2, 4002, 4001}, {false, false, false, true}},
  };
  // The rows cover ids given as text (\"5001\" is listed as 5001), an id without a card row (9999
  // is dropped and logged), and objects in place of arrays, whose values are taken in order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cardlist);
    show(c.cardlist, c.vip);
    EXPECT_EQ(listed(), c.listed);
    EXPECT_EQ(vipFlags(), c.flags);
    for (size_t i = 0; i < view->dataProvider().size(); ++i) {
      EXPECT_FALSE(view->dataProvider()[i].get("isSelected").truthy());
      EXPECT_TRUE(view->dataProvider()[i].get("onSelect").isFunction());
      EXPECT_FALSE(view->dataProvider()[i].sameReference(view->fragmentData()[i]));  // a copy
    }
    view->removeFromParent(true);
  }
  bool loggedUnknown = false;
  // The dropped card must leave a trace in the log, so that a gap between the server's offer and
  // the local tables can be noticed.
  for (const auto& m : messages()) loggedUnknown |= m.find("card 9999") != std::string::npos;
  EXPECT_TRUE(loggedUnknown);

  // The screen's build: the grid under the art, the backdrop under both, the texts and the grey button.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 12345678}, {"diamond", 500}}));
  show("[4001]", "[]", 7200000, 77);
  EXPECT_EQ(view->getChildAt(0)->name(), "mainBg");
  EXPECT_EQ(view->getChildAt(1), view->scrollGrid());
  EXPECT_EQ(view->getChildAt(2), view->movieClip());
  EXPECT_EQ(view->scrollGrid()->x(), 40);
  EXPECT_EQ(view->scrollGrid()->y(), 95);
  EXPECT_EQ(view->scrollGrid()->reuseItemNum(), 8);
  EXPECT_EQ(view->userFragmentTF()->text(), "77");
  EXPECT_EQ(view->userCoinTF()->text(), CToolNumberChange::numberToString(12345678, 10000000));
  EXPECT_EQ(view->userDiamondTF()->text(), "500");
  EXPECT_EQ(view->coinTF()->text(), "0");
  EXPECT_TRUE(grey());
  EXPECT_FALSE(view->ruleContent()->visible());
  // The price of a renewal comes from the fragDiamond row that the fixture puts in xdata.
  EXPECT_EQ(view->diamondCost(), 50u);
  // Three cells drawn for three entries.
  int drawn = 0;
  // The grid holds 8 reusable cells, but only as many as there are entries may be visible: -1, -2
  // and 4001.
  for (const auto& u : view->scrollGrid()->units())
    if (u->visible()) ++drawn;
  EXPECT_EQ(drawn, 3);

  // The account push redraws the balances.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false,
                                            rt::Value::object({{"coin", 42}, {"diamond", 7}}));
  EXPECT_EQ(view->userCoinTF()->text(), "42");
  EXPECT_EQ(view->userDiamondTF()->text(), "7");
}

// A cell the grid hands another card keeps nothing of the card it showed before: a card the tables lack
// shows the placeholder head, not the previous card's picture.
TEST_F(FragmentViewTest, AReusedCellKeepsNoPictureOfItsPreviousCard) {
  show("[4001]");
  std::shared_ptr<CardFragmentRenderer> cell;
  // Looks the cell up by its data and not by position, because 4001 stands behind the two random
  // entries.
  for (const auto& u : view->scrollGrid()->units())
    if (auto c = std::dynamic_pointer_cast<CardFragmentRenderer>(u); c && c->data().get("cardid").toInt() == 4001) cell = c;
  ASSERT_NE(cell, nullptr);
  const std::string before = cell->imageLoader()->source();
  // The first card must show a real picture, or the comparison after the swap would prove nothing.
  ASSERT_EQ(before.find(CardFragmentRenderer::HEAD_PLACEHOLDER), std::string::npos) << before;
  // Hands the same cell a new record, as the grid does when it reuses one. No card row exists for
  // 9999, so there is no head picture to load.
  cell->setData(rt::Value::object({{"cardid", 9999}, {"fragment", 3}}));
  cell->doRefreshData();
  const std::string after = cell->imageLoader()->source();
  EXPECT_NE(after, before);
  EXPECT_NE(after.find(CardFragmentRenderer::HEAD_PLACEHOLDER), std::string::npos) << after;
}

TEST_F(FragmentViewTest, FiltersCombineAndAnyRaceDropsTheRandomEntries) {
  show("[4001, 5001, 5101]");
  struct Step {
    int type;
    double value;
    std::vector<int> listed;
  } steps[] = {
      {Codes::SSLIST_FILTER_RARITY, 5, {-1, 5001, 5101}},
      {Codes::SSLIST_FILTER_RARITY, 4, {-2, 4001}},
      {Codes::SSLIST_FILTER_RACE, 1, {4001}},      // rarity 4 still in force; no random entry
      {Codes::SSLIST_FILTER_RARITY, 0, {4001, 5101}},
      {Codes::SSLIST_FILTER_RACE, 3, {5101}},      // the second race of 5101
      {Codes::SSLIST_FILTER_RACE, 0, {-1, -2, 4001, 5001, 5101}},
  };
  // The steps build on each other, as nothing is reset between them. Rarity 0 lifts only the
  // rarity filter, so race 1 still holds and leaves 4001 and 5101. With race 0 the random entries
  // return: -1 goes with rarity 5, -2 with rarity 4.
  for (const auto& s : steps) {
    filter(s.type, s.value);
    EXPECT_EQ(listed(), s.listed) << s.type << " " << s.value;
  }
  // The bar opens the selector; its choice lands in the caption.
  click(view->movieClip()->getChild<fl::DisplayObject>("filterBtn"));
  EXPECT_TRUE(view->filterBar()->visible());
  EXPECT_TRUE(view->bitMapSprite()->visible());
  click(view->filterBar()->getChild<fl::DisplayObject>("filterRarityBtn"));
  EXPECT_FALSE(view->filterBar()->visible());
  auto opened = entries("CModuleScrollSelector");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].get("data").size(), 3u);
  // Index 2 is the choice for rarity 5. Both filters were lifted by the last step, so the list
  // shows what this choice alone does.
  opened[0].get("callback").call({opened[0].get("data")[2]});
  EXPECT_EQ(listed(), (std::vector<int>{-1, 5001, 5101}));
  EXPECT_EQ(view->filterRarityBtnText()->text(), text("SSLIST_RARITY_5"));
}

TEST_F(FragmentViewTest, OneChoiceAtATimeAndTheChosenEntryAgainClearsIt) {
  show("[4001]");
  // The handles are taken before any tap, so they show what the view itself does to the entries'
  // marks.
  const rt::Value a = entry(-1), b = entry(4001);
  tap(a);
  EXPECT_EQ(view->coinTF()->text(), "500");
  EXPECT_FALSE(grey());
  // tap flips only the entry it is given, so the cleared mark on the first entry is the view's
  // doing. The price moves from 500 for -1 to 300 for 4001.
  tap(b);
  EXPECT_FALSE(a.get("isSelected").truthy());
  EXPECT_TRUE(view->prevSelectedData().sameReference(b));
  EXPECT_EQ(view->coinTF()->text(), "300");
  tap(b);
  EXPECT_TRUE(view->prevSelectedData().isNullish());
  EXPECT_EQ(view->coinTF()->text(), "0");
  EXPECT_TRUE(grey());
}

TEST_F(FragmentViewTest, ComposeChecksCoinsThenFragmentsThenAsks) {
  struct Case {
    double coin;
    uint32_t fragment;
    const char* shown;
  } cases[] = {{100, 10, "NO_COIN_TIP"}, {1000, 10, "CARD_FRAGMENT_MSG1"}, {1000, 20, "CARD_FRAGMENT_MSG2"}};
  // Card 4001 costs 300 coins and 20 fragments. With 100 coins and 10 fragments both fall short,
  // and the coin message wins. With 1000 coins and 10 fragments the fragment message shows.
  // Exactly 20 fragments are enough and lead to the question.
  for (const auto& c : cases) {
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", c.coin}, {"diamond", 500}}));
    show("[4001]", "[]", 7200000, c.fragment);
    click(view->composeBtn());  // nothing chosen: nothing
    EXPECT_TRUE(boxes().empty());
    tap(entry(4001));
    click(view->composeBtn());
    EXPECT_EQ(boxes(), std::vector<std::string>{text(c.shown)}) << c.shown;
    closeBoxes();
    view->removeFromParent(true);
  }
  // The question in the last row was closed and not confirmed, so no request may have gone out in
  // any row.
  EXPECT_TRUE(sentTo(CardFragmentView::COMBINE_ROUTE).empty());
}

TEST_F(FragmentViewTest, AComposeLowersTheCountOnTheScreenAndInTheDataModule) {
  struct Case {
    const char* reply;
    bool done;
  } cases[] = {{R"({"status":"200","cardid":4001})", true},
               {R"({"errcode":0,"status":200,"cardid":4001})", false},
               {R"({"status":500})", false},
               // A success without the composed card shows nothing as gained and keeps the fragments.
               {R"({"status":200})", false},
               {R"({"status":200,"cardid":"x4001"})", false},
               {R"({"status":200,"cardid":null})", false}};
  // A status of 200 counts as text too, but the mere presence of errcode, even with 0, makes the
  // reply a failure. A good status also needs a cardid that reads as a number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // The session is shared by all rows, so earlier requests have to go before exactly one can be
    // expected.
    session->sent.clear();
    show("[4001]", "[]", 7200000, 50);
    const rt::Value chosen = entry(4001);
    tap(chosen);
    click(view->composeBtn());
    confirm();
    auto sent = sentTo(CardFragmentView::COMBINE_ROUTE);
    ASSERT_EQ(sent.size(), 1u);
    // The request carries the id of the fragment table's row, which is 3 for card 4001, and not
    // the card id.
    EXPECT_EQ(rt::JSON::stringify(sent[0].msg), R"({"id":3})");
    EXPECT_TRUE(overlayUp());
    session->reply(sent[0].id, rt::JSON::parse(c.reply));
    advance(10);
    EXPECT_FALSE(overlayUp());
    auto box = std::dynamic_pointer_cast<RewardBoxBigCard>(VUXDialogQueue::o()->currentDialog());
    if (!c.done) {
      EXPECT_EQ(box, nullptr);
      EXPECT_EQ(view->userFragment(), 50u);
      // After a failure the choice stands, so the player can try again without choosing anew.
      EXPECT_TRUE(view->prevSelectedData().sameReference(chosen));
      view->removeFromParent(true);
      continue;
    }
    ASSERT_NE(box, nullptr);
    // 50 fragments less the 20 that card 4001 costs leave 30, in the view, its text and the data
    // module alike.
    EXPECT_EQ(view->userFragment(), 30u);
    EXPECT_EQ(view->userFragmentTF()->text(), "30");
    EXPECT_EQ(user()->fragment(), 30u);
    EXPECT_TRUE(view->prevSelectedData().isNullish());
    // The view clears the mark itself here, since no cell tap takes place.
    EXPECT_FALSE(chosen.get("isSelected").truthy());
    EXPECT_EQ(listed(), (std::vector<int>{-1, -2, 4001}));  // the entry stays on offer
    // Taken off the stage and put back (as under a pushed scene): the lowered count stays.
    view->removeFromParent();
    // Removed without the dispose flag, the view stays usable and goes back on the stage as it
    // was.
    fl::Stage::main()->addChild(view);
    EXPECT_EQ(view->userFragmentTF()->text(), "30");
    // The big card's close names the card.
    box->close();
    // The message with the card's name follows the closing of the big card only after some time,
    // so the clock has to run before the boxes are read.
    advance(2000);
    EXPECT_EQ(boxes(), std::vector<std::string>{CToolLanguage::o()->getLanguageString(
                           "CARD_FRAGMENT_MSG3", rt::Value::object({{"value1", "CARD_NAME_400"}}))});
    closeBoxes();
    view->removeFromParent(true);
  }
}

TEST_F(FragmentViewTest, TheCountDownShowsUtcTimeAndStopsAtZero) {
  show("[]", "[]", 3600000);
  // The first text already stands one second below the time given: 3600000 ms would be a full
  // hour, but 00:59:59 is shown.
  EXPECT_EQ(view->leftTimeTF()->text(), "00:59:59");
  advance(1000);
  EXPECT_EQ(view->leftTimeTF()->text(), "00:59:58");
  view->removeFromParent(true);

  show("[]", "[]", 2500);
  // 2500 ms show as 1 second, then as 0. The remainder is less than a whole second and the counter
  // is unsigned, so the last step has to end at 0 and stop the count.
  EXPECT_EQ(view->leftTimeTF()->text(), "00:00:01");
  advance(1000);
  EXPECT_EQ(view->leftTimeTF()->text(), "00:00:00");
  advance(5000);
  EXPECT_EQ(view->leftTimeTF()->text(), "00:00:00");  // no wrap below zero
  EXPECT_EQ(view->leftTime(), 0u);
  EXPECT_FALSE(view->counting());

  // 90061000 ms are 25 hours, 1 minute and 1 second. The full day of 86400000 ms drops out, which
  // leaves 3661000 ms.
  EXPECT_EQ(CardFragmentView::clockText(90061000), "01:01:01");  // modulo a day
}

TEST_F(FragmentViewTest, ARenewalKeepsFiltersChoiceAndTimeAndARefusedListChangesNothing) {
  show("[4001, 5101]", "[]", 7200000);
  filter(Codes::SSLIST_FILTER_RACE, 1, "race one");
  EXPECT_EQ(listed(), (std::vector<int>{4001, 5101}));
  advance(1000);
  // Taken right after a tick. The replies below move the clock by only 10 ms each, 60 ms in all,
  // so no further tick falls due and the value can be compared exactly at the end.
  const uint32_t left = view->leftTime();

  // Too few diamonds: the no-diamond question, nothing sent.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 1000}, {"diamond", 10}}));
  // The price is asked first and the balance is checked only on confirming: 10 diamonds against a
  // price of 50 still bring up the question.
  click(view->movieClip()->getChild<fl::DisplayObject>("refreshBtn"));
  EXPECT_EQ(boxes(), std::vector<std::string>{CToolLanguage::o()->getLanguageString(
                         "CARD_FRAGMENT_MSG4", rt::Value::object({{"value1", 50}}))});
  confirm();
  EXPECT_EQ(boxes(), std::vector<std::string>{text("NO_DIAMOND_TIP")});
  closeBoxes();
  EXPECT_TRUE(sentTo(CardFragmentView::REFRESH_ROUTE).empty());

  CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 1000}, {"diamond", 60}}));
  struct Case {
    const char* reply;
    std::vector<int> listed;
    std::vector<bool> flags;
    bool renewed;
  } cases[] = {
      {R"({"status":200,"cardlist":"[1,","vip":"[]"})", {4001, 5101}, {false, false}, false},
      {R"({"errcode":201})", {4001, 5101}, {false, false}, false},
      // A renewal whose lists are no texts of lists: no renewal, the offer stays.
      {R"({"status":200,"cardlist":7,"vip":7})", {4001, 5101}, {false, false}, false},
      {R"({"status":200,"cardlist":"7","vip":"[]"})", {4001, 5101}, {false, false}, false},
      {R"({"status":200})", {4001, 5101}, {false, false}, false},
      {R"({"status":200,"cardlist":"[5101, 5001]","vip":"[4001]"})", {5101, 4001}, {false, true}, true},
  };
  // All rows use the same view, and the refused replies come first, so each of them has to leave
  // the starting offer intact. In the last row 5001 is of race 2 and falls to the race 1 filter,
  // which leaves 5101 and the VIP card 4001.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    session->sent.clear();
    click(view->movieClip()->getChild<fl::DisplayObject>("refreshBtn"));
    confirm();
    auto sent = sentTo(CardFragmentView::REFRESH_ROUTE);
    ASSERT_EQ(sent.size(), 1u);
    session->reply(sent[0].id, rt::JSON::parse(c.reply));
    advance(10);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(listed(), c.listed);
    EXPECT_EQ(vipFlags(), c.flags);
    EXPECT_EQ(boxes(), c.renewed ? std::vector<std::string>{text("CARD_FRAGMENT_MSG5")} : std::vector<std::string>{});
    closeBoxes();
  }
  EXPECT_EQ(view->filterRaceBtnText()->text(), "race one");
  // Slot 0 holds the race filter, still 1 after the list was replaced.
  EXPECT_EQ(view->prevFilterStatus()[0].toNumber(), 1);
  // A renewal replaces the offer only; it neither restarts nor extends the count-down.
  EXPECT_EQ(view->leftTime(), left);

  // Disposal ends the count-down.
  view->removeFromParent(true);
  // The fixture still holds the view after its disposal, so the stopped counter can be read here.
  EXPECT_FALSE(view->counting());
}

// Tests the module around the view. A plain scene is put on the stack first, so a failed start is
// recognised by that scene still running and a good one by another scene above it.
class FragmentHostTest : public WorkshopScreenTest {
 protected:
  void SetUp() override {
    WorkshopScreenTest::SetUp();
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(10);
  }
  void TearDown() override {
    // The module leaves first and gets time for its scene change; only then are the remaining
    // scenes popped, down to the bottom one. The base teardown empties the stage, so it comes
    // last.
    if (host()->isEnter()) CEngine::exitModule(CModuleFragment::NAME);
    advance(1000);
    while (VUXDirector::o()->sceneStack().size() > 1) VUXDirector::o()->popScene();
    advance(1000);
    WorkshopScreenTest::TearDown();
  }
  static std::shared_ptr<CModuleFragment> host() { return module<CModuleFragment>(CModuleFragment::NAME); }
  void enter(const char* reply) {
    // Requests of earlier entries are dropped, so that the single info request found below belongs
    // to this entry.
    session->sent.clear();
    CEngine::enterModule(CModuleFragment::NAME);
    advance(10);
    auto sent = sentTo(CModuleFragment::INFO_ROUTE);
    ASSERT_EQ(sent.size(), 1u);
    session->reply(sent[0].id, rt::JSON::parse(reply));
    advance(100);
  }
  std::shared_ptr<VFlashLayerScene> base;
};

TEST_F(FragmentHostTest, TheScreenStandsOnAGoodStartUpAndNothingOnAFailedOne) {
  struct Case {
    const char* reply;
    bool shown;
  } cases[] = {
      {R"({"errcode":0,"fragmentInfo":5,"cardlist":"[]","vip":"[]","leftTime":1000})", false},
      {R"({"fragmentInfo":5,"cardlist":"[1,","vip":"[]","leftTime":1000})", false},
      {R"({"fragmentInfo":5,"cardlist":"[]","vip":"{","leftTime":1000})", false},
      // A fragment count that is no count shows nothing (and sets no count).
      {R"({"fragmentInfo":"abc","cardlist":"[4001]","vip":"[5101]","leftTime":3600000})", false},
      {R"({"cardlist":"[4001]","vip":"[5101]","leftTime":3600000})", false},
      {R"({"fragmentInfo":25,"cardlist":"[4001]","vip":"[5101]","leftTime":3600000})", true},
  };
  // The only good reply stands last, with the count 25 that no earlier row can have stored. That
  // is why a count other than 25 proves in the failing rows that nothing was taken over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    enter(c.reply);
    EXPECT_FALSE(overlayUp());
    // A failed start shows no screen, but the module stays entered until it is left explicitly.
    EXPECT_TRUE(host()->isEnter());
    if (!c.shown) {
      EXPECT_EQ(host()->view(), nullptr);
      EXPECT_NE(user()->fragment(), 25u);
      EXPECT_EQ(VUXDirector::o()->runningScene(), base);
      // Leaving must not pop a scene that the module never pushed, or the scene below would be
      // lost.
      CEngine::exitModule(CModuleFragment::NAME);  // pops nothing
      advance(1000);
      EXPECT_EQ(VUXDirector::o()->runningScene(), base);
      continue;
    }
    auto view = host()->view();
    ASSERT_NE(view, nullptr);
    auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
    ASSERT_TRUE(scene);
    EXPECT_EQ(view->parent(), scene->normalLayer().get());
    EXPECT_EQ(user()->fragment(), 25u);
    EXPECT_EQ(view->userFragment(), 25u);
    EXPECT_EQ(view->leftTimeTF()->text(), "00:59:59");
    // Two random entries, the card 4001 and the VIP card 5101.
    EXPECT_EQ(view->dataProvider().size(), 4u);
    // The close button leaves the module on its own: the scene is popped and the view released
    // without a call to exitModule.
    click(view->movieClip()->getChild<fl::DisplayObject>("closeBtn"));
    advance(1000);
    EXPECT_FALSE(host()->isEnter());
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
    EXPECT_EQ(host()->view(), nullptr);
  }
}
