/*
 * Covers the ladder lobby, which sends four requests on entry and builds its view once all four
 * have been answered, in whatever order. The first three are required and a bad answer to any of
 * them makes the lobby leave; the score-reward list is optional and falls back to an empty one.
 * Once open, the lobby follows the score record in the engine's data: a change redraws the score
 * and the reward bar, and may ask for the top players again. The reward boxes add a second
 * exchange, a claim whose answer brings a new list. Many tests finish by leaving with a request
 * still open, to pin that late answers change nothing.
 */
#include <algorithm>
#include <array>

#include "assets/VFlashImageLoader.h"
#include "common/HeadImageLoader.h"
#include "common/LadderBadgeSprite.h"
#include "pvp/CModuleBattleDouble.h"
#include "pvp/CModuleHallLadder.h"
#include "pvp/HallLadderIntroView.h"
#include "pvp/ScoreRewardBar.h"
#include "common/RewardBoxItem.h"
#include "ui/VUXDialogQueue.h"
#include "PvpFixture.h"
#include "support/FailedReplies.h"

namespace {
PVP_STAND_IN(UserInfoStandIn, "CModuleUserInfo")
PVP_STAND_IN(CardShowStandIn, "CModuleCardShow")
PVP_STAND_IN(RankStandIn, "CModuleHallLadderRank")
PVP_STAND_IN(RewardStandIn, "CModuleHallLadderReward")

constexpr const char* kTop = "main.ladderHandler.getTopPlayers";
// The first four routes are sent on entry in the order they are declared here, and open() checks
// that order. The claim route is sent later, by a tap on a box that can be claimed.
constexpr const char* kScore = "main.ladderHandler.getMyScore";
constexpr const char* kDeny = "main.ladderHandler.getDenyGroup";
constexpr const char* kReward = "main.ladderHandler.getUserScoreReward";
constexpr const char* kClaim = "main.ladderHandler.acceptUserScoreReward";

// Builds the four-step reward list with ids 11 to 14 for the scores 100, 300, 600 and 1000. A
// score named in the argument is marked as taken: rewards({100}) gives id 11 "accepted" 1 and the
// others 0.
rt::Value rewards(std::initializer_list<int> accepted = {}) {
  rt::Value list = rt::Value::array();
  int id = 11;
  for (int t : {100, 300, 600, 1000}) {
    bool taken = std::find(accepted.begin(), accepted.end(), t) != accepted.end();
    list.push(rt::Value::object({{"id", id++}, {"score", t}, {"accepted", taken ? 1 : 0}}));
  }
  return list;
}
// A full set of good answers, of which a test changes the one it is about. The gaps in the top
// players are deliberate: the second has no score or picture and the third no uid or nickname, so
// the defaults can be checked.
struct Replies {
  rt::Value top = rt::JSON::parse(
      R"([{"uid":"3001","rank":1,"score":900,"nickname":"甲","headpic":"h1.png","viplevel":2},)"
      R"({"uid":"3002","rank":2,"nickname":"乙"},{"rank":3,"score":700}])");
  // The score of 200 lies between the first two rewards, so by default one box is reached and
  // three are not.
  rt::Value score = rt::JSON::parse(R"({"score":200,"rank":3,"times":{"num":3,"total":10},"ladderBadge":42})");
  rt::Value deny = rt::JSON::parse(R"({"groupid":2,"dayText":"周二禁用"})");
  rt::Value reward = rt::Value::object({{"rewardList", rewards()},
                                        {"tips", rt::JSON::parse(R"({"pic":"score_reward_intro.png","x":180,"y":140,)"
                                                                 R"("cardTips":[{"x":200,"y":200,"weight":80,"height":100,"cardid":1001},)"
                                                                 R"({"x":300,"y":200,"weight":80,"height":100,"cardid":"1002"}]})")}});
};

class LadderLobbyTest : public PvpTest {
 protected:
  void SetUp() override {
    PvpTest::SetUp();
    loadHallArt();
    for (const char* name : {"cardbase"}) loadContentTable(name);
    install<CModuleHallLadder>("CModuleHallLadder");
    install<UserInfoStandIn>("CModuleUserInfo");
    install<CardShowStandIn>("CModuleCardShow");
    install<RankStandIn>("CModuleHallLadderRank");
    install<RewardStandIn>("CModuleHallLadderReward");
    // Seven wins of nine give the rate the lobby prints as 77.8%.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 30}, {"battlewin", 7}, {"battletotal", 9}}));
  }
  static std::shared_ptr<CModuleHallLadder> lobby() { return module<CModuleHallLadder>("CModuleHallLadder"); }
  static std::shared_ptr<HallLadderIntroView> view() { return lobby()->view(); }
  static std::shared_ptr<fl::MovieClip> art() { return view()->content(); }
  static std::string field(const std::string& name) { return art()->getChild<fl::TextField>(name)->text(); }
  static std::shared_ptr<fl::MovieClip> bar() { return art()->getChild<fl::MovieClip>("scoreRewardBar"); }
  static std::shared_ptr<fl::MovieClip> box(int i) { return bar()->getChild<fl::MovieClip>("box" + std::to_string(i)); }
  // Boxes count from 1 in the art but from 0 in the bar's list, hence the shift. Calling this with
  // 0 would read outside the list.
  static int status(int i) { return view()->bar()->boxes()[size_t(i - 1)].status; }
  static void click(const std::shared_ptr<fl::DisplayObject>& o, double x = 0, double y = 0) {
    fl::MouseEvent e(fl::MouseEvent::CLICK, true, x, y);
    o->dispatchEvent(e);
  }
  // Enters the lobby and answers its four requests in the order given (indices into top, score, deny,
  // reward).
  void open(const Replies& r = Replies(), std::array<int, 4> order = {0, 1, 2, 3}) {
    // Cleared first, so that indices 0 to 3 are this lobby's own requests and can be checked by
    // position.
    session->sent.clear();
    CEngine::enterModule("CModuleHallLadder");
    ASSERT_EQ(session->sent.size(), 4u);
    const char* routes[] = {kTop, kScore, kDeny, kReward};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(session->sent[size_t(i)].route, routes[i]);
    EXPECT_EQ(rt::JSON::stringify(session->sent[0].msg), R"({"num":3})");
    std::vector<int> ids;
    // The ids are copied before any reply is given, because an answer may lead to further requests
    // and the order of the answers is free.
    for (const auto& s : session->sent) ids.push_back(s.id);
    const rt::Value bodies[] = {r.top, r.score, r.deny, r.reward};
    // All four replies are delivered even when an earlier one has made the lobby leave. The
    // failure tests rely on this to show that the remaining answers add no second box and no view.
    for (int k : order) ASSERT_TRUE(session->reply(ids[size_t(k)], bodies[k]));
  }
};

TEST_F(LadderLobbyTest, TheFourRepliesInEveryOrderBuildTheLobbyOnce) {
  std::array<int, 4> order = {0, 1, 2, 3};
  // next_permutation goes through all 24 orders because the array starts sorted; from another
  // start it would stop early.
  do {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << order[3]);
    Replies r;
    r.reward = rt::Value::object({{"rewardList", rt::Value::array()}});  // an empty list counts
    session->sent.clear();
    CEngine::enterModule("CModuleHallLadder");
    std::vector<int> ids;
    for (const auto& s : session->sent) ids.push_back(s.id);
    const rt::Value bodies[] = {r.top, r.score, r.deny, r.reward};
    for (int i = 0; i < 4; ++i) {
      // Checked before each of the four answers, so a view built after the third, whichever one is
      // still open, would be caught.
      EXPECT_EQ(view(), nullptr);
      EXPECT_TRUE(entered("CModuleNetworkLoading"));
      ASSERT_TRUE(session->reply(ids[size_t(order[size_t(i)])], bodies[order[size_t(i)]]));
    }
    ASSERT_NE(view(), nullptr);
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(base->normalLayer()->numChildren(), 1);
    CEngine::exitModule("CModuleHallLadder");
    EXPECT_EQ(base->normalLayer()->numChildren(), 0);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(LadderLobbyTest, AFailureOfTheFirstThreeLeavesAndTellsAndAFailedRewardListStillOpens) {
  const rt::Value refused = rt::JSON::parse(R"({"errcode":500,"errmsg":"x"})");
  // The index picks which answer is refused. With 0 the lobby leaves at the first answer and three
  // more arrive afterwards; with 2 it has already taken in two good ones.
  for (int failing = 0; failing < 3; ++failing) {
    Replies r;
    (failing == 0 ? r.top : failing == 1 ? r.score : r.deny) = refused;
    open(r);
    EXPECT_FALSE(entered("CModuleHallLadder")) << failing;
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(view(), nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{"x"});  // once, however many fail
    closeBoxes();
  }
  // A success the lobby cannot read fails the same way, with the general failure text: top players
  // that are no list, a record without its score, a barred group that is no object.
  struct Unreadable {
    int which;  // top, score, deny
    const char* body;
  } unreadable[] = {{0, "{}"}, {0, "7"}, {1, "{}"}, {1, "7"}, {1, R"({"score":"x200","rank":"x3","times":7})"},
                    {2, "7"}, {2, "null"}};
  // These answers carry no error code, so it is their shape that fails them. A score sent as the
  // text "x200" is no number and counts as absent.
  for (const auto& c : unreadable) {
    SCOPED_TRACE(testing::Message() << c.which << " " << c.body);
    Replies r;
    (c.which == 0 ? r.top : c.which == 1 ? r.score : r.deny) = rt::JSON::parse(c.body);
    open(r);
    EXPECT_FALSE(entered("CModuleHallLadder"));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(view(), nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    closeBoxes();
  }
  Replies r;
  r.reward = refused;
  open(r);
  ASSERT_NE(view(), nullptr);
  // The refused list has turned into an empty array, so the bar can be drawn by the usual path.
  // With no rewards to measure against, the bar stays at width 0 although the score is 200.
  EXPECT_TRUE(view()->bar()->list().isArray());
  EXPECT_EQ(bar()->getChild<fl::MovieClip>("progressBar")->getChild<fl::DisplayObject>("mask")->width(), 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(status(i), ScoreRewardBar::BOX_STATUS_CLOSE);
  click(bar()->getChild<fl::DisplayObject>("introButton"));
  // The intro overlay is described by the reward answer's "tips". A refused answer has none, so
  // the button opens nothing.
  EXPECT_EQ(view()->bar()->intro(), nullptr);
  click(box(1));  // no entry: ignored
  EXPECT_FALSE(bar()->getChild<fl::DisplayObject>("openBoxTip")->visible());

  // Answers after leaving change nothing.
  CEngine::exitModule("CModuleHallLadder");
  // Enters and leaves once more, to have four open requests whose lobby is already gone.
  CEngine::enterModule("CModuleHallLadder");
  CEngine::exitModule("CModuleHallLadder");
  Replies late;
  // Picks the last four requests and matches each to its answer by index modulo 4. That works
  // because the earlier opening sent exactly four and the clicks on the empty bar sent none, so
  // these are at 4 to 7.
  for (size_t i = session->sent.size() - 4; i < session->sent.size(); ++i)
    session->reply(session->sent[i].id, i % 4 == 0 ? late.top : i % 4 == 1 ? late.score : i % 4 == 2 ? late.deny : late.reward);
  EXPECT_EQ(view(), nullptr);
  EXPECT_EQ(base->normalLayer()->numChildren(), 0);
}

// A score-reward reply without a list (or no record at all) is the empty list: the lobby opens, the wait
// overlay goes, and the log says what came.
TEST_F(LadderLobbyTest, AScoreRewardReplyWithoutAListOpensTheLobbyWithNoRewards) {
  for (const char* body : {R"({})", R"({"rewardList": null})", R"({"rewardList": "abc"})",
                           R"({"rewardList": {"a": 1}})", R"(7)", R"("x")"}) {
    SCOPED_TRACE(body);
    Replies r;
    r.reward = rt::JSON::parse(body);
    lines.clear();
    open(r);
    ASSERT_NE(view(), nullptr) << "the lobby opens";
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    // Text, a number and an object are all turned into an empty array. Code that walks the list
    // can therefore count on an array whatever was sent.
    EXPECT_TRUE(view()->bar()->list().isArray());
    EXPECT_EQ(view()->bar()->list().size(), 0u);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(status(i), ScoreRewardBar::BOX_STATUS_CLOSE);
    bool warned = false;
    for (const auto& l : lines)
      warned |= l.find("[WARN] CModuleHallLadder: the score reward") != std::string::npos;
    EXPECT_TRUE(warned);
    CEngine::exitModule("CModuleHallLadder");
  }
}

TEST_F(LadderLobbyTest, ABattleCountWithoutNumOrTotalShowsNothingThere) {
  for (const char* times : {R"({"num":3})", R"({"total":10})", R"({"num":null,"total":10})"}) {
    SCOPED_TRACE(times);
    Replies r;
    // Changes the battle count and nothing else in an otherwise good record. A count that can't be
    // read costs its own field, whereas a record without a score keeps the lobby from opening.
    r.score.set("times", rt::JSON::parse(times));
    lines.clear();
    open(r);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(field("progressText"), "");
    bool warned = false;
    for (const auto& l : lines)
      warned |=
          l.find("[WARN] HallLadderIntroView: the battle count has no num or total") != std::string::npos;
    EXPECT_TRUE(warned);
    CEngine::exitModule("CModuleHallLadder");
  }
}

TEST_F(LadderLobbyTest, ShowsTheRecordTheGroupAndTheTopPlayers) {
  open();
  EXPECT_EQ(field("rateText"), "77.8%");
  EXPECT_EQ(field("myScoreText"), "200");
  EXPECT_EQ(field("myRankText"), text("LADDER_REWARD_RANK", rt::JSON::parse(R"({"rank":3})")));
  EXPECT_EQ(field("progressText"), "3/10");
  EXPECT_EQ(field("introText"), text("HALL_LADDER_TIP"));
  EXPECT_EQ(view()->badge()->ladderBadge(), 42);
  EXPECT_EQ(bar()->getChild<fl::MovieClip>("barCircle")->getChild<fl::TextField>("scoreText")->text(), "200积分");
  // One group id leads to two things: id 2 chooses the text "GROUP_NAME_2" and the picture
  // "group_s2.png".
  EXPECT_EQ(field("denyGroupText"), text("GROUP_NAME_2"));
  auto pos = art()->getChild<fl::DisplayObjectContainer>("denyGroupPos");
  ASSERT_EQ(pos->numChildren(), 1);
  auto picture = std::dynamic_pointer_cast<VFlashImageLoader>(pos->getChildAt(0));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->source(), "media/group_s2.png");
  EXPECT_DOUBLE_EQ(picture->scaleX(), HallLadderIntroView::GROUP_SCALE);
  EXPECT_EQ(art()->getChild<fl::DisplayObjectContainer>("dayPanel")->getChild<fl::TextField>("dayText")->text(), "周二禁用");
  // Rows: the defaults for a missing score, nickname and picture.
  auto item = [](int i) { return art()->getChild<fl::MovieClip>("item" + std::to_string(i)); };
  EXPECT_EQ(item(1)->getChild<fl::TextField>("rankNameText")->text(), "甲");
  EXPECT_EQ(item(2)->getChild<fl::TextField>("rankScoreText")->text(), "0");
  EXPECT_EQ(item(3)->getChild<fl::TextField>("rankNameText")->text(), "");
  // Heads are indexed from 0 while the rows are named from "item1", so head(0) belongs to the
  // first row.
  EXPECT_EQ(view()->head(0)->source(), "media/h1.png");
  EXPECT_EQ(view()->head(0)->vipLevel(), 2);
  // Row 2 opens the player's page with the uid of its record. Row 3 has no uid to ask for, so the
  // count stays at one.
  click(item(2));
  click(item(3));  // no uid: nothing
  ASSERT_EQ(entries("CModuleUserInfo").size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(entries("CModuleUserInfo")[0]), R"({"uid":"3002"})");
  // The buttons.
  click(art()->getChild<fl::DisplayObject>("startButton"));
  // The lobby starts the shared battle module with type 2; the free lobby starts the same module
  // with type 1.
  EXPECT_EQ(module<CModuleBattleDouble>("CModuleBattleDouble")->type(), 2);
  click(art()->getChild<fl::DisplayObject>("rankButton"));
  click(art()->getChild<fl::DisplayObject>("rewardButton"));
  click(art()->getChild<fl::DisplayObject>("cardBtn"));
  EXPECT_EQ(entries("CModuleHallLadderRank").size(), 1u);
  EXPECT_EQ(entries("CModuleHallLadderReward").size(), 1u);
  EXPECT_EQ(entries("CModuleCardGroup").size(), 1u);
  click(art()->getChild<fl::DisplayObject>("closeButton"));
  EXPECT_FALSE(entered("CModuleHallLadder"));
}

TEST_F(LadderLobbyTest, NoBattlesNoRankAndNoDayText) {
  // No battles at all means 0 of 0, which has to print as "0.0%" and not as the result of a
  // division by zero.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"battlewin", 0}, {"battletotal", 0}}));
  Replies r;
  r.score = rt::JSON::parse(R"({"score":0})");
  // The answer is an object, so the lobby accepts it, but "x" is no group number: the picture
  // holder stays empty. An answer that is no object would have made the lobby leave.
  r.deny = rt::JSON::parse(R"({"groupid":"x"})");
  r.top = rt::JSON::parse(R"([{"uid":"3001","nickname":"甲"}])");
  open(r);
  EXPECT_EQ(field("rateText"), "0.0%");
  EXPECT_EQ(field("myRankText"), text("LADDER_OUTOFRANK"));
  // Without a day text the panel is taken out of the art rather than hidden, so looking it up
  // gives null.
  EXPECT_EQ(art()->getChild<fl::DisplayObject>("dayPanel"), nullptr);
  EXPECT_EQ(art()->getChild<fl::DisplayObjectContainer>("denyGroupPos")->numChildren(), 0);
  EXPECT_EQ(art()->getChild<fl::MovieClip>("item2")->getChild<fl::TextField>("rankNameText")->text(), "");
  // Indices start at 0 here, so 1 is the second player, who is not in the answer. The result is
  // undefined and not an empty record.
  EXPECT_TRUE(view()->playerInfo(1).isUndefined());
}

TEST_F(LadderLobbyTest, BoxesTipAndClaims) {
  Replies r;
  r.reward.set("rewardList", rewards({}));
  open(r);
  auto mask = bar()->getChild<fl::MovieClip>("progressBar")->getChild<fl::DisplayObject>("mask");
  // The score of 200 is half way from 100 to 300, so the bar ends between the first two boxes. The
  // circle with the score has the same x as the mask's width, which keeps it at the end of the
  // bar.
  EXPECT_NEAR(mask->width(), 222.625, 1e-9);
  EXPECT_NEAR(bar()->getChild<fl::DisplayObject>("barCircle")->x(), 222.625, 1e-9);
  // Status 2 is a box whose score is reached and which can be claimed; 1 is one still short of it.
  // Of the four goals 200 passes the first alone, and its box is the one that moves.
  EXPECT_EQ((std::vector<int>{status(1), status(2), status(3), status(4)}), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_TRUE(box(1)->getChild<fl::MovieClip>("boxMC")->isPlaying());
  EXPECT_FALSE(box(2)->getChild<fl::MovieClip>("boxMC")->isPlaying());

  // Tip on box 3: two clicks, one time-out, 3000 ms after the last.
  auto tip = bar()->getChild<fl::DisplayObjectContainer>("openBoxTip");
  click(box(3));
  advance(1000);
  click(box(3));
  EXPECT_TRUE(tip->visible());
  // Box 3 needs 600 and the score is 200, so the tip names the 400 points still to go.
  EXPECT_EQ(tip->getChild<fl::TextField>("tipText")->text(), "开启" + text("HALL_LADDER_REWARD_BOX3") + "只差400积分");
  EXPECT_DOUBLE_EQ(tip->x(), box(3)->x() - 29.5);
  // The catcher takes taps that would close the tip. It lies at the bottom of the bar, so the
  // boxes above it still receive their own.
  EXPECT_EQ(bar()->getChildIndex(view()->bar()->tipCatcher().get()), 0);
  // The second click came 1000 ms after the first. Had the first time-out kept running, the tip
  // would have gone 2000 ms into this wait; still seeing it at 2999 shows that the click restarted
  // the clock.
  advance(2999);
  EXPECT_TRUE(tip->visible());
  advance(1);
  EXPECT_FALSE(tip->visible());
  EXPECT_EQ(view()->bar()->tipCatcher()->parent(), nullptr);
  click(box(2));
  click(view()->bar()->tipCatcher());
  EXPECT_FALSE(tip->visible());
  // Closing by a tap must also cancel the time-out. One left running could hide a tip opened soon
  // afterwards.
  EXPECT_FALSE(view()->bar()->tipPending());

  // A refused claim keeps the box claimable; a second click sends again.
  session->sent.clear();
  click(box(1));
  ASSERT_EQ(sentTo(kClaim).size(), 1u);
  // The claim names the reward by the id in its list entry, 11 for the first, and not by the
  // number of the box.
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"rewardid":11})");
  EXPECT_TRUE(entered("CModuleNetworkLoading"));
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":3,"errmsg":"已经领取过了"})")));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"已经领取过了"});
  EXPECT_EQ(status(1), 2);
  click(box(1));
  ASSERT_EQ(sentTo(kClaim).size(), 2u);
  ASSERT_TRUE(session->replyLast(rt::Value::object(
      {{"rewardList", rewards({100})}, {"rewardPopInfo", rt::JSON::parse(R"([{"name":"coin","value":100}])")}})));
  // The answer's list replaces the old one, and the status follows from it: 100 is now marked as
  // taken, so the box goes from 2 to 3 and shows its opened frame.
  EXPECT_EQ(status(1), 3);
  EXPECT_EQ(box(1)->currentFrame(), 2);
  EXPECT_NE(std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog()), nullptr);
  click(box(1));  // opened: nothing
  EXPECT_EQ(sentTo(kClaim).size(), 2u);

  // A claim answered after the lobby went leaves it alone.
  session->sent.clear();
  CEngine::setData("CDataLadderMyScore", rt::JSON::parse(R"({"score":300})"));
  // The score of 300 set above has just made box 2 claimable, so this click sends a claim, and the
  // lobby goes before the answer comes.
  click(box(2));
  CEngine::exitModule("CModuleHallLadder");
  ASSERT_TRUE(session->replyLast(rt::Value::object({{"rewardList", rewards({100, 300})}})));
  // The wait overlay belongs to the request and not to the view, so it has to go even though the
  // lobby has already left. Otherwise it would keep covering the screen.
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
}

TEST_F(LadderLobbyTest, AClaimThatFailsOrComesWithoutItsListTellsThePlayerAndKeepsTheBoxClaimable) {
  // The first two rows have error code 0 but no usable list, so the code alone doesn't make a
  // claim a success. A broken success gets the general text, a refusal the server's own.
  for (const auto& c : failedReplies({{R"({"errcode":0,"rewardList":7,"rewardPopInfo":"x"})", kGeneralFailText},
                                      {R"({"errcode":0,"rewardList":null})", kGeneralFailText},
                                      {R"({"errcode":4,"errmsg":"领取失败"})", "领取失败"}})) {
    SCOPED_TRACE(c.reply);
    Replies r;
    r.reward.set("rewardList", rewards({}));
    open(r);
    session->sent.clear();
    click(box(1));
    ASSERT_EQ(sentTo(kClaim).size(), 1u);
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(c.reply)));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    // No reward dialog may appear when the claim failed, even if the answer brought something
    // under "rewardPopInfo".
    EXPECT_EQ(std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog()), nullptr);
    EXPECT_EQ(status(1), 2);
    // Frame 1 is the unopened box. Together with status 2 it shows that neither the look nor the
    // state ran ahead of the server's answer.
    EXPECT_EQ(box(1)->currentFrame(), 1);
    EXPECT_TRUE(bar()->visible());
    closeBoxes();
    CEngine::exitModule("CModuleHallLadder");
  }
}

TEST_F(LadderLobbyTest, TheIntroOverlayOpensCardsAtItsHotSpotsAndClosesElsewhere) {
  open();
  click(bar()->getChild<fl::DisplayObject>("introButton"));
  auto intro = view()->bar()->intro();
  ASSERT_NE(intro, nullptr);
  // The overlay is added to the lobby's view and not to the bar that owns its button, so it can
  // cover more than the bar.
  EXPECT_EQ(intro->parent(), view().get());
  // The second spot starts at 300, 200 and measures 80 by 100, so 310, 250 is inside it. The first
  // ends at x 280 and is not hit. A tap on a spot leaves the overlay open.
  click(intro, 310, 250);  // inside the second spot
  ASSERT_EQ(entries("CModuleCardShow").size(), 1u);
  EXPECT_EQ(intro->parent(), view().get());
  click(intro, 10, 10);
  EXPECT_EQ(intro->parent(), nullptr);
  EXPECT_EQ(entries("CModuleCardShow").size(), 1u);
  click(bar()->getChild<fl::DisplayObject>("introButton"));
  // Opening again brings back the same overlay object instead of building a second one.
  EXPECT_EQ(view()->bar()->intro(), intro);
  // While the overlay is open, the same button closes it.
  click(bar()->getChild<fl::DisplayObject>("introButton"));
  EXPECT_EQ(intro->parent(), nullptr);
}

TEST_F(LadderLobbyTest, ALiveUpdateRedrawsAndAsksForTheTopThreeAtRankThreeOrBetter) {
  open();
  struct Case {
    // Asking again depends on the rank being 3 or better. The text "2" is read as a number and
    // asks; rank 4 and a record without a rank do not.
    const char* record;
    bool asks;
  } cases[] = {{R"({"score":300,"rank":3,"ladderBadge":41})", true},
               {R"({"score":300,"rank":"2"})", true},
               {R"({"score":300,"rank":4})", false},
               {R"({"score":300})", false}};
  for (const auto& c : cases) {
    session->sent.clear();
    // Writing the record to the engine's data is what sets off the redraw; no call to the lobby is
    // made.
    CEngine::setData("CDataLadderMyScore", rt::JSON::parse(c.record));
    EXPECT_EQ(sentTo(kTop).size(), c.asks ? 1u : 0u) << c.record;
    EXPECT_EQ(field("myScoreText"), "300");
    // The score of 300 equals the second goal exactly, so reaching a goal is enough and it need
    // not be passed.
    EXPECT_EQ(status(2), 2);  // reached now
    if (c.asks) {
      ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"([{"uid":"9","nickname":"新王","score":1200}])")));
    }
  }
  EXPECT_EQ(art()->getChild<fl::MovieClip>("item1")->getChild<fl::TextField>("rankNameText")->text(), "新王");
  // The new answer holds a single player, so it replaces the first row and leaves the second as
  // the opening answer filled it.
  EXPECT_EQ(art()->getChild<fl::MovieClip>("item2")->getChild<fl::TextField>("rankNameText")->text(), "乙");
  // The push merged into the record reaches the lobby as well.
  session->push("hall.ladderIntroChange", rt::JSON::parse(R"({"score":1000,"rank":5})"));
  EXPECT_EQ(field("myScoreText"), "1000");
  // A score of 1000 is the last goal, so the mask has its full width of 610.
  EXPECT_EQ(bar()->getChild<fl::MovieClip>("progressBar")->getChild<fl::DisplayObject>("mask")->width(), 610);
  // An answer after the lobby went is dropped.
  session->sent.clear();
  CEngine::setData("CDataLadderMyScore", rt::JSON::parse(R"({"score":1000,"rank":1})"));
  // Rank 1 has just caused a request for the top players. Leaving now means that its answer finds
  // no view to fill in.
  CEngine::exitModule("CModuleHallLadder");
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"([{"uid":"9","nickname":"后来"}])")));
}
}  // namespace
