// The ladder and arena lobbies end to end, as "pvp-veteran" from start-up through the hall: the ladder's
// score bar, its box claim and tip, its match, its ranking, rewards, season and rules panels; the
// arena's join, the server's arena control moving the run on (its push refreshes the lobby) and the
// arena match.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "PvpRun.h"
#include "fl/Bitmap.h"
#include "rt/Json.h"

namespace {

class PvpLobbyRunTest : public PvpRun {};

// The ladder lobby's score bar (at 120 + progressBar 0, 470 on the stage) for the score 200 between the
// entries 100 and 300: the fill, and the white circle centred on its end, reach 222.625; a tap on the
// first box claims it, and a tap on the third, out of reach, shows its tip.
TEST_F(PvpLobbyRunTest, TheLadderLobbyFillsItsBarUpToTheScore) {
  ASSERT_EQ(run("pvp-veteran", "--at +500:tap:ladderButton --screenshot on:text@myScoreText:" + shot("shown") +
                                   " --screenshot +500:" + shot("ladder") + " --at +100:tap:box1 --screenshot on:item0:" +
                                   shot("claimed") + " --at +1000:tap:item0 --at +1500:tap:box3 --screenshot +300:" +
                                   shot("tip") + " --at +100:close"),
            0)
      << err << out;
  auto ladder = fl::BitmapData::loadPng(shot("ladder"));
  ASSERT_TRUE(ladder);
  EXPECT_NEAR(circleCentre(*ladder, 480), 120 + 222.625, 1.0);
  // Sampled between the boxes, whose name plates lie over the bar.
  EXPECT_EQ(ladder->getPixel(170, 480), kBarFill) << std::hex << ladder->getPixel(170, 480);
  EXPECT_NE(ladder->getPixel(440, 480), kBarFill) << std::hex << ladder->getPixel(440, 480);
  const std::string sent = routes();
  for (const char* route : {"main.ladderHandler.getTopPlayers", "main.ladderHandler.getMyScore",
                            "main.ladderHandler.getDenyGroup", "main.ladderHandler.getUserScoreReward"})
    EXPECT_NE(sent.find(route), std::string::npos) << route;
  // The first box (100, reached) claimed.
  int claims = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["route"].toString() == "main.ladderHandler.acceptUserScoreReward") {
      ++claims;
      EXPECT_EQ(p["msg"]["rewardid"].toInt(), 1);
    }
  EXPECT_EQ(claims, 1);
  EXPECT_EQ(out.find("the claim failed"), std::string::npos) << out;
  // The claimed box opens (frame 2) under the reward box; box 3's tip then stands left of it.
  auto claimed = fl::BitmapData::loadPng(shot("claimed")), tip = fl::BitmapData::loadPng(shot("tip"));
  ASSERT_TRUE(claimed && tip);
  EXPECT_EQ(ladder->getPixel(255, 455), kBoxClosed) << std::hex << ladder->getPixel(255, 455);
  EXPECT_EQ(tip->getPixel(255, 455), kBoxOpen) << std::hex << tip->getPixel(255, 455);
  EXPECT_NE(ladder->getPixel(500, 360), tip->getPixel(500, 360));
  EXPECT_GT(count(*tip, kWhite, 491, 360, 731, 388), 20) << "the tip's text";
}

// The ladder lobby's start finds a ladder match that reaches the battle; the server's push after it
// reaches the lobby, still open below the battle.
TEST_F(PvpLobbyRunTest, TheLadderLobbyStartsAMatchThatReachesTheBattle) {
  ASSERT_EQ(run("pvp-veteran", "--at +500:tap:ladderButton --at on:text@myScoreText:tap:startButton"
                               " --screenshot on:cancelButton:" + shot("wait") + " --screenshot on:CModuleBattle:" +
                               shot("found") + " --screenshot +3000:" + shot("battle") + " --at +100:close"),
            0)
      << err << out;
  auto wait = fl::BitmapData::loadPng(shot("wait")), battle = fl::BitmapData::loadPng(shot("battle"));
  ASSERT_TRUE(wait && battle);
  EXPECT_EQ(count(*wait, kCancel, 420, 380, 540, 400), 120 * 20);
  EXPECT_EQ(battle->getPixel(305, 60), kOpponentPanel) << std::hex << battle->getPixel(305, 60);
  EXPECT_EQ(count(*battle, kCancel, 420, 380, 540, 400), 0);
  const std::string sent = routes();
  EXPECT_NE(sent.find("hall.hallHandler.joinLadderBattle"), std::string::npos) << sent;
  EXPECT_TRUE(inOrder({"run: tap:startButton", "进入模块 CModuleBattle\n",
                       "route: hall.ladderIntroChange body: {\"score\":220,\"rank\":3}"}));
}

// The ladder lobby's panels: the ranking (top list, the switch to the player's neighbourhood scrolled to
// its own row at rank 3, back to the top hundred), the rewards table with the season pop-up, the rules.
TEST_F(PvpLobbyRunTest, TheLadderRankingRewardsAndRules) {
  // Each panel is waited for by a part of its own (the ranking's switch buttons, the rewards' season
  // button, a season slot, the rules' text); the ranking's switches by time, as their lists replace rows.
  ASSERT_EQ(run("pvp-veteran", "--at +500:tap:ladderButton --at on:text@myScoreText:tap:rankButton"
                               " --screenshot on:topRankButton:" + shot("top") +
                               " --at +300:tap:myRankButton --screenshot +800:" + shot("mine") +
                               " --at +100:tap:topRankButton --screenshot +800:" + shot("top100") +
                               " --at +100:tap:closeButton --at +300:tap:rewardButton --screenshot on:seasonButton:" +
                               shot("rewards") + " --at +300:tap:seasonButton --screenshot on:reward1:" +
                               shot("opened") + " --screenshot +500:" + shot("season") +
                               " --at +100:tap:closeButton --at +300:tap:closeButton --at +300:tap:ruleBtn"
                               " --screenshot on:ruleText:" + shot("rules") + " --at +300:tap:confirmButton"
                               " --screenshot +500:" + shot("lobby") + " --at +100:close"),
            0)
      << err << out;
  const std::string sent = routes();
  for (const char* route : {"main.ladderHandler.getMyNeighbours", "main.ladderHandler.getSeasonRewards"})
    EXPECT_NE(sent.find(route), std::string::npos) << route;
  int tops = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["route"].toString() == "main.ladderHandler.getTopPlayers") {
      ++tops;
      if (tops == 3) {
        EXPECT_EQ(p["msg"]["num"].toInt(), 100);
      }
    }
  EXPECT_EQ(tops, 3) << "the lobby's, the ranking's, the switch's";
  std::map<std::string, std::shared_ptr<fl::BitmapData>> shots;
  for (const char* name : {"top", "mine", "top100", "rewards", "season", "rules", "lobby"}) {
    shots[name] = fl::BitmapData::loadPng(shot(name));
    ASSERT_TRUE(shots[name]) << name;
  }
  // The list's first row (at 100, 80): rank 1's gold medal and background on the top lists; the
  // neighbourhood scrolled to the player's own row, rank 3 (bronze), with rank 4's plain row below it.
  struct Row {
    const char* shot;
    uint32_t medal, background, next;
  };
  for (const Row& r : {Row{"top", kGold, 0x5A4A20, 0x4A4A50}, Row{"mine", kBronze, 0x5A3A20, 0x2A3A50},
                       Row{"top100", kGold, 0x5A4A20, 0x4A4A50}}) {
    const auto& s = *shots[r.shot];
    EXPECT_EQ(s.getPixel(135, 119), r.medal) << r.shot << std::hex << " " << s.getPixel(135, 119);
    EXPECT_EQ(s.getPixel(300, 90), r.background) << r.shot << std::hex << " " << s.getPixel(300, 90);
    EXPECT_EQ(s.getPixel(300, 178), r.next) << r.shot << std::hex << " " << s.getPixel(300, 178);
  }
  // The rewards table: the brackets "1" and "2-10" in their frames' colours.
  EXPECT_EQ(shots["rewards"]->getPixel(165, 66), kGold);
  EXPECT_EQ(shots["rewards"]->getPixel(165, 149), 0xC0C0C0u);
  // The season pop-up's slots sorted on the rank as text: rank 1's diamonds, then rank 10's coins, then
  // rank 2's diamonds.
  EXPECT_EQ(shots["season"]->getPixel(484, 254), kDiamondIcon);
  EXPECT_EQ(shots["season"]->getPixel(614, 254), kCoinIcon);
  EXPECT_EQ(shots["season"]->getPixel(744, 254), kDiamondIcon);
  // The first row's card, left of the slots (its face's picture).
  EXPECT_EQ(shots["season"]->getPixel(400, 300), 0x4D8C5Bu) << std::hex << shots["season"]->getPixel(400, 300);
  // The rules with their confirm button; gone after it.
  EXPECT_EQ(shots["rules"]->getPixel(480, 525), kConfirm);
  EXPECT_NE(shots["lobby"]->getPixel(480, 525), kConfirm);
}

// The arena rules' two table tabs: each page shows its table's rows (their win texts, in the table's
// order) all on the page's background (100, 140 to 860, 560), none below it over the lobby; a prize
// value "× 1000" fits its field (the screen check of the run reports a cut text).
TEST_F(PvpLobbyRunTest, TheArenaRulesTablesFitTheirPages) {
  ASSERT_EQ(run("pvp-veteran", "--at +500:tap:arenaBtn --at on:enterBtn:tap:ruleBtn --at on:tab2:tap:tab2"
                               " --screenshot on:tabCover2:" + shot("mortal") + " --at +300:tap:tab3"
                               " --screenshot on:tabCover3:" + shot("elite") + " --at +100:close"),
            0)
      << err << out;
  EXPECT_EQ(out.find("no prize frame"), std::string::npos) << out;
  for (const char* tab : {"mortal", "elite"}) {
    auto frame = loadScreenFrame(shot(tab));
    ASSERT_TRUE(frame) << tab;
    std::string wins;
    for (const ScreenText& t : frame->texts) {
      // A row's win text (the lobby under the pop-up has fields of that name too).
      if (t.path.find("/tabCover") == std::string::npos || t.path.size() < 6 ||
          t.path.compare(t.path.size() - 6, 6, "/winTF") != 0)
        continue;
      wins += (wins.empty() ? "" : " ") + t.text;
      EXPECT_GE(t.rect.y, 140) << tab << " " << t.text;
      EXPECT_LE(t.rect.y + t.rect.h, 560) << tab << " " << t.text;
    }
    EXPECT_EQ(wins, "0 1 2 3 5 7 9 12") << tab;
    auto png = fl::BitmapData::loadPng(shot(tab));
    ASSERT_TRUE(png) << tab;
    // The page's background at its corners, under the last row and below it.
    for (auto [x, y] : {std::pair{105, 145}, std::pair{855, 145}, std::pair{105, 555}, std::pair{855, 555}})
      EXPECT_EQ(png->getPixel(x, y), kRulePage) << tab << " " << x << "," << y << std::hex << " " << png->getPixel(x, y);
  }
}

// The arena: a mortal run joined (chooser, price question, the draft shown and closed); the server's arena control
// then moves the run on to its matches, whose push refreshes the lobby (start and deck buttons), and
// its start finds a match that reaches the battle.
TEST_F(PvpLobbyRunTest, TheArenaJoinsARunAndStartsItsMatch) {
  int code = -2;
  std::atomic<bool> ended{false};
  std::thread client([&] {
    code = run("pvp-veteran", "--at +500:tap:arenaBtn --screenshot on:enterBtn:" + shot("lobby") +
                                  " --at +300:tap:enterBtn --at on:mortal:tap:mortal --screenshot on:confirmBtn:" +
                                  shot("question") + " --at +100:tap:confirmBtn --screenshot on:totalLevel:" + shot("screen") +
                                  " --at +100:tap:closeBtn --screenshot on:drawBtn:" + shot("draft") +
                                  " --screenshot on:myCardBtn:" + shot("refreshed") +
                                  " --at +300:tap:startBtn --screenshot on:CModuleBattle:" + shot("found") +
                                  " --screenshot +3000:" + shot("battle") + " --at +100:close");
    ended = true;
  });
  // The control is used once the lobby has refreshed after the purchase (its second state query, asked by
  // the purchase's push, which follows the reply that entered the draft) and, the draft closed, has been
  // pictured.
  auto queries = [&] {
    const std::string sent = routes();
    size_t n = 0;
    for (size_t at = sent.find("main.arenaHandler.queryUserState"); at != std::string::npos;
         at = sent.find("main.arenaHandler.queryUserState", at + 1))
      ++n;
    return n;
  };
  bool bought = false;
  while (!ended && !bought) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bought = queries() >= 2 && routes().find("main.arenaHandler.buyMortal") != std::string::npos &&
             std::filesystem::exists(shot("draft"));
  }
  if (bought) server->control("/__arena", rt::Value::object({{"uid", "2441"}, {"state", -1}}));
  client.join();
  ASSERT_TRUE(bought) << out;
  ASSERT_EQ(code, 0) << err << out;
  EXPECT_TRUE(inOrder({"进入模块 CModuleHallArena", "run: tap:enterBtn", "run: tap:mortal", "run: tap:confirmBtn",
                       "进入模块 CModuleArenaDraw", "run: tap:startBtn", "进入模块 CModuleBattle\n"}));
  const std::string sent = routes();
  EXPECT_NE(sent.find("hall.hallHandler.joinArenaBattle"), std::string::npos) << sent;
  for (const char* name : {"lobby", "question", "found"}) ASSERT_TRUE(fl::BitmapData::loadPng(shot(name))) << name;
  // The draft screen over the lobby, its close button at the top right.
  auto screen = fl::BitmapData::loadPng(shot("screen"));
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->getPixel(940, 40), 0xD04040u) << std::hex << screen->getPixel(940, 40);
  auto draft = fl::BitmapData::loadPng(shot("draft")), refreshed = fl::BitmapData::loadPng(shot("refreshed")),
       battle = fl::BitmapData::loadPng(shot("battle"));
  ASSERT_TRUE(draft && refreshed && battle);
  // The bar (at 120, 400 on the stage) for 7 month wins between the entries 5 and 10.
  EXPECT_NEAR(circleCentre(*draft, 410), 120 + 213.15, 1.0);
  // Joined, before the control's push: no deck button; after it the deck and abort buttons beside start.
  EXPECT_EQ(draft->getPixel(450, 545), kArenaGround) << std::hex << draft->getPixel(450, 545);
  EXPECT_EQ(refreshed->getPixel(450, 545), kDeck) << std::hex << refreshed->getPixel(450, 545);
  EXPECT_EQ(refreshed->getPixel(110, 545), kAbort) << std::hex << refreshed->getPixel(110, 545);
  EXPECT_EQ(battle->getPixel(305, 60), kOpponentPanel) << std::hex << battle->getPixel(305, 60);
}

}  // namespace
