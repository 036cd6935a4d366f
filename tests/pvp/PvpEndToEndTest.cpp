// The hall end to end against the local test server over real sockets: the seeded "pvp-veteran" starts
// up to the game state and opens the hall; the free lobby shows 3/5, its search finds an opponent and
// hands over to the battle (a stand-in here), and the count push brings 4/5; the ladder lobby fills its
// bar to 222.625 and claims box 1; the arena lobby buys a mortal run into the draft, follows the
// server's state change to a playable run, and its search reaches the battle as an arena match. Taps
// at stage points throughout.
#include <gtest/gtest.h>

#include "common/RewardBoxItem.h"
#include "data/ButtonService.h"
#include "common/QuestionBox.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "pvp/CModuleBattleDouble.h"
#include "pvp/CModuleHall.h"
#include "pvp/CModuleHallArena.h"
#include "pvp/CModuleHallFree.h"
#include "pvp/CModuleHallLadder.h"
#include "pvp/HallArenaIntroView.h"
#include "pvp/HallChooseModeView.h"
#include "pvp/HallFreeIntroView.h"
#include "pvp/HallLadderIntroView.h"
#include "pvp/HallWaitPairDialog.h"
#include "pvp/ScoreRewardBar.h"
#include "session/CDataAuth.h"
#include "services/FeatureServices.h"
#include "support/Pointer.h"
#include "support/ServerEndToEnd.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VUXDialogQueue.h"

namespace {

class BattleEndToEndStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(BattleEndToEndStandIn, CModuleBase, "kestrove.tests")
 public:
  BattleEndToEndStandIn() : CModuleRecordingPlaceholder("CModuleBattle") {}
};

class DraftEndToEndStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(DraftEndToEndStandIn, CModuleBase, "kestrove.tests")
 public:
  DraftEndToEndStandIn() : CModuleRecordingPlaceholder("CModuleArenaDraw") {}
};

class PvpEndToEndTest : public ServerEndToEndTest, protected RegisteredModules {
 protected:
  PvpEndToEndTest()
      : ServerEndToEndTest("pvp", {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    server.session("tokens", rt::Value::object({{"tok-2441", "2441"}}));
    AuthManager::setUidAndToken("2441", "tok-2441");
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
    for (const char* name : {"xdata", "cardbase", "cardLevelup"}) loadContentTable(name);
    CSystemEvent::init(VFlashRootNode::o());
    CEngine::exitModule("CModuleNetworkLoading");
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleBattle"));
    manager->template register_<BattleEndToEndStandIn>();
    manager->unregister(rt::Value("CModuleArenaDraw"));
    manager->template register_<DraftEndToEndStandIn>();
    // The veteran's modes are open (the sample start-up reports a low level for every player).
    ButtonService::inst()->freeFightUnlocked(true);
    ButtonService::inst()->ladderFightUnlocked(true);
    ButtonService::inst()->arenaFightUnlocked(true);
  }
  void TearDown() override {
    CSystemEvent::reset();
    ServerEndToEndTest::TearDown();
  }
  static std::vector<rt::Value> battles() { return module<CModuleRecordingPlaceholder>("CModuleBattle")->entries(); }
  static bool overlayUp() {
    for (const char* m : {"CModuleNetworkLoading", "CModuleBlankLoading"})
      if (module<CModuleBase>(m)->isEnter()) return true;
    return false;
  }
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(until([] { return !overlayUp(); }));
    auto r = o->getBounds(fl::Stage::main().get());
    press(r.x + r.width / 2, r.y + r.height / 2);
    advance(50);
    release(r.x + r.width / 2, r.y + r.height / 2);
    advance(20);
  }
  static std::vector<std::shared_ptr<QuestionBox>> questions() {
    std::vector<std::shared_ptr<QuestionBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) out.push_back(q);
    return out;
  }
  static std::shared_ptr<fl::MovieClip> chooser() { return module<CModuleHall>("CModuleHall")->view()->content(); }
};

TEST_F(PvpEndToEndTest, FreeLadderAndArenaMatchesStartFromTheirLobbies) {
  CEngine::enterModule("CModuleHall");
  ASSERT_TRUE(until([] { return module<CModuleHall>("CModuleHall")->view() != nullptr; }));
  EXPECT_FALSE(chooser()->getChild<fl::DisplayObject>("ladderLock")->visible());
  EXPECT_FALSE(chooser()->getChild<fl::DisplayObject>("arenaLock")->visible());

  // Free: 3/5, search, found, battle; the count push gives 4/5.
  tapOn(chooser()->getChild<fl::DisplayObject>("freeButton"));
  auto free = [] { return module<CModuleHallFree>("CModuleHallFree")->view(); };
  ASSERT_TRUE(until([&] { return free() != nullptr; }));
  auto progress = [&] { return free()->content()->getChild<fl::TextField>("progressText")->text(); };
  EXPECT_EQ(progress(), "3/5");
  tapOn(free()->content()->getChild<fl::DisplayObject>("startButton"));
  auto mm = module<CModuleBattleDouble>("CModuleBattleDouble");
  ASSERT_TRUE(until([&] { return mm->dialog() != nullptr; }));
  ASSERT_TRUE(until([] { return battles().size() == 1; }));
  EXPECT_EQ(battles()[0]["battleType"].toInt(), 2);
  EXPECT_TRUE(battles()[0]["onRetry"].isFunction());
  EXPECT_EQ(mm->dialog(), nullptr);
  ASSERT_TRUE(until([&] { return progress() == "4/5"; }));
  CEngine::exitModule("CModuleBattle");
  // The armed duel makes the game's own check offer to resume it (the stand-in played none): declined.
  settle();
  for (const auto& q : questions()) q->close();
  tapOn(free()->content()->getChild<fl::DisplayObject>("closeButton"));

  // Ladder: the fill at 222.625, box 1 claimed.
  tapOn(chooser()->getChild<fl::MovieClip>("ladderMC")->getChild<fl::DisplayObject>("ladderButton"));
  auto ladder = [] { return module<CModuleHallLadder>("CModuleHallLadder")->view(); };
  ASSERT_TRUE(until([&] { return ladder() != nullptr; }));
  {  // (the lobby's parts are let go before it leaves)
    auto bar = ladder()->bar();
    auto mask = bar->clip()->getChild<fl::MovieClip>("progressBar")->getChild<fl::DisplayObject>("mask");
    EXPECT_NEAR(mask->width(), 222.625, 1);
    ASSERT_EQ(bar->boxes()[0].status, ScoreRewardBar::BOX_STATUS_NEED_OPEN);
    tapOn(bar->boxes()[0].clip);
    ASSERT_TRUE(until([&] { return bar->boxes()[0].status == ScoreRewardBar::BOX_STATUS_OPEN; }));
    EXPECT_EQ(bar->boxes()[0].clip->currentFrame(), 2);
    EXPECT_NE(std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog()), nullptr);
    if (auto box = VUXDialogQueue::o()->currentDialog()) box->close();
  }
  CEngine::exitModule("CModuleHallLadder");
  {  // The reward box leaves the stage once its closing has played.
    auto arenaBtn = chooser()->getChild<fl::MovieClip>("arenaMC")->getChild<fl::DisplayObject>("arenaBtn");
    auto r = arenaBtn->getBounds(fl::Stage::main().get());
    ASSERT_TRUE(until([&] { return fl::Stage::main()->hitTarget(r.x + r.width / 2, r.y + r.height / 2) == arenaBtn; }));
  }

  // Arena: a mortal run into the draft; the server's change to a playable run; an arena match.
  tapOn(chooser()->getChild<fl::MovieClip>("arenaMC")->getChild<fl::DisplayObject>("arenaBtn"));
  auto arena = [] { return module<CModuleHallArena>("CModuleHallArena")->view(); };
  ASSERT_TRUE(until([&] { return arena() != nullptr; }));
  settle();
  tapOn(arena()->content()->getChild<fl::DisplayObject>("enterBtn"));
  ASSERT_NE(arena()->modeView(), nullptr);
  tapOn(arena()->modeView()->getChild<fl::DisplayObject>("mortal"));
  ASSERT_FALSE(questions().empty());
  auto question = questions().back();
  tapOn(question->content()->getChild<fl::DisplayObject>("confirmBtn"));
  auto draws = [] { return module<CModuleRecordingPlaceholder>("CModuleArenaDraw")->entries().size(); };
  ASSERT_TRUE(until([&] { return draws() == 1; }));
  server.control("/__arena", rt::Value::object({{"uid", "2441"}, {"state", -1}, {"win", 0}, {"lose", 0}}));
  auto start = arena()->content()->getChild<fl::DisplayObject>("startBtn");
  ASSERT_TRUE(until([&] { return start->visible(); }));
  EXPECT_TRUE(arena()->content()->getChild<fl::DisplayObject>("myCardBtn")->visible());
  tapOn(start);
  ASSERT_TRUE(until([] { return battles().size() == 2; }));
  EXPECT_EQ(battles()[1]["battleType"].toInt(), 8);
}

}  // namespace
