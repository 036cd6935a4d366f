/*
 * Drives the real arena lobby against a scripted session: a test answers the lobby's query with a
 * made-up reply, clicks buttons by name and checks the fields, the requests sent and the modules
 * entered. The reply builder supplies a complete answer, and each case changes only the run state
 * or score it is about. Boxes, recorded entries and sent requests pile up within a test, so cases
 * in a loop close, count or clear them. A test that opens the lobby repeatedly leaves it in
 * between. The second fixture reuses all of this for the monthly reward bar.
 */
#include "common/QuestionBox.h"
#include "fl/Filters.h"
#include "pvp/CModuleBattleDouble.h"
#include "pvp/CModuleHallArena.h"
#include "pvp/HallArenaIntroView.h"
#include "pvp/ScoreRewardBar.h"
#include "PvpFixture.h"

namespace {
PVP_STAND_IN(ArenaUserInfoStandIn, "CModuleUserInfo")

constexpr const char* kQuery = "main.arenaHandler.queryUserState";

// The run and the score are JSON text, so a case can leave out a key or give it a wrong type. One
// price is a string and the other a number, since both forms must be read. The rewards stand at 5,
// 10, 20 and 30 wins, with the first one already claimed.
rt::Value lobbyReply(const char* info, const char* score = R"({"score":120,"monthwin":7,"hiscore":[{"win":9,"lose":2}]})") {
  return rt::Value::object({{"info", rt::JSON::parse(info)},
                            {"p1", "500"},
                            {"p2", 20},
                            {"myScore", rt::JSON::parse(score)},
                            {"topPlayerList", rt::JSON::parse(R"([{"uid":"31","nickname":"王者","score":900}])")},
                            {"scoreRewardList", rt::JSON::parse(R"([{"id":1,"score":5,"accepted":1},{"id":2,"score":10},)"
                                                                R"({"id":3,"score":20},{"id":4,"score":30}])")}});
}

class ArenaLobbyTest : public PvpTest {
 protected:
  void SetUp() override {
    PvpTest::SetUp();
    loadHallArt();
    install<CModuleHallArena>("CModuleHallArena");
    install<ArenaUserInfoStandIn>("CModuleUserInfo");
  }
  static std::shared_ptr<CModuleHallArena> arena() { return module<CModuleHallArena>("CModuleHallArena"); }
  static std::shared_ptr<HallArenaIntroView> view() { return arena()->view(); }
  // Looks the object up by its name in the art, so a renamed part breaks the tests that use it.
  static std::shared_ptr<fl::DisplayObject> part(const std::string& name) {
    return view()->content()->getChild<fl::DisplayObject>(name);
  }
  static std::string field(const std::string& name) { return view()->content()->getChild<fl::TextField>(name)->text(); }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // The view is built only from a good reply, so it is checked after the answer. The query must be
  // the last request sent, because replyLast answers whichever one that is.
  void open(const rt::Value& reply) {
    CEngine::enterModule("CModuleHallArena");
    ASSERT_EQ(session->sent.back().route, kQuery);
    ASSERT_TRUE(session->replyLast(reply));
    ASSERT_NE(view(), nullptr);
  }
  // Collects the open questions in layer order, so back() is the topmost one.
  static std::vector<std::shared_ptr<QuestionBox>> questions() {
    std::vector<std::shared_ptr<QuestionBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) out.push_back(q);
    return out;
  }
  static std::string questionText(const std::shared_ptr<QuestionBox>& q) {
    return q->content()->getChild<fl::TextField>("msg")->text();
  }
  static void confirm(const std::shared_ptr<QuestionBox>& q) { click(q->content()->getChild<fl::DisplayObject>("confirmBtn")); }
  // Joins the names of the visible buttons in a fixed order, such as "drawBtn abortBtn". One
  // comparison then covers the hidden buttons as well as the shown ones.
  static std::string shown() {
    std::string out;
    for (const char* b : {"enterBtn", "drawBtn", "startBtn", "abortBtn", "rewardBtn", "myCardBtn"})
      if (part(b)->visible()) out += std::string(out.empty() ? "" : " ") + b;
    return out;
  }
};

// The state picks the buttons and pt / px the counter. State 1 is the exception: it shows the
// counter as full, so pt 3 of 5 reads "5 / 5", and greys the enter button. An unknown state such
// as 5 leaves only the way out by abort.
TEST_F(ArenaLobbyTest, TheRunStateChoosesTheButtonsAndTheCounter) {
  struct Case {
    const char* info;
    std::string buttons, counter;
    bool grey;
  } cases[] = {
      {R"({"state":0,"pt":2,"px":5})", "enterBtn", "2 / 5", false},
      {R"({"state":1,"pt":3,"px":5})", "enterBtn", "5 / 5", true},
      {R"({"state":-3,"pt":1,"px":5})", "drawBtn abortBtn", "1 / 5", false},
      {R"({"state":-2,"pt":1,"px":5})", "drawBtn abortBtn", "1 / 5", false},
      {R"({"state":-1,"pt":1,"px":5})", "startBtn abortBtn myCardBtn", "1 / 5", false},
      {R"({"state":"-1","pt":1,"px":5})", "startBtn abortBtn myCardBtn", "1 / 5", false},
      {R"({"state":2,"pt":1,"px":5})", "rewardBtn", "1 / 5", false},
      {R"({"state":5,"px":5})", "abortBtn", "0 / 5", false},
      {R"({"state":0,"px":5})", "enterBtn", "0 / 5", false},
      // A reply without the run's size, or with it null: nothing reads "undefined" or "null".
      {R"({"state":0})", "enterBtn", "0 / 0", false},
      {R"({"state":0,"px":null})", "enterBtn", "0 / 0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    open(lobbyReply(c.info));
    EXPECT_EQ(shown(), c.buttons);
    EXPECT_EQ(field("progressTF"), c.counter);
    EXPECT_EQ(!part("enterBtn")->filters().empty(), c.grey);
    CEngine::exitModule("CModuleHallArena");
    // Leaving must uncover the scene from before the lobby; otherwise the scenes would pile up
    // from case to case.
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  }
  open(lobbyReply(R"({"state":1,"px":5})"));
  // The grey button still answers a click, but with a message in place of the choice of mode.
  click(part("enterBtn"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"今天的参赛资格已经用完了哦~\r请明天再来"});
  EXPECT_EQ(view()->modeView(), nullptr);
}

TEST_F(ArenaLobbyTest, RunMarksBestRunScoreAndTopPlayers) {
  struct Case {
    const char* info;
    std::string cwin;
    // The losses fill the marks from the left: a lost one stands on frame 1, a free one on frame
    // 2, so "2" losses give 1, 1, 2.
    int marks[3];
  } cases[] = {{R"({"state":-1,"win":3,"lose":0})", "× 3", {2, 2, 2}},
               {R"({"state":-1,"win":3,"lose":1})", "× 3", {1, 2, 2}},
               {R"({"state":-1,"win":"4","lose":"2"})", "× 4", {1, 1, 2}},
               {R"({"state":-1,"win":5,"lose":3})", "× 5", {1, 1, 1}},
               {R"({"state":-1,"win":5})", "× 0", {2, 2, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    open(lobbyReply(c.info));
    EXPECT_EQ(field("cwinTF"), c.cwin);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(view()->content()->getChild<fl::MovieClip>("lose" + std::to_string(k + 1) + "MC")->currentFrame(), c.marks[k]);
    CEngine::exitModule("CModuleHallArena");
  }
  open(lobbyReply(R"({"state":0})"));
  // The best run is read from the first hiscore entry, 9 wins and 2 losses, and not from the
  // current run.
  EXPECT_EQ(field("winTF"), text("ARENA_WIN", rt::JSON::parse(R"({"value1":9})")));
  EXPECT_EQ(field("loseTF"), text("ARENA_LOSE", rt::JSON::parse(R"({"value1":2})")));
  EXPECT_EQ(field("myScoreText"), "120");
  EXPECT_EQ(field("monthwinTF"), "7");
  EXPECT_EQ(view()->content()->getChild<fl::MovieClip>("scoreRewardBar")->getChild<fl::MovieClip>("barCircle")
                ->getChild<fl::TextField>("scoreText")->text(),
            "胜利7场");
  EXPECT_EQ(view()->content()->getChild<fl::MovieClip>("item1")->getChild<fl::TextField>("rankNameText")->text(), "王者");
  // The reply names one top player, so the second line has no one behind it. That this click
  // enters nothing shows further down, where the module has exactly one entry after item1.
  click(part("item2"));  // no row
  CEngine::exitModule("CModuleHallArena");
  // A score record without its numbers shows them as 0.
  for (const char* score : {"{}", R"({"score":null,"monthwin":null})"}) {
    SCOPED_TRACE(score);
    open(lobbyReply(R"({"state":0})", score));
    EXPECT_EQ(field("myScoreText"), "0");
    EXPECT_EQ(field("monthwinTF"), "0");
    EXPECT_EQ(view()->content()->getChild<fl::MovieClip>("scoreRewardBar")->getChild<fl::MovieClip>("barCircle")
                  ->getChild<fl::TextField>("scoreText")->text(),
              "胜利0场");
    CEngine::exitModule("CModuleHallArena");
  }
  open(lobbyReply(R"({"state":0})"));
  click(part("item1"));
  ASSERT_EQ(entries("CModuleUserInfo").size(), 1u);
  CEngine::exitModule("CModuleHallArena");
  // No best run (empty or missing hiscore): 0 and 0.
  for (const char* score : {R"({"score":1,"monthwin":0,"hiscore":[]})", R"({"score":1,"monthwin":0})"}) {
    open(lobbyReply(R"({"state":0})", score));
    EXPECT_EQ(field("winTF"), text("ARENA_WIN", rt::JSON::parse(R"({"value1":0})")));
    EXPECT_EQ(field("loseTF"), text("ARENA_LOSE", rt::JSON::parse(R"({"value1":0})")));
    CEngine::exitModule("CModuleHallArena");
  }
}

// Walks from the enter button through the mode choice and the question to the purchase. Elite
// costs p2 in diamonds, the ordinary mode p1 in coins. Only status 200, as a number or a string,
// leads into the draft.
TEST_F(ArenaLobbyTest, JoinAsksTheQuestionAndEntersTheDraft) {
  struct Case {
    bool elite;
    const char* reply;
    std::string after;  // "draft", "draft elite", "no coin", "no diamond", ""
  } cases[] = {{false, R"({"status":200})", "draft"},          {true, R"({"status":"200"})", "draft elite"},
               {false, R"({"errcode":2002,"errmsg":"x"})", "no coin"}, {true, R"({"errcode":2002})", "no diamond"},
               {true, R"({"errcode":500})", ""},                {false, R"({"status":500})", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    open(lobbyReply(R"({"state":0,"px":5})"));
    click(part("enterBtn"));
    ASSERT_NE(view()->modeView(), nullptr);
    EXPECT_EQ(view()->modeView()->getChild<fl::TextField>("p1")->text(), "500");
    EXPECT_EQ(view()->modeView()->getChild<fl::TextField>("p2")->text(), "20");
    click(view()->modeView()->getChild<fl::DisplayObject>(c.elite ? "elite" : "mortal"));
    auto q = questions();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(questionText(q[0]), text("ARENA_JOIN_MSG",
                                       rt::Value::object({{"value1", c.elite ? 20 : 500},
                                                          {"value2", text(c.elite ? "COMMON_DIAMAND" : "COMMON_COIN")}})));
    // Entries add up over the cases, so the number before the confirmation is the base to compare
    // with.
    size_t drafts = entries("CModuleArenaDraw").size();
    confirm(q[0]);
    EXPECT_EQ(session->sent.back().route, c.elite ? "main.arenaHandler.buyElite" : "main.arenaHandler.buyMortal");
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(c.reply)));
    // The mode choice closes on every kind of reply, whether the purchase went through or not.
    EXPECT_EQ(view()->modeView(), nullptr);
    auto draft = entries("CModuleArenaDraw");
    if (c.after.rfind("draft", 0) == 0) {
      ASSERT_EQ(draft.size(), drafts + 1);
      // Elite is passed on as a parameter; the ordinary draft is entered without any, which is
      // written as null.
      EXPECT_EQ(rt::JSON::stringify(draft.back()), c.elite ? R"({"elite":true})" : "null");
    } else {
      EXPECT_EQ(draft.size(), drafts);
    }
    EXPECT_EQ(boxes(), c.after == "no coin" ? std::vector<std::string>{text("NO_COIN_TIP")} : std::vector<std::string>{});
    auto left = questions();
    // Too few diamonds bring up another question, too few coins a plain message, so the two are
    // looked for in different lists.
    bool diamond = !left.empty() && questionText(left.back()) == text("NO_DIAMOND_TIP");
    EXPECT_EQ(diamond, c.after == "no diamond");
    // Whatever is still open would be counted in the next case, where exactly one question is
    // expected.
    for (auto& box : questions()) box->close();
    for (auto& box : boxesOpen()) box->close();
    CEngine::exitModule("CModuleHallArena");
  }
}

TEST_F(ArenaLobbyTest, DraftDeckStartRewardAndAbort) {
  // State -3 goes on with the draft, and the run's type decides the mode: "0" gives elite false, 1
  // gives true.
  open(lobbyReply(R"({"state":-3,"type":"0"})"));
  click(part("drawBtn"));
  EXPECT_EQ(rt::JSON::stringify(entries("CModuleArenaDraw").back()), R"({"elite":false})");
  CEngine::exitModule("CModuleHallArena");
  open(lobbyReply(R"({"state":-3,"type":1})"));
  click(part("drawBtn"));
  EXPECT_EQ(rt::JSON::stringify(entries("CModuleArenaDraw").back()), R"({"elite":true})");
  CEngine::exitModule("CModuleHallArena");
  // In state -2 the same button opens the deck editor instead. The picked ids arrive as JSON text
  // inside the reply and are parsed into an array before they are handed on.
  open(lobbyReply(R"({"state":-2,"drawlist":"[10011,10021]"})"));
  click(part("drawBtn"));
  EXPECT_EQ(rt::JSON::stringify(entries("CModuleArenaCardEdit").back()), R"({"cardlist":[10011,10021]})");
  CEngine::exitModule("CModuleHallArena");
  for (const char* broken : {R"({"state":-2,"drawlist":"[1,"})", R"({"state":-2})"}) {
    open(lobbyReply(broken));
    click(part("drawBtn"));
    // The count stays at one from the good list above: text that does not parse, or no list at
    // all, must not open the editor.
    EXPECT_EQ(entries("CModuleArenaCardEdit").size(), 1u) << broken;
    CEngine::exitModule("CModuleHallArena");
  }
  open(lobbyReply(R"({"state":-1,"win":1,"lose":0})"));
  click(part("myCardBtn"));
  EXPECT_EQ(entries("CModuleArenaCardGroup").size(), 1u);
  click(part("startBtn"));
  ASSERT_TRUE(entered("CModuleBattleDouble"));
  // The lobby marks the battle as type 3, and that type goes with the arena's own join route
  // checked next.
  EXPECT_EQ(module<CModuleBattleDouble>("CModuleBattleDouble")->type(), 3);
  EXPECT_EQ(session->sent.back().route, "hall.hallHandler.joinArenaBattle");
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":0})")));
  // Abort: refused keeps the state; accepted takes the server's.
  click(part("abortBtn"));
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questionText(questions()[0]), "确定要放弃吗？");
  confirm(questions()[0]);
  EXPECT_EQ(session->sent.back().route, "main.arenaHandler.abort");
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":1})")));
  EXPECT_EQ(boxes(), std::vector<std::string>{"服务器开小差~\r请稍后再试一次！"});
  // The buttons are unchanged after the refusal, so the run can be played on or the abort tried
  // again.
  EXPECT_EQ(shown(), "startBtn abortBtn myCardBtn");
  for (auto& box : boxesOpen()) box->close();
  click(part("abortBtn"));
  confirm(questions().back());
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"state":0})")));
  EXPECT_EQ(boxes(), std::vector<std::string>{"弃权成功！"});
  // The accepted reply carries the new state 0, and the buttons follow it without another query.
  EXPECT_EQ(shown(), "enterBtn");
  CEngine::exitModule("CModuleHallArena");
  open(lobbyReply(R"({"state":2,"win":7,"lose":3})"));
  click(part("rewardBtn"));
  // The reward module gets the whole run record under "info", so it can show the wins without
  // asking for them.
  EXPECT_EQ(entries("CModuleArenaReward").back()["info"]["win"].toInt(), 7);
}

TEST_F(ArenaLobbyTest, AnAbortAnsweredWithoutTheNewStateIsAFailureAndTheRunStaysAsItWas) {
  // None of these gives a usable number as the state: it is missing, null, text, an array, the
  // reply is no object, or there is an errcode. If one were taken as 0, a run the server still
  // holds would vanish from the screen.
  for (const char* reply :
       {"{}", R"({"state":null})", R"({"state":"x0"})", R"({"state":[0]})", "7", R"({"errcode":203})"}) {
    SCOPED_TRACE(reply);
    open(lobbyReply(R"({"state":-1,"win":1,"lose":0})"));
    click(part("abortBtn"));
    ASSERT_EQ(questions().size(), 1u);
    confirm(questions()[0]);
    ASSERT_EQ(session->sent.back().route, "main.arenaHandler.abort");
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(reply)));
    EXPECT_EQ(boxes(), std::vector<std::string>{"服务器开小差~\r请稍后再试一次！"});
    EXPECT_EQ(shown(), "startBtn abortBtn myCardBtn");
    for (auto& box : boxesOpen()) box->close();
    CEngine::exitModule("CModuleHallArena");
  }
}

TEST_F(ArenaLobbyTest, RefreshesOnEveryLaterAdditionAndOnThePushButNotOnTheFirst) {
  open(lobbyReply(R"({"state":0,"pt":1,"px":5})"));
  // Opening puts the view on the stage for the first time and must not query again, as the reply
  // has only just arrived.
  EXPECT_TRUE(sentTo(kQuery).size() == 1u);
  session->sent.clear();
  // A scene over the lobby, then back: one query, no overlay.
  auto over = std::make_shared<VFlashLayerScene>();
  // Covering the lobby and uncovering it adds its view to the stage a second time, and that is
  // what sets off the refresh.
  VUXDirector::o()->pushScene(over);
  VUXDirector::o()->popScene();
  ASSERT_EQ(sentTo(kQuery).size(), 1u);
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  rt::Value next = lobbyReply(R"({"state":-1,"pt":2,"px":5})", R"({"score":150,"monthwin":15})");
  // The new price and the empty reward list are there to be ignored: a refresh takes over the run
  // and the score only.
  next.set("p1", 9);
  next.set("scoreRewardList", rt::Value::array());
  ASSERT_TRUE(session->replyLast(next));
  EXPECT_EQ(shown(), "startBtn abortBtn myCardBtn");
  EXPECT_EQ(field("myScoreText"), "150");
  EXPECT_EQ(view()->mortalPrice(), 500u);  // prices and the reward list stay
  EXPECT_EQ(view()->bar()->list().size(), 4u);
  // The wins rose from 7 to 15, so the bar is measured anew against the four entries it kept.
  EXPECT_NEAR(view()->content()->getChild<fl::MovieClip>("scoreRewardBar")->getChild<fl::MovieClip>("progressBar")
                  ->getChild<fl::DisplayObject>("mask")->width(),
              387.625, 1e-9);
  session->push(HallArenaIntroView::PUSH, rt::Value::object());
  ASSERT_EQ(sentTo(kQuery).size(), 2u);
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":1})")));  // ignored
  EXPECT_EQ(shown(), "startBtn abortBtn myCardBtn");
  // After leaving, the push asks nothing.
  CEngine::exitModule("CModuleHallArena");
  session->push(HallArenaIntroView::PUSH, rt::Value::object());
  // The count is still two, so the lobby stopped listening for the push when it was left.
  EXPECT_EQ(sentTo(kQuery).size(), 2u);
}

// A first query that fails must undo the entry completely: module left, overlay gone and the scene
// stack as deep as before. The server's errmsg is shown if there is one, otherwise a general text.
TEST_F(ArenaLobbyTest, AFailedLoadLeavesTheModuleAndTheHallScene) {
  size_t scenes = VUXDirector::o()->sceneStack().size();
  CEngine::enterModule("CModuleHallArena");
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":16007,"errmsg":"竞技场维护中"})")));
  EXPECT_EQ(boxes(), std::vector<std::string>{"竞技场维护中"});
  EXPECT_FALSE(entered("CModuleHallArena"));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
  CEngine::enterModule("CModuleHallArena");
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":0})")));  // an own errcode fails
  // The first box is still open, so both texts are listed in the order they came.
  EXPECT_EQ(boxes(), (std::vector<std::string>{"竞技场维护中", "未知错误"}));
  EXPECT_FALSE(entered("CModuleHallArena"));
  // A success without the arena record, or with one of the wrong type, fails the same way.
  for (const char* reply : {R"({})", R"({"info":7,"p1":"x500","p2":"x20","myScore":7})"}) {
    SCOPED_TRACE(reply);
    // Each turn expects exactly one message, so the boxes from before have to go first.
    closeBoxes();
    CEngine::enterModule("CModuleHallArena");
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(reply)));
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_FALSE(entered("CModuleHallArena"));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
  }
  // The module has already left by itself; leaving it again must not take a further scene off the
  // stack.
  CEngine::exitModule("CModuleHallArena");
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
}
}  // namespace

namespace {
// Adds short ways to the reward bar on top of the lobby's set-up and helpers.
class ArenaBarTest : public ArenaLobbyTest {
 protected:
  static std::shared_ptr<fl::MovieClip> bar() { return view()->content()->getChild<fl::MovieClip>("scoreRewardBar"); }
  static std::shared_ptr<fl::MovieClip> box(int i) { return bar()->getChild<fl::MovieClip>("box" + std::to_string(i)); }
  // Boxes are named from 1 and stored from 0. As the test below shows, 1 means not enough wins
  // yet, 2 ready to claim and 3 claimed.
  static int status(int i) { return view()->bar()->boxes()[size_t(i - 1)].status; }
};

TEST_F(ArenaBarTest, TheBarCountsTheMonthsWinsAndClaimsOnTheArenaRoute) {
  open(lobbyReply(R"({"state":0,"px":5})"));
  EXPECT_TRUE(bar()->visible());
  EXPECT_NEAR(bar()->getChild<fl::MovieClip>("progressBar")->getChild<fl::DisplayObject>("mask")->width(), 213.15, 1e-9);
  // With 7 wins the first entry, at 5, is passed and already accepted, while 10, 20 and 30 are
  // still out of reach.
  EXPECT_EQ((std::vector<int>{status(1), status(2), status(3), status(4)}), (std::vector<int>{3, 1, 1, 1}));
  // Box 3 needs 20 wins, and 20 - 7 leaves the 13 named in the tip.
  click(box(3));
  EXPECT_EQ(bar()->getChild<fl::MovieClip>("openBoxTip")->getChild<fl::TextField>("tipText")->text(),
            "开启" + text("HALL_LADDER_REWARD_BOX3") + "只差13场胜利");
  // A push that raises the month's wins redraws the bar from the list it has.
  session->push(HallArenaIntroView::PUSH, rt::Value::object());
  rt::Value next = lobbyReply(R"({"state":0,"px":5})", R"({"score":130,"monthwin":10})");
  // Without a list in the reply the bar has to judge the 10 wins by the entries it already holds;
  // box 2 at 10 is then just reached.
  next.set("scoreRewardList", rt::Value());
  ASSERT_TRUE(session->replyLast(next));
  EXPECT_EQ(status(2), 2);
  session->sent.clear();
  click(box(2));
  ASSERT_EQ(sentTo("main.arenaHandler.acceptUserScoreReward").size(), 1u);
  // The claim sends the entry's id from the reward list, which here equals the number of the box.
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"rewardid":2})");
  // An errcode of 0 is no failure here (the claim tests a truthy errcode).
  ASSERT_TRUE(session->replyLast(rt::Value::object(
      {{"errcode", 0},
       {"rewardList", rt::JSON::parse(R"([{"id":1,"score":5,"accepted":1},{"id":2,"score":10,"accepted":1},)"
                                      R"({"id":3,"score":20},{"id":4,"score":30}])")},
       {"rewardPopInfo", rt::JSON::parse(R"([{"name":"diamond","value":5}])")}})));
  // The reply brings a new list with entry 2 accepted, and the box takes its claimed state and its
  // second frame from that.
  EXPECT_EQ(status(2), 3);
  EXPECT_EQ(box(2)->currentFrame(), 2);
  CEngine::exitModule("CModuleHallArena");
}

TEST_F(ArenaBarTest, WithoutEntriesTheBarIsHidden) {
  for (const char* list : {"null", "[]"}) {
    rt::Value reply = lobbyReply(R"({"state":0,"px":5})");
    // The list is replaced after the reply is built, because the builder always puts in four
    // entries.
    reply.set("scoreRewardList", rt::JSON::parse(list));
    open(reply);
    EXPECT_FALSE(bar()->visible()) << list;
    click(box(1));  // no entry: nothing
    EXPECT_FALSE(bar()->getChild<fl::DisplayObject>("openBoxTip")->visible());
    CEngine::exitModule("CModuleHallArena");
  }
}
}  // namespace
