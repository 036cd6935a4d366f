// The achievement screen's views: the row groups and the banner, the tabs and their order, the rows as
// the GPU list draws them, and the claim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AchievementFixture.h"
#include "achievement/AchItemRendererStarling.h"
#include "achievement/AchievementViewAlt.h"
#include "achievement/AchievementViewStarling.h"
#include "achievement/CModuleAchViewerStarling.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfImage.h"
#include "ctl/List.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "gpu/TextField.h"
#include "kernel/CEventBus.h"
#include "common/RewardBoxItem.h"
#include "common/RewardBoxMsg.h"
#include "ui/VUXList.h"

namespace {

using Ids = std::vector<int>;

// Checks the achievement screen from its replies to the drawn rows. Most tests open the whole
// screen with the shared sample replies, then read the view's row groups, the banner, the order in
// the GPU list and the requests that a claim sends. The drawing test instead feeds made-up records
// to one row renderer of its own. Clicks and claims are sent straight to the objects concerned, so
// these tests cover the reactions and not the hit areas.
class AchViewsTest : public AchievementTest {
 protected:
  static std::shared_ptr<AchievementViewAlt> view() {
    return module<CModuleAchViewerStarling>(CModuleAchViewerStarling::NAME)->view();
  }
  static std::shared_ptr<AchievementViewStarling> list() {
    return module<CModuleAchViewerStarling>(CModuleAchViewerStarling::NAME)->viewStarling();
  }
  // Reads the order from the list's data, so rows that have no renderer at the moment are
  // included.
  static Ids listed() {
    Ids out;
    for (const auto& row : list()->list()->dataProvider()->data().items())
      out.push_back(static_cast<int>(row.get("achievementid").toNumber()));
    return out;
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // Tab 0 lists everything and tab n the rows of type n - 1; the two frames let the list take over
  // its new rows.
  void tab(int i) {
    click(view()->tabMC()->getChild<fl::DisplayObject>("tabButton" + std::to_string(i)));
    for (int f = 0; f < 2; ++f) frame();
  }
  // Null when the list has no renderer of this class at the index, so callers assert on it first.
  std::shared_ptr<AchItemRendererStarling> row(int index) const {
    return std::dynamic_pointer_cast<AchItemRendererStarling>(list()->list()->getItemRendererAtIndex(index));
  }
  // A row renderer of its own, drawing each record in turn as the list would when it recycles it.
  std::shared_ptr<AchItemRendererStarling> standalone() {
    bool loaded = false;
    StarlingSwfManager::o()->loadStarlingSwf("ach_item", [&] { loaded = true; });
    // Waits at most 100 frames, so art that fails to load fails the check below and does not hang
    // the test.
    for (int i = 0; i < 100 && !loaded; ++i) frame();
    EXPECT_TRUE(loaded);
    auto r = std::make_shared<AchItemRendererStarling>();
    root->addChild(r);
    frame();
    return r;
  }
  // Refreshes directly, so the parts can be checked at once without running a frame.
  static void draw(AchItemRendererStarling& r, const rt::Value& record) {
    r.setData(record);
    r.refreshData();
  }
  static rt::Value record(int id, bool done, int dispatched, rt::Value progress, rt::Value max) {
    rt::Value row = AchDataManager::GetAchievementInfoById(static_cast<uint32_t>(id));
    // Values of this kind share their object, so the row is copied through JSON. Setting the
    // counts on the row itself would change the table and leak from one case into the next, as 102
    // and 140 are used more than once.
    rt::Value copy = rt::JSON::parse(rt::JSON::stringify(row));
    copy.set("isDone", done);
    copy.set("dispatched", dispatched);
    copy.set("progress", progress);
    copy.set("maxProgress", max);
    return copy;
  }
  static bool visible(const std::shared_ptr<gpu::DisplayObject>& o) { return o && o->visible(); }
  // One entry of each sort: 101 is done and unclaimed, 130 is done and claimed, 124 depends on the
  // offer, and 999 is not in the table.
  static const rt::Value& info() {
    static const rt::Value v = rt::JSON::parse(
        R"({"achData": [{"aid": 101, "dispatched": 0}, {"aid": 130, "dispatched": 1}, {"aid": 124, "dispatched": 0},
                         {"aid": 999, "dispatched": 0}]})");
    return v;
  }
  static rt::Value progress() {
    return rt::JSON::parse(R"({"progress": {"101": 3, "102": 1, "130": 4, "131": 0, "140": 9},
                               "maxProgress": {"101": 3, "102": 2, "130": 4, "131": 5, "140": 10}})");
  }
};

TEST_F(AchViewsTest, CompletedEntriesMarkBothGroupsAndTheBannerCountsThem) {
  openScreen(info(), progress());
  auto v = view();
  ASSERT_TRUE(v);
  // 124 is left out while the offer is off and 999 has no row: neither counts.
  EXPECT_EQ(v->achDoneNumber(), 2u);
  const rt::Value& groups = v->achData();
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_FALSE(groups[0].has("124"));
  // Group 0 holds everything and a row of type t also sits in group t + 1: 101 has type 0 and is
  // found in group 1, 130 has type 1 and is found in group 2.
  for (const auto& [group, id, dispatched] : {std::tuple{0, "101", 0}, {1, "101", 0}, {0, "130", 1}, {2, "130", 1}}) {
    const rt::Value row = groups[static_cast<size_t>(group)].get(id);
    EXPECT_TRUE(row.get("isDone").truthy()) << group << " " << id;
    EXPECT_EQ(row.get("dispatched").toNumber(), dispatched) << group << " " << id;
  }
  EXPECT_FALSE(groups[0].get("102").get("isDone").truthy());
  EXPECT_FALSE(groups[0].get("101").sameReference(groups[1].get("101"))) << "the all group is a copy";
  EXPECT_EQ(groups[3].get("140").get("progress").toNumber(), 9);
  EXPECT_EQ(groups[0].get("140").get("maxProgress").toNumber(), 10);
  // The ratio counts every row of the table, 124 included.
  EXPECT_EQ(v->achMainProgress()->text(), "2 / 6");
  auto mask = v->bannerMC()->getChild<fl::DisplayObjectContainer>("progressbar")->getChild<fl::DisplayObject>("barMask");
  // The mask's width is 400 times the done share, so 2 of 6 gives about 133.3.
  EXPECT_DOUBLE_EQ(mask->width(), 400.0 * 2 / 6);
}

// The bad values are one far beyond the integer range, a negative, a fraction, a text and a null.
// Cutting 101.5 down to 101 would quietly complete a real row. The good entry comes last to show
// that the bad ones before it do not stop the reading.
TEST_F(AchViewsTest, EntriesWhoseAidIsNoIdAreLeftOutWithAWarning) {
  openScreen(rt::JSON::parse(R"({"achData": [{"aid": 1e300, "dispatched": 0}, {"aid": -101, "dispatched": 0},
                                             {"aid": 101.5, "dispatched": 0}, {"aid": "x", "dispatched": 0},
                                             {"aid": null, "dispatched": 0}, {"aid": 101, "dispatched": 0}]})"),
             progress());
  auto v = view();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->achDoneNumber(), 1u) << "101 alone";
  EXPECT_TRUE(v->achData()[1].get("101").get("isDone").truthy());
  EXPECT_EQ(warningsNaming("main.userAchievementHandler.getUserAchievementInfo2"), 5) << "one for each entry left out";
  EXPECT_EQ(v->achMainProgress()->text(), "1 / 6");
}

TEST_F(AchViewsTest, AnEmptyTableLeavesTheBarEmpty) {
  // Has to come before the opening, since the view builds its groups from the table then. With no
  // rows the done share would be 0 / 0, which must give a width of 0 and not NaN.
  table({});
  openScreen(info(), progress());
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->achDoneNumber(), 0u);
  EXPECT_EQ(view()->achMainProgress()->text(), "0 / 0");
  auto mask = view()->bannerMC()->getChild<fl::DisplayObjectContainer>("progressbar")->getChild<fl::DisplayObject>("barMask");
  EXPECT_EQ(mask->width(), 0);
  EXPECT_TRUE(listed().empty());
}

TEST_F(AchViewsTest, TabsListClaimableThenUndoneThenClaimedAndAClaimMovesOnTheNextSwitch) {
  openScreen(info(), progress());
  ASSERT_TRUE(view());
  // 101 can be claimed and leads, 102, 131 and 140 are undone and keep the table's order, and 130
  // is claimed and goes last.
  EXPECT_EQ(listed(), (Ids{101, 102, 131, 140, 130}));
  auto tabs = view()->tabMC();
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    // The current tab shows its cover and label and hides its button; the other four do the
    // reverse.
    EXPECT_EQ(tabs->getChild<fl::DisplayObject>("tabCover" + n)->visible(), i == 0) << n;
    EXPECT_EQ(tabs->getChild<fl::DisplayObject>("tabCover" + n + "Label")->visible(), i == 0) << n;
    EXPECT_EQ(tabs->getChild<fl::DisplayObject>("tabButton" + n)->visible(), i != 0) << n;
  }
  tab(2);
  EXPECT_EQ(view()->prevIndex(), 2u);
  // Both rows have type 1: 131 is undone and so comes before the claimed 130, although the table
  // has them the other way round.
  EXPECT_EQ(listed(), (Ids{131, 130}));
  EXPECT_FALSE(tabs->getChild<fl::DisplayObject>("tabCover0")->visible());
  EXPECT_TRUE(tabs->getChild<fl::DisplayObject>("tabButton0")->visible());
  EXPECT_TRUE(tabs->getChild<fl::DisplayObject>("tabCover2")->visible());

  // Claim 101 in the all tab: the row shows it at once, the order changes on the next switch.
  tab(0);
  auto first = row(0);
  ASSERT_TRUE(first);
  EXPECT_TRUE(visible(first->rewardBtn()));
  gpu::Event tap(gpu::Event::TRIGGERED);
  first->_onRewardBtnClick(tap);
  EXPECT_TRUE(overlayUp());
  auto claims = requestsTo(*session, AchItemRendererStarling::ROUTE_REWARD);
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(claims[0].msg), R"({"aid":101})");
  // Lowered so that the raised flag further down can only come from the claim's reply.
  AchDataManager::hasNewAch(false);
  ASSERT_TRUE(answer(AchItemRendererStarling::ROUTE_REWARD, rt::JSON::parse(R"({"hasNewAch": 1})")));
  EXPECT_FALSE(overlayUp());
  EXPECT_TRUE(AchDataManager::hasNewAch());
  EXPECT_FALSE(visible(first->rewardBtn()));
  EXPECT_TRUE(visible(first->part("iconComplete")));
  EXPECT_EQ(listed(), (Ids{101, 102, 131, 140, 130}));
  // Every reward of the row goes to the box: the coins and diamonds, then the title.
  ASSERT_TRUE(std::dynamic_pointer_cast<RewardBoxItem>(shownBox()));
  closeBox();
  ASSERT_TRUE(std::dynamic_pointer_cast<RewardBoxTitle>(shownBox()));
  closeBox();
  tab(1);
  // 101 moves from claimable to claimed and so falls behind the undone 102.
  EXPECT_EQ(listed(), (Ids{102, 101}));
  // The two groups hold separate copies of the row, so the claim has to be written to both;
  // otherwise the other tab would offer the same reward again.
  EXPECT_EQ(view()->achData()[1].get("101").get("dispatched").toNumber(), 1);
  EXPECT_EQ(view()->achData()[0].get("101").get("dispatched").toNumber(), 1);
}

TEST_F(AchViewsTest, AClaimDuringAScrollOrAFailedClaimChangesNothing) {
  openScreen(info(), progress());
  auto first = row(0);
  ASSERT_TRUE(first);
  gpu::Event tap(gpu::Event::TRIGGERED);
  // A press that was part of a scroll must not claim, so no request may go out while this is set.
  first->hasScrolled = true;
  first->_onRewardBtnClick(tap);
  EXPECT_TRUE(requestsTo(*session, AchItemRendererStarling::ROUTE_REWARD).empty());
  first->hasScrolled = false;
  // A reply without its flag (or with one of another type) is no claim either: no reward shown.
  for (const char* reply : {R"({"errcode": 0, "hasNewAch": 1})", R"({"errcode": 203})", "{}",
                            R"({"hasNewAch": "xTrue"})", "[]"}) {
    // The same row is claimed again for each reply, which works only because a failed claim leaves
    // its button in place. The answer goes to the latest request, so each turn settles its own
    // claim.
    first->_onRewardBtnClick(tap);
    ASSERT_TRUE(answer(AchItemRendererStarling::ROUTE_REWARD, rt::JSON::parse(reply)));
    EXPECT_FALSE(overlayUp()) << reply;
    EXPECT_TRUE(visible(first->rewardBtn())) << reply;
    EXPECT_FALSE(visible(first->part("iconComplete"))) << reply;
    EXPECT_EQ(shownBox(), nullptr) << reply;
  }
}

TEST_F(AchViewsTest, RowsShowTheirFirstCurrencyTitleProgressAndState) {
  // One renderer draws all the cases in turn, as a recycled row would, so parts left over from the
  // previous record show up. Row 130 has no currency and follows a ticket row, whose icon and
  // amount it must hide.
  auto r = standalone();
  struct Case {
    const char* what;
    rt::Value record;
    const char* desc;
    const char* icon;  // the big icon shown ("" none)
    const char* amount;  // "" hidden
    bool title, button, complete, flattened;
  } cases[] = {
      {"coins and a title, claimable", record(101, true, 0, 3, 3), "desc101 (3 / 3)", "bigIconCoin", "× 100", true, true,
       false, false},
      {"tickets, undone", record(102, false, 0, 1, 2), "desc102 (1 / 2)", "bigIconTicketGrey", "× 2", false, false,
       false, true},
      {"no currency (after a row with one)", record(130, true, 1, 4, 4), "desc130 (4 / 4)", "", "", true, false, true,
       true},
      {"diamonds beyond the maximum", record(131, false, 0, 7, 5), "desc131 (5 / 5)", "bigIconDiamondGrey", "× 20",
       false, false, false, true},
      {"a maximum of 1 has no bracket", record(140, false, 0, 0, 1), "desc140", "bigIconCoinGrey", "× 50", false,
       false, false, true},
      {"done shows the maximum", record(140, true, 1, 2, 10), "desc140 (10 / 10)", "bigIconCoin", "× 50", false, false,
       true, true},
      {"no counts in the progress reply: no bracket", record(102, false, 0, rt::Value(), rt::Value()), "desc102",
       "bigIconTicketGrey", "× 2", false, false, false, true},
      {"a maximum without a progress counts 0", record(102, false, 0, rt::Value(), 2), "desc102 (0 / 2)",
       "bigIconTicketGrey", "× 2", false, false, false, true},
  };
  const char* bigIcons[] = {"bigIconCoin", "bigIconTicket", "bigIconDiamond", "bigIconCoinGrey", "bigIconTicketGrey",
                            "bigIconDiamondGrey"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    draw(*r, c.record);
    // The progress is capped at the maximum, so 7 of 5 reads 5 / 5, and a done row shows the
    // maximum even when its count is behind, so 2 of 10 reads 10 / 10. A maximum of 1 or none
    // drops the bracket.
    EXPECT_EQ(r->achDesc()->text(), c.desc);
    // Compares all six icons by name, so a second one left visible fails as well. Row 101 gives
    // both coins and diamonds, and only the coins are shown.
    for (const char* icon : bigIcons) EXPECT_EQ(visible(r->part(icon)), std::string(icon) == c.icon) << icon;
    const std::string icon = c.icon;
    // The small icon is derived from the big one's name, with or without its grey ending: an
    // undone ticket row shows the grey big icon but the same small icon as a done one.
    const bool coin = icon.find("Coin") != std::string::npos, ticket = icon.find("Ticket") != std::string::npos,
               diamond = icon.find("Diamond") != std::string::npos;
    EXPECT_EQ(visible(r->part("iconCoin")), coin);
    EXPECT_EQ(visible(r->part("iconTicket")), ticket);
    EXPECT_EQ(visible(r->part("iconDiamond")), diamond);
    EXPECT_EQ(visible(r->rewardItem1()), *c.amount != 0);
    if (*c.amount) {
      EXPECT_EQ(r->rewardItem1()->text(), c.amount);
    }
    EXPECT_EQ(visible(r->part("title")), c.title);
    EXPECT_EQ(visible(r->rewardItem2()), c.title);
    const bool done = c.record.get("isDone").truthy();
    EXPECT_EQ(visible(r->part("greyBg")), !done);
    EXPECT_EQ(visible(r->part("shineBg")), done);
    EXPECT_EQ(visible(r->part("titlebar")), done);
    EXPECT_EQ(visible(r->part("titlebarGrey")), !done);
    EXPECT_EQ(visible(r->part("iconUndone")), !done);
    EXPECT_EQ(visible(r->rewardBtn()), c.button);
    EXPECT_EQ(visible(r->part("iconComplete")), c.complete);
    // In these cases a row is flattened exactly when it has no claim button: the claimable 101
    // alone stays unflattened.
    EXPECT_EQ(r->isFlattened(), c.flattened);
  }
  // Drawn again after rows without a title, so the text must be set anew; title id 1 reads
  // "title1" in the fixture's language table.
  draw(*r, record(101, true, 0, 3, 3));
  EXPECT_EQ(r->rewardItem2()->text(), "title1");
}

}  // namespace
