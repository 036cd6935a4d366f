// The arena draft as a player resumes it: the program run headless against the test server, from the
// hall to the arena lobby, the draft's remaining picks (a rare card's reveal pictured halfway), the
// deck editor with eight cards saved, back at the lobby, and the deck view.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "PvpRun.h"
#include "fl/Bitmap.h"
#include "rt/Json.h"

namespace {

class ArenaDraftRunTest : public PvpRun {};

TEST_F(ArenaDraftRunTest, ADraftIsFinishedBuiltIntoADeckAndViewed) {
  // The resumed draft has five picks: seven more, always the left card, then eight cards into the deck
  // (a tap on the selection list's first cell moves its card), saved.
  std::string picks;
  for (int i = 0; i < 7; ++i) picks += " --at +2500:tap:selectBtn1";
  std::string deck;
  for (int i = 0; i < 8; ++i) deck += " --at +700:tap:66,130";
  const int code = run("arena-drafting",
                       "--at +500:tap:arenaBtn --at on:drawBtn:tap:drawBtn --screenshot on:totalLevel:" +
                           shot("draft") + " --screenshot +350:" + shot("reveal") + " --screenshot +2500:" +
                           shot("revealed") + picks + " --screenshot on:confirmBtn:" + shot("editor") + deck +
                           " --screenshot +500:" + shot("deck") + " --at +100:tap:confirmBtn --at on:myCardBtn:tap:myCardBtn"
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
}

}  // namespace
