// Battles the local server computes, played in the kestrove program run headless as "battle-rookie"
// (a starter deck of four level-1 cards, 1000 coins) against the local test server: chapter 1's stage 8
// is won and stage 10 lost by taps (the battle animation switched off and the speed doubled on the
// settings, the first round's card, soldiers and start tapped, then, after the first round's frames,
// entrusting switched on, its question confirmed once it shows, for the rounds after it). The first round's playback shows a number change,
// the hit and shatter of a card and the crash of the winning card on the screen; the stage's reward
// reaches the home header and the player's record.
//
// The first round's frames are screenshots one after another, with no step between them that could wait
// while the playback goes on: each moment is found by what the frames show, in their order, however
// many frames a loaded machine draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

// Frames of the first round's playback, one at least 50 ms after the other from the start.
constexpr int kComputedFrames = 300;

// The sample art's colours: the opponent card's face, the own card's picture.
constexpr uint32_t kComputedCardFace = 0x2A2A34, kComputedMyPicture = 0x305070;

class ComputedBattleRunTest : public ClientRunTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestrove_computed_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "storage");
    server = std::make_unique<TestServer>(std::vector<std::string>{
        "--no-https", "--scenario", TestServer::sourceDir() + "/testserver/scenarios/home.json", "--state",
        (dir / "world.db").string(), "--export", (dir / "players.json").string(), "--battle-seed", "1"});
    ASSERT_TRUE(server->running());
  }
  // Plays chapter 1's stage as described above, from the home (screenshot "home0") to the result
  // ("result") and back home ("home"); the first round's frames are "r0" ... . A won stage sends the
  // chapter map's hero on to the next one, and the map is left once that walk has ended.
  int play(int stage, bool won) {
    std::string plus, frames;
    for (int i = 0; i < 3; ++i) plus += " --at +150:tap:plusButton";
    for (int i = 0; i < kComputedFrames; ++i) frames += " --screenshot +50:" + shot("r" + std::to_string(i));
    return runClient(
        "--set deviceId=battle-rookie --set clock.start=10:00" + battleLength(150000, 170000) + toBattle(stage) +
        " --at +4000:tap:settingButton --at on:animateOffBtn:tap:animateOffBtn --at +300:tap:closeBtn --at +300:tap:65,30 --at +300:tap:65,30"
        " --at +300:tap:129,467" + plus + " --at +300:tap:startFightButton" + frames +
        // Entrusting on for the rounds after the first, once its frames are taken: its button tapped while
        // a choosing period is open (the round's timer tells whose turn it is), its question confirmed. A
        // loaded machine may take the frames so slowly that a choosing period ran out meanwhile and the
        // client entrusted the duel itself (its cancel button shown instead), or even that the duel came
        // to its end (its result's button): each wait takes the state either road leads to, and a tap is
        // made only where its button shows. The end is checked on the record.
        " --at 'on:text@timerTipLabel|cancelEntrustButton|backToHallBtn:tap?:entrustButton'"
        " --at 'on:confirmBtn|cancelEntrustButton|backToHallBtn:tap?:confirmBtn'" +
        // The entrusted rounds to the end: the result's wait may take the battle's whole length.
        " --screenshot on:backToHallBtn:" + shot("result0") +
        " --screenshot on:loaded@headPic:" + shot("result") +
        // The chapter's map once the result has left it (and the hero's walk has ended), the world map once
        // the chapter's map has left it, the home once the world map has left it.
        " --at +100:tap:backToHallBtn --screenshot 'on:log@" + std::string(won ? "moveover" : "退出模块 CModuleBattleAccount") +
        ":" + shot("map") +
        "' --at +100:tap:920,30 --screenshot 'on:log@退出模块 CModuleWorldMapChapter:" + shot("world") +
        "' --at +100:tap:920,30 --screenshot 'on:log@退出模块 CModuleWorldMap:" + shot("home") + "' --at +100:close");
  }
  // The steps from the login to the battle of chapter 1's stage (its table shown 4 s after).
  std::string toBattle(int stage) const {
    const std::string node = "stageonelevel" + std::to_string(stage);
    return kTapLogin + " --screenshot on:MainSceneStarling:" +
           shot("home00") + " --screenshot 'on:log@ready for presses:" + shot("home0") +
           "' --at +100:enter:CModuleWorldMap --at on:stageMC1:tap:stageMC1 --screenshot on:" + node + ":" +
           shot("chapter") + " --at +1500:tap:" + node + " --screenshot on:dramaBtn:" + shot("chooser") +
           " --at +100:tap:250,422 --at on:CModuleBattle:tap:480,320";
  }
  static int count(const fl::BitmapData& s, const std::function<bool(uint32_t)>& is, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += is(s.getPixel(x, y));
    return n;
  }
  static std::function<bool(uint32_t)> exactly(uint32_t colour) {
    return [colour](uint32_t p) { return (p & 0xFFFFFF) == colour; };
  }
  static bool red(uint32_t p) { return ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }
  // The fire hit's hue: 0xE54414 at full opacity, 0xE94122 while it fades in over the table (a loaded
  // machine may draw only those frames of it).
  static bool fire(uint32_t p) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r >= 0xD0 && g >= 0x30 && g <= 0x58 && b <= 0x40;
  }
  static bool yellow(uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) < 80; }
  // Whether the two screenshots show the same pixels in the rectangle.
  static bool same(const fl::BitmapData& a, const fl::BitmapData& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (a.getPixel(x, y) != b.getPixel(x, y)) return false;
    return true;
  }
  // The opponent's card on a table's record: the rectangle of its face (the smallest tap-taker holding the
  // top row's power number) and of that number; empty rectangles when the record shows none.
  static std::pair<ScreenRect, ScreenRect> opponentCard(const ScreenFrame& table) {
    auto inside = [](const ScreenRect& in, const ScreenRect& r) {
      return r.x >= in.x && r.y >= in.y && r.x + r.w <= in.x + in.w && r.y + r.h <= in.y + in.h;
    };
    const std::string label = "/powerLabel";
    ScreenRect power, face;
    for (const ScreenText& t : table.texts)
      if (t.path.size() > label.size() && t.path.compare(t.path.size() - label.size(), label.size(), label) == 0 &&
          t.rect.y < table.height / 2 && (power.w == 0 || t.rect.y < power.y))
        power = t.rect;
    if (power.w == 0) return {face, power};
    for (const ScreenTap& tap : table.taps)
      if (inside(tap.rect, power) && tap.rect.w < table.width / 2 && (face.w == 0 || tap.rect.w * tap.rect.h < face.w * face.h))
        face = tap.rect;
    return {face, power};
  }
  std::vector<std::shared_ptr<fl::BitmapData>> frames() const {
    std::vector<std::shared_ptr<fl::BitmapData>> out;
    for (int i = 0; i < kComputedFrames; ++i) out.push_back(fl::BitmapData::loadPng(shot("r" + std::to_string(i))));
    return out;
  }
  rt::Value rookie() const {
    return rt::JSON::parse(read(dir / "players.json"))["players"]["2901"];
  }
};

TEST_F(ComputedBattleRunTest, AStarterDeckWinsStageEightAndTheRewardReachesTheHeader) {
  ASSERT_EQ(play(8, true), 0) << err << out;
  // The duel the server computed: the player's deck, the stage's side from the story table.
  EXPECT_NE(out.find("\"nickname\":\"第1章 第8关\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"cardorderid\":900"), std::string::npos) << out;
  auto shots = frames();
  for (const auto& s : shots) ASSERT_TRUE(s);
  // The first round (card 0 with three soldiers against the stage's card 0): the opponent card's power
  // cut (its number turns red), its fire hit and shatter (the card gone from its place for good), then
  // the crash: the own card's picture flying at the opponent's panel.
  int hit = -1;
  for (int i = 0; i < kComputedFrames && hit < 0; ++i)
    if (count(*shots[size_t(i)], fire, 240, 210, 370, 335) > 2000) hit = i;
  ASSERT_GE(hit, 0) << "no hit";
  // Where the opponent's card and its power number lie at the hit, from that frame's display record.
  const auto table = loadScreenFrame(shot("r" + std::to_string(hit)));
  ASSERT_TRUE(table) << "no display record of the hit's frame";
  const auto [face, power] = opponentCard(*table);
  ASSERT_GT(face.w * face.h, 0) << "no opponent card on the table";
  ASSERT_GT(power.w * power.h, 0) << "no power number on the opponent's card";
  auto faceIn = [face = face](const fl::BitmapData& s) {
    return count(s, exactly(kComputedCardFace), int(face.x), int(face.y), int(face.x + face.w), int(face.y + face.h));
  };
  auto redIn = [power = power](const fl::BitmapData& s) {
    return count(s, red, int(power.x), int(power.y), int(power.x + power.w), int(power.y + power.h));
  };
  int number = -1, gone = -1, crash = -1;
  for (int i = 0; i < kComputedFrames; ++i) {
    const auto& s = *shots[size_t(i)];
    if (number < 0 && redIn(s) > 50) number = i;
    if (i > hit && gone < 0 && faceIn(s) == 0) gone = i;
    if (gone >= 0 && crash < 0 && count(s, exactly(kComputedMyPicture), 280, 60, 600, 300) > 1000) crash = i;
  }
  // Without the battle movie (the setting off): the hits play on the table.
  EXPECT_EQ(out.find("进入模块 CModuleBattleMovie"), std::string::npos);
  ASSERT_GE(number, 0) << "no number change";
  EXPECT_EQ(redIn(*shots[0]), 0) << "white before the cut";
  ASSERT_GE(hit, number) << "no hit after the number change";
  // In place at the hit: the card's ground around its picture is about a third of its rectangle.
  EXPECT_GT(faceIn(*shots[size_t(hit)]), int(face.w * face.h) / 5) << "the card in place";
  ASSERT_GT(gone, hit) << "no shatter";
  ASSERT_GT(crash, gone) << "no crash";
  // Broken, the card stays away while its winner strikes: the frame's display record holds no opponent card,
  // and its place shows none of the face's ground, unless the own card (whose ground is the same colour) is
  // flying through it on its way to the panel (its picture within a card's reach of the place).
  for (int i = gone; i <= crash; ++i) {
    const auto record = loadScreenFrame(shot("r" + std::to_string(i)));
    ASSERT_TRUE(record) << "no display record of frame " << i;
    EXPECT_EQ(opponentCard(*record).first.w, 0) << "the broken card is on the table again, frame " << i;
    const int reach = 120;
    const bool ownPassing = count(*shots[size_t(i)], exactly(kComputedMyPicture), std::max(0, int(face.x) - reach),
                                  std::max(0, int(face.y) - reach), std::min(960, int(face.x + face.w) + reach),
                                  std::min(640, int(face.y + face.h) + reach)) > 0;
    if (!ownPassing) {
      EXPECT_LT(faceIn(*shots[size_t(i)]), 200) << "frame " << i;
    }
  }
  // The opponent card's strength sum (its leadership and the soldiers counted up above their rows), on the
  // frames that show it: clear of the opponent's player panel above the card (the panel's ground, the
  // top row's widest picture), not drawn under its bottom edge.
  int sums = 0;
  for (int i = 0; i < kComputedFrames; ++i) {
    const auto record = loadScreenFrame(shot("r" + std::to_string(i)));
    ASSERT_TRUE(record) << "no display record of frame " << i;
    ScreenRect panel;
    for (const ScreenBox& b : record->boxes)
      if (b.rect.y < 20 && b.rect.y + b.rect.h < record->height / 4 && b.rect.w > panel.w && b.rect.w < record->width / 2)
        panel = b.rect;
    for (const ScreenText& t : record->texts)
      if (t.path.find("/strengthExpressionMC/") != std::string::npos && t.rect.y < record->height / 4 && !t.text.empty()) {
        ++sums;
        if (t.rect.x < panel.x + panel.w && t.rect.x + t.rect.w > panel.x) {
          EXPECT_GE(t.textRect.y, panel.y + panel.h) << "frame " << i << " " << t.text << " under the panel";
        }
      }
  }
  EXPECT_GT(sums, 0) << "no strength sum on the opponent's side";
  // The win, with the stage's reward (chapter 1's income, and half of the 300 experience level 2 takes).
  auto [result] = loadShots("result");
  EXPECT_GT(count(*result, yellow, 365, 12, 595, 63), 8000) << "YOU WIN";
  EXPECT_NE(out.find("\"duelEnd\":{\"win\":true,\"winner\":\"player1\",\"reward\":{\"coin\":50,\"exp\":150"),
            std::string::npos)
      << out;
  // The header: 1000 coins before, 1050 after: the first two digits and the last alike, the third changed.
  auto [before, after] = loadShots("home0", "home");
  EXPECT_TRUE(same(*before, *after, 128, 42, 145, 61));
  EXPECT_FALSE(same(*before, *after, 145, 42, 154, 61));
  EXPECT_TRUE(same(*before, *after, 154, 42, 163, 61));
  // The store: the coins and the battle's record in one change; the stage passed, energy spent.
  const rt::Value me = rookie();
  EXPECT_EQ(me["coin"].toInt(), 1050) << rt::JSON::stringify(me);
  EXPECT_EQ(me["exp"].toInt(), 250);  // 100 before, level 2 kept
  ASSERT_EQ(me["battles"].size(), 1u);
  EXPECT_EQ(me["battles"][0]["winner"].toString(), "player1");
  const rt::Value story = server->getJson("/__story?uid=2901");
  EXPECT_EQ(story["energy"].toInt(), 24);
  EXPECT_EQ(story["progress"][7]["passHardType"].toInt(), 1) << rt::JSON::stringify(story);
}

TEST_F(ComputedBattleRunTest, AStarterDeckLosesTheStrongerStageTen) {
  rt::Value progress = rt::Value::array();
  for (int s = 1; s <= 10; ++s)
    progress.push(rt::Value::object(
        {{"mapStageId", 1}, {"stageLevelId", s}, {"passHardType", s < 10 ? 1 : 0}, {"isFirstLoad", 1}}));
  server->control("/__story", rt::Value::object({{"uid", "2901"}, {"progress", progress}}));
  ASSERT_EQ(play(10, false), 0) << err << out;
  auto [result] = loadShots("result");
  EXPECT_LT(count(*result, yellow, 365, 12, 595, 63), 100) << "no YOU WIN";
  EXPECT_NE(out.find("\"duelEnd\":{\"win\":false,\"winner\":\"player2\",\"reward\":{\"coin\":0,\"exp\":0}"),
            std::string::npos)
      << out;
  const rt::Value me = rookie();
  EXPECT_EQ(me["coin"].toInt(), 1000) << rt::JSON::stringify(me);
  ASSERT_EQ(me["battles"].size(), 1u);
  EXPECT_EQ(me["battles"][0]["winner"].toString(), "player2");
  // Nothing shown as gained: the header as it was.
  auto [before, after] = loadShots("home0", "home");
  EXPECT_TRUE(same(*before, *after, 128, 42, 163, 61));
}

// Stage 5 given up (its escape asked and confirmed): the result's hint (the guide's picture, tapped away)
// lies beside the text that tells the loss brought no reward, not over it, and above the buttons.
TEST_F(ComputedBattleRunTest, AStageFiveEscapeShowsItsHintBesideTheNoRewardText) {
  rt::Value progress = rt::Value::array();
  for (int s = 1; s <= 5; ++s)
    progress.push(rt::Value::object(
        {{"mapStageId", 1}, {"stageLevelId", s}, {"passHardType", s < 5 ? 1 : 0}, {"isFirstLoad", 1}}));
  server->control("/__story", rt::Value::object({{"uid", "2901"}, {"progress", progress}}));
  ASSERT_EQ(runClient("--set deviceId=battle-rookie --set clock.start=10:00 --run-for 90000" + toBattle(5) +
                      " --at +4000:tap:escapeButton --at on:confirmBtn:tap:confirmBtn --screenshot on:backToHallBtn:" +
                      shot("result0") + " --screenshot on:loaded@headPic:" + shot("result") + " --at +100:close"),
            0)
      << err << out;
  ASSERT_NE(out.find("\"duelEnd\":{\"win\":false"), std::string::npos) << out;
  // The no-reward text's place on the screen's record; the hint's picture, the sample's yellow mark, drawn
  // right of the panels between the reward row and the buttons, none of it on the text.
  const auto record = loadScreenFrame(shot("result"));
  ASSERT_TRUE(record);
  ScreenRect text;
  for (const auto& t : record->texts)
    if (t.text == "本场战斗没有额外奖励") text = t.rect;
  ASSERT_GT(text.w, 0) << "no 本场战斗没有额外奖励";
  auto [result] = loadShots("result");
  const int x0 = int(text.x), y0 = int(text.y), x1 = int(text.x + text.w), y1 = int(text.y + text.h);
  EXPECT_GT(count(*result, yellow, 470, 380, 960, 560), 1000) << "no hint";
  EXPECT_EQ(count(*result, yellow, x0, y0, x1, y1), 0) << "the hint over the text";
  EXPECT_EQ(count(*result, yellow, 470, 560, 960, 640), 0) << "the hint over the buttons";
}

// The battle movie of a computed duel: with the animation setting as it comes (on), the entrusted first
// round's hit of a card on a card opens the movie: the white fade, then both armies, blue on the left and
// red on the right (the sample atlases' colours).
TEST_F(ComputedBattleRunTest, AChapterOneDuelOpensTheBattleMovieWithBothArmies) {
  ASSERT_EQ(runClient("--set deviceId=battle-rookie --set clock.start=10:00 --run-for 90000" + toBattle(8) +
                      " --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn --screenshot on:CModuleBattleMovie:" +
                      shot("fade") + " --screenshot +4000:" + shot("armies") + " --at +100:close"),
            0)
      << err << out;
  EXPECT_NE(out.find("\"nickname\":\"第1章 第8关\""), std::string::npos) << out;
  ASSERT_NE(out.find("进入模块 CModuleBattleMovie"), std::string::npos) << out;
  auto [fade, armies] = loadShots("fade", "armies");
  for (auto [x, y] : {std::pair{100, 100}, std::pair{480, 320}, std::pair{860, 560}})
    EXPECT_EQ(fade->getPixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
  auto near = [](std::initializer_list<uint32_t> colours) {
    return std::function<bool(uint32_t)>([colours](uint32_t p) {
      for (uint32_t c : colours) {
        bool close = true;
        for (int shift : {0, 8, 16}) close = close && std::abs(int((p >> shift) & 0xFF) - int((c >> shift) & 0xFF)) <= 2;
        if (close) return true;
      }
      return false;
    });
  };
  EXPECT_GT(count(*armies, near({0x3060D0, 0x4070E0, 0x5080F0, 0x6090FF}), 130, 240, 480, 440), 100) << "blue army";
  EXPECT_GT(count(*armies, near({0xD03030, 0xE04040, 0xF05050, 0xFF6060}), 480, 240, 800, 440), 100) << "red army";
}

}  // namespace
