// Test fixture: the kestrove program (KESTROVE_BIN) run headless against the local test server over real
// sockets. startServer() empties the run's own folder (<tmp>/kestrove_<name>_<pid>, with the storage
// folder in it) and starts the server on a scenario, its players kept in the folder; runClient() runs
// the program on the packed bundle (KESTROVE_BUNDLE_DIR), that storage and the server's ports;
// runAs() does so as a seeded device, its login tapped; loadShots() loads what a run's screenshots show.
// runClientAs() runs one of several clients at once, each in a folder of its own (rerunClientAs() starts
// one again on its storage, pidOf() gives its process).
//
// Every screenshot of a run is put through the screen check (support/ScreenCheck.h): the program records
// each one's frame ("run.screenDump"), and each report adds a failure to the test, unless the test turns
// screenCheck off. With it, a file the run asked of the resource server and did not get (404) fails the
// test too.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ScreenCheck.h"
#include "support/TestServer.h"
#include "support/WaitScale.h"

// A step that runs ACTION once home's buttons take presses: home logs "home: ready for presses" when its
// opening requests are answered (no waiting overlay over the stage), its globe is still and its menu has
// flown in.
inline std::string onHomeReady(const std::string& action) {
  return "--at 'on:log@ready for presses:" + action + "'";
}

class ClientRunTest : public ::testing::Test {
 protected:
  // The server on testserver/scenarios/<scenario>; the folder named after name. The world's database is
  // world.db there, and players.json its JSON view after every change. More of the server's options may
  // follow (e.g. "--battle-seed", "1": the same duels in every run).
  void startServer(const std::string& name, const std::string& scenario, const std::vector<std::string>& more = {}) {
    dir = std::filesystem::temp_directory_path() / ("kestrove_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "storage");
    std::vector<std::string> args{"--no-https", "--scenario", TestServer::sourceDir() + "/testserver/scenarios/" + scenario,
                                  "--state", (dir / "world.db").string(), "--export", (dir / "players.json").string()};
    args.insert(args.end(), more.begin(), more.end());
    server = std::make_unique<TestServer>(args);
    ASSERT_TRUE(server->running());
  }
  void TearDown() override {
    server.reset();
    // KESTROVE_KEEP_RUN set keeps the folder (screenshots, records, output) to look at.
    if (!dir.empty() && !std::getenv("KESTROVE_KEEP_RUN")) std::filesystem::remove_all(dir);
  }

  // Runs the program headless with args after the bundle, storage and port settings (a later setting
  // wins); out and err keep what it printed. Answers its exit code (-1: it did not exit by itself).
  int runClient(const std::string& args) { return runIn(dir, args, out, err); }

  // As runClient, as the seeded device: its mobile login (the button tapped as it shows) on the clock
  // of 10:00, the run given at most ms, then args.
  int runAs(const std::string& device, const std::string& args, int ms = 60000) {
    return runClient(asDevice(device, ms) + kTapLogin + " " + args);
  }
  // As runClient, as device on a fresh storage (the device's first start: nothing stored from an earlier
  // run), on the clock of 10:00, the run given at most ms, then args (which log in: kTapLogin, or the
  // guide-following player's own steps).
  int runFreshDevice(const std::string& device, const std::string& args, long ms = 60000) {
    std::filesystem::remove_all(dir / "storage");
    std::filesystem::create_directories(dir / "storage");
    return runClient(asDevice(device, ms) + " " + args);
  }
  // The mobile login's button tapped as it shows. A device with a stored token logs in by itself as the
  // login screen opens, and on a busy machine no frame may show the button before it is gone: the step
  // then goes on at the token's log line. kLoginStep is the step's value (one argument of its own, for a
  // run started without a shell); kTapLogin the whole step, quoted for the shell.
  static inline const std::string kLoginStep =
      "on:loginInByMobileButton|log@reusing the stored token:tap?:loginInByMobileButton";
  static inline const std::string kTapLogin = " --at '" + kLoginStep + "'";
  static std::string asDevice(const std::string& device, long ms) {
    return "--set deviceId=" + device + " --set clock.start=10:00 --run-for " + std::to_string(ms);
  }

  // As runClient, with a browser beside the client: every http address the client opens (its log line
  // "navigateToURL: ADDRESS" on standard error, url.open being off in a headless run) is fetched from the
  // local server while the client runs, as the system browser would; browsed keeps the answers in order.
  int runClientBrowsing(const std::string& args) {
    std::atomic<bool> running{true};
    std::thread browser([this, &running] {
      const std::string mark = "navigateToURL: http://127.0.0.1:" + std::to_string(server->httpPort());
      size_t seen = 0;
      for (bool last = false; !last;) {
        last = !running.load();
        const std::string printed = read(dir / "err");
        for (size_t at = printed.find(mark, seen); at != std::string::npos; at = printed.find(mark, seen)) {
          const size_t to = printed.find('\n', at);
          if (to == std::string::npos) break;  // the line is still being written
          browsed.push(server->getJson(printed.substr(at + mark.size(), to - at - mark.size())));
          seen = to;
        }
        if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    const int code = runClient(args);
    running = false;
    browser.join();
    return code;
  }
  // The player uid's record as the server last exported it (players.json).
  rt::Value player(const std::string& uid) const {
    rt::Value state;
    EXPECT_TRUE(rt::JSON::tryParse(read(dir / "players.json"), state));
    return state.get("players").get(uid);
  }
  // How many pixels of the rectangle [x0, x1) x [y0, y1) differ between two screenshots.
  static int differing(const fl::BitmapData& a, const fl::BitmapData& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += a.getPixel(x, y) != b.getPixel(x, y);
    return n;
  }

  // A client of a run of several at once against the one server: its own folder (dir/name, with its
  // storage in it) and what it printed. Each runs from a thread of its own (runClientAs blocks).
  struct Client {
    explicit Client(std::string n) : name(std::move(n)) {}
    std::string name;
    int code = -2;
    std::string out, err;
  };
  // Runs the program as runClient does, from the client's own (fresh) storage; sets its code, out and err.
  void runClientAs(Client& client, const std::string& args) const {
    const std::filesystem::path home = dir / client.name;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "storage");
    client.code = runIn(home, args, client.out, client.err);
  }
  // Runs the program again as the client, from the storage its last run left (the same device started
  // again, as after a crash); sets its code, out and err to this run's.
  void rerunClientAs(Client& client, const std::string& args) const {
    client.code = runIn(dir / client.name, args, client.out, client.err);
  }
  // The arguments that let a run that plays a computed battle entrusted take its whole time: each round's
  // choosing and playback, so the wait for what the battle's end shows (its result screen) may outlast a
  // step's 30 s; a step then waits up to waitMs (times the wait scale), the run lasts up to runMs.
  static std::string battleLength(long waitMs = 150000, long runMs = 300000) {
    return " --set run.maxWaitMs=" + std::to_string(static_cast<long>(waitMs * waitScale())) + " --run-for " +
           std::to_string(static_cast<long>(runMs * waitScale()));
  }
  // The process id of the client's program while it runs (written to its folder's "pid" as it starts; 0
  // before that), e.g. to kill it.
  pid_t pidOf(const Client& client) const {
    std::ifstream in(dir / client.name / "pid");
    long pid = 0;
    return in >> pid ? static_cast<pid_t>(pid) : 0;
  }
  // Runs the program with the storage home/storage, its output kept in home/out and home/err, its process
  // id in home/pid (the shell's, which the program replaces).
  int runIn(const std::filesystem::path& home, const std::string& args, std::string& printed,
            std::string& complained) const {
    const std::string port = std::to_string(server->httpPort());
    const std::string record = screenCheck ? " --set run.screenDump=true" : "";
    // A step's wait for a name gives up after 30 s, times the wait scale (support/WaitScale.h).
    const std::string waits = " --set run.maxWaitMs=" + std::to_string(static_cast<long>(30000 * waitScale()));
    // KESTROVE_CLOCK_RATE set runs the program's loop that many times faster than the wall clock
    // ("run.clockRate"); its waits and --run-for stay wall-clock times. A later --set of the test's wins.
    const char* rate = std::getenv("KESTROVE_CLOCK_RATE");
    // The guide-following player's stall limit counts loop time: it is scaled with the rate so that it
    // stays 20 s of the wall clock (a slow reply is no stall sooner at a rate).
    std::string clock;
    if (rate && *rate) {
      clock = " --set run.clockRate=" + std::string(rate);
      const double r = std::atof(rate);
      if (r > 1) clock += " --set follow.stallMs=" + std::to_string(static_cast<long>(20000 * r));
    }
    std::filesystem::remove(home / "pid");
    const std::string command = "echo $$ >'" + (home / "pid").string() + "'; exec '" + std::string(KESTROVE_BIN) + "' --headless --bundle '" +
                                std::getenv("KESTROVE_BUNDLE_DIR") + "' --storage '" + (home / "storage").string() +
                                "' --set server.updatePort=" + port + " --set server.gatePort=" + port +
                                " --set server.authPort=" + port + " --set server.errorLogPort=" + port + record + waits + clock + " " + args +
                                " >'" + (home / "out").string() + "' 2>'" + (home / "err").string() + "'";
    const int status = std::system(command.c_str());
    printed = read(home / "out");
    complained = read(home / "err");
    if (screenCheck) {
      checkScreenshots(printed);
      checkPictures(printed);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Every file the last run asked of the resource server is in the sample content: a "failed: HTTP status
  // 404" of the remote loader adds a failure naming the file's address; so does a card the screens looked
  // up and the card table lacks ("no card N in the card table").
  static void checkPictures(const std::string& out) {
    const std::string mark = "CUpdateManager.loadRemoteFile: ", missing = " failed: HTTP status 404";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
      const size_t from = at + mark.size(), to = out.find('\n', from);
      const std::string line = out.substr(from, to == std::string::npos ? std::string::npos : to - from);
      if (line.size() > missing.size() && line.compare(line.size() - missing.size(), missing.size(), missing) == 0)
        ADD_FAILURE() << "not in the sample content: " << line.substr(0, line.size() - missing.size());
    }
    const std::regex noCard(": no card -?[0-9]+ in the card table");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), noCard); it != std::sregex_iterator(); ++it)
      ADD_FAILURE() << "not in the sample content:" << it->str().substr(1);
  }
  // The screen check of every screenshot the last run wrote (its log's "run: screenshot FILE" lines), in
  // their order and with the times their lines give, so that a frame of a movement is judged beside the
  // frames taken just before and after it (seriesReports; their distance may grow with the wait scale).
  static void checkScreenshots(const std::string& out) {
    const std::string mark = "run: screenshot ";
    std::vector<ScreenSeen> frames;
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
      const size_t from = at + mark.size(), to = out.find('\n', from);
      const std::string png = out.substr(from, to == std::string::npos ? std::string::npos : to - from);
      if (png.size() < 4 || png.substr(png.size() - 4) != ".png" || png.find(" not written") != std::string::npos)
        continue;
      auto frame = loadScreenFrame(png);
      if (!frame) {
        ADD_FAILURE() << "no screen record for " << png;
        continue;
      }
      const size_t line = out.rfind('\n', at), head = line == std::string::npos ? 0 : line + 1;
      frames.push_back(seenOf(*frame, lineMs(out.substr(head, at - head))));
    }
    for (const ScreenReport& r : seriesReports(frames, kPassingCoverMs * waitScale())) ADD_FAILURE() << "screen check: " << r.describe();
  }
  // The time of the program's clock a log line begins with ("2026-12-26 10:0:1.44 [INFO] ...": its
  // numbers unpadded, 1 s and 44 ms), in ms from the start of its month; -1 when it begins otherwise.
  static double lineMs(const std::string& head) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    if (std::sscanf(head.c_str(), "%d-%d-%d %d:%d:%d.%d", &year, &month, &day, &hour, &minute, &second, &ms) != 7)
      return -1;
    return (((day * 24.0 + hour) * 60 + minute) * 60 + second) * 1000 + ms;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A screenshot file of the run's folder.
  std::string shot(const std::string& name) const { return (dir / (name + ".png")).string(); }
  // The screenshots the last run wrote under these names (shot()), in their order, for a structured
  // binding: auto [home, shop] = loadShots("home", "shop"). One the run did not write adds a failure
  // naming it and stands as an empty stage (transparent black), so that the checks after it fail
  // rather than crash.
  template <class... Names>
  std::array<std::shared_ptr<fl::BitmapData>, sizeof...(Names)> loadShots(const Names&... names) const {
    return {loadShot(names)...};
  }
  std::shared_ptr<fl::BitmapData> loadShot(const std::string& name) const {
    if (auto png = fl::BitmapData::loadPng(shot(name))) return png;
    ADD_FAILURE() << "the run wrote no screenshot " << shot(name);
    return std::make_shared<fl::BitmapData>(kStageWidth, kStageHeight, true, 0);
  }
  static constexpr int kStageWidth = 960, kStageHeight = 640;

  // Whether runClient() records and checks the run's screenshots and the files it fetched (on unless a
  // test turns it off).
  bool screenCheck = true;
  std::unique_ptr<TestServer> server;
  std::filesystem::path dir;
  std::string out, err;
  rt::Value browsed = rt::Value::array();
};
