// The arena draft as a player resumes it: the program run headless against the test server, from the
// hall to the arena lobby, the draft's remaining picks (a rare card's reveal pictured halfway), the
// deck editor with eight cards saved, back at the lobby, and the deck view. And a finished run's
// rewards: the packs and the special package staged, the package turned over (pictured mid-turn) to
// its reward box, the packs opened, their cards shown and skipped, the shop's summary and the share.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "PvpRun.h"
#include "fl/Bitmap.h"
#include "rt/Json.h"

namespace {

class ArenaDraftRunTest : public PvpRun {
 protected:
  // The reward screen's special package: a point of its picture, and one near its outer edge.
  static constexpr int kSpX = 671, kSpY = 300, kSpEdgeX = 538;
};

TEST_F(ArenaDraftRunTest, ADraftIsFinishedBuiltIntoADeckAndViewed) {
  // The resumed draft has five picks: seven more, always the left card, each once its round's cards are
  // dealt (the view takes no pick before: the log line says when it does), then eight cards into the deck
  // (a tap on the selection list's first cell moves its card; the next tap once the deck's count shows
  // it), saved.
  const std::string dealt = "'on:log@dealt, open for its pick:";
  std::string picks = " --at +0:tap:selectBtn1";
  for (int i = 1; i < 7; ++i) picks += " --at " + dealt + "tap:selectBtn1'";
  std::string deck = " --at +700:tap:66,130";
  for (int i = 1; i < 8; ++i) deck += " --at on:text@deck_card_nums_text=" + std::to_string(i) + ":tap:66,130";
  const int code = run("arena-drafting",
                       "--at +500:tap:arenaBtn --at on:drawBtn:tap:drawBtn --screenshot on:totalLevel:" +
                           shot("draft") + " --screenshot +350:" + shot("reveal") + " --screenshot " + dealt +
                           shot("revealed") + "'" + picks + " --screenshot on:confirmBtn:" + shot("editor") + deck +
                           " --screenshot on:text@deck_card_nums_text=8:" + shot("deck") + " --at +100:tap:confirmBtn --at on:myCardBtn:tap:myCardBtn"
                           " --screenshot on:redrawBtn:" + shot("view") + " --at +500:close");
  ASSERT_EQ(code, 0) << err << out;
  EXPECT_TRUE(inOrder({"进入模块 CModuleHallArena", "进入模块 CModuleArenaDraw", "进入模块 CModuleArenaCardEdit",
                       "退出模块 CModuleArenaDraw", "退出模块 CModuleArenaCardEdit", "进入模块 CModuleArenaCardGroup"}))
      << out;
  const std::string sent = routes();
  size_t draws = 0;
  for (size_t at = sent.find("main.arenaHandler.draw\n"); at != std::string::npos;
       at = sent.find("main.arenaHandler.draw\n", at + 1))
    ++draws;
  EXPECT_EQ(draws, 7u) << sent;
  // The server holds the saved deck of eight cards.
  std::ifstream players(dir / "players.json");
  const std::string text((std::istreambuf_iterator<char>(players)), std::istreambuf_iterator<char>());
  rt::Value all;
  ASSERT_TRUE(rt::JSON::tryParse(text, all));
  rt::Value arena = all.get("players").get("2791").get("arena");
  rt::Value saved;
  ASSERT_TRUE(arena.get("cardlist").isString()) << rt::JSON::stringify(arena);
  const std::string savedText = arena.get("cardlist").asString();
  ASSERT_TRUE(rt::JSON::tryParse(savedText, saved));
  EXPECT_EQ(saved.size(), 8u);
  EXPECT_EQ(arena.get("state").toNumber(), -1);

  auto draft = fl::BitmapData::loadPng(shot("draft")), reveal = fl::BitmapData::loadPng(shot("reveal")),
       revealed = fl::BitmapData::loadPng(shot("revealed")), view = fl::BitmapData::loadPng(shot("view"));
  ASSERT_TRUE(draft && reveal && revealed && view);
  for (const char* name : {"editor", "deck"}) ASSERT_TRUE(fl::BitmapData::loadPng(shot(name))) << name;
  // The draft's close button at the top right.
  EXPECT_EQ(draft->getPixel(940, 40), 0xD04040u) << std::hex << draft->getPixel(940, 40);
  // The round dealt a rare left card: halfway through its reveal the face's top is still hidden under
  // the flare (its lower part already shows the name's ground); once revealed the top shows the face.
  EXPECT_NE(reveal->getPixel(200, 150), revealed->getPixel(200, 150));
  EXPECT_EQ(revealed->getPixel(200, 150), revealed->getPixel(200, 250));
  // The deck view's redraw button (no match played yet).
  EXPECT_EQ(view->getPixel(860, 600), 0xA03070u) << std::hex << view->getPixel(860, 600);
  // A card of two races shows the left half of its first race's plate beside the right half of its
  // second's: each half bears its race's mark (the second half was a bare plate).
  const auto frame = loadScreenFrame(shot("deck"));
  const auto deckShot = fl::BitmapData::loadPng(shot("deck"));
  ASSERT_TRUE(frame && deckShot);
  int halves = 0;
  for (const ScreenBox& b : frame->boxes)
    if (b.path.find("/smallCardRacePos/#1/") != std::string::npos) {
      ++halves;
      EXPECT_TRUE(screencheck::boxPixels(*deckShot, b.rect).marked) << b.path;
    }
  EXPECT_GE(halves, 2);
}

TEST_F(ArenaDraftRunTest, AFinishedRunsRewardIsOpenedCardByCardAndItsPackageTurnedOver) {
  // An elite run of 7 wins: four packs and the package. The package's button (right) first, its box
  // closed by a tap, then the packs' button (left); the first card's skip (a tap on the card screen,
  // which also leaves it). The packs are shot, and the package's button tapped, once that button takes
  // taps (its tap layer is shown at the end of the packs' entrance); the award once its box, popped as
  // the turn ends, has come to rest (and takes its closing tap); the packs' button once the box is
  // closed; the summary once the share dialog the shop opens after it shows.
  const int code = run("arena-finished",
                       "--at +500:tap:arenaBtn --at on:rewardBtn:tap:rewardBtn --screenshot on:CModuleArenaReward:" +
                           shot("entering") + " --screenshot on:spOpenLayer:" + shot("packs") + " --at +100:tap:750,530" +
                           " --at on:spFront:move:0,0 --screenshot +300:" + shot("turning") +
                           " --screenshot 'on:log@the dialog is in place:" + shot("award") + "'" +
                           " --at on:VUXDialogBase:tap:480,320 --at 'on:log@the dialog is closed:tap:390,530' --at on:skipBtn:tap:skipBtn"
                           " --screenshot on:sendWXBtn:" + shot("summary") + " --at +100:close");
  ASSERT_EQ(code, 0) << err << out;
  EXPECT_TRUE(inOrder({"进入模块 CModuleHallArena", "进入模块 CModuleArenaReward", "进入模块 CModuleCardShow",
                       "进入模块 CModuleShop", "进入模块 CModuleShareWeibo"}))
      << out;
  // One card shown: the skip took the other two.
  size_t shows = 0;
  for (size_t at = out.find("进入模块 CModuleCardShow"); at != std::string::npos;
       at = out.find("进入模块 CModuleCardShow", at + 1))
    ++shows;
  EXPECT_EQ(shows, 1u) << out;
  // One reward request for the package and the packs; the server holds the run as rewarded.
  const std::string sent = routes();
  EXPECT_EQ(sent.find("main.arenaHandler.queryReward"), sent.rfind("main.arenaHandler.queryReward")) << sent;
  EXPECT_NE(sent.find("main.arenaHandler.queryReward"), std::string::npos) << sent;

  auto packs = fl::BitmapData::loadPng(shot("packs")), turning = fl::BitmapData::loadPng(shot("turning")),
       award = fl::BitmapData::loadPng(shot("award"));
  ASSERT_TRUE(packs && turning && award);
  auto summary = fl::BitmapData::loadPng(shot("summary"));
  ASSERT_TRUE(summary && fl::BitmapData::loadPng(shot("entering")));
  // The reward screen's close button at the top right; the package's picture on the right.
  EXPECT_EQ(packs->getPixel(920, 25), 0xC83C3Cu) << std::hex << packs->getPixel(920, 25);
  EXPECT_EQ(packs->getPixel(kSpX, kSpY), 0x8020C0u) << std::hex << packs->getPixel(kSpX, kSpY);
  // Mid-turn (0.3 s after the award face is added as the turn starts) the package's picture narrows (its
  // outer edge shows what lies behind); turned, the award.
  EXPECT_NE(turning->getPixel(kSpEdgeX, kSpY), 0x8020C0u) << std::hex << turning->getPixel(kSpEdgeX, kSpY);
  EXPECT_NE(award->getPixel(kSpX, kSpY), 0x8020C0u) << std::hex << award->getPixel(kSpX, kSpY);
  // The shop's summary of the three cards stands over the reward screen.
  EXPECT_NE(summary->getPixel(480, 35), packs->getPixel(480, 35)) << std::hex << summary->getPixel(480, 35);
  EXPECT_NE(summary->getPixel(kSpX, kSpY), 0x8020C0u) << std::hex << summary->getPixel(kSpX, kSpY);
}

}  // namespace
