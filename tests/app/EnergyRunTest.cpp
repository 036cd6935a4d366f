// Buying energy end to end: the kestrove program run headless against the local test server over real
// sockets. As "energy-47" the header's add-energy button opens the first-purchase box; buying it sends
// the purchase once and the server's account push fills the header's energy bar (67 of 50). The second
// time the price question comes, and with the diamonds spent its confirm leads to the no-diamond
// question, whose confirm opens the shop's recharge page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class EnergyRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("energy", "home.json"); }
  // The header's energy bar (sample art): from x 125, 198 px for 50 points, at y 83.
  static constexpr uint32_t kBar = 0x40E040;
  static constexpr int kBarY = 83, kPast47 = 125 + 192;
};

TEST_F(EnergyRunTest, TheFirstPurchaseFillsTheBarAndTheSecondFindsNoDiamonds) {
  fs::remove_all(dir / "storage");
  fs::create_directories(dir / "storage");
  ASSERT_EQ(runClient("--set deviceId=energy-47 --set clock.start=10:00 --run-for 60000" + kTapLogin +
                      " --screenshot on:MainSceneStarling:" + shot("home") + " --screenshot 'on:log@ready for presses:" + shot("before") + "'" +
                      " --at +100:tap:addEnergyBtn --at +1000:tap:buyBtn --screenshot +2000:" + shot("after") +
                      " --at +100:tap:480,320 --at +800:tap:addEnergyBtn --at +1000:tap:confirmBtn" +
                      " --at +1000:tap:confirmBtn --at on:CModuleShop:close"),
            0)
      << err << out;
  auto before = fl::BitmapData::loadPng(shot("before")), after = fl::BitmapData::loadPng(shot("after"));
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->getPixel(130, kBarY), kBar) << std::hex << before->getPixel(130, kBarY);
  EXPECT_NE(before->getPixel(kPast47, kBarY), kBar) << std::hex << before->getPixel(kPast47, kBarY);
  EXPECT_EQ(after->getPixel(kPast47, kBarY), kBar) << std::hex << after->getPixel(kPast47, kBarY);
  int purchases = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items()) purchases += p["route"].toString() == "main.energyHandler.rechargeEnergy3";
  EXPECT_EQ(purchases, 1) << out;
  EXPECT_NE(out.find("进入模块 CModuleShop\n"), std::string::npos) << out;
}

// The first-purchase box as it stands over the home screen, the program closed beneath it: the box
// tells its price and amount in white on its panel (sample art: the text field at 280, 220, 400 x 120),
// and the exit leaves nothing behind for the leak check.
TEST_F(EnergyRunTest, TheFirstPurchaseBoxTellsItsOfferAndTheExitOverItLeaksNothing) {
  ASSERT_EQ(runClient("--set deviceId=energy-47 --set clock.start=10:00 --run-for 60000" + kTapLogin +
                      " --screenshot on:MainSceneStarling:" + shot("home") + " " + onHomeReady("tap:addEnergyBtn") +
                      " --screenshot +1000:" + shot("box") + " --at +200:close"),
            0)
      << err << out;
  EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << err;
  auto box = fl::BitmapData::loadPng(shot("box"));
  ASSERT_TRUE(box);
  int white = 0;
  for (int y = 220; y < 340; ++y)
    for (int x = 280; x < 680; ++x) white += (box->getPixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  // A line of some fifteen glyphs at 22 px: hundreds of white pixels; the empty field has none.
  EXPECT_GT(white, 300) << white;
}

}  // namespace
