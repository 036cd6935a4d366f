// The tower module: entry, the progress request, the challenge and reset answers, answers of a left
// entry, a second reset while one is out, and the daily reset check on entry and on reconnection.
#include <string>
#include <vector>

#include "TowerFixture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "tower/CModuleTower.h"
#include "tower/TowerMainView.h"

// Expected for errcode 201.
static const std::string kConnectFail = "连接服务器失败，请检查网络后重试。";
// Expected for a refusal whose errmsg is absent or empty, and for a success reply whose fields are
// missing or of the wrong type.
static const std::string kGeneralFail = "未知错误";

namespace {

// A tower with no floor cleared: progress 0 makes floor 1 the next, so play sends
// {"chapterId":3,"levelId":1}, with the chapter taken from mapStageId. The reset tests pass the
// same data to reset().
constexpr const char* kProgress =
    R"({"errcode":0,"mapStageId":3,"progress":0,"power":10,"freeReset":1,"resetNum":0,"cardGroup":[1,2]})";

// Fixture for the tower module. It also counts the battle-loading-failure events on the shared
// bus, which is how the tests see that a refused challenge was announced.
class TowerModuleTest : public TowerTest {
 protected:
  static std::shared_ptr<CModuleTower> tower() { return module<CModuleTower>("CModuleTower"); }
  void enterTower(int id) {
    CEngine::enterModule("CModuleTower", rt::Value::object({{"towerId", id}}));
    advance(50);
  }
  // Counts over the whole test, so a loop over cases compares the difference from before each
  // case.
  int loadingFails() const { return _fails; }
  void SetUp() override {
    TowerTest::SetUp();
    // Kept in a member because the same listener must be handed back to the bus for removal.
    _onFail = gpu::EventListener([this](gpu::Event&) { ++_fails; });
    CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_Battle_Loading_Fail, _onFail);
  }
  void TearDown() override {
    // The listener captures this fixture, so it must be off the shared bus before the fixture
    // goes.
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_Battle_Loading_Fail, _onFail);
    CEngine::exitModule("CModuleTower");
    TowerTest::TearDown();
  }

 private:
  int _fails = 0;
  gpu::EventListener _onFail;
};

TEST_F(TowerModuleTest, EntryAsksTheProgressAndPlayChallengesTheNextFloor) {
  enterTower(3);
  EXPECT_EQ(sentOn(CModuleTower::ENTER_REQUEST), std::vector<std::string>{R"({"towerId":3})"});
  ASSERT_TRUE(tower()->mainView());
  // Until the progress arrives the screen is attached but hidden, with the wait overlay over it.
  // The reply turns both around.
  EXPECT_TRUE(overlayUp());
  EXPECT_FALSE(tower()->mainView()->ui()->visible());
  // The screen lies on the running scene's above layer, which takes the mouse.
  EXPECT_EQ(tower()->mainView()->parent(), base->aboveLayer().get());
  EXPECT_TRUE(base->aboveLayer()->mouseChildren());
  answer(CModuleTower::ENTER_REQUEST, kProgress);
  EXPECT_FALSE(overlayUp());
  EXPECT_TRUE(tower()->mainView()->ui()->visible());
  tapOn(tower()->mainView()->ui()->getChild<fl::DisplayObject>("playBtn"));
  EXPECT_EQ(sentOn(CModuleTower::CHALLENGE_HANDLER), std::vector<std::string>{R"({"chapterId":3,"levelId":1})"});
  // Dialogs are held back from the tap on, before the server has answered.
  EXPECT_TRUE(doNotDisturb());
  EXPECT_TRUE(overlayUp());
}

TEST_F(TowerModuleTest, ChallengeAnswers) {
  // dndAfterReply tells whether queued dialogs are still held back after the reply: yes when a
  // battle starts or an error box is up, no when energy is short. fails counts the loading-failure
  // events, which a shortage of energy does not raise.
  struct Case {
    const char* reply;
    bool battle, noEnergy;
    std::vector<std::string> boxes;
    bool dndAfterReply;
    int fails;
  } cases[] = {
      {R"({"errcode":0})", true, false, {}, true, 0},
      {R"({"errcode":2003})", false, true, {}, false, 0},
      {R"({"errcode":500,"errmsg":"关卡不存在"})", false, false, {"关卡不存在"}, true, 1},
      // Without the server's text the connection-failure text tells of the refusal.
      {R"({"errcode":500})", false, false, {kGeneralFail}, true, 1},
      {R"({"errcode":500,"errmsg":""})", false, false, {kGeneralFail}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new recorder for each case, so the battle entries counted below are this case's alone.
    auto battle = recordModule("CModuleBattle");
    CEnergyManager::install(nullptr);
    int failsBefore = loadingFails();
    enterTower(3);
    answer(CModuleTower::ENTER_REQUEST, kProgress);
    tapOn(tower()->mainView()->ui()->getChild<fl::DisplayObject>("playBtn"));
    answer(CModuleTower::CHALLENGE_HANDLER, c.reply);
    EXPECT_FALSE(overlayUp());
    ASSERT_EQ(battle->entered.size(), c.battle ? 1u : 0u);
    if (c.battle) {
      EXPECT_EQ(rt::JSON::stringify(battle->entered[0]), R"({"battleType":5})");
    }
    // The tower stays entered even when the battle starts.
    EXPECT_TRUE(tower()->isEnter());
    EXPECT_EQ(energyCalls(), c.noEnergy ? std::vector<std::string>{"popBuyEnergy NO_ENERGY_TIP"}
                                        : std::vector<std::string>{});
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(doNotDisturb(), c.dndAfterReply);
    EXPECT_EQ(loadingFails() - failsBefore, c.fails);
    if (!c.boxes.empty()) {
      tapAt(5, 5);  // the box's confirm gives the dialogs back
      advance(1);
      EXPECT_FALSE(doNotDisturb());
    }
    // A started battle leaves the mode on, which would spoil the next case, so it is switched off
    // here.
    VUXDialogQueue::o()->SetDoNotDisturbMode(false);
    CEngine::exitModule("CModuleTower");
  }
}

TEST_F(TowerModuleTest, ResetAnswersAndASecondResetWhileOneIsOut) {
  struct Case {
    const char* reply;
    int called;
    size_t questions;
    std::vector<std::string> boxes;
  } cases[] = {
      {R"({"errcode":0})", 1, 0, {}},
      {R"({"errcode":2002})", 0, 1, {}},
      {R"({"errcode":500,"errmsg":"重置失败"})", 0, 0, {"重置失败"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    enterTower(3);
    answer(CModuleTower::ENTER_REQUEST, kProgress);
    int called = 0;
    rt::Value data = rt::JSON::parse(kProgress);
    tower()->reset([&] { ++called; }, data);
    // Dropped, not queued: one request goes out, and on success the callback runs once, not twice.
    tower()->reset([&] { ++called; }, data);  // a second confirm while the first is out
    EXPECT_EQ(sentOn(CModuleTower::RESET_HANDLER), std::vector<std::string>{R"({"mapStageId":3})"});
    answer(CModuleTower::RESET_HANDLER, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(called, c.called);
    // Code 2002 raises the no-diamond question, while other errors are told in a plain box.
    EXPECT_EQ(questions().size(), c.questions);
    EXPECT_EQ(boxes(), c.boxes);
    // Any answer, a refusal included, must free the next reset.
    EXPECT_FALSE(tower()->resetOut());
    for (auto& q : questions()) q->close();
    if (!boxes().empty()) {
      tapAt(5, 5);
      advance(1);
    }
    CEngine::exitModule("CModuleTower");
    // The request list is compared whole, so this case's requests must not remain for the next
    // one.
    session->sent.clear();
  }
}

TEST_F(TowerModuleTest, ARefusedProgressShowsItsMessageAndLeavesTheScreenHidden) {
  struct Case {
    const char* reply;
    std::vector<std::string> boxes;
  } cases[] = {{R"({"errcode":500,"errmsg":"塔未开启"})", {"塔未开启"}},
               {R"({"errcode":201})", {kConnectFail}},
               // A success without the tower's stage and floor, or with them of the wrong type.
               {R"({})", {kGeneralFail}},
               {R"({"errcode":0,"mapStageId":"x3","progress":"x0","power":"x10","cardGroup":7})", {kGeneralFail}},
               {R"([3,0])", {kGeneralFail}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    enterTower(3);
    // answer() replies to the newest request on the route, so requests of earlier cases can stay
    // in the list.
    answer(CModuleTower::ENTER_REQUEST, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_TRUE(tower()->mainView());
    // The refused screen stays attached but hidden until the module is left; there is no automatic
    // exit.
    EXPECT_TRUE(tower()->mainView()->parent());
    EXPECT_FALSE(tower()->mainView()->ui()->visible());
    if (!c.boxes.empty()) {
      tapAt(5, 5);
      advance(1);
    }
    CEngine::exitModule("CModuleTower");
    EXPECT_FALSE(tower()->mainView());
  }
}

TEST_F(TowerModuleTest, AnswersOfALeftEntryChangeNothing) {
  // Leaving a module never entered does nothing.
  CEngine::exitModule("CModuleTower");
  EXPECT_FALSE(tower()->isEnter());
  // A progress answer after leaving.
  enterTower(3);
  // Held here because the module drops its own pointer on leaving, and the late answer must be
  // shown not to touch the old view.
  auto view = tower()->mainView();
  CEngine::exitModule("CModuleTower");
  EXPECT_FALSE(view->parent());
  answer(CModuleTower::ENTER_REQUEST, kProgress);
  EXPECT_FALSE(overlayUp());
  EXPECT_FALSE(tower()->mainView());
  EXPECT_FALSE(view->ui()->visible());
  // A challenge answer after leaving enters no battle and gives the dialogs back.
  enterTower(3);
  answer(CModuleTower::ENTER_REQUEST, kProgress);
  tapOn(tower()->mainView()->ui()->getChild<fl::DisplayObject>("playBtn"));
  // Left with the challenge still out and dialogs held back. The late answer must release them but
  // start no battle.
  CEngine::exitModule("CModuleTower");
  answer(CModuleTower::CHALLENGE_HANDLER, R"({"errcode":0})");
  EXPECT_TRUE(recorded("CModuleBattle")->entered.empty());
  EXPECT_FALSE(doNotDisturb());
  EXPECT_FALSE(overlayUp());
  // A reset answer of an earlier entry calls nothing; the new entry may reset at once.
  enterTower(3);
  answer(CModuleTower::ENTER_REQUEST, kProgress);
  int called = 0;
  tower()->reset([&] { ++called; }, rt::JSON::parse(kProgress));
  CEngine::exitModule("CModuleTower");
  enterTower(3);
  // Adds 10 where the first adds 1, so the total tells which callback ran. The reset still out
  // from the earlier entry must not block this one.
  tower()->reset([&] { called += 10; }, rt::JSON::parse(kProgress));
  EXPECT_EQ(sentOn(CModuleTower::RESET_HANDLER).size(), 2u);
  // The last three requests are the first reset, the second entry's progress request and the
  // second reset. Counting back three picks the old reset, where answer() would have taken the
  // newest.
  session->reply(session->sent[session->sent.size() - 3].id, rt::JSON::parse(R"({"errcode":0})"));
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(TowerModuleTest, TheResetCheckOnEntryAndEachReconnectionUntilDestroyed) {
  auto reconnect = [] { CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer); };
  CEngine::initModule("CModuleTowerReset");
  // Initialising alone sends nothing; the first check goes out on entry.
  EXPECT_TRUE(sentOn(CModuleTowerReset::CHECK_ROUTE).empty());
  CEngine::enterModule("CModuleTowerReset");
  EXPECT_EQ(sentOn(CModuleTowerReset::CHECK_ROUTE), std::vector<std::string>{"{}"});
  EXPECT_FALSE(overlayUp());
  reconnect();
  EXPECT_EQ(sentOn(CModuleTowerReset::CHECK_ROUTE).size(), 2u);
  answer(CModuleTowerReset::CHECK_ROUTE, R"({"errcode":500,"errmsg":"x"})");
  // The check runs in the background: no overlay while it is out and no box when it fails.
  EXPECT_TRUE(boxes().empty());
  CEngine::exitModule("CModuleTowerReset");
  reconnect();  // leaving does not stop it
  EXPECT_EQ(sentOn(CModuleTowerReset::CHECK_ROUTE).size(), 3u);
  // Only destroying the module takes it off the reconnection event, so the count stays at 3 after
  // this.
  CEngine::destroyModule("CModuleTowerReset");
  reconnect();
  EXPECT_EQ(sentOn(CModuleTowerReset::CHECK_ROUTE).size(), 3u);
}

}  // namespace
