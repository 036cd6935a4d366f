/*
 * Checks the ladder reward table, the season reward pop-up opened from it, and the rules laid over
 * the stage. The table is reached by entering its module, while the pop-up appears on the normal
 * layer only after the season button's request gets a list as its reply. The rules view and one
 * pop-up are opened directly, without the reward module. Since these pop-ups are not handed back
 * by the code that opens them, the tests find them by searching the layers for their type.
 */
#include <algorithm>

#include "pvp/CModuleHallLadderReward.h"
#include "pvp/HallLadderRewardView.h"
#include "rewards/CardFaces.h"
#include "ui/CReuseScrollGrid.h"
#include "PvpFixture.h"
#include "support/FailedReplies.h"

namespace {
PVP_STAND_IN(RewardsCardShowStandIn, "CModuleCardShow")

class LadderRewardsTest : public PvpTest {
 protected:
  // The card art has to be in the bundle before loadSwf asks for it. Loading ends in a callback,
  // so time is advanced and done is asserted, and a failed load stops the test before its body
  // runs.
  void SetUp() override {
    PvpTest::SetUp();
    loadHallArt();
    bundle->copySample("card.swf");
    bool done = false;
    CClass::loadSwf({"card.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    for (const char* name : {"ladderreward", "cardbase", "cardLevelup"}) loadContentTable(name);
    install<CModuleHallLadderReward>("CModuleHallLadderReward");
    install<RewardsCardShowStandIn>("CModuleCardShow");
  }
  static std::shared_ptr<HallLadderRewardView> view() {
    return module<CModuleHallLadderReward>("CModuleHallLadderReward")->view();
  }
  // Finds the cell now holding this data index. A row scrolled out of reach may have no cell, so
  // scroll to it first; the result is null when none matches.
  static std::shared_ptr<HallLadderRewardItem> row(int index) {
    for (const auto& u : view()->list()->units())
      if (auto cell = std::dynamic_pointer_cast<HallLadderRewardItem>(u); cell && cell->index() == index) return cell;
    return nullptr;
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // Looks through the normal layer by type, so null means that no season pop-up is open.
  std::shared_ptr<HallLadderSeasonRewardView> season() const {
    for (int i = 0; i < base->normalLayer()->numChildren(); ++i)
      if (auto v = std::dynamic_pointer_cast<HallLadderSeasonRewardView>(base->normalLayer()->getChildAt(i))) return v;
    return nullptr;
  }
  // Clicks the season button, checks that loading shows while the request waits, then answers it.
  // It does not check that a pop-up opened, because failing replies come through here too. An
  // ASSERT that fails here ends only this helper, not the calling test.
  void openSeason(const char* reply) {
    click(view()->content()->getChild<fl::DisplayObject>("seasonButton"));
    ASSERT_EQ(session->sent.back().route, HallLadderRewardView::SEASON_ROUTE);
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(reply)));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
  }
  // Slots count from 1, as in reward1 to reward6. Both slot helpers need an open pop-up, since
  // they use season() unchecked.
  std::string slotText(int x) const {
    return season()->content()->getChild<fl::DisplayObjectContainer>("reward" + std::to_string(x))->getChild<fl::TextField>("rewardText")->text();
  }
  bool slotIcon(int x, const char* icon) const {
    return season()->content()->getChild<fl::DisplayObjectContainer>("reward" + std::to_string(x))->getChild<fl::DisplayObject>(icon)->visible();
  }
};

TEST_F(LadderRewardsTest, TheTableShowsEachBracketWithCoinBeforeDiamond) {
  // Set before the entry, so the view finds rank 3 when it is built.
  CEngine::setData("CDataLadderMyScore", rt::Value::object({{"score", 200}, {"rank", 3}}));
  CEngine::enterModule("CModuleHallLadderReward");
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->content()->getChild<fl::TextField>("myRankText")->text(),
            text("LADDER_REWARD_RANK", rt::JSON::parse(R"({"rank":3})")));
  // Each line gives a bracket and what its row shows. The rank frame is the index plus one, the
  // background is frame 1 for the first bracket and 2 for the others here, and iconMC stands at 2
  // for coins and 1 for diamonds.
  struct Case {
    int index;
    const char* label;
    int rankFrame, bgFrame;
    const char* reward;
    bool coin, diamond;
    int icon;
  } cases[] = {{0, "1", 1, 1, "x5000", true, false, 2},
               {1, "2-10", 2, 2, "x60", false, true, 1},
               {2, "11-50", 3, 2, "x2000", true, false, 2},
               {6, "501-1000", 7, 2, "x300", true, false, 2}};
  view()->list()->scrollToIndex(0, 0, 0);
  for (const auto& c : cases) {
    // Row 6 lies further down, so the grid is moved to give it a cell before it is looked up.
    if (c.index == 6) view()->list()->scrollToIndex(6, 0, 0);
    auto r = row(c.index);
    ASSERT_NE(r, nullptr) << c.label;
    EXPECT_EQ(HallLadderRewardItem::label(r->data()), c.label);
    EXPECT_EQ(r->content()->getChild<fl::MovieClip>("rankMC")->currentFrame(), c.rankFrame) << c.label;
    EXPECT_EQ(r->content()->getChild<fl::MovieClip>("bgMC")->currentFrame(), c.bgFrame) << c.label;
    EXPECT_EQ(r->content()->getChild<fl::TextField>("rewardText")->text(), c.reward) << c.label;
    EXPECT_EQ(r->content()->getChild<fl::DisplayObject>("coinIcon")->visible(), c.coin) << c.label;
    EXPECT_EQ(r->content()->getChild<fl::DisplayObject>("diamondIcon")->visible(), c.diamond) << c.label;
    EXPECT_EQ(r->content()->getChild<fl::MovieClip>("iconMC")->currentFrame(), c.icon) << c.label;
    EXPECT_EQ(r->content()->y(), 10);
  }
  // The second part needs a newly built view, because it checks the rank text after an entry with
  // no rank set.
  CEngine::exitModule("CModuleHallLadderReward");
  // Without a rank the art's text stays.
  CEngine::setData("CDataLadderMyScore", rt::Value::object({{"score", 0}}));
  CEngine::enterModule("CModuleHallLadderReward");
  EXPECT_EQ(view()->content()->getChild<fl::TextField>("myRankText")->text(), "未上榜");
}

TEST_F(LadderRewardsTest, TheSeasonPopUpSortsAsTextsFillsSixSlotsAndShowsTheFirstCard) {
  CEngine::enterModule("CModuleHallLadderReward");
  // Eight entries, deliberately out of order, for six slots. Compared as text, "10" sorts between
  // "1" and "2", so the coins 100 of rank 10 land in slot 2 and the coins 800 of rank 2 in slot 3.
  openSeason(R"([{"rank":2,"coin":800},{"rank":1,"cardid":10011,"diamond":50},{"rank":3,"diamond":30},)"
             R"({"rank":10,"coin":100},{"rank":9,"coin":90},{"rank":4,"coin":400},{"rank":5,"coin":500},)"
             R"({"rank":6,"coin":600}])");
  ASSERT_NE(season(), nullptr);
  EXPECT_EQ(season()->content()->getChild<fl::TextField>("tipText")->text(), text("HALL_SEASON_TIP"));
  // 1, 10, 2, 3, 4, 5 (9 and 6 fall after the sixth slot).
  EXPECT_EQ(slotText(1), "x 50");
  EXPECT_TRUE(slotIcon(1, "diamondIcon"));
  EXPECT_EQ(slotText(2), "x 100");
  EXPECT_TRUE(slotIcon(2, "coinIcon"));
  EXPECT_FALSE(slotIcon(2, "diamondIcon"));
  EXPECT_EQ(slotText(3), "x 800");
  EXPECT_EQ(slotText(6), "x 500");
  // The card comes from rank 1, which was second in the reply but is first after sorting.
  auto card = season()->cardView();
  ASSERT_NE(card->cardinfo(), nullptr);
  EXPECT_EQ(card->cardinfo()->get("cardid").toInt(), 10011);
  EXPECT_DOUBLE_EQ(card->scaleX(), HallLadderSeasonRewardView::CARD_SCALE);
  EXPECT_DOUBLE_EQ(card->x(), -3);
  click(card);
  EXPECT_EQ(entries("CModuleCardShow").size(), 1u);
  // The count stays at 1, so a click on a reward slot opens no card; only the card itself does.
  click(season()->content()->getChild<fl::DisplayObject>("reward2"));
  EXPECT_EQ(entries("CModuleCardShow").size(), 1u);
  // The pop-up covers the stage and closes once.
  EXPECT_EQ(season()->getChildAt(0)->width(), 960);
  click(season()->content()->getChild<fl::DisplayObject>("closeButton"));
  EXPECT_EQ(season(), nullptr);

  // No card in the first entry: the card view stays empty; a refused request opens nothing.
  openSeason(R"([{"rank":1,"coin":10}])");
  ASSERT_NE(season(), nullptr);
  EXPECT_EQ(season()->cardView()->cardinfo(), nullptr);
  click(season()->content()->getChild<fl::DisplayObject>("closeButton"));
  openSeason(R"({"errcode":500,"errmsg":"赛季未开始"})");
  EXPECT_EQ(season(), nullptr);
  // The refusal shows the server's text, and the reward table behind it stays entered.
  EXPECT_EQ(boxes(), std::vector<std::string>{"赛季未开始"});
  EXPECT_TRUE(entered("CModuleHallLadderReward"));
}

TEST_F(LadderRewardsTest, ASeasonRequestWithoutItsListOpensNothingAndTellsThePlayer) {
  CEngine::enterModule("CModuleHallLadderReward");
  // Adds two replies of its own: a bare number, told with the general text, and an error whose own
  // message is shown word for word. One entry serves all cases, since a failed season request does
  // not leave the module.
  for (const auto& c : failedReplies({{"7", kGeneralFailText}, {R"({"errcode":500,"errmsg":"赛季未开始"})", "赛季未开始"}})) {
    SCOPED_TRACE(c.reply);
    openSeason(c.reply.c_str());
    EXPECT_EQ(season(), nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    EXPECT_TRUE(entered("CModuleHallLadderReward"));
    closeBoxes();
  }
}

TEST_F(LadderRewardsTest, TheSeasonPopUpCallsItsCloseCallbackOnce) {
  int calls = 0;
  // Built without the module, so the callback is the test's own and its calls can be counted.
  auto popup = std::make_shared<HallLadderSeasonRewardView>([&] { ++calls; });
  base->normalLayer()->addChild(popup);
  // The button is kept in a variable because the first click takes the pop-up off the layer. The
  // second click still reaches the same button and must not call back again.
  auto close = popup->content()->getChild<fl::DisplayObject>("closeButton");
  click(close);
  click(close);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(popup->parent(), nullptr);
}

TEST_F(LadderRewardsTest, TheRulesLieOnTheAboveLayerUntilConfirmed) {
  HallLadderRuleView::show();
  auto layer = VFlashRootNode::o()->aboveLayer();
  std::shared_ptr<HallLadderRuleView> rules;
  // show() returns nothing, so the view is looked up by type on the above layer. Without a break
  // the last match wins, which is the one lying on top.
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto v = std::dynamic_pointer_cast<HallLadderRuleView>(layer->getChildAt(i))) rules = v;
  ASSERT_NE(rules, nullptr);
  std::string rule = text("HALL_LADDER_RULE");
  std::replace(rule.begin(), rule.end(), '\n', '\r');  // a text field keeps its breaks as "\r"
  EXPECT_EQ(rules->content()->getChild<fl::TextField>("ruleText")->text(), rule);
  click(rules->content()->getChild<fl::DisplayObject>("confirmButton"));
  // The local pointer keeps the view alive after confirming, so its missing parent can be checked.
  EXPECT_EQ(rules->parent(), nullptr);
}
}  // namespace
