/*
 * Runs the handbook screen on the scripted session of its fixture and checks its progress count,
 * paging, filters, cells, failure messages and repeated entries. Most tests enter the module
 * through open(), which builds the reply from a map of owned card ids by type, and then read the
 * view or tap parts of its art. Tests that need other cards swap the asset tables first and reset
 * the managers that read them, before the handbook is entered. Cases that enter more than once
 * leave the module and advance the clock, so that the base scene is running again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "HandbookFixture.h"
#include "assets/VFlashImageLoader.h"
#include "data/Card.h"

namespace {
// Builds the map that open() sends as owned cards: the type as a string key, and an array holding
// that type's smallest card id. A count above the number of types is capped, so asking for 14 of
// 10 types gives 10.
rt::Value ownedOf(const std::vector<std::pair<int, int>>& types, size_t count) {
  rt::Value owned = rt::Value::object();
  for (size_t i = 0; i < count && i < types.size(); ++i)
    owned.set(std::to_string(types[i].first), rt::Value::array({types[i].second}));
  return owned;
}
}  // namespace

TEST_F(HandbookTest, TheProgressCountsOwnedTypesOverListedTypes) {
  auto types = listedTypes();
  // The expected texts and widths below rest on this total, so a change to the sample tables stops
  // the test here.
  ASSERT_EQ(types.size(), 14u);
  struct Case {
    size_t owned;
    double bar;
  };
  // The full bar is 190 wide and scales with the share owned: 7 of 14 gives 190 * 7 / 14 = 95.
  for (const auto& c : {Case{0, 0}, Case{7, 95}, Case{14, 190}}) {
    open(ownedOf(types, c.owned));
    EXPECT_EQ(view()->progressText()->text(), std::to_string(c.owned) + "/14");
    EXPECT_NEAR(barWidth(), c.bar, 1e-9) << c.owned;
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(module()->scene()));
    // Unowned types are listed too, so the first page is full even with nothing owned.
    EXPECT_EQ(shownIds().size(), 12u);
    CEngine::exitModule("CModuleHandbook");
    // Leaving takes time to bring the base scene back, so the clock has to move before the next
    // check and the next open.
    advance(1000);
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
    EXPECT_EQ(view(), nullptr);
  }
}

TEST_F(HandbookTest, WithNothingListedTheBarIsEmpty) {
  // Keeps just the rows of type 101, whose card 1011 the handbook does not list even when it is
  // owned. The total is then zero, and the bar must come out as 0 and not as the result of a
  // division by zero.
  rt::Value heroOnly = rt::Value::array();
  for (const auto& row : CEngine::assetManager()->getObject("cardbase").items())
    if (row["cardtype"].toInt() == 101) heroOnly.push(row);
  CEngine::assetManager()->addObject("cardbase", heroOnly);
  // Must follow the table swap, so that lookups from here on work from the reduced table.
  CardDataManager::_reset();
  open(rt::Value::object({{"101", rt::Value::array({1011})}}));
  EXPECT_EQ(view()->progressText()->text(), "0/0");
  EXPECT_EQ(barWidth(), 0);
  EXPECT_TRUE(shownIds().empty());
}

TEST_F(HandbookTest, PagesOfTwelveStepWithoutWrappingAndFiltersKeepTheProgress) {
  // The added rows spread over races and rarities by remainder: t = 4 gives card 20041 of type
  // 2004, rarity 5 and race 2.
  rt::Value rows = CEngine::assetManager()->getObject("cardbase");
  for (int t = 0; t < 11; ++t)  // eleven more types: twenty-five listed
    rows.push(rt::Value::object({{"cardid", 20001 + 10 * t}, {"cardtype", 2000 + t}, {"level", 1}, {"awaken", 0},
                                 {"rarity", 1 + t % 5}, {"groupid", 1 + t % 3}, {"groupid2", 0}, {"elementalid", 1},
                                 {"showinbook", 1}, {"headpic", "card_head_1021.png"}}));
  CEngine::assetManager()->addObject("cardbase", rows);
  rt::Value texts = CEngine::assetManager()->getObject("lang_cn");
  for (int t = 0; t < 11; ++t)
    texts.push(rt::Value::object({{"langid", "CARD_NAME_" + std::to_string(2000 + t)}, {"lang_cn", "卡" + std::to_string(t)}}));
  CEngine::assetManager()->addObject("lang_cn", texts);
  // The language tool is rebuilt after its table has grown, so that the added types have names
  // when cells are drawn.
  CToolLanguage::resetInstance();
  CToolLanguage::o()->init();
  CardDataManager::_reset();
  // Two cards of one type count once, which is why the progress reads 1 and not 2.
  open(rt::Value::object({{"1001", rt::Value::array({10011, 10012})}}));
  std::vector<size_t> sizes;
  for (const auto& page : view()->crtData().items()) sizes.push_back(page.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{12, 12, 1}));
  EXPECT_EQ(view()->progressText()->text(), "1/25");
  auto firstPage = shownIds();
  tap(part("preBtn"));
  EXPECT_EQ(view()->crtPage(), 0);
  tap(part("nextBtn"));
  tap(part("nextBtn"));
  EXPECT_EQ(view()->crtPage(), 2);
  EXPECT_EQ(shownIds().size(), 1u);
  for (int i = 2; i <= 12; ++i) EXPECT_FALSE(part("card" + std::to_string(i))->visible()) << i;
  // Page 2 is the last one, so a further step must stay there, just as the step back from page 0
  // did.
  tap(part("nextBtn"));
  EXPECT_EQ(view()->crtPage(), 2);

  // A race filter lists only that race, from page 0; the progress keeps the unfiltered count.
  view()->afterFilter(view()->raceChoices()[2]);  // race 2
  EXPECT_EQ(view()->crtPage(), 0);
  EXPECT_EQ(view()->raceFilter(), 2);
  // A card can carry two races, so a match in either column is enough.
  for (const auto& page : view()->crtData().items())
    for (const auto& row : page.items())
      EXPECT_TRUE(row["groupid"].toInt() == 2 || row["groupid2"].toInt() == 2) << row["cardid"].toString();
  EXPECT_EQ(view()->progressText()->text(), "1/25");
  // All races and all rarities again: the opening pages.
  view()->afterFilter(view()->raceChoices()[0]);
  view()->afterFilter(view()->rarityChoices()[0]);
  EXPECT_EQ(shownIds(), firstPage);
  EXPECT_EQ(view()->progressText()->text(), "1/25");
  EXPECT_EQ(view()->raceChoices()[0]["isSelected"], rt::Value(true));  // the screen never marks a choice
  // Race 3 of rarity 5 has no card: an empty page.
  view()->afterFilter(view()->raceChoices()[3]);
  // This choice adds to the race filter and does not replace it. Among the added types race 3
  // falls on t = 2, 5 and 8, whose rarities are 3, 1 and 4.
  view()->afterFilter(view()->rarityChoices()[5]);
  EXPECT_TRUE(shownIds().empty());
  EXPECT_FALSE(part("card1")->visible());
}

TEST_F(HandbookTest, TheFilterButtonTogglesTheBarAndAnyOtherTapHidesIt) {
  open();
  auto bar = view()->filterBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->visible());
  tap(part("filterBtn"));
  EXPECT_TRUE(bar->visible());
  tap(part("filterBtn"));
  EXPECT_FALSE(bar->visible());
  tap(part("filterBtn"));
  // A point away from the button, so the bar is hidden by the tap elsewhere and not by the toggle.
  fl::Stage::main()->click(480, 600);
  EXPECT_FALSE(bar->visible());
  tap(part("filterBtn"));
  tap(bar->getChild<fl::DisplayObject>("filterRaceBtn"));
  auto selector = CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector");
  EXPECT_TRUE(selector->isEnter());
  // The fixture's teardown leaves just the handbook and the card detail, so the selector is left
  // here.
  CEngine::exitModule("CModuleScrollSelector");
}

TEST_F(HandbookTest, ACellShowsItsRowAndOpensTheDetailLockedWhenNotOwned) {
  auto types = listedTypes();
  // Enters once with every listed type owned and leaves, so that the second entry would show any
  // ownership kept from the first.
  open(ownedOf(types, 14));
  CEngine::exitModule("CModuleHandbook");
  advance(1000);
  open(rt::Value::object({{"1001", rt::Value::array({10011, 10012})}, {"101", rt::Value::array({1011})}}));
  std::vector<int> ids = shownIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1011), 0);  // the hero card is never listed
  auto detail = std::static_pointer_cast<CModuleCardShow>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardShow"));
  for (const auto& cell : view()->cells()) {
    if (!cell->ui()->visible()) continue;
    bool own = cell->data()["isOwn"].truthy();
    // Type 1001 is the one listed type owned here, so a single picture name serves for the owned
    // case.
    EXPECT_EQ(cell->cardHead()->source(), std::string("media/") + (own ? "card_head_1001.png" : HandbookCard::UNOWNED_HEAD));
    EXPECT_EQ(cell->rarityMC()->currentFrame(), cell->data()["rarity"].toInt());
    // The last child is drawn on top, so the badge must stay last or the head picture could cover
    // it.
    EXPECT_EQ(cell->ui()->getChildIndex(cell->rarityMC().get()), cell->ui()->numChildren() - 1);
    EXPECT_EQ(cell->cardName()->text(),
              CToolLanguage::o()->getLanguageString("CARD_NAME_" + cell->data()["cardtype"].toString()));
    fl::MouseEvent click(fl::MouseEvent::CLICK, true, 0, 0, 0, 0, false);  // (the pictures are not loaded here)
    cell->cardHead()->dispatchEvent(click);
    ASSERT_TRUE(detail->isEnter());
    ASSERT_NE(detail->cardInfo(), nullptr);
    EXPECT_EQ(detail->cardInfo()->get("locked").truthy(), !own) << cell->data()["cardid"].toString();
    // Leaves the detail before the next cell, otherwise the entry check would pass without that
    // cell's click having worked.
    CEngine::exitModule("CModuleCardShow");
  }
}

TEST_F(HandbookTest, AFailedReplyStillPushesTheSceneShowsNoCellsAndTellsWhy) {
  struct Case {
    rt::Value reply;
    std::string box;
  };
  // Three ways to fail: an error with its own message shows that message, code 202 without one
  // shows the connection text, and a success code with cards that do not parse shows a fixed text.
  const Case cases[] = {
      {rt::Value::object({{"errcode", 500}, {"errmsg", "图鉴维护中"}}), "图鉴维护中"},
      {rt::Value::object({{"errcode", 202}}), CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL")},
      {rt::Value::object({{"errcode", 0}, {"cards", "{not json"}}), "未知错误"},
  };
  for (const auto& c : cases) {
    openWith(c.reply);
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(module()->scene()));
    EXPECT_TRUE(shownIds().empty());
    // No listing: the art's "0/0" over an empty bar.
    EXPECT_EQ(view()->progressText()->text(), "0/0");
    EXPECT_EQ(barWidth(), 0);
    auto texts = boxes();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.box), texts.end()) << c.box;
    view()->afterFilter(view()->raceChoices()[1]);  // no collection: empty pages
    EXPECT_TRUE(shownIds().empty());
    EXPECT_FALSE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter());
    // Removes the box so that the next case reads just its own message and nothing lies over the
    // close button.
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    tap(part("closeBtn"));
    advance(1000);
    EXPECT_FALSE(module()->isEnter());
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
  }
}

TEST_F(HandbookTest, EveryEntryAsksTheServerAgainAndAnExitWhileLeftDoesNothing) {
  open();
  CEngine::exitModule("CModuleHandbook");
  advance(1000);
  // The depth is taken with the module already left; a second exit that popped again would take
  // the base scene away.
  size_t depth = VUXDirector::o()->sceneStack().size();
  CEngine::exitModule("CModuleHandbook");
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
  open(rt::Value::object({{"1002", rt::Value::array({10021})}}));
  // Counts both entries, since the sent list is cleared in the set-up and not between them.
  EXPECT_EQ(sentTo(CModuleHandbook::ROUTE).size(), 2u);
  EXPECT_EQ(view()->progressText()->text(), "1/14");
  // A reply for an entry already left builds nothing.
  CEngine::exitModule("CModuleHandbook");
  CEngine::enterModule("CModuleHandbook");
  // Gives the entry time to send its request, so that the exit happens with the reply still due.
  advance(50);
  CEngine::exitModule("CModuleHandbook");
  EXPECT_TRUE(session->replyLast(rt::Value::object({{"errcode", 0}, {"cards", "{}"}})));
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
}
