// The kestrove program run headless against the local test server over real sockets, as the seeded
// home player "home-full": the home screen by day and by night (its sky's colour, the stars), the
// home's requests and the pushes it gets once it stands (the friend dot, two award draws).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/TestServer.h"

namespace {

namespace fs = std::filesystem;

class HomeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestrove_home_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    server = std::make_unique<TestServer>(std::vector<std::string>{
        "--no-https", "--scenario", TestServer::sourceDir() + "/testserver/scenarios/home.json", "--state",
        (dir / "players.json").string()});
    ASSERT_TRUE(server->running());
  }
  void TearDown() override {
    server.reset();
    fs::remove_all(dir);
  }
  // Runs the program headless as "home-full" from the time of day given, on fresh storage.
  int run(const std::string& clock, const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    std::string port = std::to_string(server->httpPort());
    std::string command = "'" + std::string(KESTROVE_BIN) + "' --headless --bundle '" +
                          std::getenv("KESTROVE_BUNDLE_DIR") + "' --storage '" + (dir / "storage").string() +
                          "' --set deviceId=home-full --set clock.start=" + clock + " --set server.updatePort=" +
                          port + " --set server.gatePort=" + port + " --set server.authPort=" + port +
                          " --set server.errorLogPort=" + port +
                          " --run-for 60000 --at on:loginInByMobileButton:tap:loginInByMobileButton " + args +
                          " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    int status = std::system(command.c_str());
    out = read(dir / "out");
    err = read(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
    return n;
  }
  std::string shot(const std::string& name) const { return (dir / (name + ".png")).string(); }

  std::unique_ptr<TestServer> server;
  fs::path dir;
  std::string out, err;
};

TEST_F(HomeRunTest, ByDayAndByNightTheHomeScreenStandsAndHearsItsPushes) {
  struct Case {
    const char* clock;
    uint32_t sky;  // the sample art's sky
    bool stars;
  } cases[] = {{"10:00", 0x78C0F0, false}, {"22:00", 0x101A3C, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    ASSERT_EQ(run(c.clock, "--screenshot on:MainSceneStarling:" + shot("home") + " --at 24000:close"), 0)
        << err << out;
    EXPECT_NE(out.find("进入模块 CStateGaming"), std::string::npos);
    auto home = fl::BitmapData::loadPng(shot("home"));
    ASSERT_TRUE(home);
    // The sky right of the background picture, and the star at (935, 193) of the night look.
    EXPECT_EQ(home->getPixel(940, 130), c.sky);
    const uint32_t star = home->getPixel(938, 196);
    EXPECT_EQ(star == 0xFFF8A0, c.stars) << std::hex << star;
    // The server pushes once, after the home's first special-event request (5 s in: the player is
    // past the check-in guide, so the check-in's fallback asks): two award draws 10 s after their
    // pushes, the friend request and four fight messages heard.
    if (c.stars) continue;
    EXPECT_EQ(count("进入模块 CModuleGetCard"), 2u) << out;
    EXPECT_EQ(count("你有新的好友请求"), 1u);
    EXPECT_EQ(count("你有新的好友切磋请求"), 4u);
  }
  // The home asked for the friend requests and the special events.
  std::string routes;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["type"].toString() == "data") routes += p["route"].toString() + "\n";
  EXPECT_NE(routes.find("main.friendHandler.checkHaveUnhandleRequest"), std::string::npos);
  EXPECT_NE(routes.find("main.specialEventHandler.getEventList"), std::string::npos);
}

}  // namespace
