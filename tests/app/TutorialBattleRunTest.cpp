// The first tutorial battle end to end: the kestrove program run headless as "tutorial-new" against the
// local test server over real sockets, checked on its screenshots, its analytics file and what the
// server received. From the home the tutorial is entered by name; the player's part is played by taps:
// the card, the clip, the slider's knob dragged to 12, the clip, the start button, the opponent card's
// OK; then each of the clip's later stops, the strength and attack stops and the end tip, is shot once its
// picture shows and tapped at the clip's place (elsewhere the lock holds the screen, and the tutorial's
// movie has no skip). The attack plays as the
// movie. Nothing of the battle goes to the server. Once the tutorial is left, the server completes the
// player's task 21: the starter hero choice opens, is turned once and confirmed, and the server keeps the
// hero on the player's hero record, which the hero editor then opens on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"
#include "support/GuideLock.h"

namespace {

class TutorialBattleRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("tutorial", "home.json"); }
  static bool near(uint32_t p, uint32_t rgb) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 2) return false;
    return true;
  }
  // The share of the pixels of a box's part under its words (the words sit in its top 24 pixels) that
  // are of its colour: 1 when nothing lies over the box.
  static double whole(const fl::BitmapData& b, int x, int y, int w, int h, uint32_t rgb) {
    int n = 0, all = 0;
    for (int py = y + 24; py < y + h - 2; ++py)
      for (int px = x + 4; px < x + w - 4; ++px, ++all) n += near(b.getPixel(px, py), rgb);
    return all ? double(n) / all : 0;
  }
  // A run's limit: two minutes, times the wait scale.
  static std::string runFor() { return std::to_string(static_cast<long>(120000 * waitScale())); }
  // Waits (at most two minutes, times the wait scale) until ok() holds or the client has ended; answers ok().
  static bool await(const std::atomic<bool>& ended, const std::function<bool()>& ok) {
    for (const auto end = std::chrono::steady_clock::now() + scaledLimit(120000);
         !ok() && !ended && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ok();
  }
};

// The sample guide clip's frame colours (frames 2 to 8), seen at a point of its picture clear of its words.
constexpr uint32_t kGuideFrames[] = {0xBDF254, 0x54F254, 0x54F2BD, 0x54BDF2, 0x5454F2, 0xBD54F2, 0xF254BD};
// Those points: the click stops in the middle of the table, the soldier stop under the slider, the
// start-fight stop under its button.
constexpr std::pair<int, int> kGuidePoints[] = {{480, 340}, {600, 370}, {480, 340}, {800, 440},
                                                {480, 340}, {480, 340}, {480, 340}};

TEST_F(TutorialBattleRunTest, TheFirstTutorialBattleSendsNothingAndTaskTwentyOneThenOpensTheHeroChoice) {
  // The opponent card's OK once its box shows; then the stops after it, each shot once its picture shows.
  std::string waits = " --at on:confirmButton:tap:confirmButton";
  for (int frame = 6; frame <= 8; ++frame)
    waits += " --screenshot on:pic:" + shot("stop" + std::to_string(frame)) + " --at +50:tap:480,320";
  int code = -2;
  std::atomic<bool> ended{false};
  std::thread client([&] {
    code = runClient("--set deviceId=tutorial-new --set clock.start=10:00 --run-for " + runFor() +
                      kTapLogin + " --at on:MainSceneStarling:move:0,0"
                      " --at '+1500:enter:CModuleBattleGuide:{\"level\":1}'"
                      " --screenshot 'on:log@the cards of the round are in:" + shot("frame1") + "' --at +100:tap:480,480"
                      " --screenshot +300:" + shot("frame2") + " --at +100:tap:480,320"
                      " --screenshot +300:" + shot("frame3") +
                      " --at +100:press:335,318 --at +100:move:500,318 --at +100:move:800,318 --at +100:release:800,318"
                      " --screenshot +300:" + shot("frame4") + " --at +100:tap:480,320"
                      " --screenshot +300:" + shot("frame5") + " --at +100:tap:783,382" + waits +
                      " --screenshot on:rightBtn:" + shot("heroes") + " --at +300:tap:rightBtn --screenshot +500:" +
                      shot("turned") + " --at +200:tap:confirmBtn"
                      // Once the choice is kept, the hero editor: it opens on what the hero route answers.
                      " --at 'on:log@退出模块 CModuleChooseHero:enter:CModuleHeroCardEdit'"
                      " --screenshot on:text@powerValueText=1:" + shot("hero") + " --at +100:close");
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
    const auto [x, y] = kGuidePoints[frame - 2];
    EXPECT_TRUE(near(picture->getPixel(x, y), kGuideFrames[frame - 2])) << frame << " " << std::hex << picture->getPixel(x, y);
  }
  // The stops after the fight (strength, attack, the end tip) show in their order, each in its frame's
  // colour in the middle of the table.
  for (int frame = 6; frame <= 8; ++frame) {
    auto picture = fl::BitmapData::loadPng(shot("stop" + std::to_string(frame)));
    ASSERT_TRUE(picture) << frame;
    EXPECT_TRUE(near(picture->getPixel(480, 340), kGuideFrames[frame - 2])) << frame << " " << std::hex << picture->getPixel(480, 340);
  }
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
  // The choice is kept on the player's hero record, so the hero route still answers for the player: the
  // hero editor opened after it shows the fresh hero of a level-1 player (leadership and power 1) over
  // the editor's background, and the server names the chosen card.
  const auto editor = loadScreenFrame(shot("hero"));
  auto hero = fl::BitmapData::loadPng(shot("hero"));
  ASSERT_TRUE(editor && hero) << err << out;
  EXPECT_EQ(hero->getPixel(20, 600), 0x202830u) << std::hex << hero->getPixel(20, 600);
  std::vector<std::string> values;
  for (const auto& t : editor->texts)
    if (t.path.find("leaderShipValueText") != std::string::npos || t.path.find("powerValueText") != std::string::npos)
      values.push_back(t.text);
  EXPECT_EQ(values, (std::vector<std::string>{"1", "1"}));
  // The editor's guide: its tip (the sample guide's hero clip, frame 1) lies left of the skill tree
  // button it speaks of, over the reset and photo buttons the guide darkens, not at the screen's top-left
  // corner nor over the button; the lock lets a press reach that button alone.
  EXPECT_GT(whole(*hero, 492, 501, 240, 80, 0xE0E0A0), 0.97) << "the guide's tip by the skill tree button";
  EXPECT_LT(whole(*hero, 0, 0, 240, 80, 0xE0E0A0), 0.03) << "the guide's tip at the top-left corner";
  EXPECT_LT(whole(*hero, 740, 516, 140, 50, 0xE0E0A0), 0.03) << "the guide's tip over the skill tree button";
  EXPECT_TRUE(lockLeavesOnly(*editor, "upgradeBtn")) << "the skill tree button";
  size_t asked = 0;
  for (const auto& p : received.items())
    asked += p["route"].toString() == "main.heroCardHandler.getHeroCard";
  EXPECT_GE(asked, 1u);
  EXPECT_EQ(server->getJson("/__hero?uid=2831")["hero"].toInt(), 1011);
}

// The second tutorial battle's guided turns, each tapped in the middle of the guide's picture: the
// picture lies on the card the guide wants and lets the tap through to it (round 1 the second card,
// round 2 the first), then under the start-fight button. Beside each the table's rule tip shows in the
// bottom strip: no tip lies over the other (the rule tip once hid the guide's words) nor over the
// opponent's cards (a tap on a tip there opened that card's detail). Each screenshot waits on the tip
// or the soldier panel it shows. At the end gate the players' names and titles show beside their heads.
TEST_F(TutorialBattleRunTest, TheSecondTutorialBattlesTipsLieOnWhatTheyPointAtAndClearOfEachOther) {
  const int code = runClient(
      "--set deviceId=tutorial-new --set clock.start=10:00 --run-for " + runFor() +
      kTapLogin + " --at on:MainSceneStarling:move:0,0"
      " --at '+1500:enter:CModuleBattleGuide:{\"level\":2}'"
      " --screenshot on:tip:" + shot("round1") + " --at +100:tap:597,394"
      " --screenshot on:startFightButton:" + shot("chosen1") + " --at +100:tap:startFightButton"
      " --screenshot on:tip:" + shot("round2") + " --at +100:tap:363,394"
      " --screenshot on:startFightButton:" + shot("chosen2") + " --at +100:tap:startFightButton"
      // The end gate, once its closing tip (the guide's picture again) is up.
      " --at on:myPanel:texts --screenshot on:pic:" + shot("gate") + " --at +100:close");
  ASSERT_EQ(code, 0) << err << out;
  // The guide's picture of each stop (its frame's colour, its place) and the rule tip the table shows
  // with it (frame 6 while choosing, 7 and 9 once a card is chosen in round 1 and 2), both whole.
  struct Stop {
    const char* shot;
    int x, y, w, h;
    uint32_t guide, tip;
  };
  const Stop stops[] = {{"round1", 509, 372, 176, 44, 0xF2BD54, 0x42AF40},
                        {"chosen1", 700, 410, 160, 44, 0xBDF254, 0x45AE40},
                        {"round2", 275, 372, 176, 44, 0x54F2BD, 0x42AF40},
                        {"chosen2", 700, 410, 160, 44, 0x5454F2, 0x4BAB40}};
  for (const Stop& s : stops) {
    auto picture = fl::BitmapData::loadPng(shot(s.shot));
    ASSERT_TRUE(picture) << s.shot;
    EXPECT_GT(whole(*picture, s.x, s.y, s.w, s.h, s.guide), 0.97) << s.shot << ": the guide's picture";
    EXPECT_GT(whole(*picture, 530, 586, 320, 48, s.tip), 0.97) << s.shot << ": the rule tip";
  }
  // The end gate's panels show each side's name and title whole beside its head picture (which once
  // lay over them): in each text's laid-out rectangle the panel's own ground, read right of the text,
  // shows between the strokes.
  const auto record = loadScreenFrame(shot("gate"));
  auto gate = fl::BitmapData::loadPng(shot("gate"));
  ASSERT_TRUE(record && gate);
  std::vector<std::string> named;
  for (const auto& t : record->texts) {
    if (t.path.find("Panel/nameText") == std::string::npos && t.path.find("Panel/titleText") == std::string::npos)
      continue;
    named.push_back(t.text);
    const int x = int(t.textRect.x), y = int(t.textRect.y), w = int(t.textRect.w), h = int(t.textRect.h);
    const uint32_t ground = gate->getPixel(x + w + 30, y + h / 2);
    int n = 0;
    for (int py = y; py < y + h; ++py)
      for (int px = x; px < x + w; ++px) n += gate->getPixel(px, py) == ground;
    EXPECT_GT(n, w * h * 35 / 100) << t.text << " at " << x << ", " << y << ": something lies over it";
  }
  EXPECT_EQ(named, (std::vector<std::string>{"拜伦", "王国之壁", "白奥", "白龙团长"}));
  // The taps on the pictures took the cards the guide wants: both card steps reported, in order.
  const std::string analytics = read(dir / "storage" / "analytics.jsonl");
  const size_t card1 = analytics.find("EVENT_BATTLE_GUIDE_2_2"), card0 = analytics.find("EVENT_BATTLE_GUIDE_2_5");
  ASSERT_NE(card1, std::string::npos) << analytics;
  ASSERT_NE(card0, std::string::npos) << analytics;
  EXPECT_LT(card1, card0);
}

}  // namespace
