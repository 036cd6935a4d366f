/*
 * Drives the hall ladder ranking through its module, buttons and rows, with hand-made server
 * replies in place of a server. Each test enters the module, which sends a request, then answers
 * the latest one with replyLast and reads the outcome from the view, the message boxes and the
 * loading module. The order matters: the tests look at the view's rows only after a good reply,
 * and a button sends a request only when its list is not the one showing. The tests cover both
 * entry modes, switching, failed replies and how a row draws its data.
 */
#include "common/HeadImageLoader.h"
#include "pvp/CModuleHallLadderRank.h"
#include "pvp/HallLadderRankView.h"
#include "session/CDataAuth.h"
#include "ui/CReuseScrollGrid.h"
#include "PvpFixture.h"
#include "support/FailedReplies.h"

namespace {
// SetUp installs this under the user-info module's name, so a click on a row can be checked by
// counting entries and reading their parameters.
PVP_STAND_IN(RankUserInfoStandIn, "CModuleUserInfo")

constexpr const char* kRankTopRoute = "main.ladderHandler.getTopPlayers";
constexpr const char* kRankMineRoute = "main.ladderHandler.getMyNeighbours";

// n rows ranked from first, the player (uid 2441) at rank own when it is in range.
rt::Value rankRows(int first, int n, int own = 0) {
  // The own row carries uid as a number while the others carry text, and the login uid is text
  // too, so finding the own row must work across both types. Ranks start at 1 in these tests, so
  // the default own of 0 matches no row.
  rt::Value out = rt::Value::array();
  for (int r = first; r < first + n; ++r)
    out.push(rt::Value::object({{"uid", r == own ? rt::Value(2441) : rt::Value(std::to_string(5000 + r))},
                                {"rank", r}, {"score", 2000 - r}, {"nickname", "p" + std::to_string(r)}}));
  return out;
}

class LadderRankTest : public PvpTest {
 protected:
  void SetUp() override {
    PvpTest::SetUp();
    loadHallArt();
    install<RankUserInfoStandIn>("CModuleUserInfo");
    CEngine::enterDataModule("CDataAuth");
    // The same uid as the own row of rankRows, given as text.
    AuthManager::setUidAndToken("2441", "tok");
  }
  // Asks the module afresh on each call, so it gives null once a failed entry has left. Keep the
  // pointer yourself to look at a view after its module is gone.
  static std::shared_ptr<HallLadderRankView> view() {
    return module<CModuleHallLadderRank>("CModuleHallLadderRank")->view();
  }
  static std::vector<std::shared_ptr<HallLadderRankItem>> cells() {
    // The grid's units are cast one by one, and a unit that is not a rank row is skipped.
    std::vector<std::shared_ptr<HallLadderRankItem>> out;
    for (const auto& u : view()->list()->units())
      if (auto cell = std::dynamic_pointer_cast<HallLadderRankItem>(u)) out.push_back(cell);
    return out;
  }
  // Searches by the data index a cell holds, not by its place among the units, and gives null when
  // no cell holds that index.
  static std::shared_ptr<HallLadderRankItem> cellOf(int index) {
    for (const auto& c : cells())
      if (c->index() == index) return c;
    return nullptr;
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static void button(const char* name) { click(view()->content()->getChild<fl::DisplayObject>(name)); }
  // The count of items before the visible part equals the zero-based index of the first row shown.
  static int firstShown() { return view()->list()->getPrevItemCount(); }
};

TEST_F(LadderRankTest, EntryAndSwitchesAskTheirLists) {
  CEngine::enterModule("CModuleHallLadderRank");
  // Entry without parameters asks for the top list with an empty message, whereas the top button
  // later sends num 100.
  ASSERT_EQ(session->sent.back().route, kRankTopRoute);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{}");
  ASSERT_TRUE(session->replyLast(rankRows(1, 20)));
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->currentState(), HallLadderRankView::STATE_TOP);
  EXPECT_EQ(view()->parent(), base->normalLayer().get());

  // Top while the top list shows: only scrolls.
  session->sent.clear();
  button("topRankButton");
  EXPECT_TRUE(session->sent.empty());
  button("myRankButton");
  ASSERT_EQ(sentTo(kRankMineRoute).size(), 1u);
  EXPECT_TRUE(entered("CModuleNetworkLoading"));
  // A refused switch keeps list and state.
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":500,"errmsg":"稍后再试"})")));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"稍后再试"});
  EXPECT_EQ(view()->currentState(), HallLadderRankView::STATE_TOP);
  EXPECT_EQ(view()->list()->dataProvider.size(), 20u);
  button("myRankButton");
  // Ranks 40 to 59 with the player at 52 put the own row at index 52 - 40 = 12, which is where the
  // list must open.
  ASSERT_TRUE(session->replyLast(rankRows(40, 20, 52)));
  EXPECT_EQ(view()->currentState(), HallLadderRankView::STATE_MINE);
  EXPECT_EQ(firstShown(), 12);
  // My rank while shown: no request, back to the own row.
  view()->list()->scrollToIndex(0, 0, 0);
  session->sent.clear();
  button("myRankButton");
  EXPECT_TRUE(session->sent.empty());
  EXPECT_EQ(firstShown(), 12);
  button("topRankButton");
  ASSERT_EQ(sentTo(kRankTopRoute).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"num":100})");
  ASSERT_TRUE(session->replyLast(rankRows(1, 100)));
  EXPECT_EQ(view()->currentState(), HallLadderRankView::STATE_TOP);
  EXPECT_EQ(firstShown(), 0);

  // A switch answered after the ranking went leaves it alone.
  button("myRankButton");
  // Held here because closing the module ends access through view(), and the late reply's effect
  // on the old view is still to be checked.
  auto gone = view();
  button("closeButton");
  EXPECT_FALSE(entered("CModuleHallLadderRank"));
  // The request outlives the ranking. Its good reply must not move the old view to STATE_MINE, yet
  // it must still remove the loading module.
  ASSERT_TRUE(session->replyLast(rankRows(40, 20, 52)));
  EXPECT_EQ(gone->currentState(), HallLadderRankView::STATE_TOP);
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
}

// A mode switch that fails, with a text or without, or with a success that is no list, is told like the
// entry's failure and leaves the mode and the rows as they were.
TEST_F(LadderRankTest, AFailedSwitchIsToldAndKeepsTheRanking) {
  CEngine::enterModule("CModuleHallLadderRank");
  ASSERT_TRUE(session->replyLast(rankRows(1, 20)));
  struct Case {
    const char* button;
    const char* reply;
    std::string told;
  } cases[] = {
      {"myRankButton", R"({"errcode":500})", kGeneralFailText},
      {"myRankButton", R"({"errcode":202})", kConnectFailText},
      {"myRankButton", R"({})", kGeneralFailText},
      {"myRankButton", R"({"list":[]})", kGeneralFailText},
      {"myRankButton", R"({"errcode":7,"errmsg":"未上榜"})", "未上榜"},
      {"topRankButton", R"({"errcode":500})", kGeneralFailText},
      {"topRankButton", R"({})", kGeneralFailText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.reply);
    // The mode the view must be in before the click and also after the failure. It is the opposite
    // of the button's own mode, since a button whose list already shows sends nothing.
    const int state = std::string(c.button) == "myRankButton" ? HallLadderRankView::STATE_TOP
                                                                 : HallLadderRankView::STATE_MINE;
    // The other mode first, so that the button asks its list.
    if (view()->currentState() != state) {
      button(state == HallLadderRankView::STATE_TOP ? "topRankButton" : "myRankButton");
      ASSERT_TRUE(session->replyLast(state == HallLadderRankView::STATE_TOP ? rankRows(1, 20) : rankRows(40, 20, 52)));
    }
    // Counted after any preparing switch, so it describes the list that the failure has to keep.
    const size_t rows = view()->list()->dataProvider.size();
    lines.clear();
    button(c.button);
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(c.reply)));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    EXPECT_EQ(view()->currentState(), state);
    EXPECT_EQ(view()->list()->dataProvider.size(), rows);
    EXPECT_TRUE(warnedNaming(std::string(c.button) == "myRankButton" ? kRankMineRoute : kRankTopRoute));
    // The box check compares the whole list of texts, so a box left open would fail the next case.
    closeBoxes();
  }
}

TEST_F(LadderRankTest, TheNeighbourhoodOpensScrolledToTheOwnRowAndFailuresLeave) {
  // The showMyRank parameter makes the entry ask for the neighbours instead of the top list.
  CEngine::enterModule("CModuleHallLadderRank", rt::Value::object({{"showMyRank", true}}));
  ASSERT_EQ(session->sent.back().route, kRankMineRoute);
  ASSERT_TRUE(session->replyLast(rankRows(90, 20, 101)));
  EXPECT_EQ(view()->currentState(), HallLadderRankView::STATE_MINE);
  // Ranks start at 90 and the player is at 101, so the own row has index 11.
  EXPECT_EQ(firstShown(), 11);
  // Leaves the good entry, so that each failing case below starts with an entry of its own.
  CEngine::exitModule("CModuleHallLadderRank");

  // Failures leave and tell: the server's text, else the connection-failure text; a success that is no
  // list is a failure too.
  struct Case {
    bool mine;
    const char* reply;
    const char* told;
  } cases[] = {
      {true, R"({"errcode":500,"errmsg":"未上榜"})", "未上榜"},
      {false, R"({"errcode":500,"errmsg":"x"})", "x"},
      {false, R"({"errcode":203})", "连接服务器失败，请检查网络后重试。"},
      {false, R"({})", "未知错误"},
      {true, R"({})", "未知错误"},
      {false, R"(7)", "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    CEngine::enterModule("CModuleHallLadderRank", c.mine ? rt::Value::object({{"showMyRank", true}}) : rt::Value());
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(c.reply)));
    EXPECT_FALSE(entered("CModuleHallLadderRank"));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    EXPECT_EQ(view(), nullptr);
    closeBoxes();
  }
}

TEST_F(LadderRankTest, RowsShowMedalsRankTextsAndDefaults) {
  CEngine::enterModule("CModuleHallLadderRank");
  // Three rows with uneven fields: the second has its rank as text and an empty uid, the third has
  // a numeric uid and lacks score, nickname and picture.
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(
      R"([{"uid":"7","rank":1,"score":900,"nickname":"甲","headpic":"h1.png","viplevel":3},)"
      R"({"uid":"","rank":"2","score":800,"nickname":"乙"},{"uid":9,"rank":4}])")));
  auto part = [](int i, const char* name) { return cellOf(i)->content()->getChild<fl::MovieClip>(name); };
  // This local name hides the fixture's text function, which is why the expected rank text below
  // is called as PvpTest::text.
  auto text = [](int i, const char* name) { return cellOf(i)->content()->getChild<fl::TextField>(name); };
  // The lambdas use cellOf without a null check, so the last row must be known to exist first.
  ASSERT_NE(cellOf(2), nullptr);
  EXPECT_TRUE(part(0, "rankMC")->visible());
  EXPECT_EQ(part(0, "rankMC")->currentFrame(), 1);
  EXPECT_EQ(part(0, "bgMC")->currentFrame(), 1);
  EXPECT_FALSE(text(0, "rankText")->visible());
  // The text "2" picks the same medal and background frames as a number would.
  EXPECT_EQ(part(1, "rankMC")->currentFrame(), 2);
  EXPECT_EQ(part(1, "bgMC")->currentFrame(), 2);
  // Rank 4 gets no medal: the rank is written out instead, and the background goes to frame 4.
  EXPECT_FALSE(part(2, "rankMC")->visible());
  EXPECT_TRUE(text(2, "rankText")->visible());
  EXPECT_EQ(text(2, "rankText")->text(), PvpTest::text("LADDER_REWARD_RANK", rt::JSON::parse(R"({"rank":4})")));
  EXPECT_EQ(part(2, "bgMC")->currentFrame(), 4);
  EXPECT_EQ(text(2, "scoreText")->text(), "0");
  EXPECT_EQ(text(2, "nameText")->text(), "");
  EXPECT_EQ(text(0, "nameText")->text(), "甲");
  EXPECT_EQ(cellOf(0)->head()->source(), "media/h1.png");
  EXPECT_EQ(cellOf(0)->head()->vipLevel(), 3);
  click(cellOf(1));  // empty uid: nothing
  click(cellOf(2));
  // One entry after two clicks, with uid 9, shows that the row with the empty uid opened nothing.
  ASSERT_EQ(entries("CModuleUserInfo").size(), 1u);
  EXPECT_EQ(entries("CModuleUserInfo")[0]["uid"].toInt(), 9);
}
}  // namespace
