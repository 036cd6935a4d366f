/*
 * Plays both sides of a friendly duel: CXXXFightRequest, which a pushed challenge opens, and
 * CXXXFightWait, which the player's own challenge opens. Pushes come in through
 * HomeNeighbours::service(), taps are click events on children found by name, and the message a
 * tap causes is read from the end of session->sent and answered with reply(). Opening is
 * asynchronous, so the tests call advance() before they look at a dialog. Both dialogs are reached
 * through inst(), so every helper here works on the shared instance.
 */
#include "social/FriendFightDialogs.h"
#include "social/FriendMainView.h"
#include "services/HomeNeighbours.h"
#include "SocialFixture.h"

namespace {
class FriendlyFightTest : public SocialTest {
 protected:
  static CXXXFightRequest* request() { return CXXXFightRequest::inst(); }
  static CXXXFightWait* wait() { return CXXXFightWait::inst(); }
  // A challenge pushed to the player, as the home screen routes it.
  void challenged(const char* friendInfo) {
    HomeNeighbours::service().fightRequestEnter(rt::JSON::parse(friendInfo));
    // Right after the push the art is still loading under the overlay; this advance brings the
    // dialog on show.
    advance(10);
  }
  static std::string rankLine() { return request()->view()->ui()->getChild<fl::TextField>("rankTxt")->text(); }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    // A fatal assertion leaves only this helper, not the test that called it; it keeps a missing
    // child from being dereferenced below.
    ASSERT_TRUE(o);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static void tapRequest(const char* name) { click(request()->view()->ui()->getChild<fl::DisplayObject>(name)); }
};

TEST_F(FriendlyFightTest, TheRoutingKeepsNoRecordOfTheCallsItPassesOn) {
  // The game's routing is no recorder: calls that come for the whole run leave nothing behind.
  EXPECT_EQ(HomeNeighbours::recorder(), nullptr);
  // Each round ends with a withdrawal, so the next challenge starts from a closed dialog.
  for (int i = 0; i < 3; ++i) {
    challenged(R"({"uid": "2602", "nickname": "阿明"})");
    EXPECT_TRUE(request()->isShow());
    HomeNeighbours::service().fightRequestExit();
    EXPECT_FALSE(request()->isShow());
  }
  EXPECT_EQ(HomeNeighbours::recorder(), nullptr);
}

TEST_F(FriendlyFightTest, AChallengeShowsTheChallengerAndWaitsForAnAnswer) {
  challenged(R"({"uid": "2602", "nickname": "阿明", "level": 12, "gender": 1, "rank": 0, "score": 850, "titleid": 1})");
  ASSERT_TRUE(request()->isShow());
  EXPECT_FALSE(overlay());
  EXPECT_EQ(request()->container()->parent(), base->normalLayer().get());
  EXPECT_EQ(request()->view()->parent(), request()->container()->aboveLayer().get());
  auto ui = request()->view()->ui();
  // Rank 0 reads as outside the first ten thousand; the rank 7 further down is put into
  // PLAYER_INFO_2 as value1 instead.
  EXPECT_EQ(rankLine(), "1万名以外");
  EXPECT_EQ(ui->getChild<fl::TextField>("nameTxt")->text(), "阿明");
  EXPECT_EQ(ui->getChild<fl::TextField>("levelTxt")->text(), "12");
  EXPECT_EQ(ui->getChild<fl::TextField>("scoreTxt")->text(), "850");
  EXPECT_EQ(ui->getChild<fl::TextField>("forceTxt")->text(), text("TITLE_1"));
  // Gender 1 selects frame 2 of the clip.
  EXPECT_EQ(ui->getChild<fl::MovieClip>("sexMC")->currentFrame(), 2);
  EXPECT_TRUE(ui->getChild<fl::DisplayObject>("okBtn")->visible());
  // No time-out: the timer is never started.
  EXPECT_FALSE(request()->view()->waitingTimer()->running());
  advance(120000);
  EXPECT_TRUE(request()->isShow());

  // A second challenge closes the first: one dialog, and a withdrawal leaves none.
  auto first = request()->container();
  challenged(R"({"uid": "2603", "rank": 7})");
  // The first container was kept before the second push, so its removal can be seen although
  // container() may now give another one.
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(rankLine(), text("PLAYER_INFO_2", rt::Value::object({{"value1", 7}})));
  HomeNeighbours::service().fightRequestExit();
  EXPECT_FALSE(request()->isShow());
  EXPECT_EQ(base->normalLayer()->numChildren(), 0);
}

TEST_F(FriendlyFightTest, AWithdrawalWhileTheArtLoadsShowsNothing) {
  // Pushed without challenged(), whose advance would let the art finish loading before the
  // withdrawal.
  HomeNeighbours::service().fightRequestEnter(rt::JSON::parse(R"({"uid": "2602"})"));
  EXPECT_TRUE(overlay());
  HomeNeighbours::service().fightRequestExit();
  EXPECT_FALSE(overlay());
  // Long enough for the load to end: its late completion must not open the withdrawn dialog.
  advance(1000);
  EXPECT_FALSE(request()->isShow());
  EXPECT_EQ(base->normalLayer()->numChildren(), 0);
}

TEST_F(FriendlyFightTest, AcceptClosesAtOnceAndRefuseWaitsForItsReply) {
  challenged(R"({"uid": "2602"})");
  tapRequest("okBtn");
  // Accepting closes the dialog before the server has answered and raises no overlay; the reply
  // further down changes nothing on show.
  EXPECT_FALSE(request()->isShow());
  EXPECT_TRUE(logged(text("FRIEND_6")));
  ASSERT_EQ(session->sent.back().route, CModuleFriend::AGREE_FIGHT_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"fuid":"2602"})");
  EXPECT_FALSE(overlay());
  ASSERT_TRUE(reply(R"({"status": 200})"));
  EXPECT_FALSE(request()->isShow());

  challenged(R"({"uid": "2604"})");
  tapRequest("cancelBtn");
  EXPECT_TRUE(logged(text("FRIEND_7")));
  ASSERT_EQ(session->sent.back().route, CModuleFriend::REFUSE_FIGHT_ROUTE);
  EXPECT_TRUE(overlay());
  // Refusing keeps the dialog up under the overlay until the reply comes.
  EXPECT_TRUE(request()->isShow());
  ASSERT_TRUE(reply(R"({"status": 200})"));
  EXPECT_FALSE(overlay());
  EXPECT_FALSE(request()->isShow());
}

TEST_F(FriendlyFightTest, TheWaitingDialogSendsTheChallengeAndCancels) {
  auto pal = std::make_shared<FriendItemBaseData>(rt::JSON::parse(R"({"uid": "2602", "status": 1})"));
  wait()->enter(pal);
  advance(10);
  ASSERT_TRUE(wait()->isShow());
  // The layers are the other way round from the request dialog: this container hangs on base
  // itself and its view on the container's normal layer.
  EXPECT_EQ(wait()->container()->parent(), base.get());
  EXPECT_EQ(wait()->view()->parent(), wait()->container()->normalLayer().get());
  // Opening the dialog sends the challenge by itself, with no tap.
  ASSERT_EQ(session->sent.back().route, CModuleFriend::FIGHT_ROUTE);
  ASSERT_TRUE(reply(R"({"status": 200})"));
  click(wait()->view()->ui()->getChild<fl::DisplayObject>("cancelBtn"));
  ASSERT_EQ(session->sent.back().route, CModuleFriend::CANCEL_FIGHT_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"fuid":"2602"})");
  EXPECT_TRUE(wait()->isShow());
  // Even a cancel the server turns down closes the dialog; its err_msg is then shown in a box.
  ASSERT_TRUE(reply(R"({"status": 500, "err_msg": "已开始"})"));
  EXPECT_FALSE(wait()->isShow());
  EXPECT_EQ(wait()->container()->parent(), nullptr);
  EXPECT_EQ(boxes(), std::vector<std::string>{"已开始"});
}

TEST_F(FriendlyFightTest, AnswersReachTheWaitingDialogOnlyWhileTheFriendsScreenIsEntered) {
  auto pal = std::make_shared<FriendItemBaseData>(rt::JSON::parse(R"({"uid": "2602", "status": 1})"));
  wait()->enter(pal);
  advance(10);
  ASSERT_TRUE(reply(R"({"status": 200})"));
  // With the friends screen not entered, neither answer closes the dialog or brings up a box.
  HomeNeighbours::service().onGetAgreeRequest();
  HomeNeighbours::service().onGetRefuseRequest();
  EXPECT_TRUE(wait()->isShow());
  EXPECT_TRUE(boxes().empty());

  CEngine::enterModule(CModuleFriend::NAME);
  advance(10);
  // Replies go out in the order the screen asks: the friend list first, then, after the advance,
  // the recommendations.
  ASSERT_TRUE(reply(R"({"list": {}})"));
  advance(1000);
  ASSERT_TRUE(reply(R"({"errcode": 0})"));  // the recommendations
  // The friends screen's own challenge reuses its main view.
  friends()->showrequestFight(pal);
  advance(10);
  ASSERT_TRUE(reply(R"({"status": 200})"));
  ASSERT_TRUE(wait()->isShow());
  // The same call that had no effect before now closes the dialog and tells the player with
  // FRIEND_8.
  HomeNeighbours::service().onGetRefuseRequest();
  EXPECT_FALSE(wait()->isShow());
  EXPECT_EQ(boxes(), std::vector<std::string>{text("FRIEND_8")});
}
}  // namespace
