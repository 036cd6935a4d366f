// The upgrade screen's candidate list: its sorts, its four filters and the filter bar.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UpgradeFixture.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CModuleManager.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/common/ScrollSelector.h"

namespace {

using Codes = CSelectListItemTypeConsts;
using Ids = std::vector<double>;

// Checks the candidate list of the upgrade screen over one fixed set of five cards, whose levels,
// rarities and races are chosen so that each sort and filter gives its own answer. SetUp extends
// the shared tables first, then resets what reads them, then loads the art the screen is built
// from. Tests build the screen with mixed(), drive it through its change handlers or by clicks,
// and read the result as order ids in list order. Much of the state is global (engine tables,
// stage, selector module), so TearDown has to undo it.
class UpgradeSortFilterTest : public UpgradeRulesTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    UpgradeRulesTest::SetUp();
    // Type 950: levels 9 and 10 of rarity 1, race 2 (level 9 also race 3), element 2.
    rt::Value rows = CEngine::assetManager()->getObject("cardbase").clone();
    // The arguments run card id, type, level, rarity, race. Levels 9 and 10 are there to tell text
    // order from number order: as text "10" comes before "9".
    rt::Value nine = upgradeRow(9509, 950, 9, 1, 2), ten = upgradeRow(9510, 950, 10, 1, 2);
    // Only the level 9 card gets the second race, so a filter on race 3 must find it and leave its
    // level 10 sibling out.
    nine.set("groupid2", 3);
    for (const auto& r : {nine, ten}) {
      r.set("elementalid", 2);
      rows.push(r);
    }
    // The rows were added to a clone, so the table has to be put back under its name before the
    // card data can see them.
    CEngine::assetManager()->addObject("cardbase", rows);
    loadContentTable("group");
    loadContentTable("elemental");
    rt::Value lang = CEngine::assetManager()->getObject("lang_cn");
    lang.push(rt::Value::object({{"langid", "CARD_NAME_950"}, {"lang_cn", "CARD_NAME_950"}}));
    // The card data and the language tool are reset only after their tables are extended, so that
    // nothing they made from the earlier rows is carried into the test.
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    bundle.emplace();
    for (const char* f : {"card_lib.swf", "card_selector.swf"}) bundle->copySample(f);
    // Any library remembered from an earlier test is dropped before the load, so this test's art
    // comes from the bundle just filled.
    forgetLoadedLibraries();
    bool done = false;
    // The callback writes to a local of SetUp, and the assertion after the advance stops the test
    // if the load has not finished by then.
    CClass::loadSwf({"card_lib.swf", "card_selector.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 100000}}));
  }
  void TearDown() override {
    // A failed assertion can leave a test in the middle with the selector still open, so it is
    // closed here and not only in the tests.
    if (selector()->isEnter()) CEngine::exitModule("CModuleScrollSelector");
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    UpgradeRulesTest::TearDown();
  }
  // The screen built on the stage over the target 9001 (order id 1) with these candidates.
  std::shared_ptr<CardUpgradeViewAlt> built(std::vector<rt::Value> candidates) {
    auto view = screen(owned(1, 9001, 1), std::move(candidates));
    fl::Stage::main()->addChild(view);
    return view;
  }
  // Order ids 2 (9003, level 3), 9 (9509, level 9), 10 (9510, level 10), 12 (9301, rarity 4), 20 (9001).
  std::shared_ptr<CardUpgradeViewAlt> mixed() {
    // The candidates go in by ascending order id, an order that none of the expected sort results
    // repeats, so a list left unsorted cannot pass.
    return built({owned(2, 9003, 3), owned(9, 9509, 9), owned(10, 9510, 10), owned(12, 9301, 1), owned(20, 9001, 1)});
  }
  // Reads the data provider in its own order, so one comparison covers both which cards are listed
  // and how they are sorted.
  static Ids shown(const CardUpgradeViewAlt& view) {
    Ids out;
    for (const auto& e : view.dataProvider().items()) out.push_back(field(e, "cardorderid").toNumber());
    return out;
  }
  static std::shared_ptr<CModuleScrollSelector> selector() {
    return std::static_pointer_cast<CModuleScrollSelector>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector"));
  }
  // The item of that list whose value is v.
  static rt::Value itemOf(const rt::Value& list, double v) {
    for (const auto& i : list.items())
      if (i.get("value").toNumber() == v) return i;
    // No match gives a null value. The filter steps test for this before they choose, so a missing
    // menu entry is reported as such and not as a wrong list.
    return nullptr;
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    // The event goes straight to the object with no pointer position, so whatever lies above it on
    // the stage does not matter.
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }

  std::optional<LibraryBundle> bundle;
};

// Checks the state before any choice is made: the list order, the contents of the five menus, one
// selected entry in each, and a hidden filter bar.
TEST_F(UpgradeSortFilterTest, TheListStartsByRarityWithTheMenusInPlace) {
  auto view = mixed();
  // Rarity ascending, then card type: 950 (rarity 1), 900 (rarity 2), 930 (rarity 4).
  EXPECT_EQ(shown(*view), (Ids{9, 10, 2, 20, 12}));
  const rt::Value& sorts = view->sortContentArray();
  ASSERT_EQ(sorts.size(), 9u);
  const int32_t order[] = {Codes::SSLIST_SORT_ORDERID_HL,    Codes::SSLIST_SORT_LEVEL_HL,  Codes::SSLIST_SORT_LEVEL_LH,
                           Codes::SSLIST_SORT_RARITY_HL,     Codes::SSLIST_SORT_RARITY_LH, Codes::SSLIST_SORT_LEADERSHIP_HL,
                           Codes::SSLIST_SORT_LEADERSHIP_LH, Codes::SSLIST_SORT_POWER_HL,  Codes::SSLIST_SORT_POWER_LH};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(sorts[i].get("type").toNumber(), order[i]);
    // The selected mark must agree with the order the list really starts in, which is rarity from
    // low to high.
    EXPECT_EQ(sorts[i].get("isSelected").truthy(), order[i] == Codes::SSLIST_SORT_RARITY_LH);
  }
  EXPECT_EQ(sorts[0].get("text").toString(), CToolLanguage::o()->getLanguageString("SSLIST_SORT_ORDERID_HL"));
  struct Menu {
    const rt::Value& list;
    int32_t type;
    const char* allKey;
  } menus[] = {{view->filterRaceContentArray(), Codes::SSLIST_FILTER_RACE, "SSLIST_RACE"},
               {view->filterLevelContentArray(), Codes::SSLIST_FILTER_LEVEL, "SSLIST_LEVEL"},
               {view->filterAttrContentArray(), Codes::SSLIST_FILTER_ELEMENT, "SSLIST_ATTR"},
               {view->filterRarityContentArray(), Codes::SSLIST_FILTER_RARITY, "SSLIST_RARITY"}};
  for (const auto& m : menus) {
    // This has to be an assertion that stops the test, as the next lines read the first entry.
    ASSERT_GE(m.list.size(), 1u) << m.allKey;
    EXPECT_EQ(m.list[0].get("text").toString(), CToolLanguage::o()->getLanguageString(m.allKey));
    EXPECT_EQ(m.list[0].get("value").toNumber(), 0) << m.allKey;
    // Every entry carries the type of its own filter, which tells the filters apart, as all four
    // lists go to the same change handler. Only entry 0, the one for no restriction, starts
    // selected.
    for (size_t i = 0; i < m.list.size(); ++i) {
      EXPECT_EQ(m.list[i].get("type").toNumber(), m.type) << m.allKey;
      EXPECT_EQ(m.list[i].get("isSelected").truthy(), i == 0) << m.allKey;
    }
  }
  // The entry for no restriction takes index 0, so the level menu has five real choices after it,
  // and index 5 of the rarity menu is rarity 5.
  EXPECT_EQ(view->filterLevelContentArray().size(), 6u);
  EXPECT_EQ(view->filterRarityContentArray()[5].get("text").toString(),
            CToolLanguage::o()->getLanguageString("SSLIST_RARITY_5"));
  EXPECT_FALSE(view->filterBar()->visible());
  EXPECT_FALSE(view->bitMapSprite()->visible());
}

// The cases run one after another on the same view, so each sort starts from the order the last
// one left. Ties on level go by ascending card type in both directions: 20 (type 900) stands
// before 12 (type 930) whether level 1 comes first or last.
TEST_F(UpgradeSortFilterTest, SortsCompareAsTextButTheOrderIdAsNumbers) {
  struct Case {
    int32_t type;
    Ids want;
  } cases[] = {
      {Codes::SSLIST_SORT_ORDERID_HL, {20, 12, 10, 9, 2}},
      // As text "1" < "10" < "3" < "9"; ties (9001 and 9301 at level 1) by card type.
      {Codes::SSLIST_SORT_LEVEL_LH, {20, 12, 10, 2, 9}},
      {Codes::SSLIST_SORT_LEVEL_HL, {9, 2, 10, 20, 12}},
      {Codes::SSLIST_SORT_RARITY_HL, {12, 2, 20, 9, 10}},
      // Leadership is twice the level: "18" < "2" < "20" < "6".
      {Codes::SSLIST_SORT_LEADERSHIP_LH, {9, 20, 12, 10, 2}},
  };
  auto view = mixed();
  for (const auto& c : cases) {
    rt::Value option;
    // The option is looked up by its type and not by position, so this test does not depend on the
    // order of the menu.
    for (const auto& o : view->sortContentArray().items())
      if (o.get("type").toNumber() == c.type) option = o;
    view->_onSortListChanged(option);
    EXPECT_EQ(shown(*view), c.want) << c.type;
  }
  // The key is a list whose first element is the main sort field; leadership belongs to the last
  // case above.
  EXPECT_EQ(view->prevSortKey().get("key")[0].toString(), "leadership");
  // A rebuild keeps the current sort.
  view->_filterDataProviderAndRefreshView();
  EXPECT_EQ(shown(*view), (Ids{9, 20, 12, 10, 2}));
}

// The steps build on each other: a choice replaces the value of its own filter and leaves the
// other three as they were. The status holds race, level, element and rarity in that order, with 0
// for no restriction. So level 3 after race 1 gives {1, 3, 0, 0} and leaves only order id 2.
TEST_F(UpgradeSortFilterTest, FiltersNarrowTogetherAndASecondRaceMatches) {
  auto view = mixed();
  auto choose = [&](const rt::Value& list, double value) { view->_onFilterListChanged(itemOf(list, value)); };
  struct Step {
    const char* what;
    const rt::Value& list;
    double value;
    Ids want;
    std::vector<double> status;
  } steps[] = {
      {"race 3: the card whose second race it is", view->filterRaceContentArray(), 3, {9}, {3, 0, 0, 0}},
      {"race 1", view->filterRaceContentArray(), 1, {2, 20, 12}, {1, 0, 0, 0}},
      {"level 3 within race 1", view->filterLevelContentArray(), 3, {2}, {1, 3, 0, 0}},
      {"every level again: race 1 stays", view->filterLevelContentArray(), 0, {2, 20, 12}, {1, 0, 0, 0}},
      {"rarity 4 within race 1", view->filterRarityContentArray(), 4, {12}, {1, 0, 0, 4}},
      {"every race: rarity 4 stays", view->filterRaceContentArray(), 0, {12}, {0, 0, 0, 4}},
      {"rarity 1", view->filterRarityContentArray(), 1, {9, 10}, {0, 0, 0, 1}},
      {"element 1 within rarity 1: nothing", view->filterAttrContentArray(), 1, {}, {0, 0, 1, 1}},
  };
  for (const auto& s : steps) {
    ASSERT_FALSE(itemOf(s.list, s.value).isNullish()) << s.what;
    choose(s.list, s.value);
    EXPECT_EQ(shown(*view), s.want) << s.what;
    std::vector<double> status;
    for (const auto& v : view->prevFilterStatus().items()) status.push_back(v.toNumber());
    EXPECT_EQ(status, s.status) << s.what;
    // The empty-list notice must show exactly when no card is left, so it is checked on each step
    // and not only on the last.
    EXPECT_EQ(view->nocardMC()->visible(), s.want.empty()) << s.what;
  }
  // The labels show the last choice of each filter.
  auto label = [&](const char* name) { return view->filterBar()->getChild<fl::TextField>(name)->text(); };
  EXPECT_EQ(label("filterAttrBtnText"), itemOf(view->filterAttrContentArray(), 1).get("text").toString());
  // Level was set to 3 and then back to 0, so its label must have returned to the general text.
  EXPECT_EQ(label("filterLevelBtnText"), CToolLanguage::o()->getLanguageString("SSLIST_LEVEL"));
  EXPECT_EQ(label("filterRarityBtnText"), CToolLanguage::o()->getLanguageString("SSLIST_RARITY_1"));
  // Select all on the empty list selects nothing.
  view->_onAllButtonClicked();
  EXPECT_EQ(view->selectCount(), 0u);
  EXPECT_TRUE(view->selectedItems().empty());
  EXPECT_EQ(view->expAdd(), 0u);
}

TEST_F(UpgradeSortFilterTest, AFilterClearsTheSelectionASortKeepsIt) {
  auto view = mixed();
  // The starting order is 9, 10, 2, 20, 12, so index 3 is order id 20.
  tap(view->dataProvider()[3], true);  // order id 20, level 1: 30 experience
  ASSERT_EQ(view->expAdd(), 30u);
  ASSERT_EQ(view->coinCost(), 45u);
  // Entry 0 sorts by order id from high to low, which moves the chosen card from index 3 to index
  // 0. Its mark and the totals must go with it.
  view->_onSortListChanged(view->sortContentArray()[0]);
  EXPECT_EQ(view->selectCount(), 1u);
  EXPECT_EQ(view->expAdd(), 30u);
  EXPECT_EQ(view->coinCost(), 45u);
  EXPECT_TRUE(field(view->dataProvider()[0], "isSelected").truthy()) << "order id 20 first, still chosen";
  // Rarity 2 leaves order ids 20 and 2, still from high to low: the filter drops the selection but
  // keeps the sort. The chosen card stays in the list, so its mark has to be cleared, not just
  // hidden.
  view->_onFilterListChanged(itemOf(view->filterRarityContentArray(), 2));
  EXPECT_EQ(shown(*view), (Ids{20, 2}));
  EXPECT_EQ(view->selectCount(), 0u);
  EXPECT_EQ(view->expAdd(), 0u);
  EXPECT_EQ(view->coinCost(), 0u);
  EXPECT_TRUE(view->selectedItems().empty());
  for (const auto& e : view->dataProvider().items()) EXPECT_FALSE(field(e, "isSelected").truthy());
}

TEST_F(UpgradeSortFilterTest, TheBarTogglesWithItsCatcherStopsPressesAndOpensTheMenus) {
  auto view = mixed();
  auto part = view->movieClip1();
  auto bar = view->filterBar();
  auto catcher = view->bitMapSprite();
  // The catcher lies directly under the bar, so the bar's own buttons stay reachable while presses
  // beside them land on the catcher.
  ASSERT_EQ(view->getChildIndex(bar.get()), view->getChildIndex(catcher.get()) + 1) << "the bar lies just above its catcher";
  click(part->getChild<fl::DisplayObject>("filterButton"));
  EXPECT_TRUE(bar->visible());
  EXPECT_TRUE(catcher->visible());
  click(part->getChild<fl::DisplayObject>("filterButton"));
  EXPECT_FALSE(bar->visible());
  EXPECT_FALSE(catcher->visible());
  click(part->getChild<fl::DisplayObject>("filterButton"));
  click(catcher);
  EXPECT_FALSE(bar->visible());
  EXPECT_FALSE(catcher->visible());

  // A press on the bar or the catcher goes no further up.
  int reachedScreen = 0;
  rt::EventListener onScreen([&](rt::Event&) { ++reachedScreen; });
  view->addEventListener(fl::MouseEvent::MOUSE_DOWN, onScreen);
  for (const auto& target : {std::static_pointer_cast<fl::DisplayObject>(bar->getChild<fl::DisplayObject>("filterRaceBtn")),
                             std::static_pointer_cast<fl::DisplayObject>(catcher)}) {
    // The second argument makes the event bubble. Without it the press could not reach the screen
    // anyway, and the count of 0 would prove nothing.
    fl::MouseEvent down(fl::MouseEvent::MOUSE_DOWN, true);
    target->dispatchEvent(down);
  }
  EXPECT_EQ(reachedScreen, 0);
  // The counterpart to the zero above: the same kind of press on another button does arrive, which
  // shows that the listener works.
  fl::MouseEvent down(fl::MouseEvent::MOUSE_DOWN, true);
  part->getChild<fl::DisplayObject>("allButton")->dispatchEvent(down);
  EXPECT_EQ(reachedScreen, 1) << "elsewhere presses go on";
  view->removeEventListener(fl::MouseEvent::MOUSE_DOWN, onScreen);

  // Each bar button hides the bar and its catcher and offers its own list; the choice comes back.
  struct Button {
    const char* name;
    const rt::Value& list;
  } buttons[] = {{"filterRaceBtn", view->filterRaceContentArray()},
                 {"filterLevelBtn", view->filterLevelContentArray()},
                 {"filterAttrBtn", view->filterAttrContentArray()},
                 {"filterRarityBtn", view->filterRarityContentArray()}};
  for (const auto& b : buttons) {
    // The previous button hid the bar, so it has to be opened again on each pass.
    click(part->getChild<fl::DisplayObject>("filterButton"));
    click(bar->getChild<fl::DisplayObject>(b.name));
    EXPECT_FALSE(bar->visible()) << b.name;
    EXPECT_FALSE(catcher->visible()) << b.name;
    ASSERT_TRUE(selector()->isEnter()) << b.name;
    // The selector must hold the screen's own array and not an equal copy.
    EXPECT_TRUE(selector()->_dataArr.sameReference(b.list)) << b.name;
    // Left open, the selector would make the check on the next pass succeed even if that button
    // did nothing.
    CEngine::exitModule("CModuleScrollSelector");
  }
  click(part->getChild<fl::DisplayObject>("sortButton"));
  ASSERT_TRUE(selector()->isEnter());
  EXPECT_TRUE(selector()->_dataArr.sameReference(view->sortContentArray()));
  // Calls the callback the screen handed to the selector, as a choice there would, so the path
  // from the sort button to the sorted list is covered to its end.
  selector()->_cb.call({view->sortContentArray()[0]});
  EXPECT_EQ(shown(*view), (Ids{20, 12, 10, 9, 2}));
  CEngine::exitModule("CModuleScrollSelector");
}

}  // namespace
