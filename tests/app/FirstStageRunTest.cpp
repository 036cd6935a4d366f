// A brand-new player's first story stage, played by taps: the kestrove program run headless against the
// local test server (the first-stage scenario: a new role's earlier tutorials behind it). A new device makes
// its role, checks in, opens chapter 1 and stage 1-1, whose two lines and difficulty chooser come first;
// the battle's animation is switched off and its speed doubled on the settings. The stage's guide then
// leads every choice: it points at the card to play, at the soldier slider until all soldiers are on the
// card, shows its tip to be tapped away, points at the start button, and stops the playback at the
// strength of the two cards until tapped. Each step is tapped where the guide shows it, for four rounds, to
// the win; back on the chapter map stage 1-1 shows its first star.
//
// Before each tap a screenshot shows the guide's picture at its place (the sample guide's frames each in
// a colour of their own) and the display record of that frame says where the tapped card lies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"
#include "support/GuideLock.h"

namespace {

// The sample story guide's frames: 1 (the own first card), 3 (the soldiers' tip), 4 (the strength tip),
// 5 (the soldier slider), 7 (the start button), each in its colour.
constexpr uint32_t kStageGuideCard = 0xF2BD54, kStageGuideSoldierTip = 0x54F254,
                   kStageGuideStrength = 0x54F2BD, kStageGuideSlider = 0x54BDF2, kStageGuideStart = 0xBD54F2;
// The own card row's centres (four cards, 234 apart) and the middle of the guide's tips.
constexpr int kStageCardY = 471, kStageTipX = 480, kStageTipY = 320;
int stageCardX(int card) { return 129 + 234 * card; }

class FirstStageRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startWith("first-stage.json"); }
  void startWith(const std::string& scenario) {
    dir = std::filesystem::temp_directory_path() / ("kestrove_firststage_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "storage");
    server = std::make_unique<TestServer>(std::vector<std::string>{
        "--no-https", "--scenario", TestServer::sourceDir() + "/testserver/scenarios/" + scenario, "--state",
        (dir / "world.db").string(), "--export", (dir / "players.json").string(), "--battle-seed", "1"});
    ASSERT_TRUE(server->running());
  }
  // Pixels of the colour in the rectangle [x0, x1) x [y0, y1).
  static int count(const fl::BitmapData& s, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (s.getPixel(x, y) & 0xFFFFFF) == colour;
    return n;
  }
  static bool yellow(uint32_t p) {
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) < 80;
  }
  static int countYellow(const fl::BitmapData& s, const ScreenRect& r) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
      for (int x = int(r.x); x < int(r.x + r.w); ++x) n += yellow(s.getPixel(x, y));
    return n;
  }
  // The rectangle of the smallest tap-taker of the record holding the point; empty when none.
  static ScreenRect tapTakerAt(const ScreenFrame& f, double x, double y) {
    ScreenRect best;
    for (const ScreenTap& t : f.taps)
      if (x >= t.rect.x && x < t.rect.x + t.rect.w && y >= t.rect.y && y < t.rect.y + t.rect.h &&
          t.rect.w < f.width && (best.w == 0 || t.rect.w * t.rect.h < best.w * best.h))
        best = t.rect;
    return best;
  }
  // Where a stage's stars show on the chapter map: the strip under its number (the first text field
  // showing it); empty when the record has none.
  static ScreenRect starsOf(const ScreenFrame& f, const std::string& number) {
    for (const ScreenText& t : f.texts)
      if (t.text == number) return {t.rect.x - 6, t.rect.y + t.rect.h, t.rect.w + 12, 60};
    return {};
  }
  rt::Value player() const {
    rt::Value players = rt::JSON::parse(read(dir / "players.json"));
    for (const auto& [id, p] : players["players"].entries())
      for (const auto& key : p["keys"].items())
        if (key.toString() == "mobile:first-stage-device") return p;
    return rt::Value();
  }
  std::string at(const std::string& when, const std::string& what) const {
    return " --at " + when + ":" + what;
  }
  std::string snap(const std::string& name) const { return " --screenshot +300:" + shot(name); }
  // A brand-new device's road to home: the device login, the role (the gender step and the offered name),
  // the day's check-in, whose reward box's close leaves home in front (no chain notice for a new role).
  std::string newRoleToHome() const {
    return at("on:loginInByMobileButton", "tap:loginInByMobileButton") + at("on:startBtn", "tap:closeBtn") +
           at("on:girlBtn", "tap:girlBtn") + at("on:okBtn", "tap:okBtn") + at("on:startBtn", "tap:startBtn") +
           at("on:CheckinView", "move:0,0") + at("+1500", "tap:checkinBtn") + at("+2000", "tap:480,320") +
           " --screenshot +1500:" + shot("home");
  }
  // From home: chapter 1, stage 1-1 (its two lines, the easy difficulty) and its guided battle, each step
  // tapped where the guide shows it, to the win; the dealt card's box, the result and back to the chapter
  // map ("map").
  std::string stageOneOne() const {
    std::string battle = at("+4000", "tap:settingButton") +
                         " --screenshot on:animateOffBtn:" + shot("settingsOn") +
                         at("on:animateOffBtn", "tap:animateOffBtn") +
                         " --screenshot on:animateOffBtn2:" + shot("settingsOff") +
                         at("+300", "tap:closeBtn") + at("+300", "tap:65,30") + at("+300", "tap:65,30");
    // Round 1: the first card, the soldiers one by one up to all ten (at five the start is tapped: it is
    // refused and the pointing at the soldiers stays, "short1"), the tip, the start, the strength.
    battle += at("on:pic", "move:0,0") + snap("card1") +
              at("+100", "tap:" + std::to_string(stageCardX(0)) + "," + std::to_string(kStageCardY)) +
              at("on:plusButton", "move:0,0") + snap("slider1");
    for (int i = 0; i < 5; ++i) battle += at("+150", "tap:plusButton");
    battle += at("+150", "tap:startFightButton") + snap("short1");
    for (int i = 0; i < 5; ++i) battle += at("+150", "tap:plusButton");
    const std::string tip = "tap:" + std::to_string(kStageTipX) + "," + std::to_string(kStageTipY);
    battle += snap("tip1") + at("+100", tip) + snap("start1") + at("+100", "tap:startFightButton") +
              at("on:pic", "move:0,0") + snap("strength1") + at("+100", tip);
    // Rounds 2 to 4: the cards played before cannot be chosen again; the guide points at the first one that
    // can, the next card of the row, which is tapped where the guide points (no soldiers left), started and
    // its strength tapped away.
    for (int round = 2; round <= 4; ++round) {
      const std::string r = std::to_string(round);
      battle +=
          at("on:pic", "move:0,0") + snap("card" + r) +
          at("+100", "tap:" + std::to_string(stageCardX(round - 1)) + "," + std::to_string(kStageCardY)) +
          at("on:startFightButton", "move:0,0") + snap("start" + r) + at("+100", "tap:startFightButton") +
          at("on:pic", "move:0,0") + snap("strength" + r) + at("+100", tip);
    }
    // The result, then the box of the card the stage's first win deals over it, closed by a tap beside the
    // card; the result again, its back button. The map is shot when stage 1-1's star has played and the
    // hero sets off for 1-2 (the map's pass event in the log): a loaded machine plays the star's movie
    // later than a set time after the tap.
    battle += at("on:VUXDialogBase", "move:0,0") + " --screenshot +1500:" + shot("chest") +
              at("+100", "tap:855,585") + " --screenshot +1500:" + shot("result") +
              at("+100", "tap:backToHallBtn") + " --screenshot 'on:log@EVENT_C1_C11PASS:" + shot("map") + "'";
    return at("+100", "enter:CModuleWorldMap") + at("on:stageMC1", "tap:stageMC1") +
           " --screenshot on:stageonelevel1:" + shot("chapter") + at("+1500", "tap:stageonelevel1") +
           at("on:DramaDialogView2", "tap:480,600") + at("+1200", "tap:480,600") +
           at("on:CModuleDifficultChoose", "move:0,0") + at("+1500", "tap:250,422") +
           at("on:CModuleBattle", "move:0,0") + battle;
  }
};

TEST_F(FirstStageRunTest, ABrandNewPlayerWinsStageOneOneByTheGuidesTaps) {
  const int code = runClient("--set deviceId=first-stage-device --set clock.start=10:00 --run-for 240000" +
                             newRoleToHome() + stageOneOne() + at("+100", "close"));
  ASSERT_EQ(code, 0) << err << out;
  // The guided battle of stage 1-1 the server computed, for the new role's starter deck.
  EXPECT_NE(out.find("进入模块 CModuleBattle\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"nickname\":\"第1章 第1关\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"duelEnd\":{\"win\":true,\"winner\":\"player1\",\"reward\":{\"coin\":50,\"exp\":50,"
                     "\"passed\":true,\"cardid\":10021}"),
            std::string::npos)
      << out;
  // The battle settings' animation row before and after its "off" tap: the chosen button of the pair
  // (first "on", then "off") has the one chosen look, the other the one unchosen look, and the two looks
  // differ (the row's buttons once only changed shade, and nothing told which one was chosen).
  {
    auto on = fl::BitmapData::loadPng(shot("settingsOn")), off = fl::BitmapData::loadPng(shot("settingsOff"));
    ASSERT_TRUE(on && off);
    const uint32_t chosenOn = on->getPixel(510, 412), otherOn = on->getPixel(610, 412);
    const uint32_t chosenOff = off->getPixel(610, 412), otherOff = off->getPixel(510, 412);
    EXPECT_EQ(chosenOn, chosenOff) << std::hex << chosenOn << " " << chosenOff;
    EXPECT_EQ(otherOn, otherOff) << std::hex << otherOn << " " << otherOff;
    EXPECT_NE(chosenOn, otherOn) << std::hex << chosenOn;
  }
  // Each tap where the guide showed its step: the guide's frame at its place in the frame before the tap.
  struct Step {
    std::string shot;
    uint32_t colour;
    int x0, y0, x1, y1;
  };
  std::vector<Step> steps = {{"card1", kStageGuideCard, 41, 372, 217, 416},
                             {"slider1", kStageGuideSlider, 341, 338, 641, 382},
                             {"short1", kStageGuideSlider, 341, 338, 641, 382},
                             {"tip1", kStageGuideSoldierTip, 330, 275, 630, 365},
                             {"start1", kStageGuideStart, 700, 410, 860, 454}};
  for (int round = 1; round <= 4; ++round) {
    const std::string r = std::to_string(round);
    if (round > 1) {
      // The card pointing at the round's card: the first card's picture, one card place further each round.
      const int moved = 234 * (round - 1);
      steps.push_back({"card" + r, kStageGuideCard, 41 + moved, 372, 217 + moved, 416});
      steps.push_back({"start" + r, kStageGuideStart, 700, 410, 860, 454});
    }
    steps.push_back({"strength" + r, kStageGuideStrength, 330, 275, 630, 365});
  }
  for (const Step& s : steps) {
    auto picture = fl::BitmapData::loadPng(shot(s.shot));
    ASSERT_TRUE(picture) << s.shot;
    // Most of the frame's picture shows where it points (another tip box may lie over a corner of it).
    EXPECT_GT(count(*picture, s.colour, s.x0, s.y0, s.x1, s.y1), (s.x1 - s.x0) * (s.y1 - s.y0) / 2) << s.shot;
  }
  // Five of ten soldiers: the start tapped then sends nothing and shows no start pointing; the pointing
  // at the soldiers stays (its words: all soldiers, by the slider or +). One choice a round, four rounds.
  {
    auto shortCount = fl::BitmapData::loadPng(shot("short1"));
    ASSERT_TRUE(shortCount);
    EXPECT_EQ(count(*shortCount, kStageGuideStart, 700, 410, 860, 454), 0);
    // The client's log of each choice's answer.
    int choices = 0;
    for (size_t at = out.find("route: battle.battleHandler.chooseCardFight body"); at != std::string::npos;
         at = out.find("route: battle.battleHandler.chooseCardFight body", at + 1))
      ++choices;
    EXPECT_EQ(choices, 4);
  }
  // Each round's card tap lies in the round's own card, right under the guide's pointing, by the display
  // record.
  for (int round = 1; round <= 4; ++round) {
    const std::string r = std::to_string(round);
    const auto record = loadScreenFrame(shot("card" + r));
    ASSERT_TRUE(record) << r;
    const double moved = 234.05 * (round - 1);  // the cards' pitch on the row
    const ScreenRect card = tapTakerAt(*record, stageCardX(round - 1), kStageCardY);
    ASSERT_GT(card.w, 0) << "nothing to tap at the card of round " << r;
    EXPECT_LE(card.x, 33 + moved) << r;
    EXPECT_GE(card.x + card.w, 224 + moved) << r;
    EXPECT_TRUE(card.y <= 372 && card.y + card.h >= 416) << "the pointing on the card, round " << r;
    // Nothing of the card pointing over the places of the cards played before.
    auto picture = fl::BitmapData::loadPng(shot("card" + r));
    ASSERT_TRUE(picture) << r;
    for (int played = 0; played < round - 1; ++played)
      EXPECT_EQ(count(*picture, kStageGuideCard, 41 + 234 * played, 372, 217 + 234 * played, 416), 0)
          << "round " << r << " points at played card " << played;
    // The pointing leaves the round's label clear (the timer panel in the gap above the row, over the
    // second and third cards' places).
    bool label = false;
    for (const ScreenText& t : record->texts)
      if (t.path.size() >= 13 && t.path.compare(t.path.size() - 13, 13, "timerTipLabel") == 0 && !t.text.empty()) {
        label = true;
        EXPECT_EQ(count(*picture, kStageGuideCard, int(t.textRect.x), int(t.textRect.y), int(t.textRect.x + t.textRect.w),
                        int(t.textRect.y + t.textRect.h)),
                  0)
            << "round " << r << ": the card pointing over the round's label \"" << t.text << "\"";
      }
    EXPECT_TRUE(label) << "no round label in round " << r;
  }
  // In each fight the two cards' strength tips open on their own cards: a tip's box (its "战力" and its
  // number) meets no object that takes taps outside its card: not the other card, not the buttons and
  // the panels at the table's edges (by the display record).
  for (int round = 1; round <= 4; ++round) {
    const std::string name = "strength" + std::to_string(round);
    const auto record = loadScreenFrame(shot(name));
    ASSERT_TRUE(record) << name;
    const std::string tipEnd = "/strengthLabelMC/strengthTip";
    int tips = 0;
    for (const ScreenText& tip : record->texts) {
      if (tip.path.size() <= tipEnd.size() ||
          tip.path.compare(tip.path.size() - tipEnd.size(), tipEnd.size(), tipEnd) != 0)
        continue;
      ++tips;
      ScreenRect box = tip.rect;
      const std::string number = tip.path.substr(0, tip.path.size() - 3) + "Label";  // ".../strengthLabel"
      for (const ScreenText& t : record->texts)
        if (t.path == number) {
          const double x1 = std::max(box.x + box.w, t.rect.x + t.rect.w),
                       y1 = std::max(box.y + box.h, t.rect.y + t.rect.h);
          box.x = std::min(box.x, t.rect.x);
          box.y = std::min(box.y, t.rect.y);
          box.w = x1 - box.x;
          box.h = y1 - box.y;
        }
      // The card: the tip's clip lies in the card's twin container ("<card>/#0/#n/strengthLabelMC/...").
      std::string card = tip.path;
      for (int up = 0; up < 4; ++up) card = card.substr(0, card.rfind('/'));
      for (const ScreenTap& t : record->taps) {
        if (t.path == card || t.path.rfind(card + "/", 0) == 0 || t.rect.w * t.rect.h >= 0.9 * 960 * 640)
          continue;
        const double w = std::min(box.x + box.w, t.rect.x + t.rect.w) - std::max(box.x, t.rect.x),
                     h = std::min(box.y + box.h, t.rect.y + t.rect.h) - std::max(box.y, t.rect.y);
        EXPECT_FALSE(w > 0 && h > 0) << name << ": the tip of " << card << " [" << box.x << ", " << box.y
                                     << ", " << box.w << " x " << box.h << "] meets " << t.path << " ["
                                     << t.rect.x << ", " << t.rect.y << ", " << t.rect.w << " x " << t.rect.h
                                     << "]";
      }
    }
    EXPECT_EQ(tips, 2) << name;
  }
  // The dealt card's box (its name on the card), then the result's banner.
  const auto chest = loadScreenFrame(shot("chest"));
  ASSERT_TRUE(chest);
  bool dealt = false;
  for (const ScreenText& t : chest->texts)
    dealt = dealt || (t.path.find("VUXDialogBase") != std::string::npos && t.text == "狼骑兵");
  EXPECT_TRUE(dealt) << "the dealt card's box";
  auto result = fl::BitmapData::loadPng(shot("result"));
  ASSERT_TRUE(result);
  int win = 0;
  for (int y = 12; y < 63; ++y)
    for (int x = 365; x < 595; ++x) win += yellow(result->getPixel(x, y));
  EXPECT_GT(win, 8000) << "YOU WIN";
  // The battle's background behind the result is a field of its colour: no name written in its top left
  // corner, where nothing of the result's own art lies (the same colour as the field just below).
  {
    const uint32_t field = result->getPixel(60, 26);
    int written = 0;
    for (int y = 2; y < 22; ++y)
      for (int x = 3; x < 160; ++x) written += result->getPixel(x, y) != field;
    EXPECT_EQ(written, 0) << "a name on the background, field " << std::hex << field;
  }
  // Back on the chapter map: stage 1-1 shows a star it did not show before.
  auto before = fl::BitmapData::loadPng(shot("chapter")), after = fl::BitmapData::loadPng(shot("map"));
  ASSERT_TRUE(before && after);
  const auto beforeRecord = loadScreenFrame(shot("chapter")), afterRecord = loadScreenFrame(shot("map"));
  ASSERT_TRUE(beforeRecord && afterRecord);
  const ScreenRect item0 = starsOf(*beforeRecord, "1-1"), item1 = starsOf(*afterRecord, "1-1");
  ASSERT_GT(item0.w, 0) << "no stage 1-1 on the chapter map";
  ASSERT_GT(item1.w, 0) << "no stage 1-1 on the chapter map after the win";
  EXPECT_EQ(countYellow(*before, item0), 0) << "no star before";
  EXPECT_GT(countYellow(*after, item1), 300) << "the first star";
  // The store: the new role's coins and experience grew by the reward; stage 1-1 passed on easy.
  const rt::Value me = player();
  ASSERT_TRUE(me.isObject()) << read(dir / "players.json");
  EXPECT_EQ(me["coin"].toInt(), 1050) << rt::JSON::stringify(me);
  EXPECT_EQ(me["exp"].toInt(), 50);
  ASSERT_EQ(me["battles"].size(), 1u);
  EXPECT_EQ(me["battles"][0]["winner"].toString(), "player1");
  const rt::Value story = server->getJson("/__story?uid=" + me["uid"].toString());
  ASSERT_TRUE(story["progress"].isArray()) << rt::JSON::stringify(story);
  EXPECT_EQ(story["progress"][0]["stageLevelId"].toInt(), 1) << rt::JSON::stringify(story);
  EXPECT_EQ(story["progress"][0]["passHardType"].toInt(), 1) << rt::JSON::stringify(story);
}

// A brand-new player's day of activity tasks earned by play and claimed where the player sees it: the
// shop's tutorial buys the first coin package, two more are bought at home's shop (在商店购买3次 done: 15
// points), stage 1-1 is won by the guide's taps (通关1个剧情关卡 done: 20 points); the activity screen
// then shows the server's 35 points, box 30 ready, and a tap on the box opens it: the server keeps the
// claim and credits its 100 coins. Nothing is seeded: every point comes from the server's record of the
// purchases and the win.
TEST_F(FirstStageRunTest, ABrandNewPlayersPurchasesAndFirstWinFillTheActivityBarAndBoxThirtyIsClaimed) {
  // From home, the shop's tutorial, each step tapped: the welcome, its coin box, the hand over the coin
  // package's buy button, the coins and the card of the opening, the tip after the purchase and the
  // closing step.
  std::string shop =
      at("on:spr_ms_shop", "move:0,0") + at("+1500", "tap:spr_ms_shop") +
      at("on:tip", "move:0,0") + at("+500", "tap:tip") + at("on:VUXDialogBase", "move:0,0") +
      at("+400", "tap:480,320") + at("on:tip", "move:0,0") + at("+500", "tap:buyBtn") +
      at("on:VUXDialogBase", "move:0,0") + at("+500", "tap:480,320") + at("on:CModuleCardShow", "move:0,0") +
      at("+1500", "tap:480,320") + at("on:continueBtn", "tap:closeBtn") + at("on:tip", "move:0,0") +
      at("+500", "tap:tip") + at("on:hitAreaMC", "move:0,0") + at("+500", "tap:hitAreaMC") +
      at("on:MainSceneStarling", "move:0,0");
  // Two more coin packages: the shop again, its first package's buy button, its coins and its card.
  shop += at("+1500", "tap:spr_ms_shop") + " --screenshot on:buyBtn:" + shot("packages");
  for (int i = 0; i < 2; ++i)
    shop += at("+1500", "tap:buyBtn") + at("on:VUXDialogBase", "move:0,0") + at("+500", "tap:480,320") +
            at("on:CModuleCardShow", "move:0,0") + at("+1500", "tap:480,320") +
            at("on:continueBtn", "tap:closeBtn");
  shop += at("+1500", "tap:closeBtn") + at("on:MainSceneStarling", "move:0,0");
  // The activity screen after the win, its box 30 tapped.
  const std::string activity = at("+100", "enter:CModuleActiveTask") +
                               " --screenshot on:CActiveTaskMain:" + shot("activity") + at("+500", "texts") +
                               at("+100", "tap:322,115") + " --screenshot +1500:" + shot("claimed") +
                               at("+100", "close");
  const int code = runClient("--set deviceId=first-stage-device --set clock.start=10:00 --run-for 300000" +
                             newRoleToHome() + shop + stageOneOne() + activity);
  ASSERT_EQ(code, 0) << err << out;
  const rt::Value me = player();
  ASSERT_TRUE(me.isObject()) << read(dir / "players.json");
  const std::string uid = me["uid"].toString();
  const rt::Value activityRecord = server->getJson("/__activity?uid=" + uid);
  // The server's record: both tasks done by play, their 15 and 20 points, box 30 claimed.
  int purchases = -1, stages = -1;
  for (const auto& t : activityRecord["tasks"].items()) {
    if (t["taskid"].toInt() == 3) purchases = t["progress"].toInt();
    if (t["taskid"].toInt() == 4) stages = t["progress"].toInt();
  }
  EXPECT_EQ(purchases, 3) << rt::JSON::stringify(activityRecord);
  EXPECT_EQ(stages, 1) << rt::JSON::stringify(activityRecord);
  EXPECT_EQ(activityRecord["active"].toInt(), 35) << rt::JSON::stringify(activityRecord);
  EXPECT_EQ(rt::JSON::stringify(activityRecord["awardFlag"]), "[30]") << rt::JSON::stringify(activityRecord);
  // Shown where the player reads it: the points the server holds, on the screen's points text.
  bool shown = false;
  for (size_t at = out.find("35活跃度\n"); at != std::string::npos && !shown;
       at = out.find("35活跃度\n", at + 1))
    shown =
        out.rfind("run: text ", at) != std::string::npos && out.rfind("run: text ", at) > out.rfind('\n', at);
  EXPECT_TRUE(shown) << out;
  // Box 30 ready (glowing, its lid shown) before the tap, opened (its lower half alone) after it.
  auto ready = fl::BitmapData::loadPng(shot("activity")), claimed = fl::BitmapData::loadPng(shot("claimed"));
  ASSERT_TRUE(ready && claimed);
  constexpr uint32_t kBox30 = 0x40A0F0;  // tools/make-activetask-art.py
  EXPECT_EQ(claimed->getPixel(322, 135) & 0xFFFFFF, kBox30) << std::hex << claimed->getPixel(322, 135);
  EXPECT_NE(claimed->getPixel(322, 105) & 0xFFFFFF, kBox30) << std::hex << claimed->getPixel(322, 105);
  EXPECT_NE(ready->getPixel(322, 105), claimed->getPixel(322, 105)) << "box 30 was ready before the tap";
}

// The deck editor's tutorial as a brand-new player meets it: the same road as above (scenario
// first-stage-deck.json, the deck tutorial not begun), stage 1-1 won by the guide's taps, whose chest
// deals the player a second 狼骑兵 (10021, the type the starter deck holds). Then the chapter map's card
// button, the deck overview's edit button the guide locks on, and the editor's four locked steps, each
// tapped where the guide shows it: the tip, the card the guide moves (card 50111, which a new role owns
// for this tutorial), the tip again, the save (a deck under eight cards: its question confirmed). The
// save is kept by the server (no "同一种卡牌只能放入一张"), the tutorial is recorded and the editor closes.
class FirstStageDeckRunTest : public FirstStageRunTest {
 protected:
  void SetUp() override { startWith("first-stage-deck.json"); }
};

TEST_F(FirstStageDeckRunTest, ABrandNewPlayerWithTwoCopiesOfACardSavesTheDeckTutorialsCard) {
  // The chapter map takes taps once it has moved to the newest stage and checked its guides.
  const std::string editor = at("on:log@checkToStartGuide", "move:0,0") + at("+1500", "tap:cardBtn") +
                             " --screenshot on:edit_btn:" + shot("overview") + at("+1000", "tap:edit_btn") +
                             " --screenshot on:save_btn:" + shot("editor") + at("+1500", "tap:tip") +
                             " --screenshot +800:" + shot("pointCard") + at("+100", "tap:66,136") +
                             " --screenshot +800:" + shot("moved") + at("+100", "tap:tip") +
                             " --screenshot +800:" + shot("pointSave") + at("+100", "tap:save_btn") +
                             " --screenshot +800:" + shot("question") + at("+100", "tap:580,404") +
                             " --screenshot +2000:" + shot("saved") + at("+100", "close");
  const int code = runClient("--set deviceId=first-stage-device --set clock.start=10:00 --run-for 300000" +
                             newRoleToHome() + stageOneOne() + editor);
  ASSERT_EQ(code, 0) << err << out;
  EXPECT_EQ(out.find("同一种卡牌只能放入一张"), std::string::npos) << "a refused save";
  // The way home opens nothing over it (a tap after the check-in's box once opened the friends screen).
  EXPECT_EQ(out.find("进入模块 CModulFriend"), std::string::npos) << "a screen opened over home";
  const rt::Value me = player();
  ASSERT_TRUE(me.isObject()) << read(dir / "players.json");
  // What play left the player: two copies of 10021 (the starter's and the chest's), card 50111 in no deck.
  double tutorialCard = -1;
  int copies = 0;
  for (const auto& c : me["cards"].items()) {
    copies += c["cardid"].toInt() == 10021;
    if (c["cardid"].toInt() == 50111) tutorialCard = c["cardorderid"].toNumber();
  }
  EXPECT_EQ(copies, 2) << rt::JSON::stringify(me["cards"]);
  ASSERT_GE(tutorialCard, 0) << "a new role owns card 50111: " << rt::JSON::stringify(me["cards"]);
  // The save the tutorial ends on, kept: the starter deck and card 50111 after it; the tutorial recorded.
  EXPECT_EQ(me["guides"]["gcard_deck_edit"].toInt(), 2) << rt::JSON::stringify(me["guides"]);
  const rt::Value deck = me["decks"][0]["deckcontent"];
  ASSERT_EQ(deck.size(), 5u) << rt::JSON::stringify(me["decks"]);
  EXPECT_EQ(deck[4].toNumber(), tutorialCard) << rt::JSON::stringify(deck);
  EXPECT_NE(out.find("退出模块 CModuleCardEdit"), std::string::npos) << "the editor closed on the kept save";

  // Each step's tip (the sample guide's deck clip, a colour a frame) lies by what it speaks of, not at the
  // screen's top-left corner, and leaves its target uncovered; the lock lets a press reach the target
  // alone: the overview's edit button (frame 1, left of it), the editor's start (2, amid the empty deck
  // slots, itself the press), the first owned card (3, right of it), the card put in (8, right of its
  // slot, the press), the save button (5, left of it) and, back on the overview, its default button (6,
  // right of it).
  struct TipStep {
    const char* shot;
    uint32_t colour;
    int x, y;               // a point of the tip
    const char* target;     // the button the lock leaves open; none where the tip itself is the press
    ScreenRect targetRect;  // where the target is drawn
  };
  const TipStep steps[] = {
      {"overview", 0x808080, 760, 602, "edit_btn", {800, 560, 140, 60}},
      {"editor", 0xF0C020, 630, 432, nullptr, {}},
      {"pointCard", 0xF08020, 290, 148, nullptr, {4, 65, 124, 141}},
      {"moved", 0xC040C0, 535, 430, nullptr, {190, 310, 177, 200}},
      {"pointSave", 0x20C060, 765, 602, "save_btn", {800, 560, 140, 60}},
      {"saved", 0x6080F0, 710, 602, "set_default_btn", {380, 560, 170, 60}},
  };
  for (const TipStep& step : steps) {
    auto s = fl::BitmapData::loadPng(shot(step.shot));
    ASSERT_TRUE(s) << step.shot;
    EXPECT_EQ(s->getPixel(step.x, step.y) & 0xFFFFFF, step.colour)
        << step.shot << std::hex << " " << s->getPixel(step.x, step.y);
    EXPECT_LT(count(*s, step.colour, 0, 0, 180, 56), 100) << step.shot << ": the tip at the top-left corner";
    const ScreenRect& t = step.targetRect;
    EXPECT_LT(count(*s, step.colour, int(t.x), int(t.y), int(t.x + t.w), int(t.y + t.h)), 100)
        << step.shot << ": the tip covers its target";
    if (!step.target) continue;
    const auto record = loadScreenFrame(shot(step.shot));
    ASSERT_TRUE(record) << step.shot;
    EXPECT_TRUE(lockLeavesOnly(*record, step.target)) << step.shot;
  }
}

}  // namespace
