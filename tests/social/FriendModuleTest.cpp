/*
 * Plays the server to the friends module: a test enters the module or calls one of its request
 * methods, looks at the message the session recorded, feeds back a JSON reply by hand, and then
 * checks what the player and the caller get. The outcomes are read from the callbacks, message
 * boxes, waiting overlay, friend cache and scene stack. A request stays open until its reply, so
 * the order is send, check, reply, check. Entering needs time to pass twice: once before the list
 * request exists and again before the screen shows. The later tests do the same for the two fight
 * dialogs, which are singletons with their own open and closed state.
 */
#include "social/FriendFightDialogs.h"
#include "social/FriendMainView.h"
#include "social/FriendViews.h"
#include "SocialFixture.h"

namespace {
// The map key counts as the uid, not the field inside: the first record says 99, yet the tests
// expect "31". The keys are out of numeric order so that a sorted result would be noticed.
constexpr const char* kList = R"({"errcode": 0, "hongbao": 2, "list": {
    "31": {"uid": 99, "nickname": "a", "status": 1},
    "12": {"nickname": "b", "giveFriendHongBao": true},
    "40": {"nickname": "c"}}})";

class FriendModuleTest : public SocialTest {
 protected:
  // Enters the module and lets its art load; the friend list is asked for then.
  void enter(const rt::Value& params = nullptr) {
    // The list request is still open on return, so the caller decides by its next reply whether
    // the entry succeeds.
    CEngine::enterModule(CModuleFriend::NAME, params);
    advance(10);
  }
  // Asks the module afresh at each call. It gives null after an exit and another object after a
  // new entry, so keep the pointer to look at a screen that was left.
  static std::shared_ptr<FriendMainView> view() { return friends()->friendMainView(); }
  // Makes one record directly from a player's JSON. There is no map key here to supply the uid, so
  // the JSON has to hold it.
  static std::shared_ptr<FriendItemBaseData> record(const char* json) {
    return std::make_shared<FriendItemBaseData>(rt::JSON::parse(json));
  }
};

TEST_F(FriendModuleTest, EntryShowsTheListOnItsOwnSceneAndExitPopsIt) {
  // This parameter is what turns on newRequestMC below; the second entry leaves it out and expects
  // the mark hidden.
  enter(rt::JSON::parse(R"({"newFriendRequest": true})"));
  EXPECT_TRUE(overlay());
  ASSERT_EQ(sentTo(CModuleFriend::LIST_ROUTE).size(), 1u);
  ASSERT_TRUE(reply(kList));
  // The cache is filled as soon as the reply is in, before the screen is shown.
  EXPECT_EQ(uids(friends()->friendCachedList()), (std::vector<std::string>{"31", "12", "40"}));
  advance(1000);
  // The search panel asks for recommendations on every entry, whichever panel shows.
  ASSERT_EQ(session->sent.back().route, CModuleFriend::RECOMMEND_ROUTE);
  // An open recommendation request holds the overlay up, so it is answered before the overlay is
  // checked. A reply with errcode 0 and no players is still a success.
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  EXPECT_FALSE(overlay());
  ASSERT_NE(view(), nullptr);
  EXPECT_NE(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(view()->shownPanel(), FriendMainView::LIST_PANEL);
  EXPECT_TRUE(view()->friendListView()->ui()->getChild<fl::DisplayObject>("newRequestMC")->visible());
  // Keeps the first screen alive past the exit. Its parent can then be checked, and the second
  // screen cannot get the same address, which would upset the comparison further down.
  auto shown = view();

  CEngine::exitModule(CModuleFriend::NAME);
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(friends()->friendMainView(), nullptr);
  EXPECT_EQ(shown->parent(), nullptr);
  // Leaving twice does nothing more; the cache stays.
  CEngine::exitModule(CModuleFriend::NAME);
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(friends()->friendCachedList().size(), 3u);

  // Entering again builds a new screen, without the mark.
  enter();
  ASSERT_TRUE(reply(kList));
  advance(1000);
  ASSERT_NE(view(), nullptr);
  EXPECT_NE(view(), shown);
  EXPECT_FALSE(view()->friendListView()->ui()->getChild<fl::DisplayObject>("newRequestMC")->visible());
}

// Uses getAllFriends without entering the module, so only the reading of the reply is at work and
// no screen is involved.
TEST_F(FriendModuleTest, SendsLeftDecideTheSpentMark) {
  struct Case {
    const char* hongbao;  // JSON value, or "" for none
    std::vector<bool> spent;
  };
  // A number of zero or less marks every friend as spent. Otherwise a record keeps its own flag:
  // with 2 left, only "12" carries giveFriendHongBao, which gives false, true, false. A missing
  // value and the string "0" do not count as zero.
  const Case cases[] = {{"0", {true, true, true}}, {"-1", {true, true, true}}, {"2", {false, true, false}},
                        {"", {false, true, false}}, {"\"0\"", {false, true, false}}};
  for (const auto& c : cases) {
    // An empty hongbao leaves the whole key out, so that case tests a reply without the field.
    // None of these replies has an errcode, and they still count as successes.
    std::string json = std::string(R"({"list": {"31": {}, "12": {"giveFriendHongBao": true}, "40": {}})") +
                       (*c.hongbao ? std::string(R"(, "hongbao": )") + c.hongbao : "") + "}";
    rt::Value got;
    int calls = 0;
    friends()->getAllFriends([&](const rt::Value& list) {
      got = list;
      ++calls;
    });
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(json))) << json;
    ASSERT_EQ(calls, 1) << json;
    // The callback is handed the cached array itself and not a copy, so a caller that changes the
    // list changes the cache.
    EXPECT_TRUE(got.sameReference(friends()->friendCachedList())) << json;
    std::vector<bool> spent;
    for (size_t i = 0; i < got.size(); ++i) spent.push_back(FriendItemBaseData::of(got.at(i))->get("giveFriendHongBao").asBool());
    EXPECT_EQ(spent, c.spent) << json;
  }
}

TEST_F(FriendModuleTest, AFailedListLeavesBeforeAnythingIsShown) {
  // Counted before the entries, to show that a failed one neither adds a scene nor takes one away.
  const size_t scenes = VUXDirector::o()->sceneStack().size();
  // Fills the cache with three friends first, so the loop can show that a failed list does not
  // wipe it. A null callback is allowed.
  friends()->getAllFriends(nullptr);
  ASSERT_TRUE(reply(kList));
  // A refusal, or a success without its records, leaves and tells the player why.
  struct Case {
    const char* reply;
    // The server's errmsg is shown as it stands. The other three replies carry no text and get the
    // general one.
    std::string told;
  } cases[] = {
      {R"({"errcode": 500})", "未知错误"},
      {R"({"errcode": 500, "errmsg": "好友服务维护中"})", "好友服务维护中"},
      {"{}", "未知错误"},
      {R"({"errcode": 0, "hongbao": "x2", "list": 7})", "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Drops earlier log lines; otherwise a warning from the previous case would satisfy the search
    // below.
    lines.clear();
    enter();
    ASSERT_TRUE(reply(c.reply));
    EXPECT_FALSE(overlay());
    // The failed entry has to undo itself, or the next round would enter a module that is already
    // in.
    EXPECT_FALSE(entered(CModuleFriend::NAME));
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    // The level and the route must stand in the same log line; two lines with one each do not
    // count.
    bool warned = false;
    for (const auto& l : lines)
      warned |= l.find("[WARN]") != std::string::npos && l.find(CModuleFriend::LIST_ROUTE) != std::string::npos;
    EXPECT_TRUE(warned);
    // Boxes add up until they are closed, so this keeps the next case's comparison to its own
    // text.
    closeBoxes();
    advance(1000);
    // Nothing was pushed, so nothing was popped: the running scene stays.
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
    EXPECT_EQ(friends()->friendCachedList().size(), 3u);
  }

  // A failure must not reach the callback, because the caller would take whatever it gets for a
  // friend list.
  int calls = 0;
  friends()->getAllFriends([&](const rt::Value&) { ++calls; });
  ASSERT_TRUE(reply(R"({"errcode": 202})"));
  EXPECT_EQ(calls, 0);
}

TEST_F(FriendModuleTest, TheSearchEntryLaysTheScreenOverTheRunningSceneAndDisposesItOnExit) {
  const size_t scenes = VUXDirector::o()->sceneStack().size();
  enter(rt::JSON::parse(R"({"showAddFriendView": true})"));
  ASSERT_TRUE(reply(kList));
  advance(1000);
  // Held so that the screen can still be examined after the module has let go of it.
  auto shown = view();
  ASSERT_NE(shown, nullptr);
  // The base scene goes on running and the screen hangs in its upper layer, unlike a plain entry,
  // which brings its own scene.
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(shown->parent(), base->aboveLayer().get());
  EXPECT_EQ(shown->shownPanel(), FriendMainView::ADD_PANEL);

  CEngine::exitModule(CModuleFriend::NAME);
  advance(1000);
  // There is no scene to pop on this path, so the exit has to take the screen off the layer and
  // dispose it. Otherwise it would stay on top of the running scene.
  EXPECT_EQ(shown->parent(), nullptr);
  EXPECT_TRUE(shown->isDisposed());
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
}

// Each case sends one request, compares the route and the exact JSON, and answers with a failure.
// The overlay must be up while the request is open and down once the failure text shows.
TEST_F(FriendModuleTest, RoutesSendTheirKeysAndShowTheirFailureTexts) {
  // Error codes 201, 202 and 203 give the connection text. The general text stands in when a
  // failed reply brings no text of its own.
  const std::string connect = text("LOGIN_CONNECT_FAIL"), general = "未知错误";
  auto f = friends();
  struct Case {
    const char* route;
    std::function<void()> send;
    // Compared as text, so the type of an id matters: 7 goes out as a number and "8" as a string.
    // A rank request without a uid sends null and does not drop the key.
    const char* message;  // JSON of the sent message
    // Which text wins depends on the route. Refusing and recommending prefer err_msg, so "x2" and
    // "x4" show and "no" does not; agreeing prefers errmsg, so "x3" shows. A recommendation falls
    // back to errmsg when err_msg is missing, as with "x5", and a numeric 404 is shown as "404".
    const char* failure;
    std::string box;
  };
  // requestFriendRank takes the callback first and the uid second, the reverse of the other routes
  // with an argument. The callbacks can be null because none of these replies succeeds.
  const std::vector<Case> cases = {
      {CModuleFriend::REQUESTS_ROUTE, [f] { f->getFriendRequests(nullptr); }, "{}", R"({"status": 500, "err_msg": "x1"})", "x1"},
      {CModuleFriend::REQUESTS_ROUTE, [f] { f->getFriendRequests(nullptr); }, "{}", R"({"errcode": 203})", connect},
      {CModuleFriend::REFUSE_ADD_ROUTE, [f] { f->refuseAddFriend(7, nullptr); }, R"({"targetId":7})",
       R"({"status": 400, "err_msg": "x2", "errmsg": "no"})", "x2"},
      {CModuleFriend::AGREE_ADD_ROUTE, [f] { f->agreeAddFriend("8", nullptr); }, R"({"targetId":"8"})",
       R"({"errcode": 1, "err_msg": "no", "errmsg": "x3"})", "x3"},
      {CModuleFriend::AGREE_ADD_ROUTE, [f] { f->agreeAddFriend("8", nullptr); }, R"({"targetId":"8"})",
       R"({"errcode": 201})", connect},
      {CModuleFriend::DELETE_ROUTE, [f] { f->deleteFriend("9", nullptr); }, R"({"fuid":"9"})",
       R"({"status": 0, "err_msg": 404})", "404"},
      // An empty reply confirms nothing; a deletion that does not say whom it removed removed no one.
      {CModuleFriend::AGREE_ADD_ROUTE, [f] { f->agreeAddFriend("8", nullptr); }, R"({"targetId":"8"})", "{}", general},
      {CModuleFriend::RECOMMEND_ROUTE, [f] { f->getRecommendFriend(nullptr); }, "{}", "{}", general},
      {CModuleFriend::DELETE_ROUTE, [f] { f->deleteFriend("9", nullptr); }, R"({"fuid":"9"})", R"({"status": 200})",
       general},
      {CModuleFriend::DELETE_ROUTE, [f] { f->deleteFriend("9", nullptr); }, R"({"fuid":"9"})",
       R"({"status": 200, "uid": null})", general},
      // Requests without their records, a place whose numbers are no numbers.
      {CModuleFriend::REQUESTS_ROUTE, [f] { f->getFriendRequests(nullptr); }, "{}", R"({"status": 200, "list": 7})",
       general},
      {CModuleFriend::REQUESTS_ROUTE, [f] { f->getFriendRequests(nullptr); }, "{}", R"({"status": 200})", general},
      {CModuleFriend::RANK_ROUTE, [f] { f->requestFriendRank(nullptr, "77"); }, R"({"uid":"77"})",
       R"({"errcode": 0, "rank": "x12", "score": "x900"})", general},
      {CModuleFriend::RANK_ROUTE, [f] { f->requestFriendRank(nullptr, "77"); }, R"({"uid":"77"})", "{}", general},
      {CModuleFriend::RECOMMEND_ROUTE, [f] { f->getRecommendFriend(nullptr); }, "{}",
       R"({"errcode": 3, "err_msg": "x4", "errmsg": "no"})", "x4"},
      {CModuleFriend::RECOMMEND_ROUTE, [f] { f->getRecommendFriend(nullptr); }, "{}", R"({"errcode": 3, "errmsg": "x5"})",
       "x5"},
      {CModuleFriend::HERO_CARD_ROUTE, [f] { f->getHeroCardInfo(nullptr); }, "{}", R"({"errcode": 202})", connect},
      {CModuleFriend::RANK_ROUTE, [f] { f->requestFriendRank(nullptr); }, R"({"uid":null})", R"({"errcode": 9, "err_msg": "x6"})",
       "x6"},
      {CModuleFriend::RANK_ROUTE, [f] { f->requestFriendRank(nullptr, "77"); }, R"({"uid":"77"})", R"({"errcode": 203})",
       connect},
      // A failed search is told: an empty result would say that no player matched.
      {CModuleFriend::KEYWORD_ROUTE, [f] { f->getUserListByKeyword("ab", nullptr); }, R"({"keyword":"ab"})",
       R"({"errcode": 202})", connect},
      {CModuleFriend::KEYWORD_ROUTE, [f] { f->getUserListByKeyword("ab", nullptr); }, R"({"keyword":"ab"})",
       R"({"errcode": 500, "errmsg": "x7"})", "x7"},
      {CModuleFriend::KEYWORD_ROUTE, [f] { f->getUserListByKeyword("ab", nullptr); }, R"({"keyword":"ab"})", "{}",
       general},
      {CModuleFriend::KEYWORD_ROUTE, [f] { f->getUserListByKeyword("ab", nullptr); }, R"({"keyword":"ab"})",
       R"({"list": 7})", general},
  };
  for (const auto& c : cases) {
    // Emptied so that the count below covers this case alone and proves that the call sends
    // exactly one message.
    session->sent.clear();
    c.send();
    ASSERT_EQ(session->sent.size(), 1u) << c.route;
    EXPECT_EQ(session->sent.back().route, c.route);
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), c.message) << c.route;
    EXPECT_TRUE(overlay()) << c.route;
    ASSERT_TRUE(reply(c.failure)) << c.route;
    EXPECT_FALSE(overlay()) << c.route;
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box}) << c.route << " " << c.failure;
    // The next case expects a single box, so this one's must be gone.
    closeBoxes();
  }
}

TEST_F(FriendModuleTest, SuccessfulRepliesReachTheirCallbacks) {
  // Success has several forms here: status as the number 200 or the string "200", errcode 0, or
  // just the expected record, as for the hero card and the search.
  auto f = friends();
  std::vector<std::string> got;
  f->getFriendRequests([&](const rt::Value& l) { got.push_back("requests " + rt::JSON::stringify(uids(l).size())); });
  ASSERT_TRUE(reply(R"({"status": 200, "list": {"5": {}, "6": {}}})"));
  // The players lie beside errcode in this reply. Only "8" may become a record, so it has to come
  // first in the list.
  f->getRecommendFriend([&](const rt::Value& l) { got.push_back("recommend " + uids(l).at(0)); });
  ASSERT_TRUE(reply(R"({"errcode": 0, "8": {"nickname": "n"}})"));
  // The leading space must survive into the message, since the keyword is not trimmed. An empty
  // list is a valid result and still reaches the callback with size 0.
  f->getUserListByKeyword(" ab", [&](const rt::Value& l) { got.push_back("search " + std::to_string(l.size())); });
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"keyword":" ab"})");
  ASSERT_TRUE(reply(R"({"list": {}})"));
  // The callback gets the value under heroCard, not the whole reply.
  f->getHeroCardInfo([&](const rt::Value& card) { got.push_back("hero " + rt::JSON::stringify(card)); });
  ASSERT_TRUE(reply(R"({"heroCard": {"cardid": 1011}})"));
  f->requestFriendRank([&](const rt::Value& r) { got.push_back("rank " + r.get("rank").toString()); }, 5);
  ASSERT_TRUE(reply(R"({"errcode": 0, "rank": 12, "score": 900})"));
  // The reply's uid is passed on, so the caller learns from the server who was removed.
  f->deleteFriend(5, [&](const rt::Value& r) { got.push_back("delete " + r.get("uid").toString()); });
  ASSERT_TRUE(reply(R"({"status": 200, "uid": 5})"));
  f->agreeAddFriend(5, [&] { got.push_back("agree"); });
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  f->refuseAddFriend(5, [&] { got.push_back("refuse"); });
  ASSERT_TRUE(reply(R"({"status": "200"})"));
  // Comparing the whole vector also fixes the order and shows that each callback ran once.
  EXPECT_EQ(got, (std::vector<std::string>{"requests 2", "recommend 8", "search 0", "hero {\"cardid\":1011}", "rank 12",
                                           "delete 5", "agree", "refuse"}));
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(overlay());
}

TEST_F(FriendModuleTest, AFriendRequestShowsItsOutcomeThenCallsBack) {
  struct Case {
    const char* reply;
    bool withCallback;
    std::string box;
  };
  // The second case passes no callback and must still show its box. The last two are failures, and
  // their callback is expected to run all the same.
  const Case cases[] = {{R"({"status": 200})", true, text("FRIEND_9")},
                        {R"({"status": 200})", false, text("FRIEND_9")},
                        {R"({"status": 500, "err_msg": "已经是好友"})", true, "已经是好友"},
                        {R"({"errcode": 202})", true, text("LOGIN_CONNECT_FAIL")}};
  for (const auto& c : cases) {
    std::vector<std::string> seen;
    // The callback notes which boxes are open when it runs. Finding the text there proves that the
    // box came first; without a callback the note stays empty.
    friends()->requestBeFriend("2601", c.withCallback ? std::function<void()>([&] { seen = boxes(); }) : nullptr);
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"targetId":"2601"})");
    ASSERT_TRUE(reply(c.reply));
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box}) << c.reply;
    EXPECT_EQ(seen, c.withCallback ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.reply;
    closeBoxes();
  }
}

TEST_F(FriendModuleTest, DeletingFromTheCacheTakesTheFirstLooseMatchInPlace) {
  friends()->getAllFriends(nullptr);
  // This list is an array, so the records keep their own uids, mixed types included: "7", 8 and 7.
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"list": [{"uid": "7", "n": 1}, {"uid": 8}, {"uid": 7, "n": 2}]})")));
  // A second handle on the cached array, taken before the deletion. It sees the change only if the
  // array is edited in place and not replaced.
  rt::Value cache = friends()->friendCachedList();
  // The number 7 matches the string "7" in the first entry and the search stops there. The entry
  // with n 2 also has uid 7 and stays, now at index 1.
  friends()->deleteFriendFromCache(7);
  EXPECT_TRUE(cache.sameReference(friends()->friendCachedList()));
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(FriendItemBaseData::of(cache.at(1))->get("n").toInt(), 2);
  // An unknown uid and a null one remove nothing.
  friends()->deleteFriendFromCache("99");
  friends()->deleteFriendFromCache(rt::Value());
  EXPECT_EQ(uids(cache), (std::vector<std::string>{"8", "7"}));
  // The one message is the list request; deleting from the cache does not tell the server.
  EXPECT_TRUE(session->sent.size() == 1u);
}

TEST_F(FriendModuleTest, FightRoutesAndAnswers) {
  auto f = friends();
  auto wait = CXXXFightWait::inst();
  auto request = CXXXFightRequest::inst();
  auto pal = record(R"({"uid": "2602", "status": 1})");

  // A failed challenge hides the waiting dialog, then shows the server's text.
  wait->enter(pal);
  // Entering the dialog is what gets the challenge sent. The short wait lets it get that far.
  advance(10);
  ASSERT_EQ(session->sent.back().route, CModuleFriend::FIGHT_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"fuid":"2602"})");
  EXPECT_TRUE(overlay());
  ASSERT_TRUE(reply(R"({"status": 500, "err_msg": "忙"})"));
  EXPECT_FALSE(overlay());
  EXPECT_FALSE(wait->isShow());
  EXPECT_EQ(boxes(), std::vector<std::string>{"忙"});
  closeBoxes();

  // A cancel closes the dialog after any reply, with no overlay.
  for (const char* answer : {R"({"status": 200})", R"({"status": 404, "err_msg": "gone"})"}) {
    wait->enter(pal);
    advance(10);
    // An accepted challenge leaves the dialog open, so there is something for the cancel to close.
    ASSERT_TRUE(reply(R"({"status": 200})"));
    int called = 0;
    f->cancelFight(pal, [&] { ++called; });
    EXPECT_EQ(session->sent.back().route, CModuleFriend::CANCEL_FIGHT_ROUTE);
    EXPECT_FALSE(overlay());
    // The dialog waits for the reply to the cancel; sending it does not close anything yet.
    EXPECT_TRUE(wait->isShow());
    ASSERT_TRUE(reply(answer));
    EXPECT_FALSE(wait->isShow()) << answer;
    // The expected count is read from the reply's own text: the one with 200 runs the callback
    // once, the one with 404 not at all, though both close the dialog.
    EXPECT_EQ(called, std::string(answer).find("200") != std::string::npos ? 1 : 0) << answer;
    closeBoxes();
  }

  // A refused answer to the friend's challenge logs and closes the request dialog.
  request->enter(rt::JSON::parse(R"({"uid": 2603})"));
  advance(10);
  ASSERT_TRUE(request->isShow());
  // Agreeing raises no overlay, while refusing below does.
  f->agreeFight(2603, nullptr);
  EXPECT_FALSE(overlay());
  ASSERT_TRUE(reply(R"({"status": 500, "err_msg": "过期"})"));
  EXPECT_FALSE(request->isShow());
  // The server's text goes to the log; the check at the end shows that neither refused answer
  // opened a box.
  EXPECT_TRUE(logged("过期"));
  // The reply above closed the dialog, so it is opened again for the second answer.
  request->enter(rt::JSON::parse(R"({"uid": 2603})"));
  advance(10);
  ASSERT_TRUE(request->isShow());
  f->refuseFight(2603, nullptr);
  EXPECT_TRUE(overlay());
  ASSERT_TRUE(reply(R"({"status": 500})"));
  EXPECT_FALSE(overlay());
  EXPECT_FALSE(request->isShow());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(FriendModuleTest, AFriendsAnswerActsOnlyWhileEnteredAndWaiting) {
  auto f = friends();
  auto wait = CXXXFightWait::inst();
  auto pal = record(R"({"uid": "2602"})");
  wait->enter(pal);
  advance(10);
  ASSERT_TRUE(reply(R"({"status": 200})"));
  // The dialog is waiting but the module is not entered, so both answers are ignored and the
  // dialog stays.
  f->onGetRefuseRequest();
  f->onGetAgreeRequest();
  EXPECT_TRUE(wait->isShow());
  EXPECT_TRUE(boxes().empty());

  enter();
  ASSERT_TRUE(reply(kList));
  advance(1000);
  // The same dialog is still open from before the entry. Now that both conditions hold, the
  // refusal closes it and tells the player.
  f->onGetRefuseRequest();
  EXPECT_FALSE(wait->isShow());
  EXPECT_EQ(boxes(), std::vector<std::string>{text("FRIEND_8")});
  closeBoxes();
  f->onGetRefuseRequest();  // no dialog: nothing
  EXPECT_TRUE(boxes().empty());
  wait->enter(pal);
  advance(10);
  ASSERT_TRUE(reply(R"({"status": 200})"));
  // An agreement closes the dialog too, but without a box.
  f->onGetAgreeRequest();
  EXPECT_FALSE(wait->isShow());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(FriendModuleTest, AChallengeWithoutAScreenBuildsOneOffScreenOnce) {
  auto f = friends();
  // The starting condition of the test: the module was not entered, so no screen exists yet.
  ASSERT_EQ(f->friendMainView(), nullptr);
  auto pal = record(R"({"uid": "2602"})");
  f->showrequestFight(pal);
  advance(10);
  auto built = f->friendMainView();
  ASSERT_NE(built, nullptr);
  // The screen exists but hangs in no layer, so the player does not see it.
  EXPECT_EQ(built->parent(), nullptr);
  // The module keeps the very record it was given, so this compares pointers and not uids.
  EXPECT_EQ(f->fightUserData(), pal);
  EXPECT_TRUE(CXXXFightWait::inst()->isShow());
  ASSERT_EQ(sentTo(CModuleFriend::FIGHT_ROUTE).size(), 1u);
  ASSERT_TRUE(reply(R"({"status": 200})"));

  auto other = record(R"({"uid": "2604"})");
  // The second challenge is sent without any wait and uses the screen that the first one built.
  f->showrequestFight(other);
  EXPECT_EQ(f->friendMainView(), built);
  ASSERT_EQ(sentTo(CModuleFriend::FIGHT_ROUTE).size(), 2u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"fuid":"2604"})");
}

TEST_F(FriendModuleTest, TheDialogsAreSingletons) {
  // Makes sure both instances exist, since it is the second construction that must be refused.
  CXXXFightWait::inst();
  CXXXFightRequest::inst();
  try {
    CXXXFightWait second;
    // Reached only if the constructor did not throw.
    FAIL() << "a second waiting dialog was made";
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "singleton err");
  }
  EXPECT_THROW(CXXXFightRequest(), rt::Error);
}
}  // namespace
