// The kestrove program run headless against the local test server over real sockets, as the seeded
// home player "home-full": the home screen by day and by night (its sky's colour, the stars), the
// home's requests and the pushes it gets once it stands (the friend dot, two award draws); and, as
// "home-low", a scripted drag that turns the globe and leaves the header where it is; a tap on the fight
// button that enters the hall; as "home-gift", the header, top row and menu with taps; the noon window
// lighting the task badge; and "home-new" sent into the story map once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class HomeRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("home", "home.json"); }
  // Runs the program headless as device (a seeded player) from the time of day given, on fresh storage.
  int run(const std::string& clock, const std::string& args, const std::string& device = "home-full") {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runClient("--set deviceId=" + device + " --set clock.start=" + clock +
                     " --run-for 60000" + kTapLogin + " " + args);
  }
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
    return n;
  }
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


// The centre of the sample globe's marker (its magenta pixels) in a screenshot; (-1, -1) without one.
std::pair<double, double> markerAt(const fl::BitmapData& shot) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < 640; y += 2)
    for (int x = 0; x < 960; x += 2)
      if (shot.getPixel(x, y) == 0xFF00FF) sx += x, sy += y, ++n;
  return n ? std::pair{sx / n, sy / n} : std::pair{-1.0, -1.0};
}

TEST_F(HomeRunTest, ADragTurnsTheGlobeAndLeavesTheHeader) {
  ASSERT_EQ(run("10:00",
                "--screenshot on:MainSceneStarling:" + shot("before") +
                    " --at 3000:press:700,450 --at 3100:move:690,450 --at 3200:move:600,450" +
                    " --at 3300:move:500,450 --at 3400:release:500,450 --screenshot 5000:" + shot("after") +
                    " --at 5100:close",
                "home-low"),
            0)
      << err << out;
  auto before = fl::BitmapData::loadPng(shot("before")), after = fl::BitmapData::loadPng(shot("after"));
  ASSERT_TRUE(before && after);
  auto [bx, by] = markerAt(*before);
  auto [ax, ay] = markerAt(*after);
  ASSERT_GE(bx, 0);
  ASSERT_GE(ax, 0);
  EXPECT_GT(std::hypot(ax - bx, ay - by), 20) << bx << "," << by << " -> " << ax << "," << ay;
  // The header stands where it stood.
  for (int x : {20, 200, 400}) EXPECT_EQ(before->getPixel(x, 30), after->getPixel(x, 30)) << x;
}

// A scripted tap on the globe's fight button (its sample art's square, on screen at the start)
// enters the hall.
TEST_F(HomeRunTest, ATapOnTheFightButtonEntersTheHall) {
  ASSERT_EQ(run("10:00", onHomeReady("tap:287,397") + " --at on:CModuleHall:close"), 0) << err << out;
  EXPECT_NE(out.find("进入模块 CModuleHall"), std::string::npos) << out;
}

// The header, the top row and the menu of a new player with a gift: the energy bar (30 of 50), five
// top buttons from the right, the menu open with the award mail, a countdown that moves, and taps.
TEST_F(HomeRunTest, TheGiftPlayersHeaderTopRowAndMenu) {
  ASSERT_EQ(run("10:00",
                "--screenshot on:spr_ms_gift1:" + shot("first") + " --screenshot 28000:" + shot("later") +
                    " --at 28100:tap:60,60 --at 29100:tap:close_button --at 29300:tap:816,58 --at 29700:press:920,40" +
                    " --at 29800:release:920,40 --at 29900:tap:798,582 --at 30000:press:880,575 --at 30100:release:880,575" +
                    " --screenshot 30700:" + shot("closed") + " --at 30800:close",
                "home-gift"),
            0)
      << err << out;
  auto first = fl::BitmapData::loadPng(shot("first")), later = fl::BitmapData::loadPng(shot("later")),
       closed = fl::BitmapData::loadPng(shot("closed"));
  ASSERT_TRUE(first && later && closed);
  // The energy bar: 198 x 30 / 50 = 118.8 px from x 125.
  const uint32_t bar = 0x40E040;
  EXPECT_EQ(later->getPixel(125 + 110, 83), bar);
  EXPECT_NE(later->getPixel(125 + 125, 83), bar);
  // Five buttons 93 px apart from x 870: recharge, VIP, notice, first recharge, gift.
  const std::pair<int, uint32_t> top[] = {{870, 0xE0E040}, {777, 0xC040C0}, {684, 0xE08040}, {591, 0x40C0E0}, {498, 0x40C040}};
  for (const auto& [x, colour] : top) EXPECT_EQ(later->getPixel(x + 72, 57), colour) << x;
  // The menu open: the mail button (its award picture) flown 128 px left of its rest.
  EXPECT_EQ(later->getPixel(798, 582), 0xFFD040u);
  // The countdown under the gift moved on.
  bool changed = false;
  for (int y = 79; y < 99 && !changed; ++y)
    for (int x = 498; x < 576 && !changed; ++x) changed = first->getPixel(x, y) != later->getPixel(x, y);
  EXPECT_TRUE(changed);
  // The taps: the profile (closed again: it covers the screen), the shop's VIP page (closed again by a
  // press and a release a frame apart on its close button: its lists cover the screen), the mail; then
  // the switch closes the menu.
  EXPECT_EQ(count("进入模块 CModulePlayerInfo"), 1u) << out;
  EXPECT_EQ(count("进入模块 CModuleShop"), 1u);
  EXPECT_EQ(count("进入模块 CModuleMail"), 1u);
  EXPECT_NE(closed->getPixel(798, 582), 0xFFD040u);
}

// The box of the MENU switch's face (the sample art's grey inside its pale border, in the bottom right
// corner under the menu's SYS button, which is grey too) in a screenshot: x0, y0, x1, y1 (x1 and y1 past
// the last pixel); all -1 without one.
std::vector<int> menuFaceBox(const fl::BitmapData& shot) {
  std::vector<int> box{-1, -1, -1, -1};
  for (int y = 533; y < 640; ++y)
    for (int x = 820; x < 960; ++x)
      if (shot.getPixel(x, y) == 0xD0D0D0) {
        if (box[0] < 0) box = {x, y, x + 1, y + 1};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
      }
  return box;
}

// The MENU switch closed and opened again by a mouse (over the switch, pressed, released a moment later
// while the face spins, left over it) stands as it stood, at its size: the button laid its icon out
// again by the spinning face's larger bounds, and the switch stayed off its place.
TEST_F(HomeRunTest, TheMenuSwitchClosedAndOpenedAgainStandsAsItStood) {
  const std::string click = " --at +100:move:893,577 --at +100:press:893,577 --at +100:release:893,577 --at +100:move:895,579";
  ASSERT_EQ(run("10:00",
                "--at on:MainSceneStarling:move:893,577 --screenshot +1500:" + shot("open") + click +
                    " --screenshot +1200:" + shot("closed") + click + " --screenshot +1200:" + shot("again") +
                    " --at +100:close",
                "home-gift"),
            0)
      << err << out;
  auto open = fl::BitmapData::loadPng(shot("open")), closed = fl::BitmapData::loadPng(shot("closed")),
       again = fl::BitmapData::loadPng(shot("again"));
  ASSERT_TRUE(open && closed && again);
  const std::vector<int> first = menuFaceBox(*open);
  ASSERT_GE(first[0], 0);
  // The sample face is 78 x 83, its grey 74 x 79 inside the border.
  EXPECT_EQ(first[2] - first[0], 74) << first[0] << "," << first[1] << " " << first[2] << "," << first[3];
  EXPECT_EQ(first[3] - first[1], 79);
  EXPECT_EQ(menuFaceBox(*closed), first);
  EXPECT_EQ(menuFaceBox(*again), first);
}

// A player who has not been into the story yet is sent there once, and the home stays hidden.
TEST_F(HomeRunTest, ANewPlayerGoesIntoTheStoryMapOnce) {
  ASSERT_EQ(run("10:00", "--screenshot 20000:" + shot("new") + " --at 20100:close", "home-new"), 0) << err << out;
  EXPECT_EQ(count("进入模块 CModuleWorldMap"), 1u) << out;
  bool firstIn = false;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["route"].toString() == "main.guideHandler.overGuide" && p["msg"]["guide"].toString() == "first_in")
      firstIn = true;
  EXPECT_TRUE(firstIn);
  auto shotNew = fl::BitmapData::loadPng(shot("new"));
  ASSERT_TRUE(shotNew);
  EXPECT_NE(shotNew->getPixel(940, 130), 0x78C0F0u);  // no home sky
}

// At 11:59:58 of the server's day without a noon chance, the task badge lights when noon comes.
TEST_F(HomeRunTest, TheNoonWindowLightsTheTaskBadge) {
  server = std::make_unique<TestServer>(std::vector<std::string>{
      "--no-https", "--scenario", TestServer::sourceDir() + "/testserver/scenarios/home-noon.json", "--state",
      (dir / "players-noon.json").string()});
  ASSERT_TRUE(server->running());
  // The noon picture is taken counting from the home's first picture, so a slow start moves both: the
  // badge lights 2 s after the last activity answer (about 6 s after the home shows), the first award
  // draw lays its screen over the home about 11 s after it shows.
  ASSERT_EQ(run("10:00", "--screenshot on:MainSceneStarling:" + shot("start") + " --screenshot +8500:" + shot("noon") +
                             " --at +100:close"),
            0)
      << err << out;
  auto start = fl::BitmapData::loadPng(shot("start")), noon = fl::BitmapData::loadPng(shot("noon"));
  ASSERT_TRUE(start && noon);
  // The task button stands second in the row (x 620); its badge at (58, -4), 24 x 24.
  EXPECT_NE(start->getPixel(690, 550), 0xFF2020u);
  EXPECT_EQ(noon->getPixel(690, 550), 0xFF2020u);
}

}  // namespace

namespace {

// Started a little before 18:00 the home stands by day; the deck overview entered over it and closed
// after 18:00 by its close button brings the home back with the night view faded in over the day one.
TEST_F(HomeRunTest, ClosedAfterSixTheDeckOverviewLeavesTheNightViewFadedIn) {
  ASSERT_EQ(run("17:59:40",
                "--screenshot on:MainSceneStarling:" + shot("day") + " --at 3000:enter:CModuleCardGroup" +
                    " --screenshot on:close_btn:" + shot("overview") + " --at 22000:tap:close_btn" +
                    " --screenshot 28000:" + shot("night") +
                    " --at 28100:close",
                "home-low"),
            0)
      << err << out;
  // The overview was entered before 18:00 and left by its close button.
  EXPECT_NE(out.find("进入模块 CModuleCardGroup"), std::string::npos);
  // The home came back by replacing its day view ("swich:" and the old view's rotation).
  EXPECT_NE(out.find("swich:"), std::string::npos);
  EXPECT_NE(out.find("退出模块 CModuleCardGroup", out.find("run: tap:close_btn")), std::string::npos) << out;
  auto day = fl::BitmapData::loadPng(shot("day")), overview = fl::BitmapData::loadPng(shot("overview")),
       night = fl::BitmapData::loadPng(shot("night"));
  ASSERT_TRUE(day && overview && night);
  // The sky right of the background picture and the night look's star at (935, 193): day before the
  // overview, night once the faded-in view alone stands.
  EXPECT_EQ(day->getPixel(940, 130), 0x78C0F0u);
  EXPECT_NE(day->getPixel(938, 196), 0xFFF8A0u);
  EXPECT_NE(overview->getPixel(940, 130), 0x78C0F0u);
  EXPECT_EQ(night->getPixel(940, 130), 0x101A3Cu);
  EXPECT_EQ(night->getPixel(938, 196), 0xFFF8A0u);
}

}  // namespace

namespace {

// "home-low" (level 29) turns the globe until its event button stands on screen and taps it: the level
// box, and no boss request.
// The pixels of the sample boss button's face in a screenshot.
int bossPixels(const fl::BitmapData& shot) {
  int n = 0;
  for (int y = 0; y < 640; y += 2)
    for (int x = 0; x < 960; x += 2)
      if (shot.getPixel(x, y) == 0xB02020) ++n;
  return n;
}

TEST_F(HomeRunTest, BelowLevelThirtyTheBossButtonShowsTheLevelBox) {
  // A drag to the right turns the globe's far side (and its boss button) up.
  ASSERT_EQ(run("10:00",
                "--screenshot on:MainSceneStarling:" + shot("start") + " --at 3000:press:120,300" +
                    " --at 3100:move:140,300 --at 3200:move:400,300 --at 3300:move:650,300" +
                    " --at 3400:move:900,300 --at 3500:release:900,300 --screenshot 5000:" + shot("turned") +
                    " --at 5100:tap:spr_event --screenshot on:MessageBox:" + shot("box") + " --at 7000:close",
                "home-low"),
            0)
      << err << out;
  auto start = fl::BitmapData::loadPng(shot("start")), turned = fl::BitmapData::loadPng(shot("turned")),
       box = fl::BitmapData::loadPng(shot("box"));
  ASSERT_TRUE(start && turned && box);
  EXPECT_EQ(bossPixels(*start), 0);
  EXPECT_GT(bossPixels(*turned), 500);
  // The box stands over the middle of the screen.
  EXPECT_NE(box->getPixel(480, 200), turned->getPixel(480, 200));
  // The level is checked before any boss request.
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items()) EXPECT_NE(p["route"].toString(), "main.bossHandler.isBossAlive");
}

}  // namespace
