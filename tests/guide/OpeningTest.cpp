// The new player's opening over the packed sample art, on the manual clock, the dialogue module
// recorded: the switches of the tuning table as one table of cases (what plays, the analytics in order,
// the frame rate, the skip button only with the brief), the brief ended by its own end or by skip at
// any time ("guide0" once, one state change), and a movie that cannot be had.
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CModuleBase.h"
#include "kernel/CModuleManager.h"
#include "guide/GuideManager.h"
#include "guide/TextIntroduceView.h"
#include "guide/CModuleFirstGuide.h"

namespace {

class GamingState : public CStateBase {
 public:
  GamingState() : CStateBase("CStateGaming") {}
  int entries = 0;

 protected:
  void onEnter(const rt::Value&) override { ++entries; }
};

class OpeningTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    for (const char* f : {"guide.swf", "mainbg_day.swf"}) bundle->copySample(f);
    if (withMovie) bundle->copySample("gameopening.swf");
    bool loaded = false;
    CClass::loadSwf({"guide.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    for (int i = 0; i < 50 && !loaded; ++i) advance(1000.0 / 30);
    ASSERT_TRUE(loaded);
    auto states = CEngine::sharedEngine()->stateManager();
    states->unregister(rt::Value("CStateGaming"));
    gaming = std::make_shared<GamingState>();
    states->register_(rt::Value(gaming));
    RegisteredModules::install<CModuleFirstGuide>(CModuleFirstGuide::NAME);
    rt::Settings::o().set("storage", bundle->root().string());
    rt::Settings::o().set("platform", "Android");
    UmengameManager::InitializeUmengame("0123456789abcdef01234567", ReportPolicy::SEND_ON_EXIT, "App Store");
    fl::Stage::main()->setFrameRate(30);
  }
  void TearDown() override {
    CEngine::exitModule(CModuleFirstGuide::NAME);
    if (GuideManager::inst()) GuideManager::inst()->stopIntroduce();
    fl::Stage::main()->setFrameRate(30);
    StoryTest::TearDown();
  }
  static void switches(const rt::Value& table) { CEngine::assetManager()->addObject("xdataDic", table); }
  static std::shared_ptr<CModuleFirstGuide> opening() {
    return RegisteredModules::module<CModuleFirstGuide>(CModuleFirstGuide::NAME);
  }
  static std::shared_ptr<DramaStandIn> drama() { return RegisteredModules::module<DramaStandIn>("CModuleDRAMA"); }
  // Frames at the given rate for ms of loop time, noting each frame rate seen.
  void run(double ms) {
    for (double t = 0; t < ms; t += 1000.0 / fl::Stage::main()->frameRate()) {
      advance(1000.0 / fl::Stage::main()->frameRate());
      double rate = fl::Stage::main()->frameRate();
      if (rates.empty() || rates.back() != rate) rates.push_back(rate);
    }
  }
  bool runUntil(const std::function<bool()>& done, double limitMs) {
    for (double t = 0; t < limitMs && !done(); t += 1000.0 / 30) run(1000.0 / 30);
    return done();
  }
  std::vector<std::string> analytics() const {
    std::ifstream in(bundle->root() / "analytics.jsonl");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);)
      if (rt::Value v = rt::JSON::parse(line); v["function"].toString() == "event") events.push_back(v["arguments"][0].toString());
    return events;
  }
  void tapSkip() {
    auto skip = opening()->skipBtn();
    ASSERT_TRUE(skip);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    skip->dispatchEvent(e);
  }
  bool guide0(int step) const { return GuideService::inst()->isGuide("guide0", step); }
  int overGuideReports() const {
    int n = 0;
    for (const auto& p : session->sent)
      if (p.route == "main.guideHandler.overGuide") ++n;
    return n;
  }
  std::shared_ptr<TextIntroduceView> intro() const { return GuideManager::inst()->textIntroduceView(); }

  bool withMovie = true;
  std::shared_ptr<GamingState> gaming;
  std::vector<double> rates;
};

struct SwitchCase {
  const char* name;
  rt::Value table;
  bool fromStart, mascot;
  std::vector<std::string> analytics;
};

class OpeningSwitchTest : public OpeningTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(OpeningSwitchTest, TheSwitchesChooseWhatPlaysBeforeTheBrief) {
  const SwitchCase& c = GetParam();
  switches(c.table);
  CEngine::enterModule(CModuleFirstGuide::NAME);
  run(100);
  auto movie = opening()->openMC();
  if (!c.fromStart && !c.mascot) {
    // Nothing waits on the movie: it went at once and the brief began.
    EXPECT_FALSE(movie);
    ASSERT_TRUE(opening()->skipBtn());
  } else {
    ASSERT_TRUE(movie);
    // The day background's snapshot inside the movie's background clip.
    auto background = movie->getChild<fl::DisplayObjectContainer>("background");
    ASSERT_TRUE(background);
    EXPECT_TRUE(std::dynamic_pointer_cast<fl::Bitmap>(background->getChildAt(background->numChildren() - 1)));
    EXPECT_EQ(movie->parent(), VFlashRootNode::o()->aboveLayer().get());
    if (c.fromStart) {
      EXPECT_LT(movie->currentFrame(), 420);
      EXPECT_EQ(fl::Stage::main()->frameRate(), 45);
    } else {
      EXPECT_EQ(movie->currentFrame(), 480);
    }
  }
  // The mascot's drama over the movie, which stands at 480; no skip button yet.
  if (c.mascot) {
    ASSERT_TRUE(runUntil([] { return !drama()->entries().empty(); }, 20000));
    EXPECT_EQ(drama()->entries()[0].get("dramaID").toString(), "494");
    ASSERT_TRUE(opening()->openMC());
    EXPECT_EQ(opening()->openMC()->currentFrame(), 480);
    EXPECT_FALSE(opening()->skipBtn());
  }
  ASSERT_TRUE(runUntil([] { return opening()->skipBtn() != nullptr; }, 20000));
  EXPECT_FALSE(opening()->openMC());
  if (movie) {
    EXPECT_FALSE(movie->parent());
  }
  if (!c.mascot) {
    EXPECT_TRUE(drama()->entries().empty());
  }
  if (c.fromStart) {
    EXPECT_EQ(rates, (std::vector<double>{45, 30}));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->currentFrame(), c.mascot ? movie->totalFrames() : 480);
  } else {
    EXPECT_TRUE(rates.empty() || rates == std::vector<double>{30});
  }
  EXPECT_EQ(analytics(), c.analytics);
  EXPECT_EQ(opening()->skipBtn()->x(), 439);
  EXPECT_DOUBLE_EQ(opening()->skipBtn()->y(), 480.6);
  tapSkip();
  EXPECT_TRUE(guide0(1));
  EXPECT_EQ(gaming->entries, 1);
  CEngine::exitModule(CModuleFirstGuide::NAME);
  EXPECT_FALSE(opening()->skipBtn());
}

const rt::Value kOff = rt::Value::object({{"comic", false}});

INSTANTIATE_TEST_SUITE_P(
    Switches, OpeningSwitchTest,
    ::testing::Values(
        SwitchCase{"EyeAndPig", rt::Value::object({{"comic", false}, {"eye_open", true}, {"pig_speak", true}}), true, true,
                   {"EVENT_REG_HEROINTRO", "EVENT_REG_PIGSTORY", "EVENT_BEGIN_QIANYAN", "EVENT_TUTORIAL_ANIMATION"}},
        SwitchCase{"EyeOnly", rt::Value::object({{"comic", false}, {"eye_open", 1}, {"pig_speak", false}}), true, false,
                   {"EVENT_REG_HEROINTRO", "EVENT_BEGIN_QIANYAN"}},
        SwitchCase{"PigOnly", rt::Value::object({{"comic", false}, {"pig_speak", true}}), false, true,
                   {"EVENT_REG_PIGSTORY", "EVENT_BEGIN_QIANYAN"}},
        SwitchCase{"Neither", kOff, false, false, {"EVENT_BEGIN_QIANYAN"}},
        SwitchCase{"ComicAbsent", rt::Value::object({{"eye_open", true}, {"pig_speak", true}}), false, false,
                   {"EVENT_BEGIN_QIANYAN"}},
        SwitchCase{"ComicTrue", rt::Value::object({{"comic", true}, {"eye_open", true}, {"pig_speak", true}}), false,
                   false, {"EVENT_BEGIN_QIANYAN"}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The brief ends once: by its own end (the text scrolled, then the pause) or by skip while it scrolls or
// during the pause; the text does not go on after a skip. The case is when skip is tapped, in ms after
// the brief began (negative: never).
class BriefEndTest : public OpeningTest, public ::testing::WithParamInterface<double> {};

TEST_P(BriefEndTest, TheBriefEndsOnceWhetherItRunsOutOrIsSkipped) {
  const double skipAtMs = GetParam();
  ASSERT_FALSE(guide0(1));
  switches(kOff);
  CEngine::enterModule(CModuleFirstGuide::NAME);
  ASSERT_TRUE(runUntil([] { return opening()->skipBtn() != nullptr; }, 2000));
  ASSERT_GT(intro()->introduce()->height(), TextIntroduceView::WINDOW_HEIGHT) << "the brief scrolls";
  if (skipAtMs >= 0) {
    run(skipAtMs);
    EXPECT_EQ(gaming->entries, 0);
    tapSkip();
  }
  run(25000);
  EXPECT_TRUE(guide0(1));
  EXPECT_FALSE(guide0(2));
  EXPECT_EQ(overGuideReports(), 1);
  EXPECT_EQ(gaming->entries, 1);
  EXPECT_FALSE(intro()->visible());
}

INSTANTIATE_TEST_SUITE_P(SkipTimes, BriefEndTest, ::testing::Values(-1.0, 500.0, 8000.0, 17000.0));

class MissingMovieTest : public OpeningTest {
 protected:
  void SetUp() override {
    withMovie = false;
    OpeningTest::SetUp();
  }
};

TEST_F(MissingMovieTest, WithoutTheMovieTheMascotAndTheBriefComeAtOnce) {
  switches(rt::Value::object({{"comic", false}, {"eye_open", true}, {"pig_speak", true}}));
  CEngine::enterModule(CModuleFirstGuide::NAME);
  ASSERT_TRUE(runUntil([] { return !drama()->entries().empty(); }, 2000));
  EXPECT_TRUE(mentions("no opening movie"));
  EXPECT_FALSE(opening()->openMC());
  ASSERT_TRUE(runUntil([] { return opening()->skipBtn() != nullptr; }, 3000));
  EXPECT_EQ(fl::Stage::main()->frameRate(), 30);
  EXPECT_EQ(analytics(), (std::vector<std::string>{"EVENT_REG_PIGSTORY", "EVENT_BEGIN_QIANYAN"}));
}

}  // namespace
