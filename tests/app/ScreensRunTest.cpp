// Screens that read right, end to end: the kestrove program run headless against the local test server
// with the screen record on ("run.screenDump"), each screenshot's frame put through the screen check
// (support/ScreenCheck.h). A screen passes when no text is cut, covered or unreadable and no button lies
// under another object that takes taps.
#include <gtest/gtest.h>

#include <string>

#include "rt/Json.h"
#include "support/ClientRun.h"
#include "support/ScreenCheck.h"

namespace {

class ScreensRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("screens", "home.json"); }
  // The run as player uid with the record on; ASSERTs it ends well.
  void run(const std::string& device, const std::string& steps) {
    ASSERT_EQ(runClient("--set deviceId=" + device + " --set clock.start=10:00 --run-for 60000 --set run.screenDump=true" +
                        kTapLogin + " " + steps + " --at +100:close"),
              0)
        << err << out;
  }
};

TEST_F(ScreensRunTest, TheShopsPackageCellsShowTheirPricesOnTheButtons) {
  run("shopper", "--at on:MainSceneStarling:enter:CModuleShop --screenshot +1500:" + shot("packages"));
  EXPECT_EQ(screenProblems(shot("packages")), "");
}

TEST_F(ScreensRunTest, TheFirstEnergyPurchaseBoxSaysItsPriceAndAmount) {
  run("energy-47", "--screenshot on:MainSceneStarling:" + shot("home") + " " + onHomeReady("tap:addEnergyBtn") + " --screenshot +1000:" +
                       shot("box") + " --at +100:tap:cancelBtn");
  EXPECT_EQ(screenProblems(shot("box")), "");
  auto frame = loadScreenFrame(shot("box"));
  ASSERT_TRUE(frame);
  std::string texts;
  for (const auto& t : frame->texts) texts += t.text + "|";
  EXPECT_NE(texts.find("50晶钻购买20点体力"), std::string::npos) << texts;
}

TEST_F(ScreensRunTest, TheUpgradeScreensExperienceTextReads) {
  run("workshop", "--at on:MainSceneStarling:enter:CModuleCardLib --at +1500:tap:740,150 --at on:upgradeButton:tap:lazyBtn"
                  " --at +500:tap:620,420 --screenshot +400:" + shot("picked"));
  EXPECT_EQ(screenProblems(shot("picked")), "");
}

TEST_F(ScreensRunTest, TheActivityTasksCloseButtonIsFree) {
  run("tour", "--screenshot on:MainSceneStarling:" + shot("home") + " " + onHomeReady("tap:658,580") + " --screenshot +1500:" + shot("activity"));
  // The close button and the progress count are free of the treasure button and the boxes. (The boxes'
  // state labels still lie under the task list.)
  const std::string problems = screenProblems(shot("activity"));
  EXPECT_EQ(problems.find("closeBtn"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("progressTxt"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("no screen record"), std::string::npos) << problems;
}

TEST_F(ScreensRunTest, TheBattleTableLeavesThePlayersOwnPanelInView) {
  run("pvp-veteran", onHomeReady("tap:287,397") + " --at on:freeButton:tap:freeButton"
                     " --at on:text@progressText:tap:startButton --screenshot on:CModuleBattle:" + shot("found") +
                     " --screenshot +3000:" + shot("battle"));
  auto frame = loadScreenFrame(shot("battle"));
  ASSERT_TRUE(frame);
  // The own panel's texts (the bottom left corner) are neither covered nor unreadable.
  int panelTexts = 0;
  for (const auto& t : frame->texts) panelTexts += t.textRect.y >= 576 && t.textRect.x < 480;
  EXPECT_GT(panelTexts, 0);
  for (const auto& r : checkScreen(*frame))
    EXPECT_FALSE(r.rect.y >= 576 && r.rect.x < 480) << r.describe();
}

TEST_F(ScreensRunTest, TheLevelUpBoxShowsATwoDigitLevelWhole) {
  // The home screen's mail count answered as the server does, then two account pushes: the seeded player's
  // level 30 (the level listener's first news, which it takes as the level it starts from) and a level
  // more: the level-up box names level 31.
  server->session("script", rt::JSON::parse(R"({"route": "main.mailHandler.checkMail", "reply": {"count": 0}, "times": 1,
      "push": [{"route": "onRemoteUserAccountChanged", "delay": 1000, "body": {"accountInfo": {"uid": "2501", "level": 30}}},
               {"route": "onRemoteUserAccountChanged", "delay": 2000, "body": {"accountInfo": {"uid": "2501", "level": 31, "headpic": "h1.png"}}}]})"));
  run("energy-47", "--at on:mName:move:0,0 --screenshot +1500:" + shot("levelup"));
  EXPECT_EQ(screenProblems(shot("levelup")), "");
  auto frame = loadScreenFrame(shot("levelup"));
  ASSERT_TRUE(frame);
  std::string texts = "|";
  for (const auto& t : frame->texts) texts += t.text + "|";
  EXPECT_NE(texts.find("|Lv31|"), std::string::npos) << texts;
  // The player's head picture (the sample h1, 118 x 118 in its colour, shown at 0.8) stands in the box,
  // and none of it lies over the congratulation's words (it covered the start of "恭喜你升级了！").
  auto shown = fl::BitmapData::loadPng(shot("levelup"));
  ASSERT_TRUE(shown);
  constexpr uint32_t kHead = 0x30A050;
  auto headPixels = [&](const ScreenRect& r) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
      for (int x = int(r.x); x < int(r.x + r.w); ++x) n += (shown->getPixel(x, y) & 0xFFFFFF) == kHead;
    return n;
  };
  EXPECT_GT(headPixels({180, 120, 600, 400}), 4000);
  bool congratulation = false;
  for (const auto& t : frame->texts)
    if (t.text == "恭喜你升级了！") {
      congratulation = true;
      EXPECT_EQ(headPixels(t.textRect), 0) << t.textRect.x << "," << t.textRect.y;
    }
  EXPECT_TRUE(congratulation) << texts;
}

}  // namespace
