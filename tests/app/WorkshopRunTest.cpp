// Decomposition and fragment compose end to end: the kestrove program run headless against the local test
// server over real sockets, checked on its screenshots and on the server's player record. As "fragments"
// the first listed card (rarity 4, 10 fragments) is chosen, which colours the decompose button, and
// decomposed; the fragment screen then counts down, and the random rarity-5 entry is composed for 30.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class WorkshopRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("workshop2", "home.json"); }
  // The sample art: the decompose button (tools/make-cardlib-art.py) and the count-down text
  // (tools/make-workshop-art.py); the first row's tap zone of the GPU list and the first fragment cell's.
  static constexpr uint32_t kDecompose = 0xB04080;
  static constexpr int kButtonX = 770, kButtonY = 574;
};

TEST_F(WorkshopRunTest, ACardDecomposedAndTheRandomEntryComposed) {
  ASSERT_EQ(runClient("--set deviceId=fragments --set clock.start=10:00 --run-for 90000" + kTapLogin +
                      " --at on:MainSceneStarling:enter:CModuleDecomposeStarling"
                      " --screenshot on:CardDecomposeViewStarling:" + shot("listed") +
                      " --at +1000:tap:600,150 --screenshot +500:" + shot("chosen") +
                      " --at +100:tap:decomposeBtn --at +500:tap:confirmBtn --screenshot +1500:" + shot("reward") +
                      " --at +100:tap:480,600 --at +1000:tap:closeBtn"
                      " --at +1000:enter:CModuleFragment --screenshot on:CardFragmentView:" + shot("offer1") +
                      " --screenshot +1200:" + shot("offer2") +
                      " --at +100:tap:240,250 --at +500:tap:composeBtn --at +500:tap:confirmBtn"
                      " --screenshot +1500:" + shot("bigcard") + " --at +100:tap:480,600 --at +1500:close"),
            0)
      << err << out;
  auto listed = fl::BitmapData::loadPng(shot("listed")), chosen = fl::BitmapData::loadPng(shot("chosen")),
       reward = fl::BitmapData::loadPng(shot("reward")), offer1 = fl::BitmapData::loadPng(shot("offer1")),
       offer2 = fl::BitmapData::loadPng(shot("offer2"));
  ASSERT_TRUE(listed && chosen && reward && offer1 && offer2);
  // Grey until a card is chosen, full colour then; the reward box dims the screen.
  EXPECT_NE(listed->getPixel(kButtonX, kButtonY), kDecompose);
  EXPECT_EQ(chosen->getPixel(kButtonX, kButtonY), kDecompose) << std::hex << chosen->getPixel(kButtonX, kButtonY);
  EXPECT_NE(reward->getPixel(kButtonX, kButtonY), kDecompose);
  // The count-down moved between the two shots.
  EXPECT_GT(differing(*offer1, *offer2, 540, 28, 670, 60), 0);

  // The server: card 2701 decomposed (+10), a rarity-5 card composed (-30 fragments, -5000 coins).
  const rt::Value p = player("2711");
  EXPECT_EQ(p.get("fragment").toNumber(), 10);
  EXPECT_EQ(p.get("coin").toNumber(), 45000);
  bool decomposed = true, composed = false;
  for (const auto& c : p.get("cards").items()) {
    decomposed &= c.get("cardorderid").toNumber() != 2701;
    composed |= c.get("cardorderid").toNumber() == 2710 && c.get("rarity").toNumber() == 5;
  }
  EXPECT_TRUE(decomposed);
  EXPECT_TRUE(composed);
  std::string routes;
  const rt::Value received = server->sessionReceived();
  for (const auto& r : received.items()) routes += r["route"].toString() + "\n";
  for (const char* route : {"main.cardHandler.getUserFragmentInfo", "main.cardHandler.decompose",
                            "main.cardHandler.getUserFragmentAndCombineInfo", "main.cardHandler.combineFragment"})
    EXPECT_NE(routes.find(route), std::string::npos) << route;
}

}  // namespace
