// The kestrove program run headless end to end, in a storage folder of its own: start-up to the logo
// state, the first-launch event over two runs, the viewport on a large screen, the back key's question
// (on screen), deactivate and activate, and the timed steps of the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fl/Bitmap.h"

namespace {

namespace fs = std::filesystem;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KESTROVE_BIN");
    program = bin && *bin ? bin : KESTROVE_BIN;
    dir = fs::temp_directory_path() / ("kestrove_run_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "storage");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program headless on the packed bundle; answers its exit code. env goes before the program.
  int run(const std::string& args, const std::string& env = "", const std::string& mode = "--headless") {
    std::string command = env + " '" + program + "' " + mode + " --bundle '" +
                          std::getenv("KESTROVE_BUNDLE_DIR") + "' --storage '" + (dir / "storage").string() +
                          "' " + args + " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() +
                          "'";
    int status = std::system(command.c_str());
    out = read(dir / "out");
    err = read(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Whether the texts appear in the output in this order.
  ::testing::AssertionResult inOrder(const std::vector<std::string>& texts) const {
    size_t from = 0;
    for (const auto& t : texts) {
      size_t at = out.find(t, from);
      if (at == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << t << "\" not in order in\n" << out;
      from = at + t.size();
    }
    return ::testing::AssertionSuccess();
  }
  int occurrences(const std::string& text, const std::string& in) const {
    int n = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + text.size())) ++n;
    return n;
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  std::string program;
  fs::path dir;
  std::string out, err;
};

TEST_F(RunTest, StartsStepByStepAndStopsAtTheLogoState) {
  ASSERT_EQ(run("--platform Android --run-for 500"), 0) << err;
  EXPECT_TRUE(
      inOrder({"Kestrove: uncaught-error reporter attached", "Kestrove: analytics started",
               "Kestrove: engine made: 7 states, 20 data modules, 91 modules", "start: root sprite stored",
               "start: viewport 0,0 960x640 in screen 960x640", "start: GPU engine started",
               "进入模块 CModuleVUXPic", "Kestrove: first-launch event checked",
               "rootCreated: GPU root stored", "进入模块失败，该模块不存在:CModuleIAP",
               "进入模块 CModuleMemWarn", "start: art-library components comp_gauge, comp_trifan",
               "进入模块 CStateLogo", "进入模块 CModuleLogo", "first frame composed", "kestrove stopped"}));
  // Up to the logo state nothing fails (past it, the run has no server and the sample lacks content).
  EXPECT_GT(out.find("[ERROR]"), out.find("进入模块 CModuleLogo")) << out;
}

TEST_F(RunTest, TheFirstLaunchEventIsSentOnceOverTwoRuns) {
  ASSERT_EQ(run("--run-for 100"), 0) << err;
  ASSERT_EQ(run("--run-for 100"), 0) << err;
  std::string analytics = read(dir / "storage" / "analytics.jsonl");
  EXPECT_EQ(occurrences("\"initUmengame\"", analytics), 2) << analytics;
  EXPECT_EQ(occurrences("EVENT_BEGIN_OPEN", analytics), 1) << analytics;
}

TEST_F(RunTest, ALargeScreenGetsAWholePixelViewport) {
  ASSERT_EQ(run("--screen 2048x1536 --run-for 20000 --screenshot on:CModuleLoadingAndUpdate:" +
                path("shot.png") + " --at on:CModuleLoadingAndUpdate:close"),
            0)
      << err;
  EXPECT_TRUE(inOrder({"start: viewport 64,128 1920x1280 in screen 2048x1536", "start: scale factor 2"}));
  auto shot = fl::BitmapData::loadPng(path("shot.png"));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 2048);
  EXPECT_EQ(shot->height(), 1536);
  // The letterbox is black; inside the viewport the stage shows.
  EXPECT_EQ(shot->getPixel(10, 10), 0x000000u);
  EXPECT_EQ(shot->getPixel(1024, 60), 0x000000u);
  EXPECT_NE(shot->getPixel(1024, 768), 0x000000u);
}

TEST_F(RunTest, TheBackKeyAsksOnTopAgainDoesNothingCancelReArmsConfirmExits) {
  // Once the login screen is up nothing else changes the stage under the question.
  int code = run("--run-for 8000 --screenshot on:loginInByMobileButton:" + path("before.png") +
                 " --at 3200:back --screenshot 3500:" + path("asked.png") +
                 " --at 3550:back --at 3600:tap:cancelBtn --screenshot 3700:" + path("cancelled.png") +
                 " --at 3800:back --at 4000:tap:confirmBtn");
  ASSERT_EQ(code, 0) << err;
  EXPECT_TRUE(inOrder({"run: back", "back key: asking whether to exit", "run: back", "run: tap:cancelBtn",
                       "exit cancelled", "run: back", "back key: asking whether to exit", "exit confirmed",
                       "退出模块 CModuleSound", "kestrove stopped"}));
  EXPECT_EQ(occurrences("back key: asking whether to exit", out), 2) << out;
  EXPECT_TRUE(fs::exists(dir / "storage" / "data_KDataEventLog"));
  auto before = fl::BitmapData::loadPng(path("before.png"));
  auto asked = fl::BitmapData::loadPng(path("asked.png"));
  auto cancelled = fl::BitmapData::loadPng(path("cancelled.png"));
  ASSERT_TRUE(before && asked && cancelled);
  // The question's panel in the middle, the shade over the rest; gone again after cancel.
  EXPECT_NE(asked->getPixel(480, 300), before->getPixel(480, 300));
  EXPECT_NE(asked->getPixel(50, 50), before->getPixel(50, 50));
  EXPECT_EQ(cancelled->getPixel(480, 300), before->getPixel(480, 300));
  EXPECT_EQ(cancelled->getPixel(50, 50), before->getPixel(50, 50));
}

TEST_F(RunTest, DeactivateBeforeTheGpuRootFlushesAndAnnounces) {
  ASSERT_EQ(run("--platform Android --run-for 300 --at 0:deactivate"), 0) << err;
  EXPECT_TRUE(inOrder({"Kestrove: first-launch event checked", "run: deactivate",
                       "deactivate: GPU engine stopped, store flushed, KDeactivate sent, sound paused",
                       "rootCreated: GPU root stored", "进入模块 CModuleLogo"}));
  EXPECT_TRUE(fs::exists(dir / "storage" / "data_KDataEventLog"));
  EXPECT_EQ(occurrences("\"onPause\"", read(dir / "storage" / "analytics.jsonl")), 1);
}

TEST_F(RunTest, DeactivateThenActivate) {
  ASSERT_EQ(run("--platform Android --run-for 600 --at 200:deactivate --at 400:activate"), 0) << err;
  EXPECT_TRUE(inOrder({"first frame composed", "run: deactivate", "deactivate: GPU engine stopped",
                       "run: activate", "activate: sound resumed, GPU engine restarted, KActivate sent"}));
  std::string analytics = read(dir / "storage" / "analytics.jsonl");
  EXPECT_LT(analytics.find("\"onPause\""), analytics.find("\"onResume\"")) << analytics;
}

TEST_F(RunTest, CloseEndsTheRunAsAConfirmedExitWithoutTheQuestion) {
  ASSERT_EQ(run("--run-for 5000 --at 200:close"), 0) << err;
  EXPECT_TRUE(inOrder({"run: close", "exit confirmed", "退出模块 CModuleSound", "kestrove stopped"}));
  EXPECT_EQ(out.find("back key:"), std::string::npos);
}

TEST_F(RunTest, WithADisplayTheRunHasAWindowThatClosesAsAConfirmedExit) {
  ASSERT_EQ(
      run("--run-for 5000 --at 300:close", "env DISPLAY=:0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", ""),
      0)
      << err;
  EXPECT_TRUE(inOrder({"window opened, 960x640", "进入模块 CModuleLogo", "first frame composed", "run: close",
                       "exit confirmed", "kestrove stopped"}));
  // Without a display the same command runs headless.
  ASSERT_EQ(run("--run-for 100", "env -u DISPLAY -u WAYLAND_DISPLAY", ""), 0) << err;
  EXPECT_EQ(out.find("window opened"), std::string::npos);
  EXPECT_TRUE(inOrder({"first frame composed", "kestrove stopped"}));
}

TEST_F(RunTest, TappingANameNothingHasIsLoggedAndTheRunGoesOn) {
  ASSERT_EQ(run("--run-for 300 --at 100:tap:noSuchButton"), 0) << err;
  EXPECT_TRUE(inOrder({"run: nothing named noSuchButton to tap", "kestrove stopped"}));
}

TEST_F(RunTest, FingerEventsAndModuleEntriesRunInTurnAndParametersThatAreNoJsonEnterNothing) {
  ASSERT_EQ(run("--run-for 500 --at 100:press:10,10 --at 150:move:30,10 --at 200:release:30,10"
                " --at 250:enter:CModuleHandbook:{bad --at '300:enter:CModuleHandbook:{\"a\":1}'"),
            0)
      << err;
  EXPECT_TRUE(inOrder({"run: press 10,10", "run: move 30,10", "run: release 30,10",
                       "run: the parameters of CModuleHandbook are no JSON; nothing entered",
                       "进入模块 CModuleHandbook", "kestrove stopped"}));
  EXPECT_EQ(run("--at 5:press:x --run-for 100"), 0);
  EXPECT_TRUE(inOrder({"run: press needs X,Y, not x"}));
}

// A tap presses at once and releases at the next frame, as a finger does; the step after it waits for
// the release.
TEST_F(RunTest, ATapReleasesAFrameAfterItsPressAndTheNextStepWaitsForIt) {
  ASSERT_EQ(run("--run-for 600 --at 100:tap:10,10 --at 100:press:20,20 --at 300:release:20,20"), 0) << err;
  EXPECT_TRUE(inOrder({"run: tap:10,10", "run: tap pressed in frame ", "run: tapped 10,10", "run: tap released in frame ",
                       "run: press 20,20", "run: release 20,20"}));
  auto frameAfter = [&](const std::string& text) {
    size_t at = out.find(text);
    return at == std::string::npos ? -1L : std::strtol(out.c_str() + at + text.size(), nullptr, 10);
  };
  long pressed = frameAfter("run: tap pressed in frame "), released = frameAfter("run: tap released in frame ");
  ASSERT_GE(pressed, 0);
  EXPECT_EQ(released, pressed + 1);
}

TEST_F(RunTest, TheTextsStepLogsEveryVisibleTextField) {
  // The back key's question on the login screen: its text fields are logged, each with its name.
  ASSERT_EQ(run("--run-for 25000 --at on:CStateNotLogin:back --at +800:texts --at +100:close"), 0) << err << out;
  const size_t at = out.find("run: texts");
  ASSERT_NE(at, std::string::npos) << out;
  const size_t line = out.find("run: text ", at + 10);
  ASSERT_NE(line, std::string::npos) << out;
  const std::string text = out.substr(line, out.find('\n', line) - line);
  EXPECT_NE(text.find(": ", 10), std::string::npos) << text;
}

TEST_F(RunTest, MalformedTimedStepsAndScreensAreRefused) {
  for (const char* args : {"--at 5:jump", "--at 100:tap:", "--screenshot 5:", "--screen 960x640x2",
                           "--at on::back", "--at on:x", "--screenshot on:x:", "--at +:back",
                           "--at +5x:back"}) {
    EXPECT_EQ(run(std::string(args) + " --run-for 0"), 2) << args;
    EXPECT_EQ(out.find("kestrove starting"), std::string::npos) << args;
  }
}

// Distance of two colours, the largest difference of a channel.
int colourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  return d;
}

TEST_F(RunTest, StepsWaitInTurnForNamesAndTapPointsOfTheStage) {
  int code = run("--run-for 25000 --screenshot 0:" + path("splash.png") + " --screenshot on:AutoUpdateView:" +
                 path("loading.png") + " --at on:CStateNotLogin:back --at on:cancelBtn:tap:380,404" +
                 " --at on:CStateNotLogin:close");
  ASSERT_EQ(code, 0) << err << out;
  EXPECT_TRUE(inOrder({"run: screenshot " + path("splash.png"), "run: screenshot " + path("loading.png"),
                       "进入模块 CStateNotLogin", "run: back", "back key: asking whether to exit",
                       "run: tap:380,404", "exit cancelled", "run: close", "exit confirmed"}));
  auto splash = fl::BitmapData::loadPng(path("splash.png"));
  auto loading = fl::BitmapData::loadPng(path("loading.png"));
  ASSERT_TRUE(splash && loading);
  // The splash's own colour at a corner; the loading screen's emblem where the splash shows nothing.
  EXPECT_LT(colourDistance(splash->getPixel(20, 20), 0x1a2a44), 12) << std::hex << splash->getPixel(20, 20);
  EXPECT_LT(colourDistance(loading->getPixel(480, 150), 0x3d6db3), 12)
      << std::hex << loading->getPixel(480, 150);
}

// A step may wait for a log line: only the lines written since the step before it ran count, so the
// back key's question, asked before the cancel, does not satisfy a wait that comes after the cancel.
TEST_F(RunTest, ALogLineWaitTakesOnlyTheLinesWrittenSinceTheStepBefore) {
  ASSERT_EQ(run("--run-for 25000 --at on:CStateNotLogin:back --at 'on:log@asking whether to exit:tap:380,404'"
                " --at 'on:log@exit cancelled:close'"),
            0)
      << err << out;
  EXPECT_TRUE(inOrder({"run: back", "back key: asking whether to exit", "run: tap:380,404", "exit cancelled",
                       "run: close", "exit confirmed"}));
  EXPECT_EQ(run("--run-for 25000 --set run.maxWaitMs=2000 --at on:CStateNotLogin:back"
                " --at 'on:log@asking whether to exit:tap:380,404' --at 'on:log@asking whether to exit:close'"),
            1)
      << err << out;
  EXPECT_TRUE(inOrder({"exit cancelled", "run: waited over 2000 ms for log@asking whether to exit: the run fails",
                       "kestrove stopped"}));
  EXPECT_EQ(out.find("run: close"), std::string::npos) << out;
}

// A step may wait for the first of several states (the back key's question, reached; a name nothing has,
// never), and a tap may be passed over when its name is not shown: the question's cancel button is tapped,
// a button it lacks is not, and the run goes on without a tap that found nothing. No step begins with a log
// wait: the log lines are noted for one that is an alternative.
TEST_F(RunTest, AWaitForEitherOfTwoStatesAndATapOnlyWhenItsNameIsShown) {
  ASSERT_EQ(run("--run-for 25000 --at on:CStateNotLogin:back --at 'on:noSuchName|log@asking whether to exit:tap?:noSuchName'"
                " --at 'on:cancelBtn|noSuchName:tap?:cancelBtn' --at 'on:noSuchName|log@exit cancelled:close'"),
            0)
      << err << out;
  EXPECT_TRUE(inOrder({"run: back", "back key: asking whether to exit", "run: no noSuchName shown; the tap is passed over",
                       "run: tapped cancelBtn", "exit cancelled", "run: close", "exit confirmed"}));
  EXPECT_EQ(out.find("nothing named"), std::string::npos) << out;
  // Neither state reached: the wait fails the run as a wait for one name does.
  EXPECT_EQ(run("--run-for 25000 --set run.maxWaitMs=2000 --at 'on:noSuchName|log@no such line:back'"), 1) << err << out;
  EXPECT_TRUE(inOrder({"run: waited over 2000 ms for noSuchName|log@no such line: the run fails", "kestrove stopped"}));
}

// A wait for shown pictures ("loaded@NAME") is met by none while the objects of the name hold no picture
// (the exit question's cancel button, shown) or nothing has the name: the run fails as a wait for a name does.
TEST_F(RunTest, APictureWaitIsNotMetByAnObjectWithoutAPictureNorByANameNothingHas) {
  for (const std::string name : {"cancelBtn", "noSuchName"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run("--run-for 25000 --set run.maxWaitMs=2000 --at on:CStateNotLogin:back --at on:cancelBtn:move:0,0"
                  " --at on:loaded@" + name + ":close"),
              1)
        << err << out;
    EXPECT_TRUE(inOrder({"back key: asking whether to exit", "run: move 0,0",
                         "run: waited over 2000 ms for loaded@" + name + ": the run fails", "kestrove stopped"}));
    EXPECT_EQ(out.find("run: close"), std::string::npos);
  }
}

TEST_F(RunTest, AStepThatWaitsOverThirtySecondsForItsNameFailsTheRun) {
  EXPECT_EQ(run("--run-for 60000 --at on:noSuchName:back"), 1) << err;
  EXPECT_TRUE(inOrder({"run: waited over 30000 ms for noSuchName: the run fails", "kestrove stopped"}));
  EXPECT_EQ(out.find("run: back"), std::string::npos);
}

// A headless run's clock rate moves the steps' times (the loop's clock) on that many times faster, while
// --run-for stays the wall clock's: at rate 4 a step at 10 s of the run's clock comes within 3 s of the
// wall clock. A value that is no rate, and a windowed run, keep to the wall clock, with a warning.
TEST_F(RunTest, AClockRateBringsTheStepsSoonerWhileTheRunsEndKeepsToTheWallClock) {
  struct Case {
    const char* rate;
    const char* env;
    const char* mode;
    bool closed;
    const char* warning;
  } cases[] = {
      {"4", "", "--headless", true, nullptr},
      {"fast", "", "--headless", false, "run.clockRate fast is no rate (0.001 to 1000): the loop keeps to the wall clock"},
      {"0", "", "--headless", false, "run.clockRate 0 is no rate (0.001 to 1000): the loop keeps to the wall clock"},
      {"4", "env DISPLAY=:0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "", false,
       "run.clockRate 4 is for headless runs: the window keeps to the wall clock"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run("--set run.clockRate=" + std::string(c.rate) + " --run-for 3000 --at 10000:close", c.env, c.mode), 0)
        << c.rate << err;
    EXPECT_EQ(out.find("run: close") != std::string::npos, c.closed) << c.rate << " " << c.env << "\n" << out;
    EXPECT_EQ(out.find("run: the loop's clock runs at 4 times the wall clock") != std::string::npos, c.closed) << c.rate;
    if (c.warning) {
      EXPECT_NE(out.find(c.warning), std::string::npos) << c.rate << "\n" << out;
    }
    EXPECT_TRUE(inOrder({"first frame composed", "kestrove stopped"})) << c.rate;
  }
}

}  // namespace
