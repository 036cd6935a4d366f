// The PvP hall end to end: the kestrove program run headless against the local test server over real
// sockets, checked on its screenshots. As "pvp-veteran" the globe's fight button opens the hall with its
// three modes unlocked; the free lobby shows the day's count, its start sends the join, the waiting
// dialog stands until the server finds the opponent and the battle starts, played (entrusted) to its
// result; back in the lobby the count has moved on. As "pvp-novice" the ladder and arena modes are grey.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PvpRun.h"
#include "fl/Bitmap.h"
#include "rt/Json.h"

namespace {

class PvpRunTest : public PvpRun {};

// The result screen's banners (YOU WIN, YOU LOSE) and a win's yellow decoration.
constexpr uint32_t kPvpWinBanner = 0xF0D020, kPvpLoseBanner = 0x707070, kPvpWinDecoration = 0xE0C040;

TEST_F(PvpRunTest, TheFreeLobbyStartsAMatchThatReachesTheBattle) {
  ASSERT_EQ(run("pvp-veteran", "--at +500:tap:freeButton --screenshot on:text@progressText:" + shot("free") +
                                   " --at +300:tap:startButton --screenshot on:cancelButton:" + shot("wait") +
                                   " --screenshot on:CModuleBattle:" + shot("found") + " --screenshot +3000:" +
                                   shot("battle") + " --at +100:close"),
            0)
      << err << out;
  auto [hall, free, wait, battle] = loadShots("hall", "free", "wait", "battle");
  // The three modes in their own colours, no lock badge under them: all unlocked.
  EXPECT_EQ(hall->getPixel(180, 300), kFree) << std::hex << hall->getPixel(180, 300);
  EXPECT_EQ(hall->getPixel(480, 300), kLadder) << std::hex << hall->getPixel(480, 300);
  EXPECT_EQ(hall->getPixel(780, 300), kArena) << std::hex << hall->getPixel(780, 300);
  EXPECT_EQ(count(*hall, kCountText, 0, 490, 960, 560), 0);
  // The lobby's "3/5"; the waiting dialog over it, with its cancel button; the battle's opponent panel.
  EXPECT_GT(count(*free, kCountText, 170, 420, 370, 460), 20);
  EXPECT_EQ(count(*free, kCancel, 420, 380, 540, 400), 0);
  EXPECT_EQ(count(*wait, kCancel, 420, 380, 540, 400), 120 * 20);
  EXPECT_EQ(battle->getPixel(305, 60), kOpponentPanel) << std::hex << battle->getPixel(305, 60);
  EXPECT_EQ(count(*battle, kCancel, 420, 380, 540, 400), 0);  // the waiting dialog is gone
  const std::string sent = routes();
  EXPECT_NE(sent.find("main.battleHandler.getFreeBattleTimes"), std::string::npos) << sent;
  EXPECT_NE(sent.find("hall.hallHandler.joinFreeBattle"), std::string::npos) << sent;
  EXPECT_NE(out.find("进入模块 CModuleBattle\n"), std::string::npos) << out;
}

// The free match played to its result (entrusted: the table plays the player's turns), won or lost, then
// back to the lobby, whose count the server's push has moved from "3/5" to "4/5".
TEST_F(PvpRunTest, TheFreeBattlePlaysToItsResultAndTheLobbyCountsIt) {
  ASSERT_EQ(run("pvp-veteran", battleLength() + " --at +500:tap:freeButton --screenshot on:text@progressText:" +
                                   shot("free") + " --at +300:tap:startButton --screenshot on:CModuleBattle:" + shot("found") +
                                   " --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn"
                                   " --screenshot on:backToHallBtn:" + shot("result") +
                                   " --at +500:tap:backToHallBtn --screenshot +2000:" + shot("back") +
                                   " --at +100:close"),
            0)
      << err << out;
  auto [free, result, back] = loadShots("free", "result", "back");
  EXPECT_TRUE(inOrder({"进入模块 CModuleBattle\n", "进入模块 CModuleBattleAccount", "退出模块 CModuleBattle\n",
                       "run: tap:backToHallBtn", "退出模块 CModuleBattleAccount"}))
      << out;
  // The stand-in's deck and the entrusted picks decide the computed battle; the result screen shows the end
  // the server told and kept: a win's yellow banner and decoration, or a loss's grey banner without it.
  const bool won = out.find("\"duelEnd\":{\"win\":true") != std::string::npos;
  ASSERT_NE(won, out.find("\"duelEnd\":{\"win\":false") != std::string::npos) << "one end told: " << out;
  const rt::Value battles = player("2441")["battles"];
  ASSERT_TRUE(battles.isArray() && battles.size() > 0) << rt::JSON::stringify(battles);
  EXPECT_EQ(battles[battles.size() - 1]["winner"].toString(), won ? "player1" : "player2");
  EXPECT_GT(count(*result, won ? kPvpWinBanner : kPvpLoseBanner, 365, 12, 595, 63), 8000) << (won ? "YOU WIN" : "YOU LOSE");
  EXPECT_EQ(count(*result, won ? kPvpLoseBanner : kPvpWinBanner, 365, 12, 595, 63), 0);
  EXPECT_EQ(result->getPixel(25, 365) == kPvpWinDecoration, won) << std::hex << result->getPixel(25, 365);
  int differ = 0;
  for (int y = 420; y < 460; ++y)
    for (int x = 170; x < 370; ++x) differ += free->getPixel(x, y) != back->getPixel(x, y);
  EXPECT_GT(differ, 10) << "the count's text changed";
  EXPECT_NE(out.find("route: hall.freeIntroChange body: {\"times\":{\"num\":4,\"total\":5}}"), std::string::npos);
  EXPECT_GT(count(*back, kCountText, 170, 420, 370, 460), 20);
}

TEST_F(PvpRunTest, TheNovicesLadderAndArenaAreGrey) {
  ASSERT_EQ(run("pvp-novice", "--at +500:close"), 0) << err << out;
  auto [hall] = loadShots("hall");
  EXPECT_EQ(hall->getPixel(180, 300), kFree) << std::hex << hall->getPixel(180, 300);
  EXPECT_TRUE(grey(hall->getPixel(480, 300))) << std::hex << hall->getPixel(480, 300);
  EXPECT_TRUE(grey(hall->getPixel(780, 300))) << std::hex << hall->getPixel(780, 300);
  // The lock badges with the levels of the two rows (8 and 16), in the lock's text colour.
  EXPECT_GT(count(*hall, kCountText, 420, 500, 540, 545), 10);
  EXPECT_GT(count(*hall, kCountText, 720, 500, 840, 545), 10);
}

}  // namespace
