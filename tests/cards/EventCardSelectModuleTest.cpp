// The event card chooser's module: its loads, when its scene shows, what it hands back and to whom.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EventCardSelectFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CModuleManager.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "select/CModuleEventCardSelect.h"
#include "select/CardEventSelectView.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RegisteredModules.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

// Runs the registered module through CEngine against a scripted server session. A test enters the
// module, answers its card request, runs frames until the loads end, then compares the scene stack
// and the callback results with what they were before. The clock moves only when a test runs
// frames, so anything deferred needs them before it can be checked.
class EventCardSelectModuleTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    session = connectScriptedSession();
    loadEventCardTables();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    Swf::init(VUXRootNode::o());
    // A plain scene lies under the chooser, so a test can tell that leaving it brings back exactly
    // this scene.
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base, nullptr, false);
    for (int i = 0; i < 3; ++i) frame();
  }
  void TearDown() override {
    // LoadsOfALeftOrEarlierEntryBuildNothing ends with the chooser still up. It is left first and
    // given frames to go, so that its art library is disposed only after the views that draw from
    // it.
    if (module()->isEnter()) CEngine::exitModule(CModuleEventCardSelect::NAME);
    for (int i = 0; i < 3; ++i) frame();
    StarlingSwfManager::o()->disposeStarlingSwf(CModuleEventCardSelect::ART_LIBRARY, true);
    forgetLoadedLibraries();
    // The card table and texts were set by loadEventCardTables for these tests alone; dropping
    // both singletons' data keeps them out of later suites.
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    GpuEngineTest::TearDown();
  }
  static std::shared_ptr<CModuleEventCardSelect> module() {
    return RegisteredModules::module<CModuleEventCardSelect>(CModuleEventCardSelect::NAME);
  }
  static bool overlayUp() {
    // The loading overlay is a module of its own; the tests take its being entered as the sign
    // that loads are still out.
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }
  // Answers the latest card request, then lets the loads finish.
  void answerCards(const rt::Value& reply) {
    // A failed assertion here returns only from this helper, and the calling test goes on.
    auto sent = requestsTo(*session, CModuleEventCardSelect::CARDS_ROUTE);
    ASSERT_FALSE(sent.empty());
    session->reply(sent.back().id, reply);
    // The wait is capped at 100 frames, so a load that never ends shows up as a failed check
    // instead of a hang. The frame after it gives work queued by the last load its turn.
    for (int i = 0; i < 100 && overlayUp(); ++i) frame();
    frame();
  }
  static rt::Value cardsReply() {
    return rt::Value::object({{"cardcap", 200}, {"allcards", sampleOwnedCards()}});
  }
  static std::shared_ptr<VFlashStarlingScene> running() {
    // Null while the base scene runs, since that is a VFlashLayerScene; a non-null result
    // therefore means the chooser's scene is showing.
    return std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  }
  // An af that keeps its results and the scene running when it ran.
  struct After {
    // Both results sit behind shared pointers that the callback copies, so a callback the module
    // still holds stays valid after its After has gone out of scope.
    std::shared_ptr<std::vector<rt::Value>> results = std::make_shared<std::vector<rt::Value>>();
    std::shared_ptr<std::shared_ptr<IScene>> runningThen = std::make_shared<std::shared_ptr<IScene>>();
    rt::Value fn() const {
      auto r = results;
      auto g = runningThen;
      return rt::Value::function([r, g](const rt::ValueList& args) {
        // A call without arguments is still recorded, as an empty value, so the size of the list
        // counts the calls.
        r->push_back(args.empty() ? rt::Value() : args[0]);
        *g = VUXDirector::o()->runningScene();
        return rt::Value();
      });
    }
  };

  std::shared_ptr<FakeSessionClient> session;
  std::shared_ptr<VFlashLayerScene> base;
};

TEST_F(EventCardSelectModuleTest, TheSceneShowsAfterTheLoadsOrOnlyWhenTheBeforeCallbackContinues) {
  for (bool withBf : {false, true}) {
    SCOPED_TRACE(withBf ? "with bf" : "without bf");
    // Measured anew in each pass, so the second pass starts from whatever the first one left on
    // the stack.
    const size_t depth = VUXDirector::o()->sceneStack().size();
    // Receives the continue function that the module passes to bf as its first argument.
    auto next = std::make_shared<rt::Value>();
    rt::Value params = rt::Value::object({{"adv", withBf ? "火焰伤害加成" : ""}});
    if (withBf)
      params.set("bf", rt::Value::function([next](const rt::ValueList& args) {
                   *next = args.empty() ? rt::Value() : args[0];
                   return rt::Value();
                 }));
    CEngine::enterModule(CModuleEventCardSelect::NAME, params);
    // Checked before any frame runs: the overlay must be up as soon as the module is entered.
    EXPECT_TRUE(overlayUp());
    EXPECT_EQ(rt::JSON::stringify(requestsTo(*session, CModuleEventCardSelect::CARDS_ROUTE).back().msg),
              "{}");
    answerCards(cardsReply());
    EXPECT_FALSE(overlayUp());
    // With bf the loads are over and the overlay is gone, yet no scene may show until the continue
    // function is called.
    if (withBf) {
      EXPECT_EQ(running(), nullptr);
      ASSERT_TRUE(next->isFunction());
      next->call();
      for (int i = 0; i < 3; ++i) frame();
      next->call();  // a second call shows nothing more
      for (int i = 0; i < 3; ++i) frame();
    }
    auto scene = running();
    ASSERT_TRUE(scene);
    // One scene more than before; in the bf pass this also proves that the second continue call
    // pushed nothing.
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
    auto view = module()->view();
    ASSERT_TRUE(view);
    // The chooser has two views, one on the display list and one on the GPU layer, each in the
    // matching half of the same scene.
    EXPECT_EQ(view->parent(), scene->flashScene->normalLayer().get());
    EXPECT_EQ(module()->viewStarling()->parent(), scene->starlingScene->normalLayer().get());
    // Five records were sent, but card 99999 is not in the card table, which leaves four.
    EXPECT_EQ(view->dataProvider().size(), 4u);
    EXPECT_EQ(view->advTxt()->visible(), withBf);
    CEngine::exitModule(CModuleEventCardSelect::NAME, rt::Value::object({{"noSelect", true}}));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
  }
}

// The message boxes open on the display list's top layers, by their text.
static std::vector<std::string> openBoxes() {
  // A box that is closed but still on its layer is skipped, as is one whose content is not there
  // yet, so only messages the player can read are returned.
  std::vector<std::string> out;
  for (auto layer : {VFlashRootNode::o()->aboveLayer(), VFlashRootNode::o()->topLayer()})
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i));
          m && !m->closed() && m->content())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
  return out;
}

// The errcode key marks a failure by being there, not by its value: the first case has errcode 0
// and a valid empty list and must still fail.
TEST_F(EventCardSelectModuleTest, AnErrcodeKeyShowsNothingCallsNothingTellsAndTheNextEntryStartsOver) {
  struct Case {
    const char* failure;
    const char* told;  // the server's text, else the connection-failure text
  } cases[] = {
      {R"({"errcode":0,"allcards":[]})", "未知错误"},
      {R"({"errcode":1,"errmsg":"x"})", "x"},
      // A success without its list of cards is a failure too.
      {"{}", "未知错误"},
      {R"({"cardcap":"x200","allcards":7})", "未知错误"},
  };
  bool boxArt = false;
  // Loaded up front so that a box opened by a failure has its text field at once.
  CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { boxArt = true; });
  for (int i = 0; i < 100 && !boxArt; ++i) frame();
  ASSERT_TRUE(boxArt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    const size_t depth = VUXDirector::o()->sceneStack().size();
    After after;
    CEngine::enterModule(CModuleEventCardSelect::NAME, rt::Value::object({{"af", after.fn()}}));
    answerCards(rt::JSON::parse(c.failure));
    EXPECT_FALSE(overlayUp());
    // Nothing to choose from: the chooser is left (no dead end), and the player told.
    EXPECT_FALSE(module()->isEnter());
    // Comparing the whole list also proves that exactly one box opened.
    EXPECT_EQ(openBoxes(), std::vector<std::string>{c.told});
    // The boxes are taken off by hand, or the next case would count them as its own.
    for (auto layer : {VFlashRootNode::o()->aboveLayer(), VFlashRootNode::o()->topLayer()})
      while (layer->numChildren()) layer->removeChildAt(0);
    EXPECT_EQ(module()->view(), nullptr);
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
    EXPECT_TRUE(after.results->empty());
    // Entered again: the screen shows once.
    CEngine::enterModule(CModuleEventCardSelect::NAME, rt::Value::object({{"af", after.fn()}}));
    answerCards(cardsReply());
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
    CEngine::exitModule(CModuleEventCardSelect::NAME, rt::Value::object({{"noSelect", true}}));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    // Both entries share one results list, so a single result means the failed entry never called
    // af and the second did so once.
    EXPECT_EQ(after.results->size(), 1u);
  }
}

TEST_F(EventCardSelectModuleTest, LoadsOfALeftOrEarlierEntryBuildNothing) {
  const size_t depth = VUXDirector::o()->sceneStack().size();
  After after;
  CEngine::enterModule(CModuleEventCardSelect::NAME, rt::Value::object({{"af", after.fn()}}));
  CEngine::exitModule(CModuleEventCardSelect::NAME);
  // The reply comes after the module was left, so it must neither build a view nor call af.
  answerCards(cardsReply());
  EXPECT_EQ(module()->view(), nullptr);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
  EXPECT_TRUE(after.results->empty());
  // Entered again while the first entry's loads are out: only the second entry's cards build the screen.
  CEngine::enterModule(CModuleEventCardSelect::NAME);
  CEngine::enterModule(CModuleEventCardSelect::NAME);
  const auto sent = requestsTo(*session, CModuleEventCardSelect::CARDS_ROUTE);
  ASSERT_GE(sent.size(), 2u);
  // The last request but one belongs to the first of the two entries; its reply is stale even
  // though the module is entered.
  session->reply(sent[sent.size() - 2].id, cardsReply());
  // A fixed number of frames, because the overlay may rightly stay up for the second entry's
  // unanswered request.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
  answerCards(cardsReply());
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
}

TEST_F(EventCardSelectModuleTest, StartAndCloseHandTheirResultToAfOnceTheSceneIsGone) {
  struct Case {
    const char* what;
    bool choose;
    const char* expected;
  } cases[] = {{"close", false, R"({"noSelect":true})"},
               {"start", true, R"({"cardorderid":3,"cardid":7003})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    After after;
    CEngine::enterModule(CModuleEventCardSelect::NAME, rt::Value::object({{"af", after.fn()}}));
    answerCards(cardsReply());
    auto view = module()->view();
    ASSERT_TRUE(view);
    if (c.choose) {
      // Calls the row's onSelect directly with true, which makes the choice without flipping the
      // row's own mark.
      for (const auto& e : view->dataProvider().items())
        if (e.as<Card>()->get("cardorderid").toNumber() == 3) e.as<Card>()->get("onSelect").call({true, e});
      view->_onStartBtnClick();
    } else {
      view->_onCloseBtnClick();
    }
    // af waits for the scene to go, which takes frames, so its result is not looked for straight
    // after the click.
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(after.results->size(), 1u);
    EXPECT_EQ(rt::JSON::stringify((*after.results)[0]), c.expected);
    // The running scene was noted inside af itself, so this proves the chooser's scene had already
    // gone when af was called, not merely by the end of the test.
    EXPECT_EQ(*after.runningThen, std::static_pointer_cast<IScene>(base));
    EXPECT_EQ(module()->view(), nullptr);
    EXPECT_FALSE(module()->isEnter());
    // The module keeps the same parameters it handed to af.
    EXPECT_EQ(rt::JSON::stringify(module()->exitParam()), c.expected);
  }
}

}  // namespace
