// The level listener on a manual clock: which account pushes open the level-up dialog, and what closing
// it does (store comment at 5, 7, 9, … under its conditions; analytics, login level and the bus event on
// every close; the rest runs without a home view).
#include <filesystem>
#include <fstream>

#include "data/DataManagers.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEventConsts.h"
#include "profile/CModuleLevelListener.h"
#include "rewards/RewardBoxPLevelupBig.h"
#include "rt/System.h"
#include "ui/VUXDialogQueue.h"
#include "ui/common/BreakFruitManager.h"
#include "ui/common/CommentBox.h"
#include "ProfileFixture.h"

namespace {

class LevelListenerTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    rt::Settings::o().set("storage", bundle->root().string());
    BreakFruitManager::isValid = true;
    BreakFruitManager::hasCommented = false;
    levelUps = 0;
    listener = gpu::EventListener([this](gpu::Event&) { ++levelUps; });
    CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_LevelUp, listener);
    CEngine::enterModule(CModuleLevelListener::NAME);
    CEngine::setData("CDataLoginLevel", rt::Value::object({{"userLevel", 1}}));
  }
  void TearDown() override {
    CEngine::exitModule(CModuleLevelListener::NAME);
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_LevelUp, listener);
    closeAll();
    BreakFruitManager::isValid = false;
    BreakFruitManager::hasCommented = false;
    rt::Settings::o().unset("platform");
    rt::Settings::o().unset("storage");
    ProfileTest::TearDown();
  }
  static void push(int level) {
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo, false,
                                              rt::Value::object({{"uid", "2851"}, {"level", level}}));
  }
  static void pushWithoutLevel() {
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo, false, rt::Value::object({{"uid", "2851"}}));
  }
  static std::shared_ptr<VUXDialogBase> shown() { return VUXDialogQueue::o()->currentDialog(); }
  // Lets the box on show come in, then taps it closed.
  void closeShown() {
    tapShown();
    advance(1000);
  }
  // Lets the box on show come in, then taps it (its exit still to run).
  void tapShown() {
    for (int ms = 0; ms < 1000 && shown() && !(shown()->msgboxMC() && shown()->msgboxMC()->x() == 0 &&
                                               shown()->msgboxMC()->y() == 0);
         ++ms)
      advance(1);
    advance(400);
    if (auto comment = std::dynamic_pointer_cast<CommentBox>(shown())) {
      fl::MouseEvent e(fl::MouseEvent::CLICK);
      comment->cancelBtn()->dispatchEvent(e);
    } else {
      fl::Stage::main()->click(60, 60);
    }
  }
  void closeAll() {
    for (int i = 0; i < 5 && shown(); ++i) closeShown();
  }
  size_t levelDialogs() { return std::dynamic_pointer_cast<RewardBoxPLevelupBig>(shown()) ? 1 : 0; }
  std::vector<std::string> analyticsLevels() const {
    std::vector<std::string> out;
    std::ifstream in(bundle->root() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      if (rt::Value v = rt::JSON::parse(line); v["function"].toString() == "setUserLevel")
        out.push_back(v["arguments"][0].toString());
    return out;
  }

  gpu::EventListener listener;
  int levelUps = 0;
};

TEST_F(LevelListenerTest, OnlyARiseAfterTheFirstPushOpensTheDialog) {
  struct Case {
    std::vector<int> levels;  // -1: a push without a level
    int dialogs;
  } cases[] = {{{9, 10}, 1}, {{9, 10, 10}, 1}, {{10, 8, 10}, 0}, {{9, -1, 9}, 0}, {{9}, 0}, {{9, 10, 12}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.levels));
    // A new entry starts over: its first push only records.
    CEngine::exitModule(CModuleLevelListener::NAME);
    CEngine::enterModule(CModuleLevelListener::NAME);
    int dialogs = 0;
    for (int level : c.levels) {
      if (level < 0) pushWithoutLevel();
      else push(level);
      if (levelDialogs()) {
        ++dialogs;
        closeShown();
      }
    }
    EXPECT_EQ(dialogs, c.dialogs);
    closeAll();
  }
}

TEST_F(LevelListenerTest, ClosingTheDialogOffersTheCommentAtOddLevelsFromFive) {
  struct Case {
    int level;
    const char* platform;
    bool commented;
    bool offered;
  } cases[] = {{5, "iOS", false, true},   {7, "iOS", false, true},     {6, "iOS", false, false},
               {8, "iOS", false, false},  {4, "iOS", false, false},    {9, "Android", false, false},
               {11, "iOS", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    rt::Settings::o().set("platform", c.platform);
    BreakFruitManager::hasCommented = c.commented;
    CEngine::exitModule(CModuleLevelListener::NAME);
    CEngine::enterModule(CModuleLevelListener::NAME);
    const int before = levelUps;
    push(c.level - 1);
    push(c.level);
    ASSERT_EQ(levelDialogs(), 1u);
    tapShown();
    // Once the box has gone the rest runs at once; the comment comes a second later.
    for (int ms = 0; ms < 2000 && levelUps == before; ++ms) advance(1);
    EXPECT_EQ(levelUps, before + 1);
    EXPECT_EQ(LevelDataManager::getLoginLevel(), c.level);
    advance(900);
    EXPECT_FALSE(std::dynamic_pointer_cast<CommentBox>(shown()));
    advance(200);
    EXPECT_EQ(std::dynamic_pointer_cast<CommentBox>(shown()) != nullptr, c.offered);
    closeAll();
  }
  // No home view in this fixture: the home steps are skipped and logged, the rest ran.
  const auto logged = messages();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& m) {
    return m.find("CModuleLevelListener: no home view") != std::string::npos;
  }));
}

TEST_F(LevelListenerTest, TheAnalyticsLevelIsSetOnEveryClose) {
  UmengameManager::InitializeUmengame("0123456789abcdef01234567", 0, "App Store");
  push(5);
  push(6);
  closeShown();
  push(8);
  closeShown();
  EXPECT_EQ(analyticsLevels(), (std::vector<std::string>{"6", "8"}));
}

}  // namespace
