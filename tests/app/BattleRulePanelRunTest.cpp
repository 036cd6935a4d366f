// A battle's panels as a player opens them: a free fight against the local test server, the table's rule
// button tapped, then (the panel closed) the own panel's chat button; each screenshot goes through the
// screen check: the rule panel's chosen tab and the chat's phrase buttons must look pressed when pressed.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/ClientRun.h"
#include "support/ScreenCheck.h"

namespace {

class BattleRulePanelRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("battle-rule", "home.json"); }
};

TEST_F(BattleRulePanelRunTest, TheRulePanelsTabsAndTheChatPhrasesShowAPress) {
  ASSERT_EQ(runClient("--set deviceId=pvp-veteran --set clock.start=10:00 --run-for 90000" + kTapLogin +
                      " " + onHomeReady("tap:287,397") +
                      " --at on:freeButton:tap:freeButton --at on:text@progressText:tap:startButton"
                      " --at 'on:log@the cards of the round are in:tap:ruleButton' --screenshot on:tabButton1:" + shot("rules") +
                      " --at +100:tap:closeButton --at on:chatButton:tap:chatButton --screenshot on:chatChooseButton1:" +
                      shot("phrases") + " --at +100:close"),
            0)
      << err << out;
  // Every screen check report of the two screens fails the run; the buttons' pressed looks are among
  // what it judges.
  const std::pair<const char*, const char*> shown[] = {{"rules", "tabButton"}, {"phrases", "chatChooseButton"}};
  for (const auto& [name, button] : shown) {
    const auto frame = loadScreenFrame(shot(name));
    ASSERT_TRUE(frame) << name;
    int judged = 0;
    for (const auto& l : frame->looks) judged += l.kind == "pressed" && l.path.find(button) != std::string::npos;
    EXPECT_GT(judged, 0) << name;
  }
}

}  // namespace
