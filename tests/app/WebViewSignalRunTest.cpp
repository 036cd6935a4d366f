// The windowed program on a virtual X display (Xvfb) against the local test server: a web view loads a
// real page (the QQ binding's authorisation page, which redirects back), which brings in the web
// engine; a memory warning raised by SIGUSR1 after that still arrives, and the run goes on to its end; SIGUSR2
// after that ends the run by that signal, as without a web view.
// The window destroyed from outside (xdotool's windowclose) ends the run as a window close does, without an
// X error ending the process. A brand-new device played by the guide-following player through real
// clicks of the X server (xdotool) from the first start to the first prologue battle's result. Skipped where no Xvfb (or no xdotool) is installed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (::access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Starts a program with its output in files; the child ends with this process.
pid_t spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
            const std::vector<std::pair<std::string, std::string>>& env = {}) {
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

class WebViewSignalRunTest : public ClientRunTest {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb on this machine";
    startServer("websignal", "home.json");
    for (int n = 100 + ::getpid() % 400; n < 1000 && display.empty(); ++n)
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        display = ":" + std::to_string(n);
    ASSERT_FALSE(display.empty());
    xvfb = spawn({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, dir / "xvfb.out",
                 dir / "xvfb.err");
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    ASSERT_TRUE(waitFor([&] { return fs::exists(socket); })) << read(dir / "xvfb.err");
  }
  void TearDown() override {
    if (client > 0) {
      ::kill(client, SIGKILL);
      ::waitpid(client, nullptr, 0);
    }
    if (xvfb > 0) {
      ::kill(xvfb, SIGTERM);
      ::waitpid(xvfb, nullptr, 0);
    }
    ClientRunTest::TearDown();
  }
  // Waits (real time, bounded) until done() holds; answers done().
  static bool waitFor(const std::function<bool()>& done, int seconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return done();
  }
  // Starts the windowed program that opens the QQ binding's page in a web view (closing itself 20 s
  // after the page); returns when the page has loaded and sent the player back with the code.
  void startBindingPage() {
    const std::string port = std::to_string(server->httpPort());
    client = spawn({KESTROVE_BIN, "--bundle", std::getenv("KESTROVE_BUNDLE_DIR"), "--storage", (dir / "storage").string(),
                    "--set", "server.updatePort=" + port, "--set", "server.gatePort=" + port, "--set",
                    "server.authPort=" + port, "--set", "server.errorLogPort=" + port, "--set", "deviceId=profile-owner",
                    "--set", "clock.start=10:00", "--run-for", "40000", "--set", "webView.follow=true", "--set",
                    "login.qqAuthorizeUrl=" + server->url("/cgi-bin/oauth2/authorize"), "--set", "login.qqClientId=101",
                    "--set", "login.qqRedirectUri=" + server->url("/qq/back"), "--at",
                    kLoginStep, "--at", "on:MainSceneStarling:enter:CModuleMenu",
                    "--at", "+2500:tap:systemBtn", "--at", "+2500:tap:bindQQBtn", "--at", "+20000:close"},
                   // The leak check cannot stop the web engine's threads at the exit: it is off for this run.
                   dir / "out", dir / "err", {{"DISPLAY", display}, {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}});
    ASSERT_GT(client, 0);
    ASSERT_TRUE(waitFor([&] { return mentions("SystemView: binding QQ with code") > 0; }))
        << read(dir / "err") << read(dir / "out");
    EXPECT_NE(read(dir / "err").find("web views: WebKitGTK"), std::string::npos) << read(dir / "err");
  }
  size_t mentions(const std::string& text) const {
    std::string all = read(dir / "out");
    size_t n = 0;
    for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
    return n;
  }

  std::string display;
  pid_t xvfb = -1, client = -1;
};

TEST_F(WebViewSignalRunTest, AMemoryWarningArrivesAfterAWebViewHasLoaded) {
  ASSERT_NO_FATAL_FAILURE(startBindingPage());
  const size_t before = mentions("memwarn: memory warning");
  ASSERT_EQ(::kill(client, SIGUSR1), 0);
  EXPECT_TRUE(waitFor([&] { return mentions("memwarn: memory warning") > before; })) << read(dir / "err");
  int status = 0;
  bool ended = false;
  ASSERT_TRUE(waitFor([&] { return ended = ended || ::waitpid(client, &status, WNOHANG) == client; }));
  client = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << read(dir / "err");
  EXPECT_EQ(read(dir / "err").find("AddressSanitizer"), std::string::npos) << read(dir / "err");
}

// SIGUSR2 is none of the program's: after a web view it ends the run by that signal, as the default does
// without one (the web engine once took it for its threads, and an outside SIGUSR2 crashed the program).
// Nor does the engine's start leave lines of its own on standard error (its option parser's complaint of
// the variable that moved it, its warning of a handler it replaced).
TEST_F(WebViewSignalRunTest, SigUsr2AfterAWebViewHasLoadedEndsTheRunByThatSignal) {
  ASSERT_NO_FATAL_FAILURE(startBindingPage());
  ASSERT_EQ(::kill(client, SIGUSR2), 0);
  int status = 0;
  bool ended = false;
  ASSERT_TRUE(waitFor([&] { return ended = ended || ::waitpid(client, &status, WNOHANG) == client; }));
  client = -1;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR2)
      << "status " << status << (WIFSIGNALED(status) ? " signal " + std::to_string(WTERMSIG(status)) : "") << "\n"
      << read(dir / "err");
  const std::string err = read(dir / "err");
  EXPECT_EQ(err.find("invalid option"), std::string::npos) << err;
  EXPECT_EQ(err.find("Overriding existing handler"), std::string::npos) << err;
  EXPECT_EQ(err.find("JSC_"), std::string::npos) << err;
}

TEST_F(WebViewSignalRunTest, AWindowDestroyedFromOutsideEndsTheRunCleanly) {
  if (!onPath("xdotool")) GTEST_SKIP() << "no xdotool on this machine";
  const std::string port = std::to_string(server->httpPort());
  client = spawn({KESTROVE_BIN, "--bundle", std::getenv("KESTROVE_BUNDLE_DIR"), "--storage", (dir / "storage").string(),
                  "--set", "server.updatePort=" + port, "--set", "server.gatePort=" + port, "--set",
                  "server.authPort=" + port, "--set", "server.errorLogPort=" + port, "--set", "deviceId=profile-owner",
                  "--run-for", "120000"},
                 dir / "out", dir / "err", {{"DISPLAY", display}, {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}});
  ASSERT_GT(client, 0);
  ASSERT_TRUE(waitFor([&] { return mentions("first frame composed") > 0; })) << read(dir / "err");
  // The program's window, found by its title, destroyed by another X client.
  const std::string destroy = "DISPLAY=" + display + " xdotool search --sync --name '^kestrove$' windowclose >'" +
                              (dir / "xdotool.out").string() + "' 2>&1";
  ASSERT_EQ(std::system(destroy.c_str()), 0) << read(dir / "xdotool.out");
  int status = 0;
  bool ended = false;
  ASSERT_TRUE(waitFor([&] { return ended = ended || ::waitpid(client, &status, WNOHANG) == client; }, 30))
      << "the run went on without its window\n" << read(dir / "err");
  client = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << read(dir / "err");
  EXPECT_EQ(read(dir / "err").find("X Error"), std::string::npos) << read(dir / "err");
  EXPECT_NE(read(dir / "err").find("the window is gone, the run ends"), std::string::npos) << read(dir / "err");
  EXPECT_NE(mentions("kestrove stopped"), 0u);
}

TEST_F(WebViewSignalRunTest, ANewPlayerClickedThroughByTheXServerReachesTheFirstPrologueResult) {
  if (!onPath("xdotool")) GTEST_SKIP() << "no xdotool on this machine";
  const std::string port = std::to_string(server->httpPort());
  client = spawn({KESTROVE_BIN, "--bundle", std::getenv("KESTROVE_BUNDLE_DIR"), "--storage", (dir / "storage").string(),
                  "--set", "server.updatePort=" + port, "--set", "server.gatePort=" + port, "--set",
                  "server.authPort=" + port, "--set", "server.errorLogPort=" + port, "--set", "deviceId=x-newcomer",
                  "--set", "clock.start=10:00", "--set", "follow.input=x11", "--set", "follow.until=backToHallBtn",
                  "--run-for", "300000", "--follow"},
                 dir / "out", dir / "err", {{"DISPLAY", display}, {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}});
  ASSERT_GT(client, 0);
  int status = 0;
  bool ended = false;
  ASSERT_TRUE(waitFor([&] { return ended = ended || ::waitpid(client, &status, WNOHANG) == client; }, 300))
      << read(dir / "out");
  client = -1;
  const std::string out = read(dir / "out");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << out;
  EXPECT_NE(out.find("follow: reached backToHallBtn"), std::string::npos) << out;
  EXPECT_EQ(out.find("follow: stall: "), std::string::npos) << out;
  // The clicks came through the window: the program made no tap of its own.
  EXPECT_EQ(out.find("run: tap pressed"), std::string::npos) << out;
}

}  // namespace
