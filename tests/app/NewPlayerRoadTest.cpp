// A brand-new device on a fresh world, played by the guide-following player (--follow): it logs in,
// names its role and follows every guide and step of the road, reading the display tree only. The run
// fails on any stall the follower counts (no progress for 20 s, a lock or hand not on its target, two
// tips over each other, a raw placeholder text, a failed request) and on any screenshot's screen check.
// The road's end is KESTROVE_ROAD_UNTIL (a module, state or shown object's name, or "level:N"); by
// default level 4, reached at stage 1-5's win. The test command plays it at a faster clock
// (KESTROVE_CLOCK_RATE, tests/CMakeLists.txt) on the optimised build. At the default end the home
// features open by then were each entered once from home and left, and the same player, started again,
// opens the tasks from home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class NewPlayerRoadTest : public ClientRunTest {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kestrove_newplayer_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "storage");
    // A fresh world: no scenario, no seeded player.
    server = std::make_unique<TestServer>(std::vector<std::string>{
        "--no-https", "--state", (dir / "world.db").string(), "--export", (dir / "players.json").string()});
    ASSERT_TRUE(server->running());
    server->resources(
        rt::Value::object({{"folder", std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/../remote"},
                           {"flags", rt::JSON::parse(R"({"media/alljson.zip": {"update": 1}})")},
                           {"version", "2"}}));
  }
  rt::Value player() const {
    rt::Value players = rt::JSON::parse(read(dir / "players.json"));
    for (const auto& [id, p] : players["players"].entries())
      for (const auto& key : p["keys"].items())
        if (key.toString() == "mobile:road-newcomer") return p;
    return rt::Value();
  }
};

TEST_F(NewPlayerRoadTest, ANewDeviceFollowsTheGuidesWithoutAStall) {
  const char* until = std::getenv("KESTROVE_ROAD_UNTIL");
  // By default the road ends at level 4 (stage 1-5 won: the prologue, both movie battles, chapter 1's
  // first five stages with their card, upgrade, deck, task and hero guides).
  const std::string end = until && *until ? until : "level:4";
  const int code = runClient("--set deviceId=road-newcomer --set clock.start=10:00 --set follow.name=墨白"
                             " --set follow.shots='" + (dir / "shots").string() + "' --set 'follow.until=" + end +
                             "' --run-for 1800000 --follow");
  EXPECT_EQ(out.find("follow: stall: "), std::string::npos) << out.substr(0, 4000);
  ASSERT_EQ(code, 0) << err << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
  EXPECT_NE(out.find("follow: reached " + end), std::string::npos);
  EXPECT_NE(out.find(", 0 stalls"), std::string::npos);
  // From the first guided battle's fight to its strength tip the guide's lock keeps one bare opening
  // (no hand, no tip, no press awaited there): the follower waits and says why, and taps nothing there
  // (a tap went nowhere, and one during the round's movie skipped it). A road that ends at a level has
  // played that battle (the instrumented build's ends at the first prologue battle, before it).
  if (end.rfind("level:", 0) == 0) {
    const size_t fight = out.find("EVENT_BATTLE_GUIDE_1_6"), strength = out.find("EVENT_BATTLE_GUIDE_1_7", fight);
    ASSERT_NE(strength, std::string::npos) << "the first guided battle's fight and strength tip";
    const std::string round = out.substr(fight, strength - fight);
    EXPECT_EQ(round.find("follow: the lock's opening"), std::string::npos) << round.substr(0, 4000);
    EXPECT_NE(round.find("follow: waiting: the guide's lock leaves only"), std::string::npos) << round.substr(0, 4000);
  }
  // A battle movie's entry shot shows the movie, not its white fade-in: the shot waits for the fade.
  int movieShots = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "shots")) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 23 || name.compare(name.size() - 23, 23, "-CModuleBattleMovie.png") != 0) continue;
    auto png = fl::BitmapData::loadPng(entry.path().string());
    ASSERT_TRUE(png) << name;
    ++movieShots;
    int white = 0, all = 0;
    for (int y = 0; y < png->height(); y += 16)
      for (int x = 0; x < png->width(); x += 16, ++all) white += png->getPixel(x, y) == 0xFFFFFF;
    EXPECT_LT(white * 2, all) << name << ": " << white << " of " << all << " sampled pixels white";
  }
  if (end.rfind("level:", 0) == 0) {
    EXPECT_GT(movieShots, 0);
  }
  // The role carries the name the follower chose, on the server.
  rt::Value me = player();
  ASSERT_TRUE(me.isObject()) << read(dir / "players.json");
  EXPECT_EQ(me["role"]["nickname"].toString(), "墨白") << rt::JSON::stringify(me);
  if (end != "level:4") return;
  // Each home feature open by level 4 was entered once from home, its module entered and then left, and
  // the summary names it.
  const size_t summaryAt = out.find("follow: home features entered: ");
  ASSERT_NE(summaryAt, std::string::npos);
  const std::string summary = out.substr(summaryAt, out.find('\n', summaryAt) - summaryAt);
  const struct {
    const char *name, *module;
  } opened[] = {{"mail", "CModuleMail"}, {"system", "CModuleMenu"}, {"friends", "CModulFriend"}};
  for (const auto& feature : opened) {
    SCOPED_TRACE(feature.name);
    const std::string line = std::string("follow: entered the home feature ") + feature.name + " (" + feature.module + ")";
    const size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "entered twice";
    const size_t entered = out.rfind(std::string("进入模块 ") + feature.module + "\n", at);
    EXPECT_NE(entered, std::string::npos) << "its module entered";
    EXPECT_NE(out.find(std::string("退出模块 ") + feature.module + "\n", at), std::string::npos) << "and left";
    EXPECT_NE(summary.find(feature.name), std::string::npos) << summary;
  }
  // Level 4 opens the tasks: the player the road made, started again, opens them by home's task button,
  // from home at rest.
  EXPECT_EQ(me["level"].toInt(), 4);
  ASSERT_EQ(runClient("--set deviceId=road-newcomer --set clock.start=10:00 --run-for 60000" + std::string(kTapLogin) +
                      " " + onHomeReady("tap:658,580") + " --screenshot on:text@taskNameTxt:" + shot("tasks") +
                      " --at +500:close"),
            0)
      << err << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
  EXPECT_NE(out.find("进入模块 CModuleActiveTask"), std::string::npos);
  EXPECT_EQ(out.find("no such route"), std::string::npos);
}

}  // namespace
