// After the battle: the result module and screen (buttons, account, guides, rewards), the way back, a
// missing result clip, and the single-duel module.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ResultFixture.h"
#include "assets/CClass.h"
#include "assets/VUXImageLoader.h"
#include "data/ButtonService.h"
#include "data/GuideService.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "flow/CModuleBattleAccount.h"
#include "flow/CModuleBattleSingle.h"
#include "kernel/CSoundManager.h"
#include "kernel/GameSlot.h"
#include "model/Duel.h"
#include "profile/ProfileModules.h"
#include "quests/QuestsModules.h"
#include "social/SocialModules.h"
#include "guide/GuideManager.h"
#include "services/SpecialEvents.h"
#include "services/StoryNeighbours.h"
#include "story/StoryModules.h"
#include "support/GuideProbe.h"
#include "support/LibraryBundle.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RewardBoxItem.h"
#include "ui/common/RewardBoxMsg.h"
#include "ui/rewards/RewardBoxBigCard.h"
#include "views/BattleAccountView.h"

namespace {

using Strings = std::vector<std::string>;

// Adds to the result fixture a record of the bus events sent when a battle ends or is left, and
// readers for what the screen shows. Names land in events in the order they are sent, which is
// what the order checks below compare.
class ResultTest : public ResultScreenTest {
 protected:
  void SetUp() override {
    ResultScreenTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {CModuleBattleAccount::BACK_TO_MAP, CModuleBattleAccount::BACK_TO_TOWER,
                             "KEvent_Battle_End_Back", "win_chabnggle", "lose_chabnggle"}) {
      // The name stored is the one listened for, not one read from the event, so a single kind of
      // callback serves the five events.
      eventListeners.emplace_back([this, name](gpu::Event&) { events.push_back(name); });
      CEventBus::sharedBus()->addEventListener(name, eventListeners.back());
    }
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 3}, {"exp", 500}, {"coin", 1000}}));
    // Whatever the set-up itself caused is dropped, so a test begins with an empty record.
    events.clear();
  }
  // Sends the click straight to the target, without a press on the stage, so a test can also click
  // a button that should no longer react.
  static void click(const std::shared_ptr<fl::DisplayObject>& target) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    target->dispatchEvent(e);
  }
  static std::string text(const std::shared_ptr<fl::DisplayObject>& parent, const std::string& name) {
    auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(parent);
    auto t = c ? std::dynamic_pointer_cast<fl::TextField>(c->getChildByName(name)) : nullptr;
    return t ? t->text() : "<none>";
  }
  // A missing child and a hidden one both give false, so a false result alone does not prove that
  // the child exists.
  static bool shown(const std::shared_ptr<BattleAccountView>& v, const std::string& name) {
    auto c = v->child(name);
    return c && c->visible();
  }
  // The width of a bar's mask over the width of its fill.
  static double bar(const std::shared_ptr<fl::DisplayObject>& clip) {
    // A mask 30 wide over a fill 60 wide gives 0.5. There is no null check: the clip must be a
    // container with children named mask and bar.
    auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(clip);
    return c->getChildByName("mask")->width() / c->getChildByName("bar")->width();
  }
  // The queued boxes ("item[title] a:1 b:2", "msg text", "card 10011"), the queue then afresh.
  static Strings drain() {
    Strings out;
    std::vector<std::shared_ptr<VUXDialogBase>> boxes;
    auto* queue = VUXDialogQueue::o();
    // The box on show is no longer among the waiting ones, so it is taken first and the others
    // follow in the order the queue hands them out.
    if (auto current = queue->currentDialog()) boxes.push_back(current);
    while (auto next = queue->ShiftQueue()) boxes.push_back(next);
    auto pair = [](const rt::Value& item) { return item["name"].toString() + ":" + item["value"].toString(); };
    // Boxes of other kinds add nothing to the result, so a test that compares the drained strings
    // does not notice them.
    for (const auto& box : boxes) {
      if (auto item = std::dynamic_pointer_cast<RewardBoxItem>(box)) {
        std::string d = "item[" + item->msg() + "] " + pair(item->firstItem());
        if (item->secItem().truthy()) d += " " + pair(item->secItem());
        out.push_back(d);
      } else if (auto msg = std::dynamic_pointer_cast<RewardBoxMsg>(box)) {
        out.push_back("msg " + msg->shownText());
      } else if (auto card = std::dynamic_pointer_cast<RewardBoxBigCard>(box)) {
        out.push_back("card " + std::to_string(card->cardId()));
      }
    }
    // The box on show is taken off its parent before the queue is replaced, so it cannot stay over
    // the next case's screen. The raw queue pointer is not used after the replacement.
    if (auto current = queue->currentDialog()) current->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
    return out;
  }
  // Runs frames until the load calls back, at most 100. A failed ASSERT here returns from this
  // helper alone; the calling test goes on unless it checks for the failure itself.
  void loadGuides() {
    bool done = false;
    // The guide pictures and the hand's art.
    CClass::loadSwf({GuideManager::LIBRARY, GestureView::LIBRARY}, nullptr, [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 100 && !done; ++i) frame();
    ASSERT_TRUE(done);
  }
  // Keeps the story events and the back event in their order and leaves out win_chabnggle and
  // lose_chabnggle, so that tests of leaving do not depend on the result's own event.
  Strings storyEvents() const {
    Strings out;
    for (const auto& e : events)
      if (e.find("storyMode") != std::string::npos || e == "KEvent_Battle_End_Back") out.push_back(e);
    return out;
  }
};

// The function holds a reference to calls and the pointer order, so both targets must outlive the
// screen that gets it. With order given, it also notes whether the result module was still entered
// at the moment of the retry, which is how a test tells leaving first from retrying first.
rt::Value retryCounter(int& calls, Strings* order = nullptr) {
  return rt::Value::function([&calls, order](const rt::ValueList&) {
    ++calls;
    if (order) order->push_back(std::string("retry, account entered: ") +
                                (CEngine::sharedEngine()->moduleManager()->getModule("CModuleBattleAccount")->isEnter()
                                     ? "yes"
                                     : "no"));
    return rt::Value();
  });
}

}  // namespace

// ---- the flow ----

class ResultFlowTest : public ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    if (HasFatalFailure()) return;
    loadArt();
  }
  // Enters the battle and answers the duel: the versus gate's scene is pushed over home and the table
  // module is in.
  void startBattle(const rt::Value& params) {
    CEngine::enterModule("CModuleBattle", params);
    // The table module comes in after the duel has arrived, so the request is answered before any
    // frames are run for it.
    ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
    for (int i = 0; i < 100 && !entered("CModuleBattleReady"); ++i) frame();
    ASSERT_TRUE(entered("CModuleBattleReady"));
    // A running scene other than home proves that the battle pushed one of its own, which the
    // scene checks in the tests build on.
    ASSERT_NE(VUXDirector::o()->runningScene(), home);
  }
};

// Follows the scene stack through a whole battle: from n scenes at the start the battle makes n +
// 1, the result screen takes over at n + 1, and going back leaves n with home running.
TEST_F(ResultFlowTest, TheGateClosedReplacesTheBattleSceneAndBackReturnsToTheStartingScene) {
  size_t scenes = sceneCount();
  rt::Value params = rt::Value::object({{"battleType", 1}, {"level", "1-3-1"}, {"bgid", 2}});
  startBattle(params);
  ASSERT_EQ(sceneCount(), scenes + 1);
  // The test did not set bgImageName: starting the battle put it on this same params object. It is
  // the name the result screen's background must show further down.
  std::string bg = params["bgImageName"].toString();
  // False keeps open() from pushing a scene of its own, so the result has to take over the
  // battle's scene.
  auto view = open(result(true, params), false);
  ASSERT_TRUE(view);
  EXPECT_EQ(sceneCount(), scenes + 1) << "replaced, nothing popped";
  auto running = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  ASSERT_TRUE(running);
  EXPECT_EQ(view->parent(), running->flashScene->normalLayer().get());
  EXPECT_FALSE(entered("CModuleBattle"));
  EXPECT_FALSE(entered("CModuleBattleReady"));
  EXPECT_TRUE(BattleParams::params().isNullish());
  // The battle's background, read from the result parameters, on the result scene's GPU half.
  EXPECT_EQ(VUXDirector::o()->currentStarlingScene(), running->starlingScene);
  ASSERT_TRUE(view->background());
  EXPECT_EQ(view->background()->path(), bg);
  EXPECT_EQ(view->background()->parent(), running->starlingScene->normalLayer().get());

  CSoundManager::getInstance()->stopMusic(false);
  click(view->child("backToHallBtn"));
  EXPECT_FALSE(entered("CModuleBattleAccount"));
  EXPECT_EQ(VUXDirector::o()->runningScene(), home);
  EXPECT_EQ(sceneCount(), scenes);
  // The back button adds KEvent_Battle_End_Back after the two story events. Leaving without that
  // button, as in the next test, sends just those two.
  EXPECT_EQ(storyEvents(), (Strings{CModuleBattleAccount::BACK_TO_MAP, CModuleBattleAccount::BACK_TO_TOWER,
                                    "KEvent_Battle_End_Back"}));

  // Leaving again while not entered changes nothing.
  events.clear();
  CEngine::exitModule("CModuleBattleAccount");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(sceneCount(), scenes);
}

TEST_F(ResultFlowTest, WithoutTheResultClipTheBattleIsLeftAndTheStoryScreensHearOfIt) {
  size_t scenes = sceneCount();
  startBattle(rt::Value::object({{"battleType", 2}, {"bgid", 1}}));
  LibraryBundle empty;  // battle_normal.swf cannot be found from here on
  // Libraries already in memory are dropped as well, since the clip could otherwise still be taken
  // from there.
  forgetLoadedLibraries();
  CEngine::enterModule("CModuleBattleAccount", result(true, BattleParams::params()));
  // Nothing in the test closes the module: the loop waits for it to leave by itself once the clip
  // fails to load.
  for (int i = 0; i < 100 && entered("CModuleBattleAccount"); ++i) frame();
  EXPECT_FALSE(entered("CModuleBattleAccount"));
  EXPECT_FALSE(entered("CModuleBattle"));
  EXPECT_FALSE(entered("CModuleBattleReady"));
  EXPECT_EQ(VUXDirector::o()->runningScene(), home);
  EXPECT_EQ(sceneCount(), scenes);
  EXPECT_EQ(storyEvents(), (Strings{CModuleBattleAccount::BACK_TO_MAP, CModuleBattleAccount::BACK_TO_TOWER}));
}

TEST_F(ResultFlowTest, TheSingleDuelModuleEntersTheBattleOrShowsTheRefusal) {
  // An empty reply lets the battle start. With errcode 3 the battle is not entered, and a box
  // comes up when the reply brings an errmsg; without one the refusal stays silent. Tags in the
  // message must appear as typed characters.
  struct Case {
    const char* reply;
    bool battle;
    const char* message;  // "" for none
  } cases[] = {
      {R"({})", true, ""},
      {R"({"errcode": 3, "errmsg": "<b>体力不足</b>"})", false, "<b>体力不足</b>"},
      {R"({"errcode": 3})", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    CEngine::enterModule("CModuleBattleSingle");
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(answer(CModuleBattleSingle::ROUTE, rt::JSON::parse(c.reply)));
    EXPECT_FALSE(entered("CModuleBattleSingle"));
    EXPECT_EQ(entered("CModuleBattle"), c.battle);
    // A message box goes on top, so the last child is the one to look at. The layer may be empty
    // when there is no box, hence the count is tested first.
    auto above = VFlashRootNode::o()->aboveLayer();
    auto box = above->numChildren() ? std::dynamic_pointer_cast<MessageBox>(above->getChildAt(above->numChildren() - 1))
                                    : nullptr;
    if (*c.message) {
      ASSERT_TRUE(box);
      EXPECT_EQ(text(box->content(), "msg"), c.message) << "plain text";
      box->close();
    } else {
      EXPECT_FALSE(box);
    }
    // Checked for refusals alone, because a battle that was just entered goes on to ask for its
    // duel.
    if (!c.battle) {
      EXPECT_FALSE(entered("CModuleNetworkLoading"));
    }
    if (c.battle) {
      // The battle from the first case must be gone before the next case checks that none was
      // entered.
      CEngine::exitModule("CModuleBattle");
    }
  }
}

// ---- the screen ----

TEST_F(ResultTest, ButtonsFollowTheTypeTheResultTheRetryAndTheUnlock) {
  // In this table the back button shows in every case and the friend button for types 2 and 3.
  // Challenge again needs an onRetry and, after a win, also the unlock: type 1 won with a retry
  // gives "b" while locked and "cb" once unlocked, whereas the same battle lost gives "cb" even
  // while locked.
  struct Case {
    int type;
    bool win, retry, unlocked;
    const char* shown;  // f(riend), c(hallenge), b(ack)
  } cases[] = {
      {2, true, true, false, "fb"},  {2, false, true, false, "fcb"}, {3, true, true, true, "fcb"},
      {3, false, false, false, "fb"}, {1, true, true, false, "b"},   {1, true, true, true, "cb"},
      {1, false, true, false, "cb"}, {5, false, false, true, "b"},   {9, true, false, true, "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.win ? " won" : " lost") + (c.retry ? " retry" : "") +
                 (c.unlocked ? " unlocked" : ""));
    // Set anew for each case, because the service outlives the screen and would carry the last
    // value over.
    ButtonService::inst()->cardEightUnlocked(c.unlocked);
    int calls = 0;
    rt::Value param = rt::Value::object({{"battleType", c.type}});
    if (c.retry) param.set("onRetry", retryCounter(calls));
    auto view = open(result(c.win, param));
    ASSERT_TRUE(view);
    // The letters are added in the order f, c, b, so the expected strings must be written in that
    // order too.
    std::string got;
    if (shown(view, "addFriendBtn")) got += "f";
    if (shown(view, "challengeAgainBtn")) got += "c";
    if (shown(view, "backToHallBtn")) got += "b";
    EXPECT_EQ(got, c.shown);
    CEngine::exitModule("CModuleBattleAccount");
    // Any box this result queued would otherwise carry over into the next case.
    drain();
  }
}

TEST_F(ResultTest, ChallengeAgainLeavesTheScreenFirstThenRetriesOnce) {
  int calls = 0;
  Strings order;
  auto view = open(result(false, rt::Value::object({{"battleType", 2}, {"onRetry", retryCounter(calls, &order)}})));
  ASSERT_TRUE(view);
  click(view->child("challengeAgainBtn"));
  EXPECT_EQ(calls, 1);
  // A retry starts another battle, so the result module must already have left when onRetry runs.
  // The two story events go out as well, but no KEvent_Battle_End_Back, since this is not the back
  // button.
  EXPECT_EQ(order, Strings{"retry, account entered: no"});
  EXPECT_EQ(storyEvents(), (Strings{CModuleBattleAccount::BACK_TO_MAP, CModuleBattleAccount::BACK_TO_TOWER}));
}

TEST_F(ResultTest, TheFightAgainFlagIsSetBeforeLeavingAndClearedByTheNextResultScreen) {
  // The flag is static and could still be set from an earlier screen, so it gets a known value
  // first.
  BattleAccountFlags::isChallengeAgine(false);
  std::vector<bool> atBackToMap;
  // Reads the flag while BACK_TO_MAP is being sent, the moment at which listeners of that event
  // would look at it. A check after the click alone would not prove that it was set in time.
  gpu::EventListener onBack([&](gpu::Event&) { atBackToMap.push_back(BattleAccountFlags::isChallengeAgine()); });
  CEventBus::sharedBus()->addEventListener(CModuleBattleAccount::BACK_TO_MAP, onBack);
  int calls = 0;
  auto view = open(result(false, rt::Value::object({{"battleType", 1}, {"onRetry", retryCounter(calls)}})));
  ASSERT_TRUE(view);
  click(view->child("challengeAgainBtn"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(BattleAccountFlags::isChallengeAgine());
  drain();
  // The retried battle's result screen clears it; leaving by the back button keeps it clear.
  view = open(result(true, rt::Value::object({{"battleType", 1}})));
  ASSERT_TRUE(view);
  EXPECT_FALSE(BattleAccountFlags::isChallengeAgine());
  click(view->child("backToHallBtn"));
  // True comes from leaving by the retry, false from leaving by the back button.
  EXPECT_EQ(atBackToMap, (std::vector<bool>{true, false}));
  // The listener refers to the local atBackToMap, so it has to be off the shared bus before that
  // goes.
  CEventBus::sharedBus()->removeEventListener(CModuleBattleAccount::BACK_TO_MAP, onBack);
}

TEST_F(ResultTest, AddFriendGoesGreyAfterEitherAnswerAndAsksOnce) {
  // Both answers end alike for the button: it goes grey, stops taking the mouse and sends nothing
  // more. A refusal with status 500 therefore gives no second try on this screen.
  for (const char* reply : {R"({"status": 200})", R"({"status": 500, "err_msg": "<i>already</i>"})"}) {
    SCOPED_TRACE(reply);
    // Requests add up over the session, so the list is emptied for each reply to keep the expected
    // count at 1.
    session->sent.clear();
    auto view = open(result(true, rt::Value::object({{"battleType", 3}})));
    ASSERT_TRUE(view);
    auto button = std::dynamic_pointer_cast<fl::InteractiveObject>(view->child("addFriendBtn"));
    // The second click arrives while the first request is still unanswered and must not send
    // another.
    click(button);
    click(button);
    EXPECT_EQ(sentCount(CModuleFriend::REQUEST_ROUTE), 1u);
    EXPECT_TRUE(button->filters().empty()) << "grey only after the answer";
    EXPECT_EQ(session->sent.back().msg["targetId"].toString(), "3001");
    ASSERT_TRUE(answer(CModuleFriend::REQUEST_ROUTE, rt::JSON::parse(reply)));
    EXPECT_EQ(button->filters().size(), 1u);
    EXPECT_FALSE(button->mouseEnabled());
    auto above = VFlashRootNode::o()->aboveLayer();
    auto box = std::dynamic_pointer_cast<MessageBox>(above->getChildAt(above->numChildren() - 1));
    ASSERT_TRUE(box);
    // Status 200 shows the phrase stored under FRIEND_9; the other reply shows the server's
    // err_msg letter by letter, tags included.
    EXPECT_EQ(text(box->content(), "msg"), rt::JSON::parse(reply)["status"].toInt() == 200
                                                       ? CToolLanguage::o()->getLanguageString("FRIEND_9")
                                                       : "<i>already</i>");
    box->close();
    click(button);
    EXPECT_EQ(sentCount(CModuleFriend::REQUEST_ROUTE), 1u);
    CEngine::exitModule("CModuleBattleAccount");
    drain();
  }
}

// The player card, recording how it is entered.
class ResultUserCardStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(ResultUserCardStandIn, CModuleBase, "kestrove.tests")
 public:
  ResultUserCardStandIn() : CModuleRecordingPlaceholder("CModuleUserInfo") {}
};

// Takes the name CModulePlayerInfo, so a tap that opens the player's own profile is recorded with
// its parameters instead of bringing up that screen.
class ResultOwnProfileStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(ResultOwnProfileStandIn, CModuleBase, "kestrove.tests")
 public:
  ResultOwnProfileStandIn() : CModuleRecordingPlaceholder("CModulePlayerInfo") {}
};

TEST_F(ResultTest, PanelTapsOpenTheProfilesButNotForTheComputer) {
  auto modules = CEngine::sharedEngine()->moduleManager();
  modules->unregister(rt::Value("CModuleUserInfo"));
  modules->register_<ResultUserCardStandIn>();
  modules->unregister(rt::Value("CModulePlayerInfo"));
  modules->register_<ResultOwnProfileStandIn>();
  // 3001 is a real player. 0 and 10000 count as the computer, and a tap on that opponent's panel
  // must enter nothing, while the player's own panel works in all three cases.
  for (int uid : {3001, 0, 10000}) {
    SCOPED_TRACE(uid);
    auto users = moduleAs<ResultUserCardStandIn>("CModuleUserInfo");
    size_t before = users->entries().size();
    auto view = open(result(true, rt::Value::object({{"battleType", 2}}), rt::Value::object(),
                            duelOf(rt::JSON::parse(R"({"player2": {"uid": )" + std::to_string(uid) + "}}"))));
    ASSERT_TRUE(view);
    // The battle was won, so the opponent sits in the loser panel and the player in the winner
    // panel.
    click(view->child("loserPanel"));
    if (uid == 3001) {
      ASSERT_EQ(users->entries().size(), before + 1);
      EXPECT_EQ(rt::JSON::stringify(users->entries().back()), R"({"uid":3001})");
    } else {
      EXPECT_EQ(users->entries().size(), before);
    }
    auto me = moduleAs<ResultOwnProfileStandIn>("CModulePlayerInfo");
    size_t mine = me->entries().size();
    click(view->child("winnerPanel"));
    ASSERT_EQ(me->entries().size(), mine + 1);
    EXPECT_EQ(rt::JSON::stringify(me->entries().back()), R"({"noEdit":true})");
    CEngine::exitModule("CModuleBattleAccount");
    drain();
  }
}

TEST_F(ResultTest, TheAccountBarsAndNumbers) {
  // The bar shows how far exp has come between the level's own threshold and the next one. Level 2
  // runs from 100 to 400, so 250 gives (250 - 100) / (400 - 100) = 0.5, and 900 is held at 1.
  // Level 99 has no distance left to divide by and counts as full.
  struct Case {
    int level;
    double exp;
    double expBar;
    const char* expText;
  } cases[] = {
      {1, 0, 0, "0"},                 // level 1, nothing earned: empty
      {2, 250, 0.5, "250"},           // 100 .. 400
      {2, 900, 1, "900"},             // past the next threshold: full
      {99, 12345678, 1, "1234"},      // no rows ahead (next == prev): full
      {3, 9999999, 1, "9999999"},     // below the threshold: plain
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exp);
    // The user data goes in before open(), because the bars and numbers checked below are drawn
    // from it.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", c.level}, {"exp", c.exp}, {"coin", 12345678}}));
    auto view = open(result(true, rt::Value::object({{"battleType", 2}})));
    ASSERT_TRUE(view);
    EXPECT_NEAR(bar(view->child("expBar")), c.expBar, 1e-9);
    EXPECT_NEAR(bar(view->child("coinBar")), 1, 1e-9);
    std::string wan = CToolLanguage::o()->getLanguageString("UINT_WAN");
    // From 10000000 on, an amount is given in units of 10000 with the rest cut off: 12345678 shows
    // as 1234 plus the unit sign, while 9999999 stays as it is. The coins below follow the same
    // rule.
    std::string expText = c.exp >= 10000000 ? std::string(c.expText) + wan : c.expText;
    EXPECT_EQ(text(view->contentMovie(), "myExpText"), CToolLanguage::o()->getLanguageString("BATTLE_RESULT_EXP") + expText);
    EXPECT_EQ(text(view->contentMovie(), "myLevelText"), std::to_string(c.level));
    EXPECT_EQ(text(view->contentMovie(), "myCoinText"), "1234" + wan);
    CEngine::exitModule("CModuleBattleAccount");
    drain();
  }
}

TEST_F(ResultTest, PanelsShowThePlayersWithFullBarsForMissingStarts) {
  auto view = open(result(true, rt::Value::object({{"battleType", 2}}), rt::Value::object(),
                          duelOf(rt::JSON::parse(R"({"player1": {"soldierStart": 0, "remainSoldierNum": 4,
                            "nickname": "<b>me</b>", "gender": 0}, "player2": {"lifeStart": 200, "life": 50,
                            "gender": 1, "headpic": "../../etc/passwd"}})"))));
  ASSERT_TRUE(view);
  auto winner = view->child("winnerPanel"), loser = view->child("loserPanel");
  EXPECT_EQ(winner->x(), 30.95);
  EXPECT_EQ(winner->y(), 374.4);
  EXPECT_EQ(loser->y(), 85.45);
  auto panel = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(winner);
  EXPECT_EQ(text(winner, "nameText"), "<b>me</b>");
  // Four soldiers over a start of 0 have no ratio, so the bar is drawn full instead of being
  // divided by zero.
  EXPECT_NEAR(bar(panel->getChildByName("soldierBar")), 1, 1e-9) << "soldierStart 0: full";
  // The player has 60 left of the 100 life that duelOf sets, which gives 0.6. The opponent's bar
  // further down is 50 / 200 = 0.25.
  EXPECT_NEAR(bar(panel->getChildByName("lifeBar")), 0.6, 1e-9);
  // The frame is gender + 1: gender 0 gives frame 1 here, and gender 1 gives frame 2 on the
  // opponent's panel.
  EXPECT_EQ(std::dynamic_pointer_cast<fl::MovieClip>(panel->getChildByName("sexMC"))->currentFrame(), 1);
  auto oppo = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(loser);
  EXPECT_NEAR(bar(oppo->getChildByName("lifeBar")), 0.25, 1e-9);
  EXPECT_NEAR(bar(oppo->getChildByName("soldierBar")), 1, 1e-9) << "no soldierStart: full";
  EXPECT_EQ(std::dynamic_pointer_cast<fl::MovieClip>(oppo->getChildByName("sexMC"))->currentFrame(), 2);
  EXPECT_FALSE(shown(view, "playerBlackPanel"));
  EXPECT_FALSE(shown(view, "youLose"));
  EXPECT_TRUE(shown(view, "playerYellowPanel"));
}

// Analytics is served on Android only.
class ResultGuideTest : public ResultTest {
 protected:
  void beforeEngine() override { rt::Settings::o().set("platform", "Android"); }
};

TEST_F(ResultGuideTest, GuidesByLevelResultAndType) {
  loadGuides();
  // In these cases a won type 1 battle moves the guide on unless it was done before, and each lost
  // type 1 or 7 battle points at challenge again with a hint whose frame goes with the level:
  // 1-3-1 gives 12, 1-4-1 gives 13 and 1-6-1 gives 14. Types 1 and 7 report finishLevel or
  // failLevel, type 2 reports nothing. The lose event comes from the type 1 losses alone; lost
  // battles of types 7 and 2 send the win event.
  struct Case {
    int type;
    const char* level;
    bool win;
    bool alreadyDone;
    const char* hand;  // the button pointed at, "" for none
    int hint;          // hint frame, 0 for none
    const char* analytics;
    bool next;         // nextGuide of "battle" + level
    const char* event;
  } cases[] = {
      {1, "1-2-1", true, false, "backToHallBtn", 0, "finishLevel", true, "win_chabnggle"},
      {1, "1-2-1", true, true, "backToHallBtn", 0, "finishLevel", false, "win_chabnggle"},
      {1, "1-7-1", true, false, "", 0, "finishLevel", true, "win_chabnggle"},
      {1, "1-4-1", false, false, "challengeAgainBtn", 13, "failLevel", false, "lose_chabnggle"},
      {1, "1-3-1", false, false, "challengeAgainBtn", 12, "failLevel", false, "lose_chabnggle"},
      {1, "1-6-1", false, false, "challengeAgainBtn", 14, "failLevel", false, "lose_chabnggle"},
      {7, "0-1-0", true, false, "", 0, "finishLevel", false, "win_chabnggle"},
      {7, "1-5-1", false, false, "challengeAgainBtn", 13, "failLevel", false, "win_chabnggle"},
      {2, "1-2-1", false, false, "", 0, "", false, "win_chabnggle"},  // a lost Free battle, as built
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.level + (c.win ? " won" : " lost"));
    // Analytics lines pile up in this file, so it is removed to leave just this case's lines for
    // the comparison below.
    std::filesystem::remove(dir / "analytics.jsonl");
    std::string guide = std::string("battle") + c.level;
    if (c.alreadyDone && !GuideService::inst()->isGuide(guide, 1)) GuideService::inst()->updateGuide2(guide);
    // The hand of the case before is put away: a hand shown now is this result's.
    GuideProbe::hand(1).hide();
    // Counted after the guide may have been marked done above, so a request sent by that step is
    // not taken for one from the screen.
    size_t overs = sentCount("main.guideHandler.overGuide");
    events.clear();
    auto view = open(result(c.win, rt::Value::object({{"battleType", c.type}, {"level", c.level}})));
    ASSERT_TRUE(view);
    if (*c.hand) {
      // On the button, pointing right, still, without a ring, inside the result view.
      ASSERT_TRUE(GuideProbe::handShown(1));
      EXPECT_EQ(GuideProbe::hand(1).target().lock(), view->child(c.hand));
      EXPECT_EQ(GuideProbe::handFrame(1), 1);
      EXPECT_FALSE(GuideProbe::handPlaying(1));
      EXPECT_FALSE(GuideProbe::ringDrawn(1));
      EXPECT_EQ(GuideProbe::handParent(1), view.get());
    } else {
      EXPECT_FALSE(GuideProbe::handShown(1));
    }
    // A hint stays inside the result view until it is tapped, and the tap takes it off.
    if (c.hint) {
      auto hint = std::dynamic_pointer_cast<fl::MovieClip>(view->hint());
      ASSERT_TRUE(hint);
      EXPECT_EQ(hint->currentFrame(), c.hint);
      EXPECT_EQ(hint->parent(), view.get());
      click(hint);
      EXPECT_EQ(hint->parent(), nullptr);
    } else {
      EXPECT_FALSE(view->hint());
    }
    // Other analytics may be written as well, so just the lines about levels are compared.
    Strings levelEvents;
    for (const auto& line : analytics())
      if (line.find("Level") != std::string::npos) levelEvents.push_back(line);
    if (*c.analytics) {
      EXPECT_EQ(levelEvents, Strings{std::string(c.analytics) + R"( [")" + c.level + R"("])"});
    } else {
      EXPECT_TRUE(levelEvents.empty());
    }
    EXPECT_EQ(sentCount("main.guideHandler.overGuide"), overs + (c.next ? 1 : 0));
    EXPECT_EQ(std::count(events.begin(), events.end(), std::string(c.event)), 1);
    // Checked before the module is left, because leaving sends the story events and would add to
    // the count.
    EXPECT_EQ(events.size(), 1u);
    CEngine::exitModule("CModuleBattleAccount");
    drain();
  }
}

TEST_F(ResultTest, ALostTowerBattleAfterTheUpgradeGuideSendsNoChallengeEvent) {
  // The guide is moved on four times first. After that a lost type 5 battle sends neither
  // challenge event, unlike the battles in the table above, which send exactly one.
  for (int i = 0; i < 4; ++i) GuideService::inst()->updateGuide2("gudie_card_up_unlock");
  ASSERT_TRUE(open(result(false, rt::Value::object({{"battleType", 5}}))));
  EXPECT_TRUE(std::find(events.begin(), events.end(), "lose_chabnggle") == events.end());
  EXPECT_TRUE(std::find(events.begin(), events.end(), "win_chabnggle") == events.end());
}

TEST_F(ResultTest, AnEventBattleWithTheOpponentStandingShowsItsGuideUntilTapped) {
  // The guide's pictures come from these libraries, so they are loaded before the screen that
  // shows them is opened.
  loadGuides();
  auto view = open(result(false, rt::Value::object({{"battleType", 9}}), rt::Value::object(),
                          duelOf(rt::JSON::parse(R"({"player2": {"life": 40}})"))));
  ASSERT_TRUE(view);
  auto guide = std::dynamic_pointer_cast<fl::MovieClip>(view->eventGuide());
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->parent(), VFlashRootNode::o()->aboveLayer().get());
  EXPECT_EQ(guide->currentFrame(), 22);
  // Five more frames on the same picture prove that the clip stands still and does not play on
  // from 22.
  frames(5);
  EXPECT_EQ(guide->currentFrame(), 22);
  click(guide);
  EXPECT_EQ(guide->parent(), nullptr);
}

TEST_F(ResultTest, RewardsFillTheSlotsInOrderAndQueueThePopUps) {
  struct Case {
    bool win;
    const char* reward;  // "" for no reward object
    const char* gold;
    // The frame tells the kind: 1 diamond, 2 card, 3 ticket, 4 fragment, 5 ladder score. There are
    // two slots, filled in a fixed order with diamond before ticket before fragment, and card or
    // score after them. With diamond, ticket, fragment and score together, the slots read
    // 1:x1|3:x2 and the other two kinds are left to the pop-ups.
    const char* slots;  // "frame:text|frame:text"
    // Coin and exp have texts of their own and fill no slot, so a reward of those two alone still
    // counts as no reward.
    bool noReward;
    // An item box takes two kinds, so diamond, ticket and fragment need two boxes, the second with
    // a single entry. Cards and the ladder score come in boxes of their own after those.
    Strings popups;
    const char* vip;  // "" when hidden
  } cases[] = {
      {true, R"({"coin": 120, "exp": 30})", "+120", "", true, {}, ""},
      {true, "", "+0", "", true, {}, ""},
      {true, R"({"diamond": 5, "fragment": 2, "extCoin": 7})", "+0", "1:x5|4:x2", false,
       {"item[战斗奖励] diamond:5 fragment:2"}, ""},
      {true, R"({"ldticket": 1, "fragment": 3, "cardid": 10011})", "+0", "3:x1|4:x3", false,
       {"item[战斗奖励] ticket:1 fragment:3", "card 10011"}, ""},
      {true, R"({"cardid": 999})", "+0", "2:", false, {"card 999"}, ""},
      {true, R"({"ladderScore": 0})", "+0", "5:+0", false, {"msg 天梯积分+0"}, ""},
      {false, R"({"ladderScore": 0})", "+0", "5:-0", false, {"msg 天梯积分-0"}, ""},
      {false, R"({"ladderScore": -15})", "+0", "5:-15", false, {"msg 天梯积分-15"}, ""},
      {true, R"({"ladderScore": "12", "bonusScore": 0.1, "vipRatio": 0.1, "viplevel": 2})", "+0",
       "5:+12（加成10%）", false, {"msg 天梯积分+12（加成10%）"}, "VIP2加成10%"},
      {false, R"({"ladderScore": -3, "bonusScore": 0.07})", "+0", "5:-3（减免7.000000000000001%）", false,
       {"msg 天梯积分-3（减免7.000000000000001%）"}, ""},
      {true, R"({"diamond": 1, "ldticket": 2, "fragment": 3, "ladderScore": 4})", "+0", "1:x1|3:x2", false,
       {"item[战斗奖励] diamond:1 ticket:2", "item[战斗奖励] fragment:3", "msg 天梯积分+4"}, ""},
  };
  // A counting stand-in for the special-event module, whose completion check the screen calls.
  struct Completions : CModuleBase, ISpecialEventCompletion {
    Completions() : CModuleBase("CModuleSpecialEvent") {}
    void showComplete() override { ++calls; }
    int showCompleteCalls() const { return calls; }
    int calls = 0;
  };
  // This local hides the fixture's events list for the rest of the test, so event names cannot be
  // checked here under that name.
  auto events = std::make_shared<Completions>();
  CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleSpecialEvent"));
  CEngine::sharedEngine()->moduleManager()->register_(rt::Value(events));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reward);
    int completions = events->showCompleteCalls();
    auto view = open(result(c.win, rt::Value::object({{"battleType", 3}}),
                            *c.reward ? rt::JSON::parse(c.reward) : rt::Value()));
    ASSERT_TRUE(view);
    EXPECT_EQ(text(view->contentMovie(), "playerGoldNum"), c.gold);
    std::string slots;
    for (const char* name : {"reward1", "reward2"}) {
      auto slot = std::dynamic_pointer_cast<fl::MovieClip>(view->child(name));
      // Hidden slots are skipped, so an empty string means that neither slot was filled.
      if (!slot->visible()) continue;
      slots += (slots.empty() ? "" : "|") + std::to_string(slot->currentFrame()) + ":" + text(slot, "rewardText");
    }
    // A score other than 0 carries its own sign, while 0 takes its sign from the result, + for a
    // win and - for a loss. The bonus is multiplied by 100 and not rounded, so 0.07 appears as
    // 7.000000000000001%.
    EXPECT_EQ(slots, c.slots);
    EXPECT_EQ(shown(view, "norewardText"), c.noReward);
    EXPECT_EQ(shown(view, "vipTipText"), *c.vip != 0);
    if (*c.vip) {
      EXPECT_EQ(text(view->contentMovie(), "vipTipText"), c.vip);
    }
    EXPECT_EQ(shown(view, "extCoinText"), std::string(c.reward).find("extCoin") != std::string::npos);
    EXPECT_EQ(drain(), c.popups);
    EXPECT_EQ(events->showCompleteCalls(), completions + 1);
    CEngine::exitModule("CModuleBattleAccount");
  }
}

// Amounts of the wrong sign or type never reach the screen: each is left out, with a warning that names
// the route the reward came by; what is sound beside it is still shown.
TEST_F(ResultTest, ARewardThatIsNoWholeNumberOfZeroOrMoreIsLeftOutWithAWarning) {
  auto draws = std::make_shared<CModuleRecordingPlaceholder>("CModuleGetCard");
  CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleGetCard"));
  CEngine::sharedEngine()->moduleManager()->register_(rt::Value(draws));
  // Covers a negative, a huge, a fractional, a text, a boolean, an array and an object amount. One
  // bad key does not spoil the others: with diamond -5 and fragment 2, the fragment still gets its
  // slot. A reward that is itself an array is dropped whole, and the warning then names "reward".
  struct Case {
    const char* reward;
    const char* gold;
    const char* exp;
    const char* slots;  // "frame:text|frame:text"
    const char* leftOut;  // the key the warning names
  } cases[] = {
      {R"({"coin": -1000000, "exp": 30})", "+0", "+30", "", "coin"},
      {R"({"coin": 1e300, "exp": 5})", "+0", "+5", "", "coin"},
      {R"({"coin": 12.5})", "+0", "+0", "", "coin"},
      {R"({"coin": "120"})", "+0", "+0", "", "coin"},
      {R"({"exp": true, "coin": 3})", "+3", "+0", "", "exp"},
      {R"({"diamond": -5, "fragment": 2})", "+0", "+0", "4:x2", "diamond"},
      {R"({"fragment": [2], "diamond": 1})", "+0", "+0", "1:x1", "fragment"},
      {R"({"ldticket": {"n": 1}})", "+0", "+0", "", "ldticket"},
      {R"({"cardid": -10011})", "+0", "+0", "", "cardid"},
      {R"({"extCoin": -7})", "+0", "+0", "", "extCoin"},
      {R"({"vipRatio": -0.5, "viplevel": 2})", "+0", "+0", "", "vipRatio"},
      {R"({"drawCard": "yes"})", "+0", "+0", "", "drawCard"},
      {R"({"drawCard": 2})", "+0", "+0", "", "drawCard"},
      {R"([1, 2])", "+0", "+0", "", "reward"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reward);
    // The log is emptied so that a warning from the case before cannot satisfy the search below.
    lines.clear();
    size_t drawsBefore = draws->entries().size();
    auto view = open(result(true, rt::Value::object({{"battleType", 3}}), rt::JSON::parse(c.reward)));
    ASSERT_TRUE(view);
    EXPECT_EQ(text(view->contentMovie(), "playerGoldNum"), c.gold);
    EXPECT_EQ(text(view->contentMovie(), "playerExpNum"), c.exp);
    std::string slots;
    for (const char* name : {"reward1", "reward2"}) {
      auto slot = std::dynamic_pointer_cast<fl::MovieClip>(view->child(name));
      if (!slot->visible()) continue;
      slots += (slots.empty() ? "" : "|") + std::to_string(slot->currentFrame()) + ":" + text(slot, "rewardText");
    }
    EXPECT_EQ(slots, c.slots);
    EXPECT_FALSE(shown(view, "extCoinText"));
    EXPECT_FALSE(shown(view, "vipTipText"));
    // One single line must carry the warning mark, the key and the route; finding the three spread
    // over several lines is not enough.
    bool named = false;
    for (const auto& line : lines)
      named = named || (line.find("[WARN] ") != std::string::npos && line.find(c.leftOut) != std::string::npos &&
                        line.find("battle.onBattleCommand onDuelEnd") != std::string::npos);
    EXPECT_TRUE(named) << "no warning naming " << c.leftOut << " and the route";
    drain();
    // A free draw opens one turn after the screen, so a frame has to pass before its absence means
    // anything.
    frame();
    EXPECT_EQ(draws->entries().size(), drawsBefore) << "no free draw";
    CEngine::exitModule("CModuleBattleAccount");
  }
}

// The ladder score is int(parseInt(text)): no number gives 0, one out of range wraps as the runtime's int
// does.
TEST_F(ResultTest, ALadderScoreThatIsNoNumberOrOutOfRangeShowsTheRuntimesInt) {
  // 1e12 does not fit 32 bits: 1e12 - 232 * 4294967296 = 3567587328, which as a signed number is
  // 3567587328 - 4294967296 = -727379968. A win can therefore show a minus and a loss a plus.
  // Null, "abc" and NaN give 0, signed by the result, and "7abc" is read up to its last leading
  // digit.
  struct Case {
    bool win;
    rt::Value score;
    const char* delta;
  } cases[] = {
      {true, rt::Value(nullptr), "+0"},      {false, rt::Value(nullptr), "-0"},
      {true, rt::Value("abc"), "+0"},        {false, rt::Value(std::nan("")), "-0"},
      {true, rt::Value(1e12), "-727379968"}, {false, rt::Value(-1e12), "+727379968"},
      {true, rt::Value("7abc"), "+7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score.toString());
    auto view = open(
        result(c.win, rt::Value::object({{"battleType", 3}}), rt::Value::object({{"ladderScore", c.score}})));
    ASSERT_TRUE(view);
    auto slot = std::dynamic_pointer_cast<fl::MovieClip>(view->child("reward1"));
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->visible());
    EXPECT_EQ(text(slot, "rewardText"), c.delta);
    // The pop-up must repeat the slot's text exactly, sign included.
    EXPECT_EQ(drain(), Strings{std::string("msg 天梯积分") + c.delta});
    CEngine::exitModule("CModuleBattleAccount");
  }
}

TEST_F(ResultTest, ADrawnCardOpensOnTheNextTurnWithTheBattlesBackgroundAfterTheParametersWereCleared) {
  auto draws = std::make_shared<CModuleRecordingPlaceholder>("CModuleGetCard");
  CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleGetCard"));
  CEngine::sharedEngine()->moduleManager()->register_(rt::Value(draws));
  size_t before = draws->entries().size();
  rt::Value param = rt::Value::object({{"battleType", 1}, {"bgImageName", "battleground_3_1.atf"}});
  // With the running battle's parameters cleared, the background name can come from nowhere but
  // the battleParam handed to the result module.
  BattleParams::params(nullptr);
  ASSERT_TRUE(open(result(true, param, rt::JSON::parse(R"({"drawCard": true})"))));
  // The draw is not entered while the screen opens but on the turn after it, so one frame is run
  // first.
  frame();
  ASSERT_EQ(draws->entries().size(), before + 1);
  EXPECT_EQ(rt::JSON::stringify(draws->entries().back()), R"({"bgImageName":"battleground_3_1.atf"})");
  EXPECT_TRUE(entered("CModuleBattleAccount")) << "the result screen stays";
}

TEST_F(ResultTest, ABackgroundNameOutsideTheMediaFolderGivesTheDefaultPicture) {
  // One name climbs out of the folder with "..", the other is an absolute path. For both the
  // screen still opens, with the default picture in place of the named one.
  for (const char* name : {"../secret.atf", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    auto view = open(result(true, rt::Value::object({{"battleType", 2}, {"bgImageName", name}})));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->background()->path(), BattleAccountView::DEFAULT_BG);
    CEngine::exitModule("CModuleBattleAccount");
    drain();
  }
}
