// The first tutorial battle end to end: the kestrove program run headless as "tutorial-new" against the
// local test server over real sockets, checked on its screenshots, its analytics file and what the
// server received. From the home the tutorial is entered by name; the player's part is played by taps:
// the card, the clip, the slider's knob dragged to 12, the clip, the start button, the opponent card's
// OK; then a tap on the clip's place every second takes the strength and attack stops and the end tip
// (elsewhere the lock holds the screen, and the tutorial's movie has no skip). The attack plays as the
// movie. Nothing of the battle goes to the server. Once the tutorial is left, the server completes the
// player's task 21: the starter hero choice opens, is turned once and confirmed, and the server keeps the
// hero.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class TutorialBattleRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("tutorial", "home.json"); }
  static bool near(uint32_t p, uint32_t rgb) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 2) return false;
    return true;
  }
  // Waits (at most two minutes) until ok() holds or the client has ended; answers ok().
  static bool await(const std::atomic<bool>& ended, const std::function<bool()>& ok) {
    for (int i = 0; i < 1200 && !ok() && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ok();
  }
};

// The sample guide clip's frame colours (frames 2 to 8), seen at the middle of its picture.
constexpr uint32_t kGuideFrames[] = {0xBDF254, 0x54F254, 0x54F2BD, 0x54BDF2, 0x5454F2, 0xBD54F2, 0xF254BD};
constexpr int kWaits = 32;

TEST_F(TutorialBattleRunTest, TheFirstTutorialBattleSendsNothingAndTaskTwentyOneThenOpensTheHeroChoice) {
  std::string waits;
  for (int i = 0; i < kWaits; ++i)
    waits += " --screenshot +1000:" + shot("wait" + std::to_string(i)) + " --at +50:tap:480,320";
  int code = -2;
  std::atomic<bool> ended{false};
  std::thread client([&] {
    code = runClient("--set deviceId=tutorial-new --set clock.start=10:00 --run-for 120000"
                      " --at on:loginInByMobileButton:tap:loginInByMobileButton --at on:MainSceneStarling:move:0,0"
                      " --at '+1500:enter:CModuleBattleGuide:{\"level\":1}'"
                      " --screenshot +4000:" + shot("frame1") + " --at +100:tap:480,480"
                      " --screenshot +300:" + shot("frame2") + " --at +100:tap:480,320"
                      " --screenshot +300:" + shot("frame3") +
                      " --at +100:press:335,318 --at +100:move:500,318 --at +100:move:800,318 --at +100:release:800,318"
                      " --screenshot +300:" + shot("frame4") + " --at +100:tap:480,320"
                      " --screenshot +300:" + shot("frame5") + " --at +100:tap:783,382"
                      " --at +1000:tap:480,490" + waits +
                      " --screenshot on:rightBtn:" + shot("heroes") + " --at +300:tap:rightBtn --screenshot +500:" +
                      shot("turned") + " --at +200:tap:confirmBtn --at +1500:close");
    ended = true;
  });
  const bool over = await(ended, [&] { return read(dir / "out").find("退出模块 CModuleBattleGuide\n") != std::string::npos; });
  if (over) server->control("/__tasks", rt::JSON::parse(R"({"uid": "2831", "complete": 21})"));
  client.join();
  ASSERT_TRUE(over) << err << out;
  ASSERT_EQ(code, 0) << err << out;
  // The pointing and tapping stops of the guided turn, each in its frame's colour at its place.
  for (int frame = 2; frame <= 5; ++frame) {
    auto picture = fl::BitmapData::loadPng(shot("frame" + std::to_string(frame)));
    ASSERT_TRUE(picture) << frame;
    EXPECT_TRUE(near(picture->getPixel(480, 340), kGuideFrames[frame - 2]))
        << frame << " " << std::hex << picture->getPixel(480, 340);
  }
  // The stops after the fight (strength, attack, the end tip) show in their order where a wait saw them.
  std::vector<int> seen;
  for (int i = 0; i < kWaits; ++i) {
    auto picture = fl::BitmapData::loadPng(shot("wait" + std::to_string(i)));
    ASSERT_TRUE(picture) << i;
    for (int frame = 6; frame <= 8; ++frame)
      if (near(picture->getPixel(480, 340), kGuideFrames[frame - 2]) && (seen.empty() || seen.back() != frame))
        seen.push_back(frame);
  }
  EXPECT_FALSE(seen.empty());
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
  // The tutorial's modules in and out, a real movie in between.
  const size_t in = out.find("进入模块 CModuleBattleGuide\n"), movie = out.find("进入模块 CModuleBattleMovie"),
               left = out.find("退出模块 CModuleBattleGuide\n");
  ASSERT_NE(in, std::string::npos) << out;
  EXPECT_LT(in, movie) << out;
  EXPECT_LT(movie, left) << out;
  // Every step reported once, in order, between the level's start and finish.
  std::vector<std::string> analytics, expected = {R"(startLevel ["0-1"])"};
  for (int step = 1; step <= 10; ++step)
    expected.push_back("event [\"EVENT_BATTLE_GUIDE_1_" + std::to_string(step) + "\"]");
  expected.push_back(R"(finishLevel ["0-1"])");
  std::istringstream lines(read(dir / "storage" / "analytics.jsonl"));
  for (std::string text; std::getline(lines, text);) {
    rt::Value v = rt::JSON::parse(text);
    std::string line = v["function"].toString() + " " + rt::JSON::stringify(v["arguments"]);
    if (line.find("EVENT_BATTLE_GUIDE_") != std::string::npos || line.find("\"0-") != std::string::npos)
      analytics.push_back(line);
  }
  EXPECT_EQ(analytics, expected);
  // No battle route of the tutorial reached the server: only the home's recovery check asked for a duel.
  std::vector<std::string> battleRoutes;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["route"].toString().rfind("battle.", 0) == 0) battleRoutes.push_back(p["route"].toString());
  EXPECT_EQ(battleRoutes, std::vector<std::string>{"battle.battleHandler.getDuel"});
  // The hero choice: [A, B, C, D] turned right is [D, A, B, C]; the confirm sends A, which the server keeps.
  auto heroes = fl::BitmapData::loadPng(shot("heroes")), turned = fl::BitmapData::loadPng(shot("turned"));
  ASSERT_TRUE(heroes && turned);
  int differ = 0;
  for (int y = 0; y < 640; y += 4)
    for (int x = 0; x < 960; x += 4) differ += heroes->getPixel(x, y) != turned->getPixel(x, y);
  EXPECT_GT(differ, 100) << "the faces turned";
  EXPECT_NE(out.find("退出模块 CModuleChooseHero"), std::string::npos) << out;
  rt::Value players;
  for (int i = 0; i < 100; ++i) {
    players = rt::JSON::parse(read(dir / "players.json"));
    if (players.isObject() && !players["players"]["2831"]["hero"].isNullish()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(players["players"]["2831"]["hero"].toString(), "1011");
}

}  // namespace
