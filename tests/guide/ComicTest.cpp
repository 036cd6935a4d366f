// The opening comic on the packed sample art: pages shown once when loaded and reached (libraries
// answering in the test's order), the auto-advance and the tap after a clip's end, the skip, the
// page sounds on their frames, page 8's typing, a page that does not load, and the module's exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "gpu/AssetManager.h"
#include "gpu/TextField.h"
#include "gpu/Touch.h"
#include "kernel/CSoundManager.h"
#include "rt/Sound.h"
#include "guide/CModuleComic.h"
#include "guide/ComicController.h"
#include "guide/ComicView.h"
#include "ui/VUXNode.h"
#include "ui/VUXScene.h"

namespace {

// Hears every sound started, by the sound object.
struct HeardSounds : rt::AudioSink {
  std::vector<const rt::Sound*> played;
  void start(const rt::SoundChannel& c) override { played.push_back(c.sound().get()); }
  void setVolume(uint64_t, double) override {}
  void stop(uint64_t) override {}
};

// Counts its entries.
class CountingState : public CStateBase {
 public:
  CountingState() : CStateBase("CStateGaming") {}
  int entries = 0;

 protected:
  void onEnter(const rt::Value&) override { ++entries; }
};

}  // namespace

class ComicTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    Swf::init(VUXRootNode::o());
    std::filesystem::path from = LibraryBundle::builtBundle() / "asset" / "media" / "starlingswf";
    std::filesystem::path to = bundle->root() / "asset" / "media" / "starlingswf";
    for (const auto& e : std::filesystem::directory_iterator(from)) {
      if (!std::filesystem::is_directory(e.path() / "comic")) continue;
      std::filesystem::create_directories(to / e.path().filename() / "comic");
      std::filesystem::copy(e.path() / "comic", to / e.path().filename() / "comic",
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    sounds = std::make_shared<HeardSounds>();
    rt::setAudioSink(sounds);
    auto states = CEngine::sharedEngine()->stateManager();
    states->unregister(rt::Value("CStateGaming"));
    gaming = std::make_shared<CountingState>();
    states->register_(rt::Value(gaming));
  }
  void TearDown() override {
    CEngine::exitModule("CModuleComic");
    frames(5);
    ComicController::setLoader(nullptr);
    rt::setAudioSink(nullptr);
    StoryTest::TearDown();
  }

  void frame() { advance(1000.0 / 30 + 0.5); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  bool runUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) frame();
    return done();
  }
  // Page libraries wait for the test: answer(n) loads page n (or, failing, answers without it).
  void holdPages() {
    ComicController::setLoader([this](const std::string& swf, const std::string& shortName,
                                      ComicController::Callback done) { waiting[shortName] = {swf, done}; });
  }
  void answer(int page, bool fail = false) {
    auto it = waiting.find(std::to_string(page));
    ASSERT_NE(it, waiting.end()) << "page " << page << " was not asked for";
    const auto swf = it->second.first;
    const auto done = it->second.second;
    waiting.erase(it);
    if (fail) {
      done();
      return;
    }
    bool arrived = false;
    StarlingSwfManager::o()->loadStarlingSwf(swf, [&arrived, done] { arrived = true, done(); }, 30,
                                             StarlingSwfManager::FORMAT_DEFAULT, std::to_string(page));
    ASSERT_TRUE(runUntil([&] { return arrived; }, 100)) << "page " << page;
  }
  bool asked(int page) const { return waiting.count(std::to_string(page)) != 0; }

  std::shared_ptr<CModuleComic> comic() const { return module<CModuleComic>("CModuleComic"); }
  std::shared_ptr<ComicView> shown() const {
    auto m = comic();
    auto scene = m ? m->scene() : nullptr;
    return scene && scene->numChildren() > 0 ? std::dynamic_pointer_cast<ComicView>(scene->getChildAt(0)) : nullptr;
  }
  int shownPage() const {
    auto v = shown();
    return v ? v->page() : 0;
  }
  // Enters the comic and waits for its skip overlay; page 1 is asked for then.
  void enter(const rt::Value& params = nullptr) {
    CEngine::enterModule("CModuleComic", params);
    ASSERT_TRUE(runUntil([this] { return comic()->comicController() != nullptr; }, 100));
  }
  // Runs until the shown page's clip has ended (the page waits for a tap or its timer).
  void runToClipEnd() { ASSERT_TRUE(runUntil([this] { return shown() && shown()->waiting(); }, 400)); }
  // A tap (began, ended) at a point of the GPU stage.
  void tap(double x, double y) {
    auto* hit = starling->stage()->hitTest({x, y}, true);
    if (!hit) return;
    auto target = hit->self();
    for (auto phase : {gpu::Touch::BEGAN, gpu::Touch::ENDED}) {
      gpu::Touch t;
      t.phase = phase, t.globalX = x, t.globalY = y;
      t.target = target;
      gpu::TouchEvent e({t});
      target->dispatchEvent(e);
    }
  }
  const rt::Sound* soundOf(int page, const std::string& name) const {
    auto swf = StarlingSwfManager::o()->getSwf(std::to_string(page));
    return swf ? swf->assets()->getSound(name).get() : nullptr;
  }
  size_t heard(const rt::Sound* s) const { return std::count(sounds->played.begin(), sounds->played.end(), s); }
  bool guide0() const { return GuideService::inst()->isGuide("guide0", 1); }

  std::map<std::string, std::pair<std::string, ComicController::Callback>> waiting;
  std::shared_ptr<HeardSounds> sounds;
  std::shared_ptr<CountingState> gaming;
};

TEST_F(ComicTest, APageShowsOnceWhenLoadedAndReachedAndAdvancesAfterItsTimerAndFade) {
  holdPages();
  enter();
  ASSERT_TRUE(asked(1));
  EXPECT_FALSE(comic()->scene()) << "the scene comes with page 1";
  answer(1);
  ASSERT_EQ(shownPage(), 1);
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(comic()->scene()));
  EXPECT_FALSE(asked(2)) << "the next page is asked for at the clip's end";
  // A tap before the clip's end does nothing.
  frames(3);
  tap(480, 320);
  frames(2);
  EXPECT_EQ(shownPage(), 1);
  runToClipEnd();
  ASSERT_TRUE(asked(2));
  // Page 2 is reached (timer, then the 1 s fade) before its library arrives: the scene stays empty.
  advance(4900);
  EXPECT_EQ(shownPage(), 1);
  advance(200);
  frames(35);
  EXPECT_EQ(comic()->comicController()->currentPage(), 2);
  EXPECT_EQ(shownPage(), 0);
  answer(2);
  EXPECT_EQ(shownPage(), 2);
  // After its clip's end a tap ends page 2 at once (then the fade); a second one changes nothing.
  runToClipEnd();
  tap(480, 320);
  tap(480, 320);
  frames(35);
  EXPECT_EQ(comic()->comicController()->currentPage(), 3);
  EXPECT_FALSE(asked(4));
  // Page 3 loaded before it is reached shows on arrival at it.
  answer(3);
  EXPECT_EQ(shownPage(), 3);
}

TEST_F(ComicTest, SkipOnPage3RecordsGuide0OnceChangesStateOnceAndNeverLoadsPage4) {
  holdPages();
  enter();
  answer(1);
  runToClipEnd();
  tap(480, 320);
  answer(2);
  frames(35);
  runToClipEnd();
  tap(480, 320);
  answer(3);
  frames(35);
  ASSERT_EQ(shownPage(), 3);
  frames(10);
  session->sent.clear();
  // "spr_hud" on page 3: the skip button at the bottom right.
  tap(860, 600);
  tap(860, 600);
  frames(40);
  EXPECT_TRUE(guide0());
  EXPECT_EQ(sentCount("main.guideHandler.overGuide"), 1u);
  EXPECT_EQ(gaming->entries, 1);
  EXPECT_FALSE(asked(4));
  EXPECT_EQ(shownPage(), 0);
}

TEST_F(ComicTest, Page3PlaysItsSoundsOnTheirFrames) {
  holdPages();
  enter();
  answer(1);
  runToClipEnd();
  tap(480, 320);
  answer(2);
  frames(35);
  runToClipEnd();
  tap(480, 320);
  frames(35);
  sounds->played.clear();
  answer(3);
  ASSERT_EQ(shownPage(), 3);
  auto clip = shown()->content();
  // The frame-1 sound plays at the build, the frame-9 one once the clip shows frame index 8.
  const rt::Sound* first = soundOf(3, "3shanchulai1");
  ASSERT_TRUE(first);
  EXPECT_EQ(heard(first), 1u);
  struct Case {
    const char* sound;
    int frame;
    size_t times;
  };
  // Half frames, so that no step runs two engine frames.
  auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 800 && !done(); ++i) advance(1000.0 / 60);
    return done();
  };
  for (const Case& c : {Case{"3shanchulai1", 9, 2}, Case{"3da1", 27, 1}, Case{"3jitui", 70, 1},
                        Case{"3da3", 89, 2}, Case{"3huairen", 142, 1}}) {
    const rt::Sound* s = soundOf(3, c.sound);
    ASSERT_TRUE(until([&] { return clip->currentFrame() >= c.frame - 2; })) << c.sound;
    EXPECT_EQ(heard(s), c.times - 1) << c.sound << " before frame " << c.frame;
    ASSERT_TRUE(until([&] { return clip->currentFrame() >= c.frame - 1; })) << c.sound;
    EXPECT_EQ(heard(s), c.times) << c.sound << " at frame " << c.frame;
  }
}

TEST_F(ComicTest, FailedPagesCountAsPlayedAndAllFailingEndTheComicAsASkip) {
  holdPages();
  enter();
  answer(1, true);
  // Page 1 failed: the scene is pushed and page 2 asked for at once.
  EXPECT_TRUE(comic()->scene());
  EXPECT_EQ(shownPage(), 0);
  for (int page = 2; page <= 8; ++page) {
    frames(2);
    ASSERT_TRUE(asked(page)) << page;
    answer(page, true);
  }
  frames(5);
  EXPECT_TRUE(logged("ComicController: page 8 has no art; it counts as played"));
  EXPECT_TRUE(guide0());
  EXPECT_EQ(gaming->entries, 1);
}

TEST_F(ComicTest, Page8TypesTwoFramesACharacterThenPlaysItsClip) {
  holdPages();
  enter();
  for (int page = 1; page <= 7; ++page) {
    answer(page, true);
    frames(2);
  }
  answer(8);
  ASSERT_EQ(shownPage(), 8);
  auto clip = shown()->content();
  auto info = clip->getTextField("infoText");
  ASSERT_TRUE(info);
  // The whole text is the art's; the field starts empty and the clip stands.
  EXPECT_EQ(info->text(), "");
  const rt::Sound* nine = soundOf(8, "9");
  EXPECT_EQ(heard(nine), 1u);
  auto length = [&info] {
    size_t n = 0;
    for (unsigned char c : info->text()) n += (c & 0xC0) != 0x80;
    return n;
  };
  // Frame by frame of the view: floor(count x 0.5) characters, the clip from the frame the text is
  // whole, the sound "9" again at the 87th.
  auto view = shown();
  int playedAt = 0;
  std::vector<std::pair<int, size_t>> samples;
  while (view->typedFrames() < ComicView::SOUND_FRAME_PAGE8) {
    frame();
    const int count = view->typedFrames();
    samples.emplace_back(count, length());
    if (clip->isPlay() && !playedAt) playedAt = count;
    EXPECT_EQ(heard(nine), count >= ComicView::SOUND_FRAME_PAGE8 ? 2u : 1u) << count;
  }
  const size_t whole = length();
  EXPECT_GT(whole, 10u);
  for (auto [count, shownLength] : samples) EXPECT_EQ(shownLength, std::min<size_t>(count / 2, whole)) << count;
  EXPECT_EQ(playedAt, static_cast<int>(whole * 2));
  EXPECT_EQ(heard(nine), 2u);
}

TEST_F(ComicTest, ExitPopsItsSceneThenCallsBackThenTheMusicReturns) {
  holdPages();
  std::vector<std::string> order;
  std::string bgmAtCallback = "unset";
  auto cb = rt::Value::function([&](const rt::ValueList&) {
    order.push_back(VUXDirector::o()->runningScene() == std::static_pointer_cast<IScene>(base) ? "popped" : "not");
    bgmAtCallback = CSoundManager::getInstance()->currentBgmName();
    return rt::Value();
  });
  enter(rt::Value::object({{"callback", cb}}));
  answer(1);
  ASSERT_EQ(shownPage(), 1);
  CEngine::exitModule("CModuleComic");
  frames(20);
  EXPECT_EQ(order, (std::vector<std::string>{"popped"}));
  EXPECT_EQ(bgmAtCallback, "") << "the background music comes after the callback";
  EXPECT_NE(CSoundManager::getInstance()->currentBgmName(), "");
  EXPECT_FALSE(StarlingSwfManager::o()->registered("skip"));
  EXPECT_FALSE(StarlingSwfManager::o()->registered("1"));
  // An exit while "comic/skip" still loads pushes nothing, later or now.
  CEngine::enterModule("CModuleComic");
  CEngine::exitModule("CModuleComic");
  frames(20);
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
  EXPECT_FALSE(comic()->comicController());
  EXPECT_EQ(order.size(), 1u);
}

// The whole comic on the packed libraries, untouched: every page in turn, then "guide0" and the game.
TEST_F(ComicTest, TheWholeComicRunsByItself) {
  enter();
  std::vector<int> seen;
  ASSERT_TRUE(runUntil(
      [&] {
        int p = shownPage();
        if (p && (seen.empty() || seen.back() != p)) seen.push_back(p);
        return gaming->entries > 0;
      },
      4000));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(guide0());
  EXPECT_EQ(gaming->entries, 1);
}
