// The special events end to end: the kestrove program run headless as "event-owner" against the local
// test server over real sockets, checked on its screenshots, its log and what the server received and
// kept. From the home's event entrance (the first event's drama not yet seen: the drama plays first) the
// event screen opens over its dimmed background with the first card and the strip; a swipe turns to the
// second event (its fight information asked, its few hit points in red), a strip tap to the third (the
// killed event's end state); back on the first, its first fight is skipped (played out by the time-out's
// default, which event-owner's deck wins) to its win, and back from the
// result the server has the trigger, the update push reloads the list on the same event, the cool-down
// counts and its paid reset ends it.
//
// The world boss and the help-fight road as "co-op": the boss screen, its fight, cool-down, reset, award
// table and rules box; then the event of another player shared with it, its fight button, the help
// drama, the card chooser (race filter, power sort, a choice, start), the help fight's battle with the
// completion push during it, the completion clip and the reward box over the result, and back from the
// result the trigger's new event: the notice over the event screen, which turns to the new event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class EventsRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("events", "home.json"); }
  // The session packages received, oldest first: their routes and bodies.
  std::vector<std::pair<std::string, rt::Value>> received() {
    std::vector<std::pair<std::string, rt::Value>> all;
    const rt::Value packages = server->sessionReceived();
    for (const auto& p : packages.items())
      if (p["type"].toString() == "data") all.emplace_back(p["route"].toString(), p["msg"]);
    return all;
  }
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  static bool near(uint32_t p, uint32_t want) {
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 2) return false;
    return true;
  }
};

const std::string H = "main.specialEventHandler.";

// The sample art's colours: the background dimmed to half, the event name, the red remaining hit points,
// the end picture, the reset button.
constexpr uint32_t kDimmedBg = 0x0C1220, kName = 0xFFE080, kRed = 0xFF0000, kOver = 0x8A1010, kReset = 0xC08030;

TEST_F(EventsRunTest, TheEventScreenAFirstFightAndItsUpdatePush) {
  ASSERT_EQ(runClient("--set deviceId=event-owner --run-for 90000" + kTapLogin +
                      " --screenshot on:MainSceneStarling:" +
                      shot("home") + " --at on:btn_ms_specialEvent:tap:btn_ms_specialEvent --at on:DramaDialogView2:tap:480,600"
                      " --screenshot on:joinBtn:" + shot("screen0") + " --screenshot +1500:" + shot("screen") +
                      " --at +100:press:700,300 --at +33:move:600,300 --at +33:move:450,300 --at +33:move:300,300"
                      " --at +33:move:200,300 --at +33:release:200,300 --screenshot +2000:" + shot("page2") +
                      " --at +100:tap:312,574 --screenshot +2000:" + shot("killed") +
                      " --at +100:tap:82,574 --screenshot +2000:" + shot("page1") +
                      " --at +100:tap:joinBtn --screenshot on:entrustButton:" + shot("battle") +
                      " --at 'on:log@the cards of the round are in:tap:skipButton' --at on:confirmBtn:tap:confirmBtn"
                      " --screenshot on:backToHallBtn:" + shot("result") + " --at +500:tap:backToHallBtn"
                      " --screenshot +3000:" + shot("cd1") + " --screenshot +1000:" + shot("cd2") +
                      " --at +100:tap:resetBtn --at on:confirmBtn:tap:confirmBtn --screenshot +2000:" + shot("reset") +
                      " --at +100:close"),
            0)
      << err << out;
  auto screen = fl::BitmapData::loadPng(shot("screen")), page2 = fl::BitmapData::loadPng(shot("page2")),
       killed = fl::BitmapData::loadPng(shot("killed")), cd1 = fl::BitmapData::loadPng(shot("cd1")),
       cd2 = fl::BitmapData::loadPng(shot("cd2")), reset = fl::BitmapData::loadPng(shot("reset"));
  ASSERT_TRUE(screen && page2 && killed && cd1 && cd2 && reset);

  // The drama of the first event before the screen, the server told it was seen.
  EXPECT_NE(out.find("进入模块 CModuleDRAMA"), std::string::npos) << out;
  // The screen: the dim layer over the background beside the list, the first card's name; its full hit
  // points are not red; the second card's 8 of 200 are.
  EXPECT_TRUE(near(screen->getPixel(920, 100), kDimmedBg)) << std::hex << screen->getPixel(920, 100);
  EXPECT_GT(count(*screen, kName, 117, 60, 517, 92), 20);
  EXPECT_EQ(count(*screen, kRed, 427, 118, 547, 150), 0);
  EXPECT_GT(count(*page2, kRed, 427, 118, 547, 150), 10);
  // The killed event: its end picture.
  EXPECT_GT(count(*killed, kOver, 657, 54, 857, 114), 2000) << count(*killed, kOver, 0, 0, 960, 640);
  EXPECT_EQ(count(*page2, kOver, 657, 54, 857, 114), 0);
  // The cool-down counts after the fight (the seconds differ a second later); the reset ends it and goes.
  EXPECT_GT(differing(*cd1, *cd2, 560, 6, 710, 34), 10);
  EXPECT_GT(count(*cd2, kReset, 720, 3, 840, 37), 1000);
  EXPECT_EQ(count(*reset, kReset, 720, 3, 840, 37), 0);

  // What the server received, in order: each page's fight information, the fight, the trigger after the
  // result, the list reloaded by the update push with the first event asked again, the reset.
  const auto all = received();
  std::vector<std::string> asked;
  size_t fight = all.size(), trigger = all.size(), reload = all.size(), again = all.size(), kill = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& [route, body] = all[i];
    if (route == H + "getEvtFightInfo" && fight == all.size()) asked.push_back(body["event_order_id"].toString());
    if (route == H + "fight" && fight == all.size()) fight = i;
    if (i > fight && route == H + "trigerEvent" && trigger == all.size()) trigger = i;
    if (i > fight && route == H + "getEventList" && reload == all.size()) reload = i;
    if (i > reload && route == H + "getEvtFightInfo" && again == all.size()) {
      again = i;
      EXPECT_EQ(body["event_order_id"].toString(), "101");
    }
    if (route == H + "killCoolDown") kill = i;
  }
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "101");
  EXPECT_EQ(asked.back(), "101");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "102"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "103"), asked.end());
  ASSERT_LT(fight, all.size());
  EXPECT_EQ(all[fight].second["event_order_id"].toString(), "101");
  EXPECT_LT(trigger, all.size());
  EXPECT_LT(again, all.size());
  EXPECT_LT(again, kill);
  EXPECT_NE(out.find("进入模块 CModuleBattle\n"), std::string::npos) << out;
  EXPECT_NE(out.find("route: special_event_update"), std::string::npos) << out;

  // The server kept the drama seen, the won fight's damage and the paid reset.
  const rt::Value kept = server->getJson("/__events?uid=2841");
  EXPECT_EQ(kept["events"][0]["drama_played"]["2841"].toInt(), 1);
  EXPECT_EQ(kept["events"][0]["left_hp"].toInt(), 60);
  EXPECT_EQ(kept["coolDownEnd"].toInt(), 0);
  EXPECT_EQ(kept["diamond"].toInt(), 180);
}

// The event card's creator beside the boss's big picture (300 x 420 at 0, 88 of the screen, red for
// boss 9001): the head picture (97 x 97 at 311, 108) and the name below it show, and a tap on the head
// opens the creator's profile.
TEST_F(EventsRunTest, TheCreatorOfTheEventCardShowsBesideTheBossPictureAndOpensTheProfile) {
  ASSERT_EQ(runClient("--set deviceId=event-owner" + kTapLogin +
                      " --at on:btn_ms_specialEvent:tap:btn_ms_specialEvent --at on:DramaDialogView2:tap:480,600"
                      " --screenshot on:joinBtn:" + shot("screen0") +
                      // The creator's name and head come with the answer about the creator, after the card.
                      " --screenshot on:text@creatorNameTxt:" + shot("screen") +
                      " --at +100:tap:359,156 --screenshot on:CModuleUserInfo:" + shot("profile") + " --at +500:close"),
            0)
      << err << out;
  auto screen = fl::BitmapData::loadPng(shot("screen"));
  ASSERT_TRUE(screen);
  constexpr uint32_t kBoss = 0xC04020;
  // The picture stands where it did, left of the card's parts.
  EXPECT_GT(count(*screen, kBoss, 0, 88, 300, 508), 50000);
  // Nothing of it over the creator's head and name; the head's picture and the name's letters show.
  EXPECT_EQ(count(*screen, kBoss, 311, 108, 408, 236), 0);
  EXPECT_GT(count(*screen, 0xFFFFFF, 311, 208, 421, 236), 10);
  EXPECT_NE(out.find("进入模块 CModuleUserInfo"), std::string::npos) << out;
}

// The chooser's start button and its "nothing chosen" note, the advice text, the list's ground below the
// last row (the screen's background) and a chosen row's; the completion clip; the reward box's coin and
// diamond tiles.
constexpr uint32_t kStart = 0xC06020, kNoChoice = 0x503C34, kAdvice = 0xF0C040, kListGround = 0x203850,
                   kChosenRow = 0x3C7A3C, kClip = 0x402000, kCoin = 0xD0B020, kDiamond = 0x40A0E0;
// The ranked players' head pictures, the boss screen's reset button, the award table's gold, bronze and green
// bands, the rules box.
constexpr uint32_t kHead1 = 0xD85656, kHead2 = 0xD88E56, kHead3 = 0xD8C656, kBossReset = 0xC08030,
                   kGold = 0xFFD700, kBronze = 0xCD7F32, kGreen = 0x40A040, kRuleBox = 0x304060;

TEST_F(EventsRunTest, AHelpFightThroughTheCardChooserItsCompletionAndTheNewEventsNotice) {
  // The world boss first: the globe turned to its button, the screen, a fight (skipped: played out at once,
  // so its result comes within the fight's 60 s cool-down), the cool-down and its paid reset, the award
  // table and the rules box.
  const std::string boss =
      " --screenshot on:MainSceneStarling:" + shot("home") +
      " --at +3000:press:120,300 --at +100:move:140,300 --at +100:move:400,300 --at +100:move:650,300"
      " --at +100:move:900,300 --at +100:release:900,300 --at +1500:tap:spr_event --screenshot on:fightBtn:" +
      shot("boss0") +
      // The ranked players' heads come through picture loaders after the screen: the first shot waits
      // for all three.
      " --at on:loaded@headMC1:texts --at on:loaded@headMC2:texts --screenshot on:loaded@headMC3:" + shot("boss1") +
      " --screenshot +1000:" + shot("boss2") +
      " --at +100:tap:fightBtn --screenshot on:entrustButton:" + shot("bossBattle") +
      " --at 'on:log@the cards of the round are in:tap:skipButton' --at on:confirmBtn:tap:confirmBtn --screenshot on:backToHallBtn:" +
      shot("bossResult") + " --at +1000:tap:backToHallBtn --screenshot +1500:" + shot("cd1") +
      " --screenshot +1000:" + shot("cd2") + " --at +100:tap:resetBtn --at on:confirmBtn:tap:confirmBtn" +
      " --screenshot +1500:" + shot("reset") + " --at +100:tap:rankBtn --screenshot +2000:" + shot("awards") +
      " --at +100:tap:890,60 --at +1000:tap:ruleBtn --screenshot +1500:" + shot("rule") +
      " --at +100:tap:480,580 --screenshot +1000:" + shot("ruleClosed") + " --at +100:tap:910,50" +
      " --screenshot +1500:" + shot("bossClosed");
  // Then the help-fight road from the home's event entrance (the award card's share dialog closed on the
  // way back).
  const std::string road =
      " --at +100:tap:btn_ms_specialEvent --screenshot on:joinBtn:" + shot("events") +
      // The chooser once it is at rest: the event screen's GPU half leaves a frame after the chooser is up
      // (a frame of both screens, the list's countdown under the chooser's top band).
      " --at +1500:tap:joinBtn --at on:DramaDialogView2:tap:480,600"
      " --screenshot 'on:log@the scene before is gone:" + shot("chooser") + "'" +
      // The race filter (the third race), then the power sort, high to low (the list scrolled).
      " --at +100:tap:filterButton --at +800:tap:filterRaceBtn --at +1500:tap:480,380 --screenshot +1000:" +
      shot("race") +
      " --at +100:tap:sortButton --at +1500:press:480,440 --at +33:move:480,380 --at +33:move:480,300"
      " --at +33:move:480,220 --at +33:move:480,160 --at +33:release:480,160 --at +1500:tap:480,454"
      " --at +1500:tap:600,150 --screenshot +1000:" +
      shot("chosen") + " --at +100:tap:startBtn --screenshot on:entrustButton:" + shot("battle") +
      " --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn --screenshot "
      "on:CModuleSpecialEventAward:" +
      shot("clip") + " --screenshot on:backToHallBtn:" + shot("result") +
      " --screenshot +2500:" + shot("reward") +
      " --at +100:tap:480,600 --at +1000:tap:480,600 --at +1000:tap:480,600 --at on:sendWXBtn:tap:closeBtn"
      " --at +1000:tap:480,600"
      " --at +1000:tap:backToHallBtn --screenshot on:okBtn:" +
      shot("notice") +
      " --at on:DramaDialogView2:tap:480,600 --at +1000:tap:okBtn --screenshot +1500:" + shot("new") +
      " --at +100:close";
  ASSERT_EQ(
      runClient(
          "--set deviceId=co-op" + battleLength(150000, 450000) + kTapLogin +
          boss + road),
      0)
      << err << out;
  auto chooser = fl::BitmapData::loadPng(shot("chooser")), race = fl::BitmapData::loadPng(shot("race")),
       chosen = fl::BitmapData::loadPng(shot("chosen")), clip = fl::BitmapData::loadPng(shot("clip")),
       result = fl::BitmapData::loadPng(shot("result")), reward = fl::BitmapData::loadPng(shot("reward")),
       fresh = fl::BitmapData::loadPng(shot("new"));
  ASSERT_TRUE(chooser && race && chosen && clip && result && reward && fresh);

  // The boss screen: its countdown runs; the fight's rank push lowers the hit points; after the battle
  // (type 11) the cool-down counts with the reset shown, the paid reset clears it; the award table's
  // bands in their colours; the rules box over the screen, closed by a tap; the screen closed.
  auto boss1 = fl::BitmapData::loadPng(shot("boss1")), boss2 = fl::BitmapData::loadPng(shot("boss2")),
       cd1 = fl::BitmapData::loadPng(shot("cd1")), cd2 = fl::BitmapData::loadPng(shot("cd2")),
       reset = fl::BitmapData::loadPng(shot("reset")), awards = fl::BitmapData::loadPng(shot("awards")),
       rule = fl::BitmapData::loadPng(shot("rule")), ruleClosed = fl::BitmapData::loadPng(shot("ruleClosed")),
       bossClosed = fl::BitmapData::loadPng(shot("bossClosed"));
  ASSERT_TRUE(boss1 && boss2 && cd1 && cd2 && reset && awards && rule && ruleClosed && bossClosed);
  EXPECT_GT(differing(*boss1, *boss2, 380, 110, 580, 150), 10);
  // The three ranked players' heads; the own rank appears once the fight has dealt damage.
  EXPECT_GT(count(*boss1, kHead1, 82, 182, 171, 271), 5000);
  EXPECT_GT(count(*boss1, kHead2, 82, 282, 171, 371), 5000);
  EXPECT_GT(count(*boss1, kHead3, 82, 382, 171, 471), 5000);
  EXPECT_GT(differing(*boss2, *cd1, 80, 510, 160, 545), 20);
  EXPECT_GT(differing(*boss2, *cd1, 400, 60, 560, 100), 10);
  EXPECT_NE(out.find("route: onBossRankMessage"), std::string::npos) << out;
  EXPECT_NE(out.find("\"battleType\":11"), std::string::npos) << out;
  EXPECT_GT(differing(*cd1, *cd2, 420, 470, 570, 500), 10);
  EXPECT_GT(count(*cd2, kBossReset, 592, 468, 688, 504), 2000);
  EXPECT_EQ(count(*reset, kBossReset, 592, 468, 688, 504), 0);
  EXPECT_GT(count(*awards, kGold, 370, 110, 490, 170), 3000);
  EXPECT_GT(count(*awards, kBronze, 370, 390, 490, 450), 3000);
  EXPECT_GT(count(*awards, kGreen, 370, 484, 490, 538), 3000);
  EXPECT_GT(count(*rule, kRuleBox, 200, 180, 760, 500), 100000);
  EXPECT_EQ(count(*ruleClosed, kRuleBox, 200, 180, 760, 500), 0);
  EXPECT_GT(differing(*ruleClosed, *bossClosed, 100, 150, 700, 450), 10000);

  // The chooser after the help drama: the advice text, nothing chosen, the start button grey; the race
  // filter leaves three rows; the choice checks its row, shows its face and colours the start button.
  EXPECT_NE(out.find("进入模块 CModuleDRAMA"), std::string::npos) << out;
  EXPECT_GT(count(*chooser, kAdvice, 16, 500, 256, 570), 20);
  EXPECT_GT(count(*chooser, kNoChoice, 40, 115, 230, 385), 10000);
  EXPECT_EQ(count(*chooser, kStart, 762, 568, 938, 628), 0);
  EXPECT_LT(count(*chooser, kListGround, 600, 490, 900, 540), 1000);
  EXPECT_GT(count(*race, kListGround, 600, 490, 900, 540), 14000);
  EXPECT_GT(count(*chosen, kChosenRow, 880, 180, 940, 210), 1000);
  EXPECT_LT(count(*chosen, kNoChoice, 40, 115, 230, 385), 1000);
  EXPECT_GT(count(*chosen, kStart, 762, 568, 938, 628), 5000);
  // The completion clip over the result, then the reward box with the award's coins and diamonds.
  EXPECT_GT(count(*clip, kClip, 370, 270, 590, 370), 10000);
  EXPECT_EQ(count(*result, kClip, 370, 270, 590, 370), 0);
  EXPECT_GT(count(*reward, kCoin, 242, 292, 298, 348), 2000);
  EXPECT_GT(count(*reward, kDiamond, 642, 292, 698, 348), 2000);
  // The new event on the event screen: its full hit points in red.
  EXPECT_GT(count(*fresh, kRed, 427, 118, 475, 150), 10);

  // The help fight named the event, its owner and the chosen card: the race-3 card of the highest power.
  const auto all = received();
  size_t help = all.size(), trigger = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].first == H + "helpFight") help = i;
    if (i > help && all[i].first == H + "trigerEvent" && trigger == all.size()) trigger = i;
  }
  ASSERT_LT(help, all.size());
  EXPECT_EQ(rt::JSON::stringify(all[help].second),
            R"({"event_order_id":201,"card_order_id":309,"fuid":"2845"})");
  EXPECT_LT(trigger, all.size());
  // The completion push came during the help fight's battle, before its result.
  const size_t helped = out.find("route: main.specialEventHandler.helpFight"),
               completion = out.find("route: special_event_complete", helped),
               account = out.find("进入模块 CModuleBattleAccount", helped);
  ASSERT_NE(helped, std::string::npos) << out;
  ASSERT_NE(completion, std::string::npos) << out;
  EXPECT_LT(completion, account);
  EXPECT_NE(out.find("route: special_event_happened"), std::string::npos) << out;
  EXPECT_NE(out.find("你有新的特殊事件"), std::string::npos) << out;

  // The server kept the card sent, the beaten boss, the award (after the boss reset's price) and the new
  // event, its drama seen.
  const rt::Value friendEvents = server->getJson("/__events?uid=2845");
  EXPECT_EQ(friendEvents["events"][0]["left_hp"].toInt(), 0);
  EXPECT_EQ(friendEvents["events"][0]["cards"][1]["cardid"].toInt(), 10121);
  const rt::Value kept = server->getJson("/__events?uid=2844");
  EXPECT_EQ(kept["diamond"].toInt(), 100 - 20 + 10);
  ASSERT_EQ(kept["events"].size(), 2u);
  EXPECT_EQ(kept["events"][0]["left_hp"].toInt(), 100);
  EXPECT_EQ(kept["events"][0]["drama_played"]["2844"].toInt(), 1);
}

}  // namespace
