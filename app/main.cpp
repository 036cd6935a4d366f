// kestrove: the game client. See README.md for the command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AudioOutput.h"
#include "Driver.h"
#include "Follower.h"
#include "ScreenDump.h"
#include "Sdl.h"
#include "WebKitWebView.h"
#include "Window.h"
#include "fl/Stage.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "game/Kestrove.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"
#include "rt/File.h"
#include "rt/Loop.h"
#include "rt/NativeApplication.h"
#include "rt/Runtime.h"
#include "rt/System.h"
#include "rt/Wait.h"
#include "session/SessionClient.h"

namespace {

int usage() {
  std::fprintf(
      stderr,
      "usage: kestrove [--headless] [--bundle DIR] [--storage DIR] [--platform iOS|Android|Windows|Others]\n"
      "                [--set KEY=VALUE]... [--settings FILE] [--run-for MS] [--log-level LEVEL]\n"
      "                [--screen WxH] [--screenshot MS:FILE]... [--at MS:ACTION]... [--steps FILE]\n"
      "                [--follow]\n"
      "       MS: milliseconds of the run, or on:NAME (the first frame showing NAME or with NAME entered)\n"
      "           or +MS (the first frame that long after the step before)\n"
      "           or on:text@NAME (the first frame at which the text field NAME shows some text)\n"
      "           or on:text@NAME=TEXT (the first frame at which it shows TEXT)\n"
      "           or on:shown@NAME (the first frame at which NAME is drawn at full opacity)\n"
      "           or on:log@TEXT (the first frame after a log line holding TEXT since the step before)\n"
      "           or on:A|B (the first frame at which either of two such waits is met)\n"
      "       ACTION: back, deactivate, activate, close, tap:NAME, tap:X,Y, press:X,Y, move:X,Y, release:X,Y,\n"
      "               tap?:NAME (a tap on NAME when it is shown, else none), enter:NAME[:JSON], type:TEXT\n"
      "       --steps FILE: steps of --at and --screenshot, one a line (\"at MS:ACTION\" or \"screenshot MS:FILE\",\n"
      "           the dashes optional), in order among the others; blank lines and \"#\" lines are skipped\n"
      "       --follow: a player that follows the guides and the road (settings follow.*)\n");
  return 2;
}

int run(int argc, char** argv, std::chrono::steady_clock::time_point realStart) {
  auto& settings = rt::Settings::o();
  std::string settingsFile;
  std::vector<std::pair<std::string, std::string>> overrides;
  double runFor = -1;
  int logLevel = -1;
  int screenWidth = 960, screenHeight = 640;
  struct Step {
    app::TimedStep at;
    bool screenshot;
  };
  std::vector<Step> steps;
  bool follow = false;
  // One --at or --screenshot step; false (said on standard error) when it is no step.
  auto addStep = [&](const std::string& a, const std::string& v) {
    auto step = app::parseTimedStep(v);
    if (!step || (a == "--at" && !app::isAction(step->what))) {
      std::fprintf(stderr, "%s wants MS:%s, not %s\n", a.c_str(), a == "--at" ? "ACTION" : "FILE", v.c_str());
      return false;
    }
    steps.push_back({*step, a == "--screenshot"});
    // Pictures the run makes besides its screenshots (the share dialog's) go beside the first one.
    if (a == "--screenshot" && !step->what.empty()) {
      bool first = true;
      for (const auto& o : overrides) first = first && o.first != "run.pictureDir";
      if (first) {
        std::string dir = std::filesystem::path(step->what).parent_path().string();
        overrides.emplace_back("run.pictureDir", dir.empty() ? "." : dir);
      }
    }
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "missing value after %s\n", a.c_str());
        std::exit(usage());
      }
      return argv[++i];
    };
    if (a == "--follow") {
      follow = true;
    } else if (a == "--headless") {
      overrides.emplace_back("headless", "true");
    } else if (a == "--bundle") {
      overrides.emplace_back("bundle", next());
    } else if (a == "--storage") {
      overrides.emplace_back("storage", next());
    } else if (a == "--platform") {
      overrides.emplace_back("platform", next());
    } else if (a == "--settings") {
      settingsFile = next();
    } else if (a == "--set") {
      std::string kv = next();
      auto eq = kv.find('=');
      if (eq == std::string::npos) return usage();
      overrides.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--run-for") {
      runFor = std::atof(next().c_str());
    } else if (a == "--screen") {
      std::string v = next();
      int w = 0, h = 0;
      char extra = 0;
      if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > 16384 ||
          h > 16384) {
        std::fprintf(stderr, "--screen wants WIDTHxHEIGHT (1 to 16384), not %s\n", v.c_str());
        return usage();
      }
      screenWidth = w, screenHeight = h;
    } else if (a == "--screenshot" || a == "--at") {
      if (!addStep(a, next())) return usage();
    } else if (a == "--steps") {
      std::string file = next();
      std::ifstream in(file);
      if (!in) {
        std::fprintf(stderr, "steps file %s not read\n", file.c_str());
        return usage();
      }
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        if (n > 10000) {
          std::fprintf(stderr, "%s: more than 10000 lines\n", file.c_str());
          return usage();
        }
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line[b] == '#') continue;
        size_t e = line.find_last_not_of(" \t\r");
        std::string body = line.substr(b, e - b + 1);
        size_t gap = body.find_first_of(" \t");
        std::string kind = body.substr(0, gap);
        if (kind.rfind("--", 0) != 0) kind = "--" + kind;
        std::string value = gap == std::string::npos ? "" : body.substr(body.find_first_not_of(" \t", gap));
        if ((kind != "--at" && kind != "--screenshot") || !addStep(kind, value)) {
          std::fprintf(stderr, "%s:%d: not a step: %s\n", file.c_str(), n, body.c_str());
          return usage();
        }
      }
    } else if (a == "--log-level") {
      std::string l = next();
      const char* names[] = {"DEBUG", "INFO", "WARN", "ERROR"};
      for (int n = 0; n < 4; ++n)
        if (l == names[n] || l == std::to_string(n)) logLevel = n;
      if (logLevel < 0) return usage();
    } else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return usage();
    }
  }
  // The system's font configuration is read on a thread of its own while the client starts.
  fl::TextField::prepareFonts();
  // Defaults, then the settings file, then the command line. The file is "settings.txt" in the storage
  // folder in effect (the command line's, else the default one) unless --settings names one, which must
  // then be there.
  for (const auto& [k, v] : overrides)
    if (k == "storage") settings.set(k, v);
  bool explicitFile = !settingsFile.empty();
  if (!explicitFile)
    settingsFile = rt::File(rt::File::kStorageScheme).resolvePath("settings.txt").nativePath();
  std::string error;
  std::vector<std::string> notes;
  std::error_code ec;
  bool present = explicitFile || std::filesystem::symlink_status(settingsFile, ec).type() !=
                                     std::filesystem::file_type::not_found;
  if (present && !settings.loadFile(settingsFile, &error, &notes)) {
    // Starting on the built-in values instead would write the store with the wrong key.
    std::fprintf(stderr, "kestrove: %s\n", error.c_str());
    return 2;
  }
  for (const auto& [k, v] : overrides) settings.set(k, v);
  if (logLevel >= 0) CToolLog::o()->loglevel(logLevel);
  CToolLog::o()->info(present ? "settings read from " + settingsFile : "no settings file at " + settingsFile);
  for (const auto& n : notes) CToolLog::o()->warn(n);
  for (const auto& n : settings.invalidValues()) CToolLog::o()->warn(n);
  // "clock.start" (HH:MM or HH:MM:SS, local time): the wall clock starts at that time of today and runs
  // on from there.
  if (settings.has("clock.start")) {
    int h = -1, m = -1, sec = 0;
    char tail = 0;
    const std::string start = settings.get("clock.start", "");
    const int n = std::sscanf(start.c_str(), "%d:%d:%d%c", &h, &m, &sec, &tail);
    if ((n == 2 || n == 3) && h >= 0 && h < 24 && m >= 0 && m < 60 && sec >= 0 && sec < 60) {
      const rt::LocalDate today = rt::localNow();
      const double offset = rt::localTimeMs(today.year, today.month, today.date, h, m, sec) - rt::wallTimeMs();
      rt::setWallClock([offset] {
        using namespace std::chrono;
        return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) +
               offset;
      });
      CToolLog::o()->info("run: the wall clock starts at " + start);
    } else {
      CToolLog::o()->warn("clock.start " + start + " is no time of day (HH:MM or HH:MM:SS): the system clock runs");
    }
  }

  // The runtime's library loader writes to the game's log.
  fl::setLibraryLogSink([](const std::string& line) { CToolLog::o()->warn(line); });
  installGameRegistrations();
  // The request channel talks to the connector server through the socket session client.
  session::SessionClient::installNew();
  CToolLog::o()->info("kestrove starting, platform " + rt::Capabilities::platform());

  // A window when the run is not headless and there is a display; else headless, on a screen of the
  // given size.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::unique_ptr<app::Window> window;
  if (settings.get("headless", "false") != "true" && ((display && *display) || (wayland && *wayland))) {
    std::string why;
    window = app::Window::open(screenWidth, screenHeight, &why);
    if (window) {
      // With a window, web addresses open in the system's browser unless a setting says otherwise.
      if (!settings.has("url.open")) settings.set("url.open", "system");
      CToolLog::o()->info("window opened, " + std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
      // The X window's id, for what drives the run through the X server (the follower's real clicks).
      if (unsigned long id = window->x11Window()) settings.set("run.x11Window", std::to_string(id));
      // Web views show real pages over the window (the browser is loaded with the first one).
      app::installWebKitWebViews(window.get());
    } else {
      CToolLog::o()->warn("no window (" + why + "): running headless");
    }
  }
  fl::Stage::main()->setFullScreenSize(screenWidth, screenHeight);
  fl::Stage::main()->setSize(screenWidth, screenHeight);
  // The program's stage is black where no screen draws (the runtime's own default is a white page): the
  // wake-up scene's dark ("……这里是哪里？好暗。") and the bands above and below the story brief are dark,
  // not a white page.
  fl::Stage::main()->setColor(0x000000);
  // A windowed run's clipboard is the system's.
  if (window) rt::setClipboardSink(app::openClipboard());
  // Sound is heard in a windowed run on a machine with an audio device; else it is silent.
  if (window) {
    if (auto output = app::openAudioOutput()) {
      rt::setAudioSink(output);
      CToolLog::o()->info("sound output opened");
    }
  }

  auto& loop = rt::Loop::main();
  // "run.clockRate" (headless runs, for tests): the loop's time runs that many times faster than the wall
  // clock; what keeps to the wall clock (the run's --run-for and step wait limits, network time-outs)
  // does so at any rate. A windowed run keeps to rate 1 (its sound and the person at it).
  if (settings.has("run.clockRate")) {
    const std::string text = settings.get("run.clockRate", "");
    char* stop = nullptr;
    const double rate = std::strtod(text.c_str(), &stop);
    if (window) {
      CToolLog::o()->warn("run.clockRate " + text + " is for headless runs: the window keeps to the wall clock");
    } else if (stop == text.c_str() || *stop != '\0' || !(rate >= 0.001 && rate <= 1000)) {
      CToolLog::o()->warn("run.clockRate " + text + " is no rate (0.001 to 1000): the loop keeps to the wall clock");
    } else {
      loop.setClockRate(rate);
      CToolLog::o()->info("run: the loop's clock runs at " + text + " times the wall clock");
    }
  }
  auto& application = rt::NativeApplication::nativeApplication();
  // Closing the window (or "close") ends the run as a confirmed exit does, without the question.
  auto close = [] { CEngine::sharedEngine()->onSureExit(); };
  if (window) {
    window->onClose = close;
    window->onText = app::typeText;
  }

  auto kestrove = Kestrove::launch();

  // A step that waits for a log line ("on:log@TEXT") sees the lines written since the step before it
  // (from the end of the launch on, for the first): the log's lines go to standard output through the
  // driver, which notes them. The guide-following player takes the lines itself (--follow takes no log
  // waits).
  for (const auto& step : steps)
    if (step.at.on.rfind("log@", 0) == 0 || step.at.on.find("|log@") != std::string::npos) {
      CToolLog::setSink([](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        app::noteLogLine(line);
      });
      break;
    }

  // The steps, one after another in the order given: a timed one once the run has reached its time,
  // one that waits for a name at the first frame that shows it. Those due at once (0: right after
  // launch) run now, before the first frame. A wait for a name over app::kMaxWaitMs (or the setting
  // "run.maxWaitMs") fails the run.
  size_t nextStep = 0;
  // The real time the screen records took (see below): the loop's clock leaves it out.
  std::chrono::steady_clock::duration recordsTime{};
  double waitingSince = loop.getTimer();
  // A slow machine's test runs give the waits longer ("run.maxWaitMs").
  double maxWaitMs = app::kMaxWaitMs;
  if (const double set = std::atof(settings.get("run.maxWaitMs", "").c_str()); set > 0) maxWaitMs = set;
  bool failed = false;
  auto runSteps = [&](bool frame) {
    // A tap in progress releases in the next frame; the steps after it go on from there, their times
    // counted from the release (the tap's click).
    if (app::tapInProgress()) {
      if (!frame || !app::releaseTap()) return;
      waitingSince = loop.getTimer();
    }
    while (nextStep < steps.size() && !application.exitCode() && !failed) {
      if (app::tapInProgress()) return;
      const Step& step = steps[nextStep];
      if (!step.at.on.empty()) {
        if (!frame || !app::present(step.at.on)) {
          if (loop.toWall(loop.getTimer() - waitingSince) > maxWaitMs) {
            CToolLog::o()->error("run: waited over " + std::to_string(int(maxWaitMs)) + " ms for " +
                                 step.at.on + ": the run fails");
            failed = true;
          }
          return;
        }
      } else if (step.at.after) {
        if (!frame || loop.getTimer() - waitingSince < step.at.ms) return;
      } else if (step.at.ms > loop.getTimer()) {
        return;
      }
      ++nextStep;
      waitingSince = loop.getTimer();
      app::forgetLogLines();
      if (step.screenshot) {
        if (app::writeScreenshot(step.at.what) && settings.get("run.screenDump", "false") == "true") {
          // The record is drawn from the trees the picture was taken of, and takes none of the run's time:
          // the loop's clock does not move while it is drawn, and the real time it took is left out of
          // the clock's later moves, so what comes after happens as in a run without records.
          const auto recordStart = std::chrono::steady_clock::now();
          app::writeScreenDump(step.at.what);
          recordsTime += std::chrono::steady_clock::now() - recordStart;
        }
      } else {
        app::perform(step.at.what, close);
      }
    }
  };
  for (const auto& step : steps)
    if (step.at.on.empty() && !step.at.after && step.at.ms > loop.getTimer())
      loop.setTimeout([&runSteps] { runSteps(false); }, step.at.ms - loop.getTimer());
  runSteps(false);
  uint64_t stepFrames = loop.addFrameHandler([&] { runSteps(true); });
  // The guide-following player, when asked for: it ends the run when it reaches its end or stalls.
  if (follow) app::startFollowing([&application](int code) { application.exit(code); });

  // Each frame of the loop, after the display list's: the window shows it; headless, only the first one
  // is composed (and timed).
  bool composed = false;
  uint64_t presenter = 0;
  // The surface a headless frame is composed on, made once and kept at the stage's size.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> headlessFrame(nullptr,
                                                                                  &cairo_surface_destroy);
  presenter = loop.addFrameHandler([&] {
    if (window) {
      window->present(app::compose);
    } else if (!composed) {
      int width = fl::Stage::main()->stageWidth(), height = fl::Stage::main()->stageHeight();
      if (!headlessFrame || cairo_image_surface_get_width(headlessFrame.get()) != width ||
          cairo_image_surface_get_height(headlessFrame.get()) != height)
        headlessFrame.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
      cairo_t* cr = cairo_create(headlessFrame.get());
      app::compose(cr);
      cairo_destroy(cr);
    }
    if (!composed) {
      composed = true;
      double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
      double epochMs =
          std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
              .count();
      char buf[160];
      std::snprintf(buf, sizeof buf, "first frame composed, %.1f ms after main, at %.3f ms since 1970", ms,
                    epochMs);
      CToolLog::o()->info(buf);
      if (!window) loop.removeFrameHandler(presenter);
    }
  });
  // A window's events end a wait as soon as they come.
  const int windowEvents = window ? window->eventFd() : -1;
  uint64_t windowWait = 0;
  if (windowEvents >= 0) windowWait = rt::addWaitSource([windowEvents](rt::WaitSet& s) { s.add(windowEvents, true, false); });
  auto exiting = [&] { return application.exitCode().has_value() || failed; };
  // The window's events are taken once a turn, after the wait: what comes while the loop runs ends the
  // next wait at once.
  auto turn = [&] {
    if (window) window->pump();
    return exiting();
  };
  // The loop's clock follows the real one (at the clock rate), item by item: it is set to each timer's and
  // frame's own time as that runs, so what a run does comes in the same order however late the process
  // gets to it. The run's end (--run-for) and the waits below are wall-clock times.
  auto realNow = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart - recordsTime)
        .count();
  };
  double end = runFor >= 0 ? loop.wallAt(loop.now()) + runFor : std::numeric_limits<double>::infinity();
  while (!turn() && loop.wallAt(loop.now()) < end) {
    loop.pump();
    loop.followWall(std::min(realNow(), end));
    if (exiting()) break;
    // Until the next timer or frame, or sooner when a connection or transfer has something for its
    // poller or the window has events (without a descriptor for them, they are looked at every few
    // milliseconds).
    double until = std::min(loop.wallAt(loop.nextDue()), end);
    if (window && windowEvents < 0) until = std::min(until, realNow() + 5);
    rt::waitForWork(until - realNow());
  }
  // Pending entries of the local data store are written before the process ends; a failure is logged.
  loop.removeFrameHandler(stepFrames);
  if (windowWait) rt::removeWaitSource(windowWait);
  if (follow) app::stopFollowing();
  CToolDataStore::o()->flushBeforeExit();
  window.reset();
  CToolLog::o()->info("kestrove stopped");
  return failed ? 1 : application.exitCode().value_or(0);
}

}  // namespace

int main(int argc, char** argv) {
  // The process's one owner of global state; it goes before main returns, in its stated order: the
  // game's objects, then the stage and its display objects, then the frame register, then the loop.
  // Its loop runs on a clock that the run moves on with the real one (see run()).
  auto realStart = std::chrono::steady_clock::now();
  int code;
  {
    rt::Runtime runtime(std::make_shared<rt::ManualClock>());
    code = run(argc, argv, realStart);
  }
  // The window and the sound output have gone with the runtime; SDL's own state (its bus connection)
  // goes last, when a windowed run loaded it.
  app::quitSdl();
  return code;
}
