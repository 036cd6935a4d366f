// The battle flow in process over the scripted session: root, duel loading, versus gate, table set-up,
// ready handshake and the exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/SwfMovieClip.h"
#include "flow/CModuleBattle.h"
#include "flow/CModuleBattleLoading.h"
#include "flow/CModuleBattleReady.h"
#include "gpu/BitmapFont.h"
#include "gpu/TextField.h"
#include "model/BattleNetController.h"
#include "ui/VUXDialogQueue.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/SBattleGateView.h"

namespace {

class BattleFlowTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadArt();
  }
  rt::Value entry() {
    return rt::Value::object({{"battleType", 1}, {"level", "1-3-1"}, {"bgid", 2}});
  }
  std::shared_ptr<SBattleGateView> gate() {
    auto loading = moduleAs<CModuleBattleLoading>("CModuleBattleLoading");
    return loading ? loading->view() : nullptr;
  }
  std::shared_ptr<CModuleBattleReady> ready() { return moduleAs<CModuleBattleReady>("CModuleBattleReady"); }
  // Enters the battle, answers the duel and runs frames until the gate holds and the table module is in.
  void startToReady(const rt::Value& params) {
    CEngine::enterModule("CModuleBattle", params);
    ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
    for (int i = 0; i < 100 && !entered("CModuleBattleReady"); ++i) frame();
    ASSERT_TRUE(entered("CModuleBattleReady"));
  }
  // Runs until the table is built (the loads of the bundle end).
  void untilBuilt() {
    for (int i = 0; i < 300 && !ready()->uiLoaded(); ++i) frame();
    ASSERT_TRUE(ready()->uiLoaded());
  }
  void pushCommand(const std::string& subroute, int msgIndex) {
    session->push(BattleNetController::PUSH_ROUTE,
                  rt::Value::object({{"subroute", subroute}, {"msgIndex", msgIndex}, {"duelid", "d1"}}));
  }
};

TEST_F(BattleFlowTest, TheGateHoldsTheTableIsBuiltAndTheDuelStartShowsItWhenTheGatePlayedOut) {
  size_t scenes = sceneCount();
  rt::Value params = entry();
  startToReady(params);
  EXPECT_TRUE(BattleParams::params().sameReference(params));
  EXPECT_EQ(params["bgImageName"].toString(), "battleground_2_0.atf");
  EXPECT_EQ(sceneCount(), scenes + 1);
  ASSERT_TRUE(gate());
  EXPECT_TRUE(gate()->stopped());
  EXPECT_EQ(gate()->contentMovieClip()->currentFrame(), SBattleGateView::HOLD_FRAME);
  EXPECT_TRUE(VUXDialogQueue::doNotDisturb());
  untilBuilt();
  EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), 1u);
  ASSERT_TRUE(ready()->currentView());
  EXPECT_FALSE(ready()->currentView()->visible());
  EXPECT_TRUE(gpu::TextField::getBitmapFont("gateEndFont"));
  pushCommand("onDuelStart", 1);
  EXPECT_NE(std::find(events.begin(), events.end(), "onDuelStart"), events.end());
  EXPECT_FALSE(entered("CModuleBattleLoading"));
  EXPECT_EQ(ready()->readyTimeout(), 0u);
  EXPECT_EQ(ready()->currentView()->parent(),
            VUXDirector::o()->currentFlashScene()->normalLayer().get());
  frames(40);
  EXPECT_TRUE(ready()->currentView()->visible());
  auto show = std::find(events.begin(), events.end(), "KBattleShowFlashLayer");
  ASSERT_NE(show, events.end());
  EXPECT_NE(std::find(show, events.end(), "KBattleNetCommandComplete"), events.end());
  EXPECT_EQ(gate(), nullptr);
  CEngine::exitModule("CModuleBattle");
  EXPECT_EQ(sceneCount(), scenes);
  EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
  EXPECT_FALSE(ready()->listeningForStart());
}

}  // namespace
