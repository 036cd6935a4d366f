// End to end, headless, on the packed bundle: a reward list, a rare card and a level-up box come up in
// turn on the display root; a tap closes each; the stage drawn to a picture shows each box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "RewardFixture.h"
#include "bridges/CModuleShareWeibo.h"
#include "common/RewardBoxItem.h"
#include "rewards/RewardBox.h"
#include "rewards/RewardBoxBigCard.h"
#include "rewards/RewardBoxPLevelupBig.h"
#include "rt/Json.h"
#include "rt/System.h"

namespace {

using Strings = std::vector<std::string>;

class RewardsEndToEndTest : public RewardTest {
 protected:
  void SetUp() override {
    RewardTest::SetUp();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    bool loaded = false;
    CClass::loadSwf({"msgbox.swf", "cardshow.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    advance(10);
    ASSERT_TRUE(loaded);
  }
  // The stage drawn to a PNG file and read back.
  std::shared_ptr<fl::BitmapData> screenshot() {
    auto path = std::filesystem::temp_directory_path() /
                ("kestrove_rewards_" + std::to_string(::getpid()) + "_" + std::to_string(shots++) + ".png");
    EXPECT_TRUE(fl::Stage::main()->writePng(path.string()));
    auto image = fl::BitmapData::loadPng(path.string());
    std::filesystem::remove(path);
    return image;
  }
  static int brightness(const fl::BitmapData& image, int x, int y) {
    uint32_t p = image.getPixel32(x, y);
    return int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  }
  int shots = 0;
};

TEST_F(RewardsEndToEndTest, ARewardListARareCardAndALevelUpShowInTurnAndCloseOnATap) {
  player(rt::JSON::parse(R"({"level": 5, "nickname": "阿星", "headpic": "head/h1.png"})"));
  auto blank = screenshot();
  ASSERT_TRUE(blank);

  RewardBox::popWithData("恭喜",
                         rt::JSON::parse(R"([{"name": "coin", "value": 100}, {"name": "diamond", "value": 5},
                                                    {"name": "cardid", "value": 10051}])"),
                         record("rewards"));
  RewardBoxPLevelupBig::popWithData(record("level-up"));

  // The amounts: the panel in the middle of the stage, nothing over the corner.
  ASSERT_TRUE(entered());
  ASSERT_TRUE(std::dynamic_pointer_cast<RewardBoxItem>(shown()));
  auto items = screenshot();
  ASSERT_TRUE(items);
  EXPECT_NE(items->getPixel(300, 200), blank->getPixel(300, 200));
  EXPECT_EQ(items->getPixel(40, 40), blank->getPixel(40, 40));
  tap();
  advance(600);

  // The card: the backdrop darkens the whole stage, the face stands in the middle.
  ASSERT_TRUE(entered());
  advance(300);
  ASSERT_TRUE(std::dynamic_pointer_cast<RewardBoxBigCard>(shown()));
  auto card = screenshot();
  ASSERT_TRUE(card);
  EXPECT_LT(brightness(*card, 40, 40), brightness(*blank, 40, 40));
  EXPECT_NE(card->getPixel(480, 200), card->getPixel(40, 40));
  tap();
  EXPECT_TRUE(calls.empty());  // the share step holds the list's callback
  advance(100);
  EXPECT_TRUE(loggedWith("share: 我在《"));
  // The share dialog over the box; its close ends the share step.
  auto share = std::dynamic_pointer_cast<CModuleShareWeibo>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModuleShareWeibo::NAME));
  ASSERT_TRUE(share && share->view());
  EXPECT_TRUE(calls.empty());
  auto close = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(share->view()->getChildAt(0))
                   ->getChildByName("closeBtn");
  ASSERT_TRUE(close);
  rt::Event click("click", true);
  close->dispatchEvent(click);
  EXPECT_EQ(calls, Strings{"rewards"});

  // The level-up box.
  ASSERT_TRUE(entered());
  advance(300);
  ASSERT_TRUE(std::dynamic_pointer_cast<RewardBoxPLevelupBig>(shown()));
  auto level = screenshot();
  ASSERT_TRUE(level);
  EXPECT_LT(brightness(*level, 40, 40), brightness(*blank, 40, 40));
  EXPECT_NE(level->getPixel(300, 300), card->getPixel(300, 300));
  tap();
  EXPECT_EQ(calls, (Strings{"rewards", "level-up"}));
  EXPECT_EQ(above(), 0);
  EXPECT_EQ(screenshot()->getPixel(300, 200), blank->getPixel(300, 200));
}

}  // namespace
