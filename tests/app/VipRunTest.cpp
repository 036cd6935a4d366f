// The VIP screen end to end: the kestrove program run headless against the local test server over
// real sockets, checked on its screenshots. As "vip-2" the screen shows the level-2 badge and six white
// days; the diamond claim turns its button into the received mark; the B card claim shows its big-card
// box, then its message, and marks its row; the overview button hides the art until the overview closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class VipRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("vip", "home.json"); }
  int run(const std::string& device, const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runClient("--set deviceId=" + device + " --set clock.start=10:00 --run-for 60000" + kTapLogin +
                     " --at on:MainSceneStarling:enter:CModuleVip --screenshot on:VipMainView:" + shot("opened") +
                     " " + args);
  }
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  // The sample art (tools/make-vip-art.py): the level-2 badge, the receive button and the received
  // mark of a row (the list at 58.95, 256.45, rows 68 high, the buttons at 706, 10 in a row).
  static constexpr uint32_t kBadge2 = 0xA8B8C8, kReceive = 0xE06020, kGot = 0x808080, kWhite = 0xFFFFFF;
  static constexpr int kButtonX = 768, kRow0Y = 269, kRow2Y = 269 + 2 * 68;
};

TEST_F(VipRunTest, TheScreenShowsTheLevelAndItsClaimsWork) {
  ASSERT_EQ(run("vip-2", "--screenshot +1000:" + shot("vip") + " --at +100:tap:815,288 --at +1500:tap:480,600" +
                             " --screenshot +1000:" + shot("diamond") + " --at +100:tap:815,424 --screenshot +1500:" +
                             shot("card") + " --at +100:tap:480,600 --at +1000:tap:480,600 --at +500:tap:briefBtn --screenshot +1000:" + shot("brief") +
                             " --at +100:tap:closeBtn --screenshot +1000:" + shot("back") + " --at +100:close"),
            0)
      << err << out;
  auto vip = fl::BitmapData::loadPng(shot("vip")), diamond = fl::BitmapData::loadPng(shot("diamond")),
       card = fl::BitmapData::loadPng(shot("card")), brief = fl::BitmapData::loadPng(shot("brief")),
       back = fl::BitmapData::loadPng(shot("back"));
  ASSERT_TRUE(vip && diamond && card && brief && back);
  // Badge frame 3, the days in white, both claim rows open.
  EXPECT_EQ(vip->getPixel(360, 110), kBadge2) << std::hex << vip->getPixel(360, 110);
  EXPECT_GT(count(*vip, kWhite, 220, 140, 440, 180), 5);
  EXPECT_EQ(vip->getPixel(kButtonX, kRow0Y), kReceive) << std::hex << vip->getPixel(kButtonX, kRow0Y);
  EXPECT_EQ(vip->getPixel(kButtonX, kRow2Y), kReceive) << std::hex << vip->getPixel(kButtonX, kRow2Y);
  // The diamonds taken: the mark instead of the button.
  EXPECT_EQ(diamond->getPixel(kButtonX, kRow0Y), kGot) << std::hex << diamond->getPixel(kButtonX, kRow0Y);
  // The B card's box dims the screen; after it and its message the row shows the mark.
  EXPECT_NE(card->getPixel(360, 110), kBadge2);
  EXPECT_EQ(back->getPixel(kButtonX, kRow2Y), kGot) << std::hex << back->getPixel(kButtonX, kRow2Y);
  // The overview hides the art; its close shows it again.
  EXPECT_NE(brief->getPixel(360, 110), kBadge2);
  EXPECT_EQ(back->getPixel(360, 110), kBadge2) << std::hex << back->getPixel(360, 110);
  std::string routes;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items()) routes += p["route"].toString() + "\n";
  for (const char* route : {"main.vipHandler.queryUserVipInfo", "main.vipHandler.getVipDiamond",
                            "main.vipHandler.getVipCardB"})
    EXPECT_NE(routes.find(route), std::string::npos) << route;
  EXPECT_NE(out.find("进入模块 CModuleVip\n"), std::string::npos) << out;
}

}  // namespace
