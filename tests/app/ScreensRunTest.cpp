// Screens that read right, end to end: the kestrove program run headless against the local test server
// with the screen record on ("run.screenDump"), each screenshot's frame put through the screen check
// (support/ScreenCheck.h). A screen passes when no text is cut, covered or unreadable and no button lies
// under another object that takes taps.
#include <gtest/gtest.h>

#include <string>

#include "support/ClientRun.h"
#include "support/ScreenCheck.h"

namespace {

class ScreensRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("screens", "home.json"); }
  // The run as player uid with the record on; ASSERTs it ends well.
  void run(const std::string& device, const std::string& steps) {
    ASSERT_EQ(runClient("--set deviceId=" + device + " --set clock.start=10:00 --run-for 60000 --set run.screenDump=true"
                        " --at on:loginInByMobileButton:tap:loginInByMobileButton " + steps + " --at +100:close"),
              0)
        << err << out;
  }
};

TEST_F(ScreensRunTest, TheShopsPackageCellsShowTheirPricesOnTheButtons) {
  run("shopper", "--at on:MainSceneStarling:enter:CModuleShop --screenshot +1500:" + shot("packages"));
  EXPECT_EQ(screenProblems(shot("packages")), "");
}

}  // namespace
