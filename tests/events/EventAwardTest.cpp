// The special event completion award: the clip over the screen's picture, the hidden screen, the held
// card-capacity prompt, the callback after the exit, the art library given back, and no GPU half.
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfMovieClip.h"
#include "data/CardCountsCheckService.h"
#include "events/SpecialEvtAwardView.h"
#include "ui/VUXScene.h"

namespace {

class EventAwardTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    const auto art = std::filesystem::path("asset/media/starlingswf/png") / SpecialEvtAwardView::LIBRARY;
    std::filesystem::create_directories(bundle->root() / art);
    std::filesystem::copy(LibraryBundle::builtBundle() / art, bundle->root() / art,
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    RegisteredModules::install<CModuleSpecialEventAward>("CModuleSpecialEventAward");
    // The capacity check's calls are kept by the service's recorder.
    CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleCardCountsCheck"));
  }
  static std::shared_ptr<CModuleSpecialEventAward> award() {
    return RegisteredModules::module<CModuleSpecialEventAward>("CModuleSpecialEventAward");
  }
  // Enters the award with a cb counting into calls (or without one).
  void enterAward(int* calls) {
    rt::Value params = rt::Value::object();
    if (calls) params.set("cb", rt::Value::function([calls](const rt::ValueList&) {
      ++*calls;
      return rt::Value();
    }));
    CEngine::enterModule("CModuleSpecialEventAward", params);
  }
  // n frames of the main loop (the GPU engine's included).
  void frames(int n) {
    for (int i = 0; i < n; ++i) advance(1000.0 / 30 + 0.5);
  }
  static double libraryUses() { return StarlingSwfManager::o()->count(SpecialEvtAwardView::LIBRARY); }
};

TEST_F(EventAwardTest, TheClipPlaysOverTheScreensPictureThenTheCallbackRuns) {
  auto combined = std::make_shared<VFlashStarlingScene>();
  VUXDirector::o()->pushScene(combined);
  advance(10);
  const double usesBefore = libraryUses();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int calls = 0;
    enterAward(&calls);
    advance(50);
    auto view = award()->view();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->mainMC());
    EXPECT_EQ(view->parent(), combined->starlingScene->normalLayer().get());
    EXPECT_EQ(view->numChildren(), 2);  // the picture, then the clip
    EXPECT_FALSE(combined->flashScene->visible());
    EXPECT_EQ(CardCountsCheckService::unreceived().back(), true);
    EXPECT_EQ(libraryUses(), usesBefore + 1);
    EXPECT_EQ(calls, 0);
    frames(30);
    EXPECT_FALSE(award()->isEnter());
    EXPECT_FALSE(award()->view());
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_TRUE(combined->flashScene->visible());
    EXPECT_EQ(CardCountsCheckService::unreceived().back(), false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(libraryUses(), usesBefore);
  }
  // Without a cb the clip plays and ends all the same.
  enterAward(nullptr);
  advance(50);
  frames(30);
  EXPECT_FALSE(award()->isEnter());
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(EventAwardTest, WithoutAGpuHalfTheScreenStaysAndTheCallbackStillRuns) {
  int calls = 0;
  const double usesBefore = libraryUses();
  enterAward(&calls);
  advance(50);
  advance(1);
  EXPECT_FALSE(award()->view());
  EXPECT_TRUE(base->visible());
  EXPECT_FALSE(award()->isEnter());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(CardCountsCheckService::unreceived().back(), false);
  EXPECT_EQ(libraryUses(), usesBefore);
}

}  // namespace
