/*
 * Runs the free-battle lobby through its life: entering sends a request for the battle count, the
 * reply either builds the view or leaves the module, and pushes then update the count until the
 * lobby goes. The open() helper carries out the first half of that path, and every test but the
 * late-reply case builds on it. Replies and pushes with parts left out are fed in to pin when the
 * count is kept, when it is blanked and when the player is told. The buttons are checked for what
 * they start: a match search, the deck overview or the close event.
 */
#include "data/GuideService.h"
#include "kernel/CEventBus.h"
#include "pvp/CModuleBattleDouble.h"
#include "pvp/CModuleHallFree.h"
#include "pvp/HallFreeIntroView.h"
#include "PvpFixture.h"

namespace {
class FreeLobbyTest : public PvpTest {
 protected:
  void SetUp() override {
    PvpTest::SetUp();
    loadHallArt();
  }
  static std::shared_ptr<CModuleHallFree> lobby() { return module<CModuleHallFree>("CModuleHallFree"); }
  // Checks the request and the wait overlay on the way, then answers. A failed ASSERT leaves this
  // helper but not the calling test, so callers check the view again where they need it.
  void open(const rt::Value& reply = rt::JSON::parse(R"({"errcode":0,"num":3,"total":5})")) {
    CEngine::enterModule("CModuleHallFree");
    ASSERT_EQ(session->sent.back().route, CModuleHallFree::ROUTE);
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(session->replyLast(reply));
  }
  static std::string field(const char* name) {
    return lobby()->view()->content()->getChild<fl::TextField>(name)->text();
  }
  static void click(const char* name) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    lobby()->view()->content()->getChild<fl::DisplayObject>(name)->dispatchEvent(e);
  }
};

TEST_F(FreeLobbyTest, ShowsTheCountsOverTheSceneAndFollowsThePush) {
  // The lobby is added to the layer of the scene that is already running. The stack size is noted
  // first, to show that no scene of its own is pushed.
  size_t scenes = VUXDirector::o()->sceneStack().size();
  open();
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  ASSERT_NE(lobby()->view(), nullptr);
  EXPECT_EQ(lobby()->view()->parent(), base->normalLayer().get());
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
  EXPECT_EQ(field("progressText"), "3/5");
  EXPECT_EQ(field("introText"), text("HALL_FREE_RULE"));
  EXPECT_EQ(field("tipText"), text("HALL_FREE_TIP"));
  // In these bodies "times" is absent, a number or null, or the body is no object at all. Such a
  // push is ignored and the old count stays, whereas an object that lacks a number blanks it.
  for (const char* body : {R"({})", R"({"times":0})", R"({"times":null})", R"(7)"}) {
    session->push(HallFreeIntroView::PUSH, rt::JSON::parse(body));
    EXPECT_EQ(field("progressText"), "3/5") << body;
  }
  session->push(HallFreeIntroView::PUSH, rt::JSON::parse(R"({"times":{"num":4,"total":5}})"));
  EXPECT_EQ(field("progressText"), "4/5");

  // Leaving disposes the lobby; its push no longer reaches it.
  auto view = lobby()->view();
  // The local pointer keeps the view alive past the exit. Its text staying at "4/5" then shows
  // that the push handler was detached, rather than that there was nothing left to update.
  CEngine::exitModule("CModuleHallFree");
  EXPECT_EQ(view->parent(), nullptr);
  session->push(HallFreeIntroView::PUSH, rt::JSON::parse(R"({"times":{"num":5,"total":5}})"));
  EXPECT_EQ(view->content()->getChild<fl::TextField>("progressText")->text(), "4/5");
}

// A count reply without its numbers shows no count (never "undefined/undefined"), logged, and the player
// is told; the lobby still stands.
TEST_F(FreeLobbyTest, ACountWithoutNumOrTotalShowsNothingThere) {
  // The numbers are left out, null or unreadable text. The last reply has no error code either and
  // still counts as a success, so the lobby opens.
  for (const char* reply : {R"({"errcode":0})", R"({"errcode":0,"num":3})", R"({"errcode":0,"total":5})",
                            R"({"errcode":0,"num":null,"total":5})", R"({"errcode":0,"num":"x3","total":"x5"})",
                            R"({})"}) {
    SCOPED_TRACE(reply);
    lines.clear();
    open(rt::JSON::parse(reply));
    ASSERT_NE(lobby()->view(), nullptr);
    EXPECT_EQ(field("progressText"), "");
    bool warned = false;
    for (const auto& l : lines)
      warned |= l.find("[WARN] HallFreeIntroView: the battle count has no num or total") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    // Boxes add up across passes. Closing them lets the next pass compare against a list of
    // exactly one.
    closeBoxes();
    CEngine::exitModule("CModuleHallFree");
  }
  // A push without the numbers leaves the field empty too; a whole one fills it.
  open(rt::JSON::parse(R"({"errcode":0,"num":3,"total":5})"));
  // "times" is an object this time, so the push is taken as a count and replaces "3/5" with
  // nothing.
  session->push(HallFreeIntroView::PUSH, rt::JSON::parse(R"({"times":{"num":4}})"));
  EXPECT_EQ(field("progressText"), "");
  session->push(HallFreeIntroView::PUSH, rt::JSON::parse(R"({"times":{"num":4,"total":5}})"));
  EXPECT_EQ(field("progressText"), "4/5");
}

TEST_F(FreeLobbyTest, AFailedCountRequestLeavesAndTells) {
  struct Case {
    const char* reply;
    const char* told;  // the server's text, else the connection-failure text
  } cases[] = {{R"({"errcode":500,"errmsg":"x"})", "x"},
               {R"({"errcode":202})", "连接服务器失败，请检查网络后重试。"}};
  for (const auto& [reply, told] : cases) {
    open(rt::JSON::parse(reply));
    EXPECT_FALSE(entered("CModuleHallFree")) << reply;
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    // The module object outlives its exit, so its view can still be asked for and has to be null.
    EXPECT_EQ(lobby()->view(), nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{told});
    closeBoxes();
  }
  // A reply after leaving builds nothing.
  CEngine::enterModule("CModuleHallFree");
  CEngine::exitModule("CModuleHallFree");
  // Leaving doesn't withdraw the request: the reply is still delivered, and the handler has to
  // notice that the module is gone before it builds a view.
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":0,"num":1,"total":5})")));
  EXPECT_EQ(lobby()->view(), nullptr);
  EXPECT_EQ(base->normalLayer()->numChildren(), 0);
}

TEST_F(FreeLobbyTest, StartSearchesAFreeMatchAndAdvancesTheGuideAtItsSecondStep) {
  open();
  // The stored step goes 0, 1, 2 (advanced by the tap to 3), 3.
  for (int step : {0, 1, 2, 3}) {
    SCOPED_TRACE(step);
    session->sent.clear();
    click("startButton");
    // The stored step is compared after the tap. At steps 0, 1 and 3 the tap leaves it alone, so
    // step + 1 doesn't match; at step 2 the tap moves it to 3 and it does.
    EXPECT_EQ(GuideService::inst()->isGuide("guide_free_fight", step + 1), step == 2);
    ASSERT_EQ(sentTo("hall.hallHandler.joinFreeBattle").size(), 1u);
    EXPECT_EQ(module<CModuleBattleDouble>("CModuleBattleDouble")->type(), 1);
    EXPECT_NE(lobby()->view()->parent(), nullptr);
    // The first two moves are made by the test, because the tap advances the guide at step 2 and
    // nowhere else.
    if (step < 2) GuideService::inst()->updateGuide2("guide_free_fight");
  }
  EXPECT_TRUE(GuideService::inst()->isGuide("guide_free_fight", 3));
  EXPECT_FALSE(GuideService::inst()->isGuide("guide_free_fight", 4));
}

TEST_F(FreeLobbyTest, DeckOpensTheDeckOverviewAndCloseAnnouncesItselfOnce) {
  open();
  click("deckButton");
  EXPECT_EQ(entries("CModuleCardGroup").size(), 1u);
  int closes = 0;
  auto listener = gpu::EventListener([&](gpu::Event&) { ++closes; });
  CEventBus::sharedBus()->addEventListener(HallFreeIntroView::CLOSE_EVENT, listener);
  auto view = lobby()->view();
  click("closeButton");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(view->parent(), nullptr);
  // Closing takes the view away but leaves the module entered, and entering it again must still
  // send a new request.
  EXPECT_TRUE(entered("CModuleHallFree"));
  // The bus is shared and the listener refers to a local counter, so it has to be removed before
  // the test ends.
  CEventBus::sharedBus()->removeEventListener(HallFreeIntroView::CLOSE_EVENT, listener);
  // Entered again: a new request and a new lobby.
  open();
  // The old view is still held, so its address can't have been reused and the pointers really tell
  // two views apart.
  EXPECT_NE(lobby()->view(), view);
  EXPECT_EQ(base->normalLayer()->numChildren(), 1);
}
}  // namespace
