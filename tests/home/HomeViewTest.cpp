// The home view (pushes, awards, special events, dragging the globe) and the home module (the look by
// the clock, the cross-fade, an exit during it, re-entry).
#include <cmath>
#include <numbers>

#include "HomeFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "assets/CClass.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "home/BgButton.h"
#include "home/ChatEntery.h"
#include "home/MainSceneBg.h"
#include "home/MainSceneStarling.h"
#include "home/MainSceneUserInfo.h"
#include "home/MenuButtons.h"
#include "home/MenuContainer.h"
#include "home/RemoteMSGView.h"
#include "home/TopButtonContainer.h"
#include "kernel/CEventBus.h"
#include "rt/Json.h"
#include "services/SpecialEvents.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "ui/common/MessageBox.h"

namespace {

// Drives the home view and the home module with server pushes, scripted replies, touches and a
// clock set by the test. The view tests build a view by hand through view(); the tests of the look
// and of the fade enter the module instead and take the view it made. Delays, flights and fades
// pass as the test runs its frames, and a request is answered when the test calls replyLast(), so
// the order of these calls decides the outcome. HomeFaultsTest adds helpers for message boxes and
// display-list clips and covers exits, disposal and missing art.
constexpr double kDeg = std::numbers::pi / 180;

class HomeViewTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    HomeNeighbours::install(std::make_shared<HomeNeighbours::Recorder>());  // the calls, recorded
    loadLook();
  }
  // Shown by hand, because a first visit hides the view on its way to the story map, and a hidden
  // view takes no presses.
  std::shared_ptr<MainSceneStarling> view() {
    auto v = std::make_shared<MainSceneStarling>(std::make_shared<VFlashStarlingScene>());
    onStage()->addChild(v);
    v->setVisible(true);
    frame();
    return v;
  }
  HomeNeighbours::Recorder& neighbours() { return *HomeNeighbours::recorder(); }
};

TEST_F(HomeViewTest, FightRequestsByTheirExactData) {
  auto v = view();
  // Only the numbers 0 to 3 are answered. The string "2", 2.5, 4 and a push without "data" must
  // leave the recorder empty, so the value is neither converted nor rounded.
  struct Case {
    const char* push;
    std::vector<std::string> calls;
  } cases[] = {{R"({"data": 0, "friendInfo": {"uid": 7}})", {R"(fightRequestEnter {"uid":7})"}},
               {R"({"data": 1})", {"onGetRefuseRequest"}},
               {R"({"data": 2})", {"onGetAgreeRequest"}},
               {R"({"data": 3})", {"fightRequestExit"}},
               {R"({"data": "2"})", {}},
               {R"({"data": 2.5})", {}},
               {R"({"data": 4})", {}},
               {R"({})", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.push);
    neighbours().calls.clear();
    session->push("requestFright", rt::JSON::parse(c.push));
    EXPECT_EQ(neighbours().calls, c.calls);
  }
  // Of all the pushes above, exactly one led into the battle screen.
  EXPECT_EQ(entries("CModuleBattle"), 1u);
}

// Home says once that it takes presses: not while its menu flies in, nor hidden, nor while a waiting
// overlay covers the stage; an overlay after that is no second readiness.
TEST_F(HomeViewTest, ItSaysItTakesPressesOnceItsMenuHasFlownInWithNoOverlayUp) {
  const auto said = [&] {
    size_t n = 0;
    for (const auto& m : messages()) n += m == "home: ready for presses";
    return n;
  };
  // The overlay is up before the view exists, so the menu's whole flight passes under it.
  CEngine::enterModule("CModuleNetworkLoading");
  auto v = view();
  EXPECT_FALSE(v->takesPresses());
  // Hidden (the first visit on its way to the story map) it takes none either.
  frames(BtnItem::FLY_SECONDS * 1000 + 100);
  CEngine::exitModule("CModuleNetworkLoading");
  // Done before another frame runs: the flight is over and the overlay gone, so being hidden is
  // all that still holds the readiness back.
  v->setVisible(false);
  frame();
  EXPECT_FALSE(v->takesPresses());
  EXPECT_EQ(said(), 0u);
  v->setVisible(true);
  // Now the view is visible and rested, and the overlay alone must keep it from taking presses.
  CEngine::enterModule("CModuleNetworkLoading");
  frames(BtnItem::FLY_SECONDS * 1000 + 100);
  EXPECT_FALSE(v->takesPresses());
  EXPECT_EQ(said(), 0u);
  CEngine::exitModule("CModuleNetworkLoading");
  frame();
  EXPECT_TRUE(v->takesPresses());
  EXPECT_EQ(said(), 1u);
  // The switch's event again: the buttons fly, then rest; nothing is said again.
  v->menuContainer()->switcher()->dispatchEventWith(MenuBtn::MENU_CLICK);
  EXPECT_FALSE(v->takesPresses());
  frames(BtnItem::FLY_SECONDS * 1000 + 100);
  EXPECT_TRUE(v->takesPresses());
  EXPECT_EQ(said(), 1u);
}

TEST_F(HomeViewTest, TwoStoryAwardsDrawTwiceTenSecondsLater) {
  auto v = view();
  session->push("storyAward", rt::JSON::parse(R"({"card": 1})"));
  frames(3000);
  session->push("storyAward", rt::JSON::parse(R"({"card": 2})"));
  // 3000 + 6900 = 9900 ms after the first push, just short of its ten seconds; the next 200 ms
  // pass them. The second push came at 3000 and is due at 13000, which the last 3000 ms reach at
  // 13100. Each award keeps its own delay, and the second neither restarts nor replaces the first.
  frames(6900);
  EXPECT_EQ(entries("CModuleGetCard"), 0u);
  frames(200);
  EXPECT_EQ(entries("CModuleGetCard"), 1u);
  frames(3000);
  EXPECT_EQ(entries("CModuleGetCard"), 2u);
}

TEST_F(HomeViewTest, SpecialEventListShowsOrHidesTheButton) {
  auto v = view();
  ASSERT_TRUE(v->specialEventBtn());
  // The cases run on one view and build on each other: the first shows the button, the error reply
  // leaves it shown although its count is 0, and the empty list with a count of 0 hides it.
  struct Case {
    const char* reply;
    bool shown;
  } cases[] = {{R"({"uncompleteNum": 3, "eventList": [{"event_id": 3, "event_order_id": 11}]})", true},
               {R"({"errcode": 500, "uncompleteNum": 0})", true},
               {R"({"uncompleteNum": 0, "eventList": []})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    v->checkEvents();
    session->replyLast(rt::JSON::parse(c.reply));
    EXPECT_EQ(v->specialEventBtn()->visible(), c.shown);
  }
  // Hiding the button does not clear the event: the order id from the first reply is still held.
  EXPECT_EQ(v->specialEventInfo()["event_order_id"].toNumber(), 11);
  // An event without a configuration row opens the event screen with its order id alone.
  v->showSpEnter(rt::JSON::parse(R"({"event_id": 99, "event_order_id": 12})"));
  v->specialEventBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_TRUE(loggedWith("the special event 99 has no row in events"));
  EXPECT_EQ(entries("CModuleSpecialEvent"), 1u);
  // The counterpart of event 99: an id that has a row is found, here given as a string.
  EXPECT_EQ(SpecialEvtHelper::getCFGById(rt::Value("3"))["dramaid"].toString(), "803");
  // The event screen's loads settle before the test ends.
  CEngine::exitModule("CModuleSpecialEvent");
  advance(100);
}

TEST_F(HomeViewTest, AnEventListReplyWithoutItsListKeepsTheButtonAndWarns) {
  auto v = view();
  ASSERT_TRUE(v->specialEventBtn());
  v->checkEvents();
  // A good reply first, so that there is a shown button and an order id for the bad replies to
  // leave alone.
  session->replyLast(rt::JSON::parse(R"({"uncompleteNum": 3, "eventList": [{"event_id": 3, "event_order_id": 11}]})"));
  ASSERT_TRUE(v->specialEventBtn()->visible());
  // No fields at all, both fields of the wrong type, and a count of 0 without a list. The last
  // would hide the button if an empty list came with it, as in the test above.
  for (const char* reply : {R"({})", R"({"uncompleteNum": "x3", "eventList": 7})", R"({"uncompleteNum": 0})"}) {
    SCOPED_TRACE(reply);
    lines.clear();
    v->checkEvents();
    session->replyLast(rt::JSON::parse(reply));
    EXPECT_TRUE(v->specialEventBtn()->visible());
    EXPECT_EQ(v->specialEventInfo()["event_order_id"].toNumber(), 11);
    EXPECT_TRUE(warnedNaming("main.specialEventHandler.getEventList"));
  }
}

TEST_F(HomeViewTest, TheViewHoldsItsWidgetsWithNoArtBuiltBesideThem) {
  // The top row builds its buttons itself: the common library's top-row symbol, broken here, is never
  // built by the view.
  auto common = StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::COMMON_LIBRARY);
  ASSERT_TRUE(common);
  common->mergerSwfData(rt::JSON::parse(R"({"spr": {"spr_ms_topButtons": "broken"}})"));
  auto v = view();
  EXPECT_FALSE(loggedWith("spr_ms_topButtons")) << ::testing::PrintToString(messages());
  // The background, the five widgets and the special-event button, and nothing else, side by side in
  // the order built: the background at the bottom.
  const std::vector<std::shared_ptr<gpu::DisplayObject>> widgets = {
      v->bgContainer(),     v->userInfo(),      v->remoteMsg(),      v->chatEntery(),
      v->topBtnContainer(), v->menuContainer(), v->specialEventBtn()};
  auto* parent = v->bgContainer()->parent();
  ASSERT_TRUE(parent);
  for (size_t i = 0; i < widgets.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(widgets[i]);
    EXPECT_EQ(widgets[i]->parent(), parent);
    EXPECT_EQ(parent->getChildIndex(widgets[i].get()), int(i));
  }
  EXPECT_EQ(parent->numChildren(), 7);
  EXPECT_EQ(v->menuContainer()->x(), 854);
  EXPECT_EQ(v->menuContainer()->y(), 536);
  EXPECT_EQ(v->remoteMsg()->x(), 140);
  EXPECT_EQ(v->remoteMsg()->y(), 500);
  EXPECT_EQ(v->chatEntery()->y(), 564);
}

TEST_F(HomeViewTest, DraggingTurnsTheGlobeNotTheViewPort) {
  auto v = view();
  auto header = v->userInfo();
  ASSERT_TRUE(header);
  const double headerX = header->x();
  // Away from the buttons: the sky at the top right.
  press(900, 150);
  move(880, 150);
  move(800, 150);
  // 368 + 100 is past the end: a tenth of what passes it.
  EXPECT_NEAR(v->horizontalScrollPosition(), BgEarth::getMaxX() + (468 - BgEarth::getMaxX()) * 0.1, 1e-6);
  // Ten units of position are one degree, with the sign turned: a position of 378 gives -37.8
  // degrees.
  EXPECT_NEAR(v->bgContainer()->bgEarth()->angle() / kDeg, -v->horizontalScrollPosition() / 10, 1e-6);
  EXPECT_EQ(v->viewPort()->x(), 0);
  EXPECT_EQ(header->x(), headerX);
  // While touches are grouped they go to the view and not to the buttons under the finger. The
  // grouping lasts beyond the drag's moves and is off again once the globe has settled.
  EXPECT_TRUE(v->touchGroup());
  release(800, 150);
  // Time for the globe to spring back from beyond its end to the end itself.
  frames(1000);
  EXPECT_NEAR(v->horizontalScrollPosition(), BgEarth::getMaxX(), 1e-6);
  EXPECT_FALSE(v->touchGroup());
  // The other way.
  press(500, 150);
  move(520, 150);
  move(600, 150);
  // From the end at 368, a hundred to the right takes 100 off the position: 268, so -26.8 degrees.
  EXPECT_NEAR(v->bgContainer()->bgEarth()->angle() / kDeg, -26.8, 1e-3);
  release(600, 150);
  frames(2000);
  // Position 0 keeps the stored rotation.
  const double kept = v->getRotation();
  v->setHorizontalScrollPosition(0);
  EXPECT_EQ(v->getRotation(), kept);
}

TEST_F(HomeViewTest, ADragThatBeginsOnAButtonOpensNothingATapDoes) {
  auto v = view();
  // The story entry (the prelude opens: "guidetype" 1, guide2 not done).
  auto centre = [&] {
    // Worked out afresh at each call, because the button moves with the globe and the drag below
    // turns it.
    gpu::Rectangle r = v->bgContainer()->bgEarth()->activityBtn()->getBounds(nullptr);
    return gpu::Point{r.x + r.width / 2, r.y + r.height / 2};
  };
  gpu::Point at = centre();
  // Both the press and the release 100 further right must fall on the stage, hence the margin of
  // 120 at the sides.
  ASSERT_TRUE(at.x > 120 && at.x < 840 && at.y > 0 && at.y < 640) << at.x << "," << at.y;
  press(at.x, at.y);
  move(at.x + 30, at.y);
  move(at.x + 100, at.y);
  release(at.x + 100, at.y);
  EXPECT_EQ(entries("CModuleWorldPrelude"), 0u);
  frames(2000);
  // Back near where the drag began; then a tap.
  v->scrollToPosition(BgEarth::getMaxX(), 0, 0);
  frame();
  at = centre();
  EXPECT_FALSE(v->touchGroup());
  // Proves that the coming tap lands on the story entry or on a part of it. Without this, a missed
  // aim would look like a button that does not open.
  auto* hit = starling->stage()->hitTest(at, true);
  EXPECT_TRUE(hit && hit->isDescendantOf(v->bgContainer()->bgEarth()->activityBtn().get()))
      << at.x << "," << at.y << " " << (hit ? hit->name() : "none");
  press(at.x, at.y);
  release(at.x, at.y);
  EXPECT_EQ(entries("CModuleWorldPrelude"), 1u);
}

TEST_F(HomeViewTest, RoleTrainUnlockTurnsToItsAngleWithinTheRange) {
  auto v = view();
  CEventBus::sharedBus()->dispatchEventWith("roletrain unlock");
  // The stored rotation takes the new angle at once, while the scroll position needs time to get
  // there and stops at the low end of the range.
  EXPECT_EQ(v->getRotation(), 0.65);
  frames(1500);
  EXPECT_NEAR(v->horizontalScrollPosition(), BgEarth::getMinX(), 1e-6);
}

TEST_F(HomeViewTest, TheLookFollowsTheClockAndFadesOnReturn) {
  // A minute before the look changes at 18:00, so the module starts with the day look.
  setLocalTime(17, 59);
  auto home = homeModule();
  // Start clean: no look chosen yet.
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  CEngine::enterModule(CModuleMainSceneStarling::NAME);
  frames(500);
  ASSERT_TRUE(home->starlingView());
  EXPECT_EQ(CModuleMainSceneStarling::crtTime(), "day");
  // Held by the test, so that the day view can still be looked at after the module has dropped it.
  auto dayView = home->starlingView();
  // A screen above the home screen, back at 18:00.
  VUXDirector::o()->pushScene(std::make_shared<VFlashStarlingScene>());
  frames(200);
  // The hour changes while another screen covers the home; the new look is chosen on the return.
  setLocalTime(18, 0);
  VUXDirector::o()->popScene();
  frames(300);
  ASSERT_NE(home->starlingView(), dayView);
  EXPECT_EQ(CModuleMainSceneStarling::crtTime(), "night");
  auto nightView = home->starlingView();
  // The night view goes in at the bottom, so the day view fades out above it and uncovers it.
  EXPECT_EQ(nightView->parent()->getChildIndex(nightView.get()), 0);
  EXPECT_EQ(home->replacedView(), dayView);
  // The outgoing view stops listening as soon as it is replaced, not at the end of the fade; two
  // listening views would both answer a push.
  EXPECT_FALSE(dayView->listening());
  frames(500);
  // 300 + 500 = 800 ms after the return the day view is still fully opaque.
  EXPECT_EQ(dayView->bgContainer()->alpha(), 1);
  // 4600 ms after the return the fade is over: the day view has left the stage and its library is
  // released.
  frames(3800);
  EXPECT_FALSE(home->replacedView());
  EXPECT_EQ(dayView->parent(), nullptr);
  EXPECT_FALSE(StarlingSwfManager::o()->registered(CModuleMainSceneStarling::DAY_LIBRARY));
  // Exit and enter again: a new view each time.
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  frames(300);
  EXPECT_FALSE(home->starlingView());
  CEngine::enterModule(CModuleMainSceneStarling::NAME);
  frames(500);
  ASSERT_TRUE(home->starlingView());
  EXPECT_NE(home->starlingView(), nightView);
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  frames(300);
}

}  // namespace

namespace {

class HomeFaultsTest : public HomeViewTest {
 protected:
  // Loads a display-list clip through CClass, unlike the fixture's loadLibrary(), which loads the
  // GPU libraries. The ASSERT leaves this helper only: after a failed load the calling test goes
  // on with the failure noted.
  void loadFlash(const char* library) {
    bool done = false;
    CClass::loadSwf({library}, nullptr, [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 200 && !done; ++i) frame();
    ASSERT_TRUE(done) << library;
  }
  // The text of the newest message box on the root's above layer ("" for none).
  static std::string lastBoxText() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // From the top of the layer down, so the first box met is the newest. Boxes without content or
    // without a "msg" text are passed over.
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); box && box->content())
        if (auto t = box->content()->getChild<fl::TextField>("msg")) return t->text();
    return "";
  }
};

TEST_F(HomeFaultsTest, AnExitDuringTheFadeEndsItFirst) {
  setLocalTime(17, 59);
  auto home = homeModule();
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  CEngine::enterModule(CModuleMainSceneStarling::NAME);
  frames(500);
  auto dayView = home->starlingView();
  ASSERT_TRUE(dayView);
  VUXDirector::o()->pushScene(std::make_shared<VFlashStarlingScene>());
  frames(200);
  setLocalTime(18, 0);
  VUXDirector::o()->popScene();
  frames(300);
  ASSERT_EQ(home->replacedView(), dayView);
  // 300 + 2500 = 2800 ms after the return the fade is not finished, so the exit below really falls
  // into it.
  frames(2500);
  EXPECT_GT(dayView->bgContainer()->alpha(), 0);
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  // The replacement ended at the exit: the day view is gone and its library released, once.
  EXPECT_FALSE(home->replacedView());
  EXPECT_EQ(dayView->parent(), nullptr);
  EXPECT_FALSE(StarlingSwfManager::o()->registered(CModuleMainSceneStarling::DAY_LIBRARY));
  // Longer than the rest of the fade: no leftover step may bring a view or a look back after the
  // exit.
  frames(5000);
  EXPECT_FALSE(home->starlingView());
  EXPECT_EQ(CModuleMainSceneStarling::crtTime(), "");
}

TEST_F(HomeFaultsTest, ADisposedViewLeavesNoCheckInFallbackArmed) {
  auto v = view();
  // A number other than 0 means that the fallback is armed; without that the rest of the test
  // would prove nothing.
  EXPECT_NE(v->timeOutId(), 0u);
  const size_t asked = sentTo("main.specialEventHandler.getEventList").size();
  v->removeFromParent(true);
  // Past the fallback's time, which the check-in test below sees fire within 5100 ms. Had it
  // stayed armed, it would ask for the event list once more.
  frames(6000);
  EXPECT_EQ(sentTo("main.specialEventHandler.getEventList").size(), asked);
}

TEST_F(HomeFaultsTest, TheBossMessageIsPlainCappedTextAndAChannelFailureSaysSo) {
  loadFlash("msgbox.swf");
  auto v = view();
  auto earth = v->bgContainer()->bgEarth();
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 35}}));
  const std::string longMsg(300, 'x');
  // Without a message the globe's own text is shown; markup appears letter by letter as plain
  // text; 300 characters are cut to 200; and an error code gives the connection text instead of
  // claiming that there is no boss.
  struct Case {
    std::string reply, shown;
  } cases[] = {{R"({"isBossAlive": false})", BgEarth::NO_BOSS_TEXT},
               {R"({"isBossAlive": false, "msg": "<b>soon</b>"})", "<b>soon</b>"},
               {R"({"isBossAlive": false, "msg": ")" + longMsg + R"("})", std::string(200, 'x')},
               {R"({"errcode": 202})", CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    earth->eventBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
    session->replyLast(rt::JSON::parse(c.reply));
    EXPECT_EQ(lastBoxText(), c.shown);
  }
  // The two texts have to differ, or the last case could not tell a failed request from an absent
  // boss.
  EXPECT_NE(CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL"), BgEarth::NO_BOSS_TEXT);
}

TEST_F(HomeFaultsTest, OneComposeChooserAtATimeAndNoneAfterTheGlobe) {
  loadFlash("main.swf");
  auto scene = std::make_shared<VFlashStarlingScene>();
  // The chooser is looked for on the above layer of the director's current scene, so a scene is
  // pushed and given time before the view is built.
  VUXDirector::o()->pushScene(scene);
  frames(300);
  auto v = view();
  auto earth = v->bgContainer()->bgEarth();
  auto above = VUXDirector::o()->currentFlashScene()->aboveLayer();
  // Counts the places on the layer held by the globe's current chooser. A replaced one is not
  // counted here, which is why its parent is checked separately.
  auto choosers = [&] {
    int n = 0;
    for (int i = 0; i < above->numChildren(); ++i) n += above->getChildAt(i) == earth->composeModeMC();
    return n;
  };
  earth->fragmentBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  auto first = earth->composeModeMC();
  ASSERT_TRUE(first);
  // A second press does not stack another chooser: the first is taken off the layer and a new one
  // put up.
  earth->fragmentBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_NE(earth->composeModeMC(), first);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(choosers(), 1);
  // A choice leaves it up; the close button takes it away.
  rt::Event click("click");
  earth->composeModeMC()->getChildByName("fragmentBtn")->dispatchEvent(click);
  EXPECT_EQ(entries("CModuleFragment"), 1u);
  ASSERT_TRUE(earth->composeModeMC());
  rt::Event close("click");
  earth->composeModeMC()->getChildByName("closeBtn")->dispatchEvent(close);
  EXPECT_FALSE(earth->composeModeMC());
  // Up again, then the globe goes: the chooser goes with it.
  earth->fragmentBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  // Held by the test, so that its parent can still be read after the globe has been disposed.
  auto last = earth->composeModeMC();
  ASSERT_TRUE(last);
  v->removeFromParent(true);
  EXPECT_EQ(last->parent(), nullptr);
}

TEST_F(HomeFaultsTest, AMissingSymbolIsLoggedAndTheHomeGoesOn) {
  // Released before the view is built, so each widget that takes its art from the common library
  // meets the missing symbol.
  StarlingSwfManager::o()->disposeStarlingSwf(CModuleMainSceneStarling::COMMON_LIBRARY, true);
  auto v = view();
  EXPECT_TRUE(loggedWith("home: the symbol spr_ms_userInfo is missing from mainSceneStarlingCommon"));
  EXPECT_TRUE(v->userInfo());
  // The header object exists even without its art, but the special-event button is null, so code
  // that uses the button has to expect that.
  EXPECT_FALSE(v->specialEventBtn());
  ASSERT_TRUE(v->bgContainer()->bgEarth()->eventBtn());
}

}  // namespace

namespace {

TEST_F(HomeFaultsTest, CheckInPathsAndTheFallback) {
  // Before guide2 step 5: no check-in; afterCheckIn runs at once and again when the fallback fires.
  auto first = view();
  EXPECT_EQ(entries("CModuleCheckin"), 0u);
  EXPECT_TRUE(first->needToShowCheckIn());
  // The request for the event list is the visible trace of afterCheckIn(), so counting it counts
  // the runs.
  EXPECT_EQ(sentTo("main.specialEventHandler.getEventList").size(), 1u);
  frames(5100);
  EXPECT_EQ(sentTo("main.specialEventHandler.getEventList").size(), 2u);
  // Guide2 reaches step 5: the next return to the stage opens the check-in.
  for (int i = 0; i < 5; ++i) GuideService::inst()->updateGuide2("guide2");
  first->removeFromParent();
  onStage()->addChild(first);
  EXPECT_EQ(entries("CModuleCheckin"), 1u);
  // Opening the check-in clears the need for it, so a further return does not ask for it again.
  EXPECT_FALSE(first->needToShowCheckIn());
  // Disposed before the second view is built, so the second check-in entry can come from that view
  // alone.
  first->removeFromParent(true);
  // A view built after step 5 opens it at once; its close runs afterCheckIn and cancels the fallback.
  auto second = view();
  EXPECT_EQ(entries("CModuleCheckin"), 2u);
  // The fallback stays armed while the check-in is open, in case its close never comes.
  EXPECT_NE(second->timeOutId(), 0u);
  // Called directly in place of the check-in's close. It has to clear the timer, or afterCheckIn()
  // would run a second time when the fallback fires.
  second->afterCheckIn();
  EXPECT_EQ(second->timeOutId(), 0u);
}

}  // namespace

namespace {

TEST_F(HomeViewTest, AFirstEnergyPurchaseReplyWithoutItsFlagKeepsTheOneHeldAndWarns) {
  auto home = homeModule();
  // Starts with a stored false, so that a bad reply wrongly taken as true, such as the string
  // "xTrue", would show.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 35}, {"firstBuyEnergy", false}}));
  for (const char* reply : {R"({})", R"({"errcode": 0})", R"({"buyed": "xTrue"})", R"({"buyed": null})"}) {
    SCOPED_TRACE(reply);
    lines.clear();
    home->checkBuyEnergy();
    // replyLast() answers the latest request, so this makes sure that the latest one is the
    // purchase question.
    ASSERT_EQ(session->sent.back().route, "main.energyHandler.checkFirstBuy");
    session->replyLast(rt::JSON::parse(reply));
    EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataUserInfo")["firstBuyEnergy"]), "false");
    EXPECT_TRUE(warnedNaming("main.energyHandler.checkFirstBuy"));
  }
}

TEST_F(HomeViewTest, TheFirstEnergyPurchaseIsAskedAndAnEntryWithoutParametersKeepsAnObject) {
  auto home = homeModule();
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 35}}));
  // Run in this order on one account: the first reply stores true, the second carries false with
  // error code 3 and leaves true in place, and the third carries false with code 0 and is stored.
  struct Case {
    const char* reply;
    const char* stored;
  } cases[] = {{R"({"buyed": true})", "true"}, {R"({"errcode": 3, "buyed": false})", "true"},
               {R"({"errcode": 0, "buyed": false})", "false"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    home->checkBuyEnergy();
    ASSERT_EQ(session->sent.back().route, "main.energyHandler.checkFirstBuy");
    // The question has no parameters but is still sent as an empty object.
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{}");
    session->replyLast(rt::JSON::parse(c.reply));
    EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataUserInfo")["firstBuyEnergy"]), c.stored);
  }
  CEngine::enterModule(CModuleMainSceneStarling::NAME);
  EXPECT_TRUE(home->enterParam().isObject());
  // Lets the entered home build its view before it is left again; the frames after the exit let
  // its remaining work settle within this test.
  frames(500);
  CEngine::exitModule(CModuleMainSceneStarling::NAME);
  frames(300);
}

}  // namespace
