// Card upgrade end to end: the kestrove program run headless as "workshop" against the local test server
// over real sockets, checked on its screenshots and on the server's player record. From the card
// library a row's upgrade button opens the upgrade screen for the first listed card (frost wolf 914,
// level 1); the automatic pick chooses the four spare level-1 copies, the upgrade is sent, the result
// animation dims the screen and fills the bar, a tap ends it, the message box is closed and the screen
// left back to the library. As "workshop-tutorial" (who owns the tutorial's card 2001) the upgrade
// tutorial leads, taps only on its targets: its picture, the first row, the upgrade button, the
// animation's end, the reward boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class UpgradeRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("upgrade", "home.json"); }
  static int brightness(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }
  // The sample art (tools/make-cardlib-art.py): the library row's upgrade button, at the first row.
  static constexpr uint32_t kUpgradeButton = 0x30A050;
  static constexpr int kRowButtonX = 740, kRowButtonY = 150;
  // A point of the upgrade tutorial's picture in each step (the sample art's guidepig clip, the screen at
  // the stage's origin): the introduction and the closing explanation amid the list area, the first
  // row's tip right under that row, the upgrade button's right above the button.
  struct TipPlace {
    const char* step;
    int x, y;
  };
  static constexpr TipPlace kTipPlaces[] = {{"step3", 776, 350}, {"step4", 776, 302}, {"step5", 910, 540}, {"step7", 766, 350}};
  // The top bar's sort button, which the pictures once lay over.
  static constexpr int kSortButtonX = 100, kSortButtonY = 40;
};

TEST_F(UpgradeRunTest, TheLibrarysUpgradeButtonLeadsToAnUpgradeAndItsAnimation) {
  ASSERT_EQ(runClient("--set deviceId=workshop --set clock.start=10:00 --run-for 60000" + kTapLogin +
                      " --at on:MainSceneStarling:enter:CModuleCardLib --screenshot +1500:" + shot("library") +
                      " --at +100:tap:740,150 --at on:upgradeButton:tap:lazyBtn --at +500:tap:620,420"
                      " --screenshot +400:" + shot("picked") + " --at +100:tap:upgradeButton"
                      " --screenshot +600:" + shot("bar1") + " --screenshot +600:" + shot("bar2") +
                      " --at on:hint:tap:480,320 --screenshot +800:" + shot("message") +
                      " --at +100:tap:480,320 --at +300:tap:closeButton --screenshot +800:" + shot("back") +
                      " --at +100:close"),
            0)
      << err << out;
  auto library = fl::BitmapData::loadPng(shot("library")), picked = fl::BitmapData::loadPng(shot("picked")),
       bar1 = fl::BitmapData::loadPng(shot("bar1")), bar2 = fl::BitmapData::loadPng(shot("bar2")),
       message = fl::BitmapData::loadPng(shot("message")), back = fl::BitmapData::loadPng(shot("back"));
  ASSERT_TRUE(library && picked && bar1 && bar2 && message && back);
  // The library's first row shows its upgrade button, and its tap opened the upgrade screen.
  EXPECT_EQ(library->getPixel(kRowButtonX, kRowButtonY), kUpgradeButton) << std::hex << library->getPixel(kRowButtonX, kRowButtonY);
  EXPECT_NE(out.find("进入模块 CModuleCardUpgraderStarling"), std::string::npos) << out;
  // The animation: the screen beneath dimmed, the experience bar growing between the two shots.
  EXPECT_LT(brightness(bar1->getPixel(100, 30)), brightness(picked->getPixel(100, 30)));
  EXPECT_GT(differing(*bar1, *bar2, 230, 530, 730, 554), 0);
  // The message box over the screen, gone when the library shows again with its button.
  EXPECT_GT(differing(*message, *picked, 300, 280, 660, 360), 0);
  EXPECT_EQ(back->getPixel(kRowButtonX, kRowButtonY), kUpgradeButton) << std::hex << back->getPixel(kRowButtonX, kRowButtonY);

  // The server: frost wolf 914 at level 2, the four copies gone, 77 coins paid.
  const rt::Value p = player("2511");
  EXPECT_EQ(p.get("coin").toNumber(), 50000 - 77);
  std::set<int> left;
  for (const auto& c : p.get("cards").items()) {
    left.insert(c.get("cardorderid").toInt());
    if (c.get("cardorderid").toInt() == 914) {
      EXPECT_EQ(c.get("level").toNumber(), 2);
      EXPECT_EQ(c.get("cardid").toNumber(), 10062);
    }
  }
  EXPECT_TRUE(left.count(914));
  for (int consumed : {902, 903, 905, 907}) EXPECT_FALSE(left.count(consumed)) << consumed;
}

TEST_F(UpgradeRunTest, TheTutorialLeadsThroughAnUpgradeByItsTargets) {
  // The library's first row is the tutorial's card 2001, which shows no upgrade button: the second
  // row's (frost wolf) opens the screen.
  ASSERT_EQ(runClient("--set deviceId=workshop-tutorial --set clock.start=10:00 --run-for 60000" + kTapLogin +
                      " --at on:MainSceneStarling:enter:CModuleCardLib --at +1500:tap:740,289"
                      " --screenshot on:upgradeButton:" + shot("step3") + " --at +100:tap:616,322"
                      " --screenshot +600:" + shot("step4") + " --at +100:tap:620,150"
                      " --screenshot +600:" + shot("step5") + " --at +100:tap:upgradeButton"
                      " --at on:hint:tap:480,320 --at +1000:tap:480,320 --screenshot +800:" + shot("step7") +
                      " --at +100:tap:616,322 --at +800:tap:480,320 --at +1000:close"),
            0)
      << err << out;
  // The tutorial's picture in its four looks, one a step, each at its own place over the screen.
  std::set<uint32_t> looks;
  for (const auto& [step, x, y] : kTipPlaces) {
    auto shotOf = fl::BitmapData::loadPng(shot(step));
    ASSERT_TRUE(shotOf) << step;
    looks.insert(shotOf->getPixel(x, y) & 0xFFFFFF);
  }
  EXPECT_EQ(looks.size(), 4u);
  // The screen left after the reward box; the server holds the tutorial done and the tutorial's card
  // 2001 (order id 915), moved to the first row, consumed for 11 coins; 902 is kept.
  EXPECT_NE(out.find("退出模块 CModuleCardUpgraderStarling"), std::string::npos) << out;
  const rt::Value p = player("2512");
  EXPECT_EQ(p.get("guides").get("gcard_upgrade").toNumber(), 2);
  EXPECT_EQ(p.get("coin").toNumber(), 50000 - 11);
  std::set<int> left;
  for (const auto& c : p.get("cards").items()) left.insert(c.get("cardorderid").toInt());
  EXPECT_FALSE(left.count(915));
  EXPECT_TRUE(left.count(902));
}

// The road a new player takes once chapter 1 opens the card upgrade: home's card button, the deck
// overview's guide on the first face (and its "card obtained" box), the detail's upgrade button, then the
// upgrade screen's tutorial. The deck overview lets presses through its picture; the upgrade screen's first
// step is a press on that same picture, which must move the tutorial on (frame 4, the first row) and never
// reach the darkened sort and filter buttons beneath it.
TEST_F(UpgradeRunTest, TheUpgradeTutorialReachedFromTheDeckOverviewTakesThePressOnItsTip) {
  ASSERT_EQ(runClient("--set deviceId=upgrade-first --set clock.start=10:00 --run-for 120000" + kTapLogin +
                      " " + onHomeReady("tap:660,580") +
                      " --screenshot on:VUXDialogBase:" + shot("overview") + " --at +300:tap:300,250"
                      " --at +800:tap:200,140 --screenshot on:upgradeBtn:" + shot("detail") +
                      " --at +300:tap:upgradeBtn --screenshot on:upgradeButton:" + shot("step3") +
                      " --at +300:tap:616,322 --screenshot +800:" + shot("step4") + " --at +100:tap:620,150"
                      " --screenshot +600:" + shot("step5") + " --at +100:tap:upgradeButton"
                      " --at on:hint:tap:480,320 --at +1000:tap:480,320 --screenshot +800:" + shot("step7") +
                      " --at +100:tap:616,322 --at +800:tap:480,320 --at +1000:close"),
            0)
      << err << out;
  // The upgrade screen's picture in its four looks: introduction, first row, upgrade button, closing
  // explanation (tools/make-cardshow-art.py's colours), each by its target and none over the top bar's
  // darkened buttons; no sort menu opened over it.
  constexpr uint32_t kIntroduction = 0xA0E0A0, kFirstRow = 0xA0C0F0, kUpgradeButtonTip = 0xF0A0A0, kClosing = 0xE0A0F0;
  const uint32_t colours[] = {kIntroduction, kFirstRow, kUpgradeButtonTip, kClosing};
  for (size_t i = 0; i < std::size(kTipPlaces); ++i) {
    const auto& [step, x, y] = kTipPlaces[i];
    auto shotOf = fl::BitmapData::loadPng(shot(step));
    ASSERT_TRUE(shotOf) << step;
    EXPECT_EQ(shotOf->getPixel(x, y) & 0xFFFFFF, colours[i]) << step << std::hex << " " << shotOf->getPixel(x, y);
    const uint32_t top = shotOf->getPixel(kSortButtonX, kSortButtonY) & 0xFFFFFF;
    for (uint32_t tip : colours) EXPECT_NE(top, tip) << step << " covers the sort button";
  }
  EXPECT_EQ(out.find("进入模块 CModuleScrollSelector"), std::string::npos) << "a sort or filter menu opened";
  for (const char* event : {"EVENT_C1_CARDTUTORIAL1", "EVENT_C1_CARDTUTORIAL2", "EVENT_C1_CARDTUTORIAL3", "EVENT_C1_CARDTUTORIAL4"})
    EXPECT_NE(out.find(std::string("umengame event [\"") + event + "\"]"), std::string::npos) << event;
  // The server: the deck overview's guide step and the tutorial's two, the tutorial's card 2001 (order id
  // 915, listed first) consumed by the guided upgrade.
  EXPECT_NE(out.find("退出模块 CModuleCardUpgraderStarling"), std::string::npos) << out;
  const rt::Value p = player("2514");
  EXPECT_EQ(p.get("guides").get("gcard_upgrade").toNumber(), 3);
  for (const auto& c : p.get("cards").items()) EXPECT_NE(c.get("cardorderid").toInt(), 915);
}

}  // namespace
