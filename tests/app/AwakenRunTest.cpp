// Card awakening end to end: the kestrove program run headless as "awaken" against the local test server
// over real sockets, checked on its screenshots and on the server's player record. In the card library the
// top-level rarity-5 card (order id 953, third row) shows the awaken button; its screen lists the one spare
// card of that race and rarity (954), chosen by a tap, which shows the cost. The awakening dims the screen
// under a veil and grows the card's window while the awakened face is revealed; a tap ends it, the
// congratulation message follows and its closing leaves the screen back to the library.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class AwakenRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("awaken", "home.json"); }
  static int brightness(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }
  static int red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
  static int blue(uint32_t rgb) { return rgb & 0xFF; }
  // The sample art (tools/make-cardlib-art.py): the library row's awaken button, at the third row.
  static constexpr uint32_t kAwakenButton = 0xA040C0;
  static constexpr int kRowButtonX = 880, kRowButtonY = 425;
  // The sample portraits (content/media): the card's own face (10175) and its awakened face (10176), and the
  // library row's awakened mark.
  static constexpr uint32_t kOwnFace = 0x2F7F9F, kAwakenedFace = 0xB03A6A, kAwakenedMark = 0xC040C0;
};

TEST_F(AwakenRunTest, TheLibrarysAwakenButtonLeadsToAnAwakeningAndItsAnimation) {
  ASSERT_EQ(runClient("--set deviceId=awaken --set clock.start=10:00 --run-for 40000" + kTapLogin +
                      " --at on:MainSceneStarling:enter:CModuleCardLib --screenshot +1500:" + shot("library") +
                      " --at +100:tap:880,425 --screenshot +1500:" + shot("screen") +
                      " --at +100:tap:620,150 --screenshot +600:" + shot("chosen") +
                      " --at +100:tap:awakenButton --screenshot on:card_left:" + shot("started") + " --screenshot +150:" + shot("veil") +
                      " --screenshot +900:" + shot("grow") + " --at +2600:tap:480,320 --screenshot +800:" +
                      shot("message") + " --at +100:tap:480,320 --screenshot 'on:log@退出模块 CModuleCardUpgraderStarling:" +
                      shot("back") + "'" +
                      " --at +100:close"),
            0)
      << err << out;
  auto library = fl::BitmapData::loadPng(shot("library")), screen = fl::BitmapData::loadPng(shot("screen")),
       chosen = fl::BitmapData::loadPng(shot("chosen")), veil = fl::BitmapData::loadPng(shot("veil")),
       grow = fl::BitmapData::loadPng(shot("grow")), message = fl::BitmapData::loadPng(shot("message")),
       back = fl::BitmapData::loadPng(shot("back"));
  ASSERT_TRUE(library && screen && chosen && veil && grow && message && back);
  // The top-level card's row shows its awaken button, and its tap opened the awakening screen.
  EXPECT_EQ(library->getPixel(kRowButtonX, kRowButtonY), kAwakenButton)
      << std::hex << library->getPixel(kRowButtonX, kRowButtonY);
  EXPECT_NE(out.find("进入模块 CModuleCardUpgraderStarling"), std::string::npos) << out;
  // The chosen cost card: its entry marked, the cost shown in the bottom bar, the preview turned from the
  // card's own face to its awakened face.
  EXPECT_EQ(screen->getPixel(150, 300), kOwnFace) << std::hex << screen->getPixel(150, 300);
  EXPECT_EQ(chosen->getPixel(150, 300), kAwakenedFace) << std::hex << chosen->getPixel(150, 300);
  EXPECT_GT(differing(*screen, *chosen, 280, 90, 950, 210), 0);
  EXPECT_GT(differing(*screen, *chosen, 470, 586, 670, 618), 0);
  // The animation: the screen beneath veiled, the card's window grown between the two shots (its right
  // edge passes x 520), the awakened face hidden at first, then its top part revealed over the old face.
  EXPECT_GT(blue(veil->getPixel(300, 200)), red(veil->getPixel(300, 200))) << std::hex << veil->getPixel(300, 200);
  EXPECT_GT(red(grow->getPixel(300, 200)), blue(grow->getPixel(300, 200))) << std::hex << grow->getPixel(300, 200);
  EXPECT_GT(blue(grow->getPixel(300, 450)), red(grow->getPixel(300, 450))) << std::hex << grow->getPixel(300, 450);
  EXPECT_LT(brightness(veil->getPixel(100, 30)), brightness(chosen->getPixel(100, 30)));
  EXPECT_GT(brightness(grow->getPixel(520, 300)), brightness(veil->getPixel(520, 300)) + 60)
      << std::hex << grow->getPixel(520, 300) << " " << veil->getPixel(520, 300);
  EXPECT_GT(differing(*veil, *grow, 110, 60, 530, 570), 10000);
  // The congratulation message over the screen, whose preview now holds the awakened face.
  EXPECT_GT(differing(*message, *chosen, 300, 280, 660, 360), 0);
  EXPECT_EQ(message->getPixel(150, 300), kAwakenedFace) << std::hex << message->getPixel(150, 300);
  // Its closing left the screen back to the library, where the card (now second) shows the awakened mark
  // in place of the button.
  EXPECT_NE(out.find("退出模块 CModuleCardUpgraderStarling"), std::string::npos) << out;
  EXPECT_NE(library->getPixel(545, 295), kAwakenedMark);
  EXPECT_EQ(back->getPixel(545, 295), kAwakenedMark) << std::hex << back->getPixel(545, 295);

  // The server: card 953 holds its awakened id, the cost card 954 is gone, 5000 coins paid.
  const rt::Value p = player("2701");
  EXPECT_EQ(p.get("coin").toNumber(), 20000 - 5000);
  std::set<int> left;
  for (const auto& c : p.get("cards").items()) {
    left.insert(c.get("cardorderid").toInt());
    if (c.get("cardorderid").toInt() == 953) {
      EXPECT_EQ(c.get("cardid").toNumber(), 10176);
    }
  }
  EXPECT_TRUE(left.count(953));
  EXPECT_FALSE(left.count(954));
}

}  // namespace
