#include "pvp/CModuleBattleDouble.h"
#include "pvp/HallWaitPairDialog.h"
#include "PvpFixture.h"

namespace {
class MatchmakingTest : public PvpTest {
 protected:
  // The base set-up comes first: it copies hall.swf into the bundle that loadHallArt then loads
  // from.
  void SetUp() override {
    PvpTest::SetUp();
    loadHallArt();
  }
  static std::shared_ptr<CModuleBattleDouble> mm() { return module<CModuleBattleDouble>("CModuleBattleDouble"); }
  void search(const rt::Value& params) { CEngine::enterModule("CModuleBattleDouble", params); }
  void searchMode(int type) { search(rt::Value::object({{"type", type}})); }
  // The waiting dialogs on the root's above layer.
  static int dialogsShown() {
    // Counts what is really on the layer, so a dialog the module has let go of but not removed
    // still shows up.
    int n = 0;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (std::dynamic_pointer_cast<HallWaitPairDialog>(layer->getChildAt(i))) ++n;
    return n;
  }
  static void cancel() {
    // Dispatches straight to the button, without a hit test, so it also works under a loading
    // overlay. The dialog must be open.
    auto button = mm()->dialog()->content()->getChild<fl::DisplayObject>("cancelButton");
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    button->dispatchEvent(e);
  }
  // Nothing of the search remains: no dialog, listener or time-out.
  void expectEnded() {
    EXPECT_FALSE(mm()->searching());
    EXPECT_EQ(mm()->dialog(), nullptr);
    EXPECT_EQ(dialogsShown(), 0);
    // Counted first, because earlier searches of the same test may have left battles and boxes.
    size_t battles = entries("CModuleBattle").size();
    size_t shown = boxes().size();
    session->push("onOpponentFound", rt::Value::object());
    session->push("onHallTimeout", rt::Value::object());
    // A full time-out length, so a timer armed at any earlier moment would have fired by the end.
    advance(CModuleBattleDouble::MATCH_TIMEOUT_MS);
    EXPECT_EQ(entries("CModuleBattle").size(), battles);
    EXPECT_EQ(boxes().size(), shown);
  }
  void reply(const rt::Value& body) { ASSERT_TRUE(session->replyLast(body)); }
  static rt::Value ok() { return rt::Value::object({{"errcode", 0}}); }
};

TEST_F(MatchmakingTest, EachModeJoinsItsQueueAndHandsItsBattleTypeOver) {
  struct Case {
    int type;
    const char* join;
    int battleType;
  } cases[] = {{1, "hall.hallHandler.joinFreeBattle", 2},
               {2, "hall.hallHandler.joinLadderBattle", 3},
               {3, "hall.hallHandler.joinArenaBattle", 8}};
  size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    session->sent.clear();
    searchMode(c.type);
    ASSERT_EQ(session->sent.size(), 1u);
    EXPECT_EQ(session->sent[0].route, c.join);
    EXPECT_EQ(rt::JSON::stringify(session->sent[0].msg), "{}");
    EXPECT_TRUE(entered("CModuleBlankLoading"));
    EXPECT_TRUE(mm()->searching());
    reply(ok());
    EXPECT_FALSE(entered("CModuleBlankLoading"));
    ASSERT_NE(mm()->dialog(), nullptr);
    EXPECT_EQ(dialogsShown(), 1);
    EXPECT_EQ(mm()->dialog()->content()->currentFrame(), 1);
    session->push("onOpponentFound", rt::Value::object({{"x", 1}}));
    ASSERT_EQ(entries("CModuleBattle").size(), ++n);
    rt::Value params = entries("CModuleBattle").back();
    // Two members only: the pushed "x" is not handed on.
    EXPECT_EQ(params.size(), 2u);
    EXPECT_EQ(params["battleType"].toInt(), c.battleType);
    EXPECT_TRUE(params["onRetry"].isFunction());
    EXPECT_FALSE(entered("CModuleBattleDouble"));
    expectEnded();

    // The retry searches the same mode again.
    session->sent.clear();
    // Called after the module was left, so the callback has to enter it again with the mode it
    // remembers.
    params["onRetry"].call({});
    EXPECT_TRUE(entered("CModuleBattleDouble"));
    EXPECT_EQ(mm()->type(), c.type);
    ASSERT_EQ(session->sent.size(), 1u);
    EXPECT_EQ(session->sent[0].route, c.join);
    reply(ok());
    session->push("onOpponentFound", rt::Value::object());
    ASSERT_EQ(entries("CModuleBattle").size(), ++n);
  }
}

TEST_F(MatchmakingTest, WithoutATypeTheLastModeIsSearchedAndTheFirstIsFree) {
  search(rt::Value::object());
  EXPECT_EQ(session->sent.back().route, "hall.hallHandler.joinFreeBattle");
  reply(ok());
  session->push("onOpponentFound", rt::Value::object());
  searchMode(3);
  reply(ok());
  session->push("onOpponentFound", rt::Value::object());
  search(rt::Value::object({{"type", 0}}));
  EXPECT_EQ(session->sent.back().route, "hall.hallHandler.joinArenaBattle");
  search(nullptr);
  EXPECT_EQ(session->sent.back().route, "hall.hallHandler.joinArenaBattle");
}

TEST_F(MatchmakingTest, AnOpponentBeforeTheJoinReplyStartsOneBattleAndNoDialog) {
  searchMode(2);
  session->push("onOpponentFound", rt::Value::object());
  EXPECT_EQ(entries("CModuleBattle").size(), 1u);
  // The late reply finds the search already over: it must not open the dialog or a second battle.
  reply(ok());
  EXPECT_FALSE(entered("CModuleBlankLoading"));
  EXPECT_EQ(entries("CModuleBattle").size(), 1u);
  expectEnded();
}

TEST_F(MatchmakingTest, TimeOutsShowOneBoxAndSendNoLeave) {
  // The server's time-out, early: the local timer goes with it.
  searchMode(1);
  reply(ok());
  session->push("onHallTimeout", rt::Value::object());
  EXPECT_EQ(boxes(), std::vector<std::string>{text("BATTLE_MATCH_FAIL")});
  EXPECT_TRUE(logged("match time out"));
  EXPECT_FALSE(entered("CModuleBattleDouble"));
  // expectEnded lets a full time-out pass, so a local timer still running would add a second box.
  expectEnded();
  EXPECT_EQ(boxes().size(), 1u);

  // The local time-out, counted from the join request.
  searchMode(1);
  advance(1000);
  reply(ok());
  // 1000 + (MATCH_TIMEOUT_MS - 1001) is one millisecond short of the time-out. Counted from the
  // reply, it would come 1000 ms later than the next step expects.
  advance(CModuleBattleDouble::MATCH_TIMEOUT_MS - 1001);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(dialogsShown(), 1);
  advance(1);
  EXPECT_EQ(boxes().size(), 2u);
  expectEnded();

  // The server's time-out before the join reply: the reply opens nothing.
  searchMode(1);
  session->push("onHallTimeout", rt::Value::object());
  EXPECT_EQ(boxes().size(), 3u);
  reply(ok());
  EXPECT_FALSE(entered("CModuleBlankLoading"));
  expectEnded();
  // Covers the three searches above, since the sent requests are not cleared between them.
  EXPECT_TRUE(sentTo("hall.hallHandler.leaveFreeBattle").empty());
}

TEST_F(MatchmakingTest, CancelSendsOneLeaveAndItsReplyEndsTheSearch) {
  searchMode(2);
  reply(ok());
  cancel();
  cancel();
  EXPECT_EQ(sentTo("hall.hallHandler.leaveLadderBattle").size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{}");
  EXPECT_TRUE(entered("CModuleNetworkLoading"));
  EXPECT_EQ(dialogsShown(), 1);
  EXPECT_TRUE(mm()->searching());
  reply(rt::Value::object({{"errcode", 500}, {"errmsg", "no"}}));  // a refused leave: the same
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  // Cancelling stays in the module, whereas a match, a time-out or a refused join leaves it.
  EXPECT_TRUE(entered("CModuleBattleDouble"));
  EXPECT_TRUE(boxes().empty());
  expectEnded();
}

TEST_F(MatchmakingTest, AnOpponentWhileCancellingStillStartsTheBattle) {
  searchMode(1);
  reply(ok());
  cancel();
  session->push("onOpponentFound", rt::Value::object());
  EXPECT_EQ(entries("CModuleBattle").size(), 1u);
  EXPECT_EQ(dialogsShown(), 0);
  EXPECT_TRUE(entered("CModuleNetworkLoading"));
  // A new search begun meanwhile is not ended by the old leave reply.
  int leave = session->sent.back().id;
  searchMode(1);
  // Answered by id, as the last request is now the new join.
  ASSERT_TRUE(session->reply(leave, ok()));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  EXPECT_TRUE(mm()->searching());
  reply(ok());
  EXPECT_EQ(dialogsShown(), 1);
}

TEST_F(MatchmakingTest, ARefusedJoinEndsTheSearchWithTheServersTextElseTheFailureText) {
  searchMode(3);
  reply(rt::Value::object({{"errcode", 500}, {"errmsg", "排队人数过多"}}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"排队人数过多"});
  EXPECT_FALSE(entered("CModuleBattleDouble"));
  EXPECT_FALSE(entered("CModuleBlankLoading"));
  expectEnded();
  // boxes() is compared as a whole list, so the box of one refusal must be closed before the next.
  closeBoxes();
  const char* const general = "未知错误";
  // Without an errmsg, 203 gets the connection text and 500 the general one; the bare 7 is a reply
  // that is no object at all.
  for (auto [refusal, told] : {std::pair{R"({"errcode":203})", "连接服务器失败，请检查网络后重试。"},
                               std::pair{R"({"errcode":500})", general}, std::pair{R"(7)", general}}) {
    SCOPED_TRACE(refusal);
    searchMode(3);
    reply(rt::JSON::parse(refusal));
    EXPECT_EQ(boxes(), std::vector<std::string>{told});
    expectEnded();
    closeBoxes();
  }
}
}  // namespace
