// A brand-new device's first runs, end to end: the kestrove program run headless against the local test
// server over real sockets, checked on its screenshots, its log, its analytics and the server's record.
// The first run plays the road from the first start as a person would, by the guide-following player
// (--follow): device login, role creation with a name typed in place of the offered one, the wake-up
// scene and the opening; the home's first visit goes on to the world map, which sends the player into the
// prologue: its movie, its introduction's line, the map. The prologue map's close button (tapped by the
// run's own step) leaves it, and the world map's tutorial enters it again (the map, not a blank stage).
// Then every prologue level, 1 to 6, each battle computed by the server from the player's deck, its coins
// and experience credited and the map's next level opened; level 6 ends the prologue with its closing
// cut-scene, and the run ends as the world map's tutorial enters the first tutorial battle. The second
// run continues the player as a person who restarted the game there: home, the story button, and the
// world map's tutorial plays both tutorial battles by taps (the big-card box between them) and runs its
// task step over the map, now in sight. A third run continues the same player: home's header shows the
// chosen name, and the story button's world map plays no tutorial battle again. The whole takes about
// ten minutes (the prologue's six battles some seven of them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class FirstRunTest : public ClientRunTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startServer("firstrun", "first-run.json")); }
  int run(const std::string& args) {
    return runClient("--set deviceId=first-run-device --set clock.start=10:00" + kTapLogin + " " + args);
  }
  // The share of a 24 x 16 grid of points of one colour.
  static double share(const fl::BitmapData& b, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) n += b.getPixel(20 + x * 40, 20 + y * 40) == rgb;
    return n / 384.0;
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }
  // What no run may show: a route the server left unanswered or an unknown player.
  ::testing::AssertionResult nothingUnanswered() {
    rt::Value world = server->getJson("/__world");
    if (!world["unanswered"].isArray() || world["unanswered"].size() != 0)
      return ::testing::AssertionFailure() << "the server answered 404 to " << rt::JSON::stringify(world["unanswered"]);
    for (const char* bad : {"no such route", "no such player", "没有这个玩家", "\"errcode\":404"})
      if (out.find(bad) != std::string::npos || err.find(bad) != std::string::npos)
        return ::testing::AssertionFailure() << "\"" << bad << "\" in the run's log";
    return ::testing::AssertionSuccess();
  }
  // How often the server received the route.
  int received(const std::string& route) {
    int n = 0;
    const rt::Value all = server->sessionReceived();
    for (const auto& p : all.items()) n += p["route"].toString() == route;
    return n;
  }
  rt::Value player() const {
    rt::Value players = rt::JSON::parse(read(dir / "players.json"));
    for (const auto& [id, p] : players["players"].entries())
      for (const auto& key : p["keys"].items())
        if (key.toString() == "mobile:first-run-device") return p;
    return rt::Value();
  }
};

// The sample prologue map's colours: level 1's name plate, the completion flag; the world map's chapter 1.
constexpr uint32_t kFirstPlate1 = 0xE05050, kChapter1 = 0xE05040;
// The tutorial battles' guide clips, frames 1 to 8, inside their picture (both clips alike).
constexpr uint32_t kGuideFrames[] = {0xF2BD54, 0xBDF254, 0x54F254, 0x54F2BD, 0x54BDF2, 0x5454F2, 0xBD54F2, 0xF254BD};
// The big-card box: its frame, and the card of the first battle (80003) in its middle.
constexpr uint32_t kBoxFrame = 0x3A2B22, kBoxCard = 0xB03A2E;
// The world map's guide hand (the gesture pointing up-left at chapter 1's marker).
constexpr uint32_t kGuideHand = 0x30C040;
std::string repeat(int n, const std::string& step) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step;
  return s;
}

TEST_F(FirstRunTest, ANewDeviceNamesItsRolePlaysThePrologueAndBothTutorialBattles) {
  // The first run: the guide-following player from the first start; the run's own steps take the
  // screenshots, and tap the prologue map's close button once the map shows.
  ASSERT_EQ(runClient("--set deviceId=first-run-device --set clock.start=10:00 --set follow.name=墨白"
                      " --set follow.until=CModuleBattleGuide --run-for 900000 --follow"
                      " --screenshot on:CModuleWorldPrelude:" + shot("movie") + " --screenshot on:g1:" + shot("map1") +
                      " --at +0:tap:closeBtn --screenshot on:g1:" + shot("map2")),
            0)
      << err << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
  EXPECT_EQ(out.find("follow: stall: "), std::string::npos) << out;
  EXPECT_NE(out.find("follow: reached CModuleBattleGuide"), std::string::npos);
  EXPECT_TRUE(nothingUnanswered());
  // The role has the chosen name on the server.
  rt::Value me = player();
  ASSERT_TRUE(me.isObject()) << read(dir / "players.json");
  EXPECT_EQ(me["role"]["nickname"].toString(), "墨白") << rt::JSON::stringify(me);
  // The prologue entered, left by its close button and entered again by the world map's tutorial.
  EXPECT_EQ(count(out, "进入模块 CModuleWorldPrelude\n"), 2u) << out;
  const size_t closed = out.find("run: tap:closeBtn");
  ASSERT_NE(closed, std::string::npos) << out;
  EXPECT_NE(out.find("进入模块 CModuleWorldPrelude\n", closed), std::string::npos) << out;
  // Both maps show the prologue (level 1's plate), none of them a blank stage.
  auto map1 = fl::BitmapData::loadPng(shot("map1")), map2 = fl::BitmapData::loadPng(shot("map2"));
  ASSERT_TRUE(map1 && map2);
  for (const auto* map : {map1.get(), map2.get()}) {
    EXPECT_EQ(map->getPixel(180, 487), kFirstPlate1) << std::hex << map->getPixel(180, 487);
    EXPECT_LT(share(*map, 0xFFFFFF), 0.5) << "not a white stage";
  }
  // Each prologue level, in order: its duel computed from the player's deck (the player named by the
  // role, the opponent's life lower at the end than at the start), won, its reward credited, and the
  // map's next level opened right after it.
  std::vector<rt::Value> starts, ends;
  std::vector<std::string> opened;
  std::istringstream log(out);
  for (std::string line; std::getline(log, line);) {
    const size_t body = line.find(" body: ");
    if (body == std::string::npos) continue;
    if (line.find("route: battle.onBattleCommand body: ") != std::string::npos) {
      rt::Value v = rt::JSON::parse(line.substr(body + 7));
      if (v["subroute"].toString() == "onDuelStart") starts.push_back(v["duel"]);
      if (v["subroute"].toString() == "onDuelEnd") ends.push_back(v);
    } else if (line.find("route: storyGuideNewLevel body: ") != std::string::npos) {
      opened.push_back(line.substr(body + 7));
      ASSERT_EQ(ends.size(), opened.size()) << "a level opened without its duel's end: " << line;
    }
  }
  ASSERT_EQ(starts.size(), 6u) << out;
  ASSERT_EQ(ends.size(), 6u) << out;
  int coins = 0, exp = 0;
  for (int level = 1; level <= 6; ++level) {
    SCOPED_TRACE(level);
    const rt::Value& start = starts[level - 1];
    const rt::Value& end = ends[level - 1];
    EXPECT_EQ(start["battleType"].toInt(), 7);
    EXPECT_EQ(start["player1"]["nickname"].toString(), "墨白");
    std::vector<int> deck;
    for (const auto& c : start["player1"]["cardList"].items()) deck.push_back(c["cardid"].toInt());
    EXPECT_EQ(deck, (std::vector<int>{10011, 10021, 10061, 10071})) << "the player's own deck";
    EXPECT_LT(end["duel"]["player2"]["life"].toNumber(), start["player2"]["life"].toNumber()) << "a hollow duel";
    EXPECT_TRUE(end["duelEnd"]["win"].isBool() && end["duelEnd"]["win"].truthy());
    EXPECT_GT(end["duelEnd"]["reward"]["coin"].toInt(), 0);
    coins += end["duelEnd"]["reward"]["coin"].toInt();
    exp += end["duelEnd"]["reward"]["exp"].toInt();
    EXPECT_EQ(opened[level - 1], "{\"data\":{\"levelid\":" + std::to_string(level) + "}}");
  }
  // The rewards shown are the player's: a new role's 1000 coins and no experience, plus the six duels'.
  me = player();
  EXPECT_EQ(me["coin"].toInt(), 1000 + coins) << rt::JSON::stringify(me);
  EXPECT_EQ(me["exp"].toInt(), exp) << rt::JSON::stringify(me);
  EXPECT_EQ(me["guides"]["guide_prelude_6_1"].toInt(), 1) << rt::JSON::stringify(me["guides"]);
  // Level 6 ended the prologue: left after its closing cut-scene, before the first tutorial battle.
  const size_t prologueLeft = out.rfind("退出模块 CModuleWorldPrelude\n");
  ASSERT_NE(prologueLeft, std::string::npos) << out;
  EXPECT_LT(out.rfind("route: storyGuideNewLevel"), prologueLeft) << out;
  EXPECT_LT(prologueLeft, out.find("进入模块 CModuleBattleGuide\n")) << out;

  // The second run, as a person who restarted the game at the first tutorial battle: home, the story
  // button, and the world map's tutorial takes the player into it. Tutorial battle 1: the card once the
  // round's cards are dealt, the clip, the slider's knob dragged to 12, the clip, the start button, the
  // opponent card's OK once its box shows; then each of the
  // guide clip's later stops (its picture shown) is tapped at the clip's place: the strength stop before
  // the fight's movie, the attack stop after it, and the end tip on the result. The big-card box follows
  // on the world map: one screenshot once it has come to rest, and a tap once it takes its closing tap.
  std::string waits = " --at on:pic:tap:480,320 --screenshot on:CModuleBattleMovie:" + shot("movie1") +
                      " --at on:pic:tap:480,320 --at on:pic:tap:480,320"
                      " --screenshot 'on:log@the dialog is in place:" + shot("box") + "'"
                      " --at 'on:log@the dialog takes its closing tap:tap:480,320'";
  // The big card won (拜伦, rarity 4) is shared once its box is closed; closing the share goes on to
  // tutorial battle 2, whose table is ready a moment after its ready module starts.
  waits += " --at on:sendWXBtn:tap:closeBtn --screenshot on:CModuleBattleGuideReady:" + shot("second0") +
           " --screenshot +2500:" + shot("second00");
  const int code = run(
      "--run-for 300000 " + onHomeReady("tap:400,150") +
      " --screenshot on:CModuleBattleGuide:" + shot("battle1") + " --at 'on:log@the cards of the round are in:tap:480,480' --screenshot +300:" +
      shot("frame2") + " --at +100:tap:480,320 --screenshot +300:" + shot("frame3") +
      " --at +100:press:335,318 --at +100:move:500,318 --at +100:move:800,318 --at +100:release:800,318"
      " --screenshot +300:" + shot("frame4") + " --at +100:tap:480,320 --screenshot +300:" + shot("frame5") +
      " --at +100:tap:783,382 --at on:confirmButton:tap:confirmButton" + waits +
      // Tutorial battle 2: round 1 (the opponent first) card 1 and the fight; round 2 card 0 and the
      // fight; the end tip.
      " --at +500:tap:480,490 --screenshot +1500:" + shot("second1") + " --at +100:tap:597,470 --screenshot +1000:" +
      shot("second2") + " --at +100:tap:startFightButton --screenshot on:CModuleBattleMovie:" + shot("movie2") +
      " --screenshot +15000:" + shot("second4") + " --at +100:tap:363,470 --screenshot +1000:" + shot("second6") +
      " --at +100:tap:startFightButton --screenshot on:CModuleBattleMovie:" + shot("movie3") + " --screenshot +20000:" +
      shot("second7") + " --at +100:tap:480,320"
      // The world map after the task step.
      " --screenshot +6000:" + shot("world") + " --at +200:close");
  ASSERT_EQ(code, 0) << err << out;
  EXPECT_TRUE(nothingUnanswered());
  // Battle 1 and battle 2, one each.
  EXPECT_EQ(count(out, "进入模块 CModuleBattleGuide\n"), 2u) << out;
  EXPECT_EQ(count(out, "退出模块 CModuleBattleGuide\n"), 2u) << out;
  std::vector<std::string> levels;
  std::istringstream lines(read(dir / "storage" / "analytics.jsonl"));
  for (std::string text; std::getline(lines, text);) {
    rt::Value v = rt::JSON::parse(text);
    const std::string f = v["function"].toString();
    if (f == "startLevel" || f == "finishLevel") levels.push_back(f + " " + v["arguments"][0].toString());
  }
  const std::vector<std::string> battles = {"startLevel 0-1", "finishLevel 0-1", "startLevel 0-2", "finishLevel 0-2"};
  EXPECT_EQ(std::vector<std::string>(levels.end() - std::min(levels.size(), battles.size()), levels.end()), battles);
  // Each guided stop of the two battles in its guide frame's colour, where the taps met it: the click
  // stops in the middle of the table, the pointing ones on what they point at (the card to tap, under
  // the slider, under the start-fight button), each at a point clear of its words.
  struct Stop {
    const char* name;
    int frame, x, y;
  };
  const Stop frames[] = {{"frame2", 2, 480, 340},  {"frame3", 3, 600, 370},  {"frame4", 4, 480, 340},
                         {"frame5", 5, 800, 440},  {"second1", 1, 640, 405}, {"second2", 2, 800, 440},
                         {"second4", 4, 420, 405}, {"second6", 6, 800, 440}, {"second7", 7, 480, 340}};
  for (const auto& [name, frame, x, y] : frames) {
    auto picture = fl::BitmapData::loadPng(shot(name));
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->getPixel(x, y), kGuideFrames[frame - 1]) << name << " " << std::hex << picture->getPixel(x, y);
  }
  // Between the battles the big-card box showed the first battle's card: its frame, the card in its middle.
  auto box = fl::BitmapData::loadPng(shot("box"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->getPixel(300, 50), kBoxFrame) << std::hex << box->getPixel(300, 50);
  EXPECT_EQ(box->getPixel(480, 340), kBoxCard) << std::hex << box->getPixel(480, 340);
  // The world map after the task step: in sight, chapter 1's marker in its colour, the guide hand.
  auto world = fl::BitmapData::loadPng(shot("world"));
  ASSERT_TRUE(world);
  EXPECT_LT(share(*world, 0xFFFFFF), 0.5) << "not a white stage";
  EXPECT_EQ(world->getPixel(200, 525), kChapter1) << std::hex << world->getPixel(200, 525);
  EXPECT_EQ(world->getPixel(250, 519), kGuideHand) << "the hand's finger " << std::hex << world->getPixel(250, 519);
  EXPECT_EQ(received("main.dailyHandler.publishQISHITask"), 1);
  // The server keeps both battles' ends and the task step's "guide2".
  me = player();
  EXPECT_EQ(me["guides"]["battle0-1"].toInt(), 1) << rt::JSON::stringify(me["guides"]);
  EXPECT_EQ(me["guides"]["battle0-2"].toInt(), 1) << rt::JSON::stringify(me["guides"]);
  EXPECT_EQ(me["guides"]["guide2"].toInt(), 1) << rt::JSON::stringify(me["guides"]);
  // The big card the box showed is the player's, once.
  int bigCards = 0;
  for (const auto& c : me["cards"].items()) bigCards += c["cardid"].toInt() == 80003;
  EXPECT_EQ(bigCards, 1) << rt::JSON::stringify(me["cards"]);

  // The third run continues the player: home, whose header shows the chosen name, then the story
  // button's world map, which plays no tutorial battle again.
  ASSERT_EQ(run("--run-for 60000 --at on:MainSceneStarling:move:0,0 --screenshot +3000:" + shot("home") +
                " --at +100:tap:400,150 --screenshot +3000:" + shot("world2") + " --at +200:close"),
            0)
      << err << out;
  EXPECT_TRUE(nothingUnanswered());
  EXPECT_NE(out.find("进入模块 CModuleWorldMap\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("进入模块 CModuleBattleGuide\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"nickname\":\"墨白\""), std::string::npos) << out;
  auto home = fl::BitmapData::loadPng(shot("home")), world2 = fl::BitmapData::loadPng(shot("world2"));
  ASSERT_TRUE(home && world2);
  // The header's name field (right of the head, top line) holds the name's light glyphs.
  int glyphs = 0;
  for (int y = 8; y < 32; ++y)
    for (int x = 125; x < 250; ++x) {
      const uint32_t p = home->getPixel(x, y);
      glyphs += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;
    }
  EXPECT_GT(glyphs, 20);
  EXPECT_EQ(world2->getPixel(200, 525), kChapter1) << std::hex << world2->getPixel(200, 525);
  // The role was made once, in the first run; the task step ran once.
  EXPECT_EQ(received("main.roleInitHandler.complete"), 1);
  EXPECT_EQ(received("main.dailyHandler.publishQISHITask"), 1);
}

// The role's name field: no caret while the name is only offered; tapped, the offered name rubbed out and
// another typed, a caret of the name's colour stands right after the typed name, inside the field.
TEST_F(FirstRunTest, TheRoleNameFieldShowsItsCaretAfterTheTypedName) {
  ASSERT_EQ(run("--run-for 60000 --at on:startBtn:tap:closeBtn --at on:girlBtn:tap:girlBtn --at on:okBtn:tap:okBtn"
                " --screenshot on:text@nameTxt:" + shot("offered") + " --at +100:tap:nameTxt" +
                repeat(12, " --at +50:type:'\b'") + " --at +100:type:墨白 --screenshot +300:" + shot("typed") +
                " --at +100:close"),
            0)
      << err << out;
  const auto offered = loadScreenFrame(shot("offered")), typed = loadScreenFrame(shot("typed"));
  ASSERT_TRUE(offered && typed);
  auto field = [](const ScreenFrame& f) {
    for (const auto& t : f.texts)
      if (t.path.size() >= 8 && t.path.compare(t.path.size() - 8, 8, "/nameTxt") == 0) return t;
    return ScreenText{};
  };
  const ScreenText before = field(*offered), after = field(*typed);
  ASSERT_GT(before.rect.w, 0) << "no name field";
  ASSERT_EQ(after.text, "墨白");
  auto a = fl::BitmapData::loadPng(shot("offered")), b = fl::BitmapData::loadPng(shot("typed"));
  ASSERT_TRUE(a && b);
  // The columns of the name's colour in the field's height: the caret a column of it over most of the
  // line's height, a few pixels right of the typed name's end; none past the offered name.
  auto caretColumns = [](const fl::BitmapData& shot, const ScreenText& t, int from) {
    int columns = 0;
    for (int x = from; x < int(t.rect.x + t.rect.w); ++x) {
      int n = 0;
      for (int y = int(t.textRect.y); y < int(t.textRect.y + t.textRect.h); ++y)
        n += (shot.getPixel(x, y) & 0xFFFFFF) == (t.colour & 0xFFFFFF);
      columns += n >= t.textRect.h * 2 / 3;
    }
    return columns;
  };
  const int end = int(after.textRect.x + after.textRect.w);
  EXPECT_GE(caretColumns(*b, after, end - 1), 1) << "no caret after the typed name";
  EXPECT_LE(caretColumns(*b, after, end + 4), 0) << "the caret away from the name's end";
  EXPECT_EQ(caretColumns(*a, before, int(before.textRect.x + before.textRect.w)), 0) << "a caret before the tap";
}

}  // namespace
