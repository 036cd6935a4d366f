// The achievement screen's module: the four start-up tasks, the scene it pushes and pops, the guide step
// that the opening completes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AchievementFixture.h"
#include "achievement/AchievementViewAlt.h"
#include "achievement/AchievementViewStarling.h"
#include "achievement/CModuleAchViewerStarling.h"
#include "common/MessageBox.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXScene.h"

namespace {

using Module = CModuleAchViewerStarling;

// Opens the achievement screen's module with scripted replies and checks what reaches the scene
// stack, the log, the message layer and the guide progress. Each opening goes through the fixture,
// which enters the module, answers its two requests and waits for the loading overlay to go. Good
// replies end with a combined scene pushed over the base scene; a failed task has to leave the
// base scene running and the module already left. Leaving is followed by a few frames before the
// stack is compared.
class AchScreenTest : public AchievementTest {
 protected:
  static std::shared_ptr<Module> screen() { return module<Module>(Module::NAME); }
  void open(const rt::Value& info, const rt::Value& progress) {
    openScreen(info, progress);
    // The opening empties the log of sent requests first, so a count of one means that this
    // opening asked once, even when a test opens the screen repeatedly.
    ASSERT_EQ(requestsTo(*session, Module::ROUTE_INFO).size(), 1u);
    ASSERT_EQ(requestsTo(*session, Module::ROUTE_PROGRESS).size(), 1u);
  }
  static rt::Value goodInfo() { return rt::JSON::parse(R"({"achData": [{"aid": 101, "dispatched": 0}]})"); }
  static rt::Value goodProgress() {
    return rt::JSON::parse(R"({"progress": {"101": 5}, "maxProgress": {"101": 5}})");
  }
};

TEST_F(AchScreenTest, TheSceneHoldsBothHalvesAndLeavingPopsIt) {
  const size_t depth = VUXDirector::o()->sceneStack().size();
  open(goodInfo(), goodProgress());
  EXPECT_FALSE(overlayUp());
  auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene, screen()->scene());
  auto view = screen()->view();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->name(), "AchievementViewAlt");
  EXPECT_EQ(view->parent(), scene->flashScene->normalLayer().get());
  EXPECT_EQ(screen()->viewStarling()->parent(), scene->starlingScene->normalLayer().get());
  EXPECT_EQ(view->achDoneNumber(), 1u);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);

  CEngine::exitModule(Module::NAME);
  // The scene change is given three frames to finish before the stack is measured again.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(screen()->view(), nullptr);
}

// The presence of an errcode is enough to fail a reply, whatever its value: 0 and an empty string
// count as failures just as 203 does.
TEST_F(AchScreenTest, AnyFailedTaskShowsNothingTellsAndLeavesAndTheLaterExitPopsNothing) {
  struct Case {
    const char* what;
    rt::Value info, progress;
    bool noArt;
  } cases[] = {
      {"achievements with errcode 0", rt::JSON::parse(R"({"errcode": 0, "achData": []})"), goodProgress(), false},
      {"progress with the channel's 203", goodInfo(), rt::JSON::parse(R"({"errcode": 203})"), false},
      {"progress with an empty errcode", goodInfo(), rt::JSON::parse(R"({"errcode": "", "progress": {}})"), false},
      // A success reply without what the screen shows is a failure too.
      {"achievements without their list", rt::JSON::parse("{}"), goodProgress(), false},
      {"achievements with a number for the list", rt::JSON::parse(R"({"achData": 7})"), goodProgress(), false},
      {"progress without its counts", goodInfo(), rt::JSON::parse("{}"), false},
      {"progress with numbers for the counts", goodInfo(), rt::JSON::parse(R"({"progress": 7, "maxProgress": 7})"),
       false},
      {"progress without the needed counts", goodInfo(), rt::JSON::parse(R"({"progress": {"101": 5}})"), false},
      {"the art missing", goodInfo(), goodProgress(), true},
  };
  // Declared outside the loop so that the bundle, once made, lasts through the rest of its case.
  // Later cases would run without the art as well, so the case that needs it comes last.
  std::optional<LibraryBundle> empty;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.noArt) {
      // The earlier cases may have loaded the screen's libraries, and a copy still held would hide
      // that the bundle lacks them.
      forgetLoadedLibraries();
      empty.emplace();  // a bundle without the screen's libraries
    }
    lines.clear();
    const size_t depth = VUXDirector::o()->sceneStack().size();
    open(c.info, c.progress);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(screen()->view(), nullptr);
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
    // No dead end: the screen that shows nothing is left, and the player told.
    EXPECT_FALSE(screen()->isEnter());
    EXPECT_TRUE(loggedWith("nothing shown"));
    int boxes = 0;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Counts down because removing a child shifts the ones after it: with three children, taking
    // out index 1 moves the old index 2 there, and that one has been looked at already.
    for (int i = layer->numChildren(); i-- > 0;)
      if (std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) {
        ++boxes;
        layer->removeChildAt(i);
      }
    EXPECT_EQ(boxes, 1);
    // The module has already left by itself; a second pop here would take the base scene off the
    // stack.
    CEngine::exitModule(Module::NAME);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  }
}

TEST_F(AchScreenTest, TheFirstOpeningAfterTheGuidesFirstStepCompletesItsSecond) {
  GuideService::inst()->updateGuide2("guide_achievement");
  // The second opening shows that the step is completed once: it neither moves the guide on to
  // step 3 nor reports the event again.
  for (int opening = 0; opening < 2; ++opening) {
    open(goodInfo(), goodProgress());
    CEngine::exitModule(Module::NAME);
    for (int i = 0; i < 3; ++i) frame();
  }
  EXPECT_TRUE(GuideService::inst()->isGuide("guide_achievement", 2));
  EXPECT_FALSE(GuideService::inst()->isGuide("guide_achievement", 3));
  // Comparing the whole list makes a repeated or an additional event fail too.
  EXPECT_EQ(analytics(), std::vector<std::string>{"EVENT_C1_GOTOSEARCH2"});
}

// No guide step is recorded beforehand, so the opening must not record step 1 by itself or report
// anything.
TEST_F(AchScreenTest, BelowTheGuidesFirstStepTheOpeningChangesNothing) {
  open(goodInfo(), goodProgress());
  EXPECT_FALSE(GuideService::inst()->isGuide("guide_achievement", 1));
  EXPECT_TRUE(analytics().empty());
}

}  // namespace
