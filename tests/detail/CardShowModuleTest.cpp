/*
 * Tests how the card detail module is entered and left, apart from what the screen draws. The
 * entry value is either a card itself or an object holding a card and flags; the tests then check
 * where the screen is attached, what the exit announces on the event bus and when a card's
 * callback runs. The screen depends on loaded art, so some tests also leave before it exists.
 */
#include <gtest/gtest.h>

#include "DetailFixture.h"
#include "gpu/Event.h"
#include "ui/VUXScene.h"

namespace {
// Counts the bus's card-detail exit events while alive.
struct ExitCounter {
  // The listener captures the shared count and not this object. The count must be declared before
  // the listener, whose initializer copies it.
  ExitCounter() { CEventBus::sharedBus()->addEventListener(CModuleCardShow::EXIT_MODULE, listener); }
  ~ExitCounter() { CEventBus::sharedBus()->removeEventListener(CModuleCardShow::EXIT_MODULE, listener); }
  std::shared_ptr<int> count = std::make_shared<int>(0);
  gpu::EventListener listener = [c = count](gpu::Event&) { ++*c; };
};
}  // namespace

TEST_F(DetailTest, ABareCardShowsOverTheSceneWithEveryFlagOff) {
  ExitCounter exits;
  // The card is passed bare, without the object form, so no flag is given and there is neither a
  // fade nor an extra button.
  CEngine::enterModule("CModuleCardShow", value(card(10021)));
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->parent(), base->aboveLayer().get());
  EXPECT_EQ(view()->cardInfo()->get("cardid").toInt(), 10021);
  EXPECT_FALSE(shown("skipBtn"));
  EXPECT_FALSE(shown("upgradeBtn"));
  EXPECT_FALSE(shown("awakenBtn"));
  EXPECT_EQ(view()->contentMovieClip()->alpha(), 1);
  EXPECT_EQ(view()->tween(), nullptr);
  CEngine::exitModule("CModuleCardShow");
  EXPECT_EQ(*exits.count, 1);
}

TEST_F(DetailTest, TheObjectFormSetsItsFlagsAndLeavingDetachesTheScreenAndTellsTheBus) {
  ExitCounter exits;
  auto c = card(10021);
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", value(c)}, {"inShop", true}}));
  auto screen = view();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(shown("skipBtn"));
  EXPECT_FALSE(screen->tweenEnable());
  // A second entry while shown reuses the screen.
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", value(card(10041))}, {"tweenEnable", true}}));
  EXPECT_EQ(view(), screen);
  // The flags are set anew by each entry: inShop from the first one must not linger.
  EXPECT_FALSE(shown("skipBtn"));
  // With tweenEnable the content starts at alpha 0.5 and ends at 0.95, after which the screen lets
  // go of the tween.
  EXPECT_EQ(screen->contentMovieClip()->alpha(), 0.5);
  advance(1200);
  EXPECT_NEAR(screen->contentMovieClip()->alpha(), 0.95, 1e-9);
  EXPECT_EQ(screen->tween(), nullptr);
  CEngine::exitModule("CModuleCardShow");
  // Two entries but one exit, so the bus hears of it once.
  EXPECT_EQ(*exits.count, 1);
  EXPECT_EQ(screen->parent(), nullptr);
  EXPECT_EQ(view(), nullptr);
  EXPECT_EQ(module()->cardInfo(), nullptr);
}

TEST_F(DetailTest, ACardsCallbackRunsOnceAfterTheExitAndLeavesTheCard) {
  int calls = 0;
  auto c = card(10021);
  c->set("callback", rt::Value::function([&](const rt::ValueList&) {
           ++calls;
           return rt::Value();
         }));
  CEngine::enterModule("CModuleCardShow", value(c));
  // The entry takes the callback off the card, so showing the same card again cannot run it twice.
  EXPECT_FALSE(c->has("callback"));
  CEngine::exitModule("CModuleCardShow");
  EXPECT_EQ(calls, 1);
  // A later entry in object form has no callback of its own: the old one does not run again.
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", value(card(10041))}}));
  CEngine::exitModule("CModuleCardShow");
  EXPECT_EQ(calls, 1);
}

TEST_F(DetailTest, LeavingBeforeTheArtArrivesSendsNoEventRunsTheCallbackAndBuildsNothingLater) {
  // Makes the entry wait for its art, which leaves a gap in which the module is entered but has no
  // screen.
  forgetLoadedLibraries();
  ExitCounter exits;
  int calls = 0;
  auto c = card(10021);
  c->set("callback", rt::Value::function([&](const rt::ValueList&) {
           ++calls;
           return rt::Value();
         }));
  CEngine::enterModule("CModuleCardShow", value(c));
  EXPECT_EQ(view(), nullptr);
  CEngine::exitModule("CModuleCardShow");
  // The exit event depends on a screen having been shown, the callback only on the entry.
  EXPECT_EQ(*exits.count, 0);
  EXPECT_EQ(calls, 1);
  advance(50);  // the art arrives
  // The finished load must notice that the module was left in the meantime.
  EXPECT_EQ(view(), nullptr);
  EXPECT_EQ(base->aboveLayer()->numChildren(), 0);
}

TEST_F(DetailTest, AnEntryWithoutACardIsLoggedAndShowsNothing) {
  // Covers a missing value and an object that has flags but no card; over both entries each of the
  // two log texts must appear.
  for (const rt::Value& params : {rt::Value(nullptr), rt::Value::object({{"inShop", true}})}) {
    CEngine::enterModule("CModuleCardShow", params);
    EXPECT_EQ(view(), nullptr);
    CEngine::exitModule("CModuleCardShow");
  }
  EXPECT_TRUE(loggedWith("without a card"));
  EXPECT_TRUE(loggedWith("carries no card"));
}

TEST_F(DetailTest, TheScreenGoesOnTheAboveLayerOfALayerOrCombinedSceneAndNowhereOverAGpuScene) {
  auto combined = std::make_shared<VFlashStarlingScene>();
  VUXDirector::o()->pushScene(combined);
  CEngine::enterModule("CModuleCardShow", value(card(10021)));
  ASSERT_NE(view(), nullptr);
  // A combined scene is made of parts, and the screen belongs on the above layer of its flash
  // part.
  EXPECT_EQ(view()->parent(), combined->flashScene->aboveLayer().get());
  CEngine::exitModule("CModuleCardShow");

  VUXDirector::o()->pushScene(std::make_shared<VUXLayerScene>());
  frame();
  CEngine::enterModule("CModuleCardShow", value(card(10021)));
  ASSERT_NE(view(), nullptr);
  // Over this scene the screen object exists but is neither attached nor initialized, and the log
  // tells why.
  EXPECT_EQ(view()->parent(), nullptr);
  EXPECT_FALSE(view()->isInitialized());
  EXPECT_TRUE(loggedWith("has no display-list layer"));
}
