// The event card chooser's screen: which cards it lists, its filters and sorts, the one choice, and what
// start and close hand back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EventCardSelectFixture.h"
#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CModuleManager.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"
#include "select/CModuleEventCardSelect.h"
#include "select/CardEventSelectView.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/RegisteredModules.h"
#include "ui/VFlashRootNode.h"

namespace {

using Codes = CSelectListItemTypeConsts;
using Ids = std::vector<double>;

// Stands in for the chooser's module: entered so that the screen's exits reach it, it keeps their results.
class ExitRecorder : public CModuleBase {
  KESTROVE_CLASS(ExitRecorder, CModuleBase, "kestrove.tests")
 public:
  // Takes the real module's name, because the screen leaves by that name.
  ExitRecorder() : CModuleBase("CModuleEventCardSelect") {}
  std::vector<rt::Value> results;

 protected:
  void onExit(const rt::Value& params) override {
    // Recorded before the base class handles the exit, one entry for each exit, in order.
    results.push_back(params);
    CModuleBase::onExit(params);
  }
};

// Tests the view without its module: it is built straight from card records and put on the stage,
// with the four art libraries loaded from a bundle made for the test and ExitRecorder in the
// module's place. Taps and menu choices are made by calling the view's handlers.
class EventCardSelectScreenTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    loadEventCardTables();
    // The bundle has to exist before the samples are copied into it, and the copies before loadSwf
    // asks for them.
    bundle.emplace();
    for (const char* f : {"card_lib.swf", "card_selector.swf", "msgbox.swf", "card.swf"})
      bundle->copySample(f);
    forgetLoadedLibraries();
    // Message boxes open on this root's layers, so it has to be on the stage as well as the view.
    fl::Stage::main()->addChild(VFlashRootNode::o());
    bool done = false;
    CClass::loadSwf({"card_lib.swf", "card_selector.swf", "msgbox.swf", "card.swf"}, nullptr,
                    [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    // Installed and then entered, so that an exit from the screen reaches its onExit.
    RegisteredModules::install<ExitRecorder>("CModuleEventCardSelect");
    CEngine::enterModule("CModuleEventCardSelect");
  }
  void TearDown() override {
    // The test of the race button leaves the scroll selector open; it is left here, before the
    // stage is emptied.
    if (auto s = RegisteredModules::module("CModuleScrollSelector"); s && s->isEnter())
      CEngine::exitModule("CModuleScrollSelector");
    // Registrations outlive a test, so the real module is put back for whatever runs next in this
    // process.
    RegisteredModules::install<CModuleEventCardSelect>("CModuleEventCardSelect");
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  std::shared_ptr<CardEventSelectView> built(const rt::Value& cards = sampleOwnedCards()) {
    auto view = std::make_shared<CardEventSelectView>(cards);
    // The stage keeps each view until TearDown, so a test may build several side by side.
    fl::Stage::main()->addChild(view);
    return view;
  }
  static Ids shown(const CardEventSelectView& view) {
    // Ids come out in list order, so comparing them checks the sorting as well as which cards are
    // listed.
    Ids out;
    for (const auto& e : view.dataProvider().items())
      out.push_back(e.as<Card>()->get("cardorderid").toNumber());
    return out;
  }
  static rt::Value entry(const CardEventSelectView& view, double orderId) {
    for (const auto& e : view.dataProvider().items())
      if (e.as<Card>()->get("cardorderid").toNumber() == orderId) return e;
    // Reports the missing card and returns an empty value; tap then stops at its null check
    // instead of crashing.
    ADD_FAILURE() << "card " << orderId << " not listed";
    return nullptr;
  }
  // A row's tap: it flips its own mark, then tells the screen.
  static void tap(const CardEventSelectView& view, double orderId) {
    rt::Value e = entry(view, orderId);
    auto card = e.as<Card>();
    if (!card) return;
    // The mark must flip before onSelect is called, since its new value is the first argument:
    // true chooses the card, false takes the choice back.
    card->set("isSelected", !card->get("isSelected").truthy());
    card->get("onSelect").call({card->get("isSelected"), e});
  }
  static void filter(CardEventSelectView& view, int type, int value, const char* text = "x") {
    view._onFilterListChanged(rt::Value::object({{"type", type}, {"value", value}, {"text", text}}));
  }
  // The start button counts as grey when any display filter is set on it.
  static bool grey(const CardEventSelectView& view) { return !view.startBtn()->filters().empty(); }
  static std::shared_ptr<ExitRecorder> recorder() {
    return RegisteredModules::module<ExitRecorder>("CModuleEventCardSelect");
  }

  std::optional<LibraryBundle> bundle;
};

TEST_F(EventCardSelectScreenTest, ListsKnownCardsByRarityTheHeroFromItsOwnRecord) {
  auto view = built();
  // Rarity high to low (5, 5, 4, 3), ties by card type as text ("101" before "710"); 99999 left out.
  EXPECT_EQ(shown(*view), (Ids{4, 2, 3, 1}));
  auto hero = entry(*view, 4).as<Card>();
  // The table gives card 1011 level 1 and its record says 7, so a 7 here can only come from the
  // record.
  EXPECT_EQ(hero->get("level").toNumber(), 7);
  EXPECT_EQ(hero->get("exp").toNumber(), 40);
  auto vip = entry(*view, 2).as<Card>();
  // The record holds the number 1, so the flag must have been turned into a real boolean.
  EXPECT_TRUE(vip->get("vipcard").isBool());
  EXPECT_TRUE(vip->get("vipcard").truthy());
  EXPECT_FALSE(entry(*view, 1).as<Card>()->get("vipcard").truthy());
  EXPECT_FALSE(view->nocardMC()->visible());
  EXPECT_TRUE(grey(*view));
  EXPECT_TRUE(view->nocardView()->visible());
  EXPECT_FALSE(view->cardView()->visible());
  EXPECT_EQ(view->cardView()->scaleX(), 0.62);
}

TEST_F(EventCardSelectScreenTest, MalformedCardListsAreLoggedAndLeftOut) {
  // A string in place of the array must give the same empty screen as having no cards.
  auto none = built(rt::Value("cards"));
  EXPECT_TRUE(none->dataProvider().empty());
  EXPECT_TRUE(none->nocardMC()->visible());
  // The number and the null are dropped one by one, without losing the two good records next to
  // them.
  auto some = built(rt::Value::array({5, nullptr, ownedRecord(1, 7001), ownedRecord(2, "7002x")}));
  // "7002x" reads as 7002, as the runtime's integer read does.
  EXPECT_EQ(shown(*some), (Ids{2, 1}));
  EXPECT_TRUE(logged("CardEventSelectView: the card list is no array; none listed"));
  EXPECT_TRUE(logged("CardEventSelectView: a card record is no object; not listed"));
}

// The steps run on one view and build on each other, so their order matters. Race 2 keeps 7001
// (races 1 and 2) and 7002 (race 2); level 1 leaves 7001, whose element is 1, so element 2 empties
// the list. Value 0 lifts only the filter of its own type. At the end rarity 5 alone is left,
// which lists the hero and 7002.
TEST_F(EventCardSelectScreenTest, FiltersStackTheRaceTakesEitherRaceAndAllClearsItsOwnOnly) {
  auto view = built();
  struct Step {
    const char* what;
    int type, value;
    Ids expected;
  } steps[] = {
      {"race 2: a second-race match too", Codes::SSLIST_FILTER_RACE, 2, {2, 1}},
      {"then level 1: the race stays", Codes::SSLIST_FILTER_LEVEL, 1, {1}},
      {"then element 2: nothing left", Codes::SSLIST_FILTER_ELEMENT, 2, {}},
      {"element all: race and level stay", Codes::SSLIST_FILTER_ELEMENT, 0, {1}},
      {"level all: the race stays", Codes::SSLIST_FILTER_LEVEL, 0, {2, 1}},
      {"rarity 5", Codes::SSLIST_FILTER_RARITY, 5, {2}},
      {"race all: the rarity stays", Codes::SSLIST_FILTER_RACE, 0, {4, 2}},
  };
  for (const auto& s : steps) {
    filter(*view, s.type, s.value);
    EXPECT_EQ(shown(*view), s.expected) << s.what;
    EXPECT_EQ(view->nocardMC()->visible(), s.expected.empty()) << s.what;
  }
  // Rarity 5 is still set and the only card of race 3 has rarity 4, so the list is empty here; the
  // button takes the chosen text all the same.
  filter(*view, Codes::SSLIST_FILTER_RACE, 3, "种族三");
  EXPECT_EQ(view->filterRaceBtnText()->text(), "种族三");
  EXPECT_FALSE(view->filterBar()->visible());
}

TEST_F(EventCardSelectScreenTest, SortsCompareAsTextAndTheNextFilterSortsByRarityAgain) {
  auto view = built();
  view->_onSortListChanged(rt::Value::object({{"type", Codes::SSLIST_SORT_POWER_HL}}));
  // As text, high to low: "95", "500", "120", "1000".
  EXPECT_EQ(shown(*view), (Ids{1, 4, 2, 3}));
  view->_onSortListChanged(rt::Value::object({{"type", Codes::SSLIST_SORT_LEVEL_LH}}));
  // Levels 1, 2, 3 and 7: the hero comes last by its own level. With the table's level 1 it would
  // tie with card 7001.
  EXPECT_EQ(shown(*view), (Ids{1, 2, 3, 4}));
  // Value 0 leaves all four cards in, so the changed order comes only from the filter sorting by
  // rarity again.
  filter(*view, Codes::SSLIST_FILTER_LEVEL, 0);
  EXPECT_EQ(shown(*view), (Ids{4, 2, 3, 1}));
  // The menu: eight entries, rarity high to low marked.
  const rt::Value& sorts = view->sortContentArray();
  ASSERT_EQ(sorts.size(), 8u);
  // Checks every entry, so a second mark beside the expected one would fail too.
  for (size_t i = 0; i < sorts.size(); ++i)
    EXPECT_EQ(sorts[i].get("isSelected").truthy(),
              sorts[i].get("type").toNumber() == Codes::SSLIST_SORT_RARITY_HL);
  EXPECT_EQ(view->filterLevelContentArray().size(), 6u);
  // The race menu opens with value 0, the value that lifts the race filter.
  EXPECT_EQ(view->filterRaceContentArray()[0].get("value").toNumber(), 0);
}

TEST_F(EventCardSelectScreenTest, OneChoiceMovesClearsOnASecondTapAndEveryListChangeClearsIt) {
  auto view = built();
  tap(*view, 3);
  EXPECT_EQ(view->prevSelectedData().as<Card>()->get("cardorderid").toNumber(), 3);
  EXPECT_FALSE(grey(*view));
  EXPECT_TRUE(view->cardView()->visible());
  EXPECT_FALSE(view->nocardView()->visible());
  // Compares the Card objects themselves, so the big face must show the row's own card and not a
  // copy.
  EXPECT_EQ(view->cardView()->cardinfo(), entry(*view, 3).as<Card>());
  tap(*view, 1);
  // The tap flips only the mark of card 1; clearing the mark of card 3 is the screen's work.
  EXPECT_FALSE(entry(*view, 3).as<Card>()->get("isSelected").truthy());
  EXPECT_TRUE(entry(*view, 1).as<Card>()->get("isSelected").truthy());
  EXPECT_EQ(view->cardView()->cardinfo(), entry(*view, 1).as<Card>());
  // The second tap passes false to onSelect, which must empty the choice and not just unmark the
  // row.
  tap(*view, 1);
  EXPECT_TRUE(view->prevSelectedData().isNullish());
  EXPECT_TRUE(grey(*view));
  EXPECT_TRUE(view->nocardView()->visible());
  // Neither change removes a card: the first lifts a race filter that was never set, the second
  // only sorts. The choice must be dropped even though the chosen card is still listed.
  for (int change = 0; change < 2; ++change) {
    tap(*view, 2);
    ASSERT_FALSE(view->prevSelectedData().isNullish());
    if (change == 0)
      filter(*view, Codes::SSLIST_FILTER_RACE, 0);
    else
      view->_onSortListChanged(rt::Value::object({{"type", Codes::SSLIST_SORT_POWER_LH}}));
    EXPECT_TRUE(view->prevSelectedData().isNullish()) << change;
    EXPECT_TRUE(grey(*view)) << change;
    EXPECT_FALSE(view->cardView()->visible()) << change;
  }
}

TEST_F(EventCardSelectScreenTest, StartHandsBackTheChoiceCloseHandsBackNoSelectAndNoCardsStayInert) {
  auto empty = built(rt::Value::array());
  EXPECT_TRUE(empty->dataProvider().empty());
  EXPECT_TRUE(empty->nocardMC()->visible());
  // With no choice made, start must do nothing: the recorder gets no exit and the button stays
  // grey.
  empty->_onStartBtnClick();
  EXPECT_TRUE(recorder()->results.empty());
  EXPECT_TRUE(grey(*empty));

  auto view = built();
  tap(*view, 4);
  view->_onStartBtnClick();
  ASSERT_EQ(recorder()->results.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(recorder()->results[0]), R"({"cardorderid":4,"cardid":1011})");
  // Start has already left the module, so it is entered again for the exit from close to be
  // recorded.
  CEngine::enterModule("CModuleEventCardSelect");
  view->_onCloseBtnClick();
  ASSERT_EQ(recorder()->results.size(), 2u);
  EXPECT_EQ(rt::JSON::stringify(recorder()->results[1]), R"({"noSelect":true})");
}

TEST_F(EventCardSelectScreenTest, AdviceTextFilterBarAndRuleShade) {
  auto view = built();
  EXPECT_FALSE(view->advTxt()->visible());
  view->setADVText("火焰伤害加成");
  EXPECT_TRUE(view->advTxt()->visible());
  // A text field keeps its line breaks as \r.
  EXPECT_EQ(view->advTxt()->text(), "我方优势：\r火焰伤害加成");
  // An empty text hides the field again, heading included.
  view->setADVText("");
  EXPECT_FALSE(view->advTxt()->visible());

  view->_onFilterButtonClick();
  EXPECT_TRUE(view->filterBar()->visible());
  EXPECT_TRUE(view->bitMapSprite()->visible());
  // A click beside the bar closes it together with the shade behind it, without choosing a filter.
  view->_onFilterBarBackgroundClicked();
  EXPECT_FALSE(view->filterBar()->visible());
  EXPECT_FALSE(view->bitMapSprite()->visible());
  // The bar is opened again so that the race button is pressed from the state a player would press
  // it in; it has to close the bar and open the scroll selector.
  view->_onFilterButtonClick();
  view->_onFilterRaceBtnClick();
  EXPECT_FALSE(view->filterBar()->visible());
  EXPECT_FALSE(view->bitMapSprite()->visible());
  EXPECT_TRUE(RegisteredModules::module("CModuleScrollSelector")->isEnter());

  view->_onRuleBtnClick();
  auto shade = view->ruleShade();
  ASSERT_TRUE(shade);
  // The shade belongs to the view while the rule box opens on the root's above layer, so the two
  // have different parents and closing one does not by itself remove the other.
  EXPECT_EQ(shade->parent(), view.get());
  auto layer = VFlashRootNode::o()->aboveLayer();
  ASSERT_GT(layer->numChildren(), 0);
  // The last child is the frontmost, which is where the newest box is expected.
  auto box = std::dynamic_pointer_cast<RuleBox>(layer->getChildAt(layer->numChildren() - 1));
  ASSERT_TRUE(box);
  box->close();
  // Closing the box must take the shade off the view as well; the pointer held here keeps the
  // shade alive so that its parent can still be read.
  EXPECT_EQ(shade->parent(), nullptr);
}

}  // namespace
