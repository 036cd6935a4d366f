// The home screen's tutorial hints: the first visit into the story map, the card light, the globe's
// labels and the pointer tutorials.
#include "HomeFixture.h"
#include "artlib/SwfMovieClip.h"
#include "assets/CClass.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "home/MainSceneBg.h"
#include "home/MainSceneStarling.h"
#include "home/MenuButtons.h"
#include "home/MenuContainer.h"
#include "kernel/GameSlot.h"
#include "services/WorldMapEntry.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

// Checks which tutorial hint the home view gives for a given guide progress and player level. The
// fixture loads the tables, the look and the guide clip before any view exists. Tests that need
// earlier progress set it through guide() before view() puts the view on the stage and runs a
// frame; unlocking by level may come before or after. Results are read from the module entries in
// the log, the guide names sent to the server, and the view's own widgets and pointer.
class GuideHintsTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    loadContentTable("xdata");
    loadLook();
    bool loaded = false;
    // The load answers through its callback while frames run, so the loop steps up to 200 of them;
    // a load that never answers fails the fixture and the test body is skipped.
    CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 1}}));
  }
  // Keeps the scene in a member, so that a test can compare the pointer's parent with that scene's
  // above layer.
  std::shared_ptr<MainSceneStarling> view() {
    scene = std::make_shared<VFlashStarlingScene>();
    auto v = std::make_shared<MainSceneStarling>(scene);
    onStage()->addChild(v);
    frame();
    return v;
  }
  void guide(const char* name, int steps = 1) {
    for (int i = 0; i < steps; ++i) GuideService::inst()->updateGuide2(name);
  }
  void unlockAtLevel(int level) {
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", level}}));
    ButtonService::inst()->unlockButton();
  }
  // The guide names in the order they were sent. They come from the session's recorded messages,
  // so clearing session->sent empties this list too.
  std::vector<std::string> advanced() const {
    std::vector<std::string> out;
    for (const auto& s : sentTo("main.guideHandler.overGuide")) out.push_back(s.msg["guide"].toString());
    return out;
  }
  std::shared_ptr<VFlashStarlingScene> scene;
};

TEST_F(GuideHintsTest, AFirstVisitGoesToTheStoryMapOnce) {
  auto v = view();
  EXPECT_EQ(entries("CModuleWorldMap"), 1u);
  EXPECT_EQ(advanced(), (std::vector<std::string>{"first_in"}));
  EXPECT_TRUE(WorldMapEntry::isEntering());
  // Neither another startGuide() nor leaving the stage and coming back may enter the map or report
  // "first_in" a second time.
  v->startGuide();
  v->removeFromParent();
  onStage()->addChild(v);
  EXPECT_EQ(entries("CModuleWorldMap"), 1u);
  EXPECT_EQ(advanced().size(), 1u);
}

TEST_F(GuideHintsTest, PointerTutorialsLadderThenArenaThenFragment) {
  guide("first_in");
  auto v = view();
  EXPECT_TRUE(v->visible());
  EXPECT_FALSE(v->guidePointer());
  unlockAtLevel(99);
  ASSERT_TRUE(ButtonService::inst()->ladderFightUnlocked());
  ASSERT_TRUE(ButtonService::inst()->arenaFightUnlocked());
  ASSERT_TRUE(ButtonService::inst()->cardFragmentA());
  session->sent.clear();
  struct Step {
    const char* guide;
    int frame;
  } steps[] = {{"guide_ladder_fight", 14}, {"guide_arena_fight", 21}, {"guide_fragment", 19}};
  // All three fights and fragments are unlocked before the loop, so the order of the array is the
  // order in which startGuide() itself picks them, one for each call.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.guide);
    v->startGuide();
    EXPECT_EQ(advanced().back(), s.guide);
    auto clip = std::dynamic_pointer_cast<fl::MovieClip>(v->guidePointer());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->currentFrame(), s.frame);
    EXPECT_EQ(clip->parent(), scene->flashScene->aboveLayer().get());
    EXPECT_DOUBLE_EQ(v->getRotation(), MainSceneStarling::GUIDE_ROTATION);
  }
  const size_t count = advanced().size();
  v->startGuide();
  EXPECT_EQ(advanced().size(), count);  // nothing more to point at
  // A click takes the pointer away.
  auto pointer = v->guidePointer();
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  pointer->dispatchEvent(click);
  EXPECT_EQ(pointer->parent(), nullptr);
  EXPECT_FALSE(v->guidePointer());
}

TEST_F(GuideHintsTest, TheShopLabelWaitsForTheShopGuideAndTheCardLightShowsOnce) {
  guide("first_in");
  // Two steps finish the shop guide as far as the label goes: it is hidden here, while after one
  // step, in the test below, it still shows.
  guide("gudie_shop", 2);
  guide("guide_card");
  guide("guide_card_edit_unlock");
  guide("gudie_card_up_unlock");
  unlockAtLevel(10);
  ASSERT_TRUE(ButtonService::inst()->shopUnlocked());
  auto v = view();
  auto earth = v->bgContainer()->bgEarth();
  ASSERT_TRUE(earth->shopBtn());
  ASSERT_TRUE(earth->shopBtn()->labelMc());
  EXPECT_FALSE(earth->shopBtn()->labelMc()->visible());
  auto menu = v->menuContainer();
  ASSERT_TRUE(menu && menu->cardBtn());
  EXPECT_TRUE(menu->cardBtn()->light()->visible());
  EXPECT_EQ(entries("CModuleWorldMap"), 0u);
}

TEST_F(GuideHintsTest, TheShopLabelShowsBeforeTheShopGuide) {
  guide("first_in");
  guide("gudie_shop", 1);
  unlockAtLevel(10);
  auto v = view();
  auto earth = v->bgContainer()->bgEarth();
  ASSERT_TRUE(earth->shopBtn() && earth->shopBtn()->labelMc());
  EXPECT_TRUE(earth->shopBtn()->labelMc()->visible());
}

}  // namespace
