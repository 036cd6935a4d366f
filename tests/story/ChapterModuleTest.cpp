// The chapter map module: pictures before art, the head-picture rule by version, the growing art list,
// the scene pushed and popped, and entries left before they were built.
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "assets/VFlashImageLoader.h"
#include "kernel/CUpdateManager.h"
#include "rt/System.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/WorldMapChapterView.h"

namespace {

// Runs the chapter map module through the engine's own enter and exit calls and checks what it
// loads, builds and leaves behind. Entering only starts the work: the picture list is ready at
// once, while the chapter's art, the view and the scene come as the clock advances. So a check
// placed before the first advance sees the loading state, and one placed after it sees the built
// map or its absence. The art list lives on the module across entries, which is why each test
// registers the module anew.
class ChapterModuleTest : public StoryTest {
 protected:
  static std::shared_ptr<CModuleWorldMapChapter> chapter() {
    return module<CModuleWorldMapChapter>(CModuleWorldMapChapter::NAME);
  }
  void SetUp() override {
    StoryTest::SetUp();
    manager()->unregister(rt::Value(CModuleWorldMapChapter::NAME));
    manager()->template register_<CModuleWorldMapChapter>();
  }
  static std::shared_ptr<CModuleManager> manager() { return CEngine::sharedEngine()->moduleManager(); }
  // Element n - 1 belongs to stage n. A stage without a usable picture keeps its place as an empty
  // string, so the result has one entry per stage, unlike the module's picture list.
  static std::vector<std::string> heads(int chapter, int stages) {
    std::vector<std::string> out;
    for (int n = 1; n <= stages; ++n) out.push_back(CModuleWorldMapChapter::headPicture(chapter, n));
    return out;
  }
  void enterChapter(int c) {
    CEngine::enterModule(CModuleWorldMapChapter::NAME, rt::Value::object({{"chapterId", c}}));
  }
};

TEST_F(ChapterModuleTest, VersionNumbersAndTheirComparison) {
  // The last part counts 1, the one before it 10 and the next 100, with no limit of 9 on a part:
  // 2.10.0 gives 200 + 100 + 0 = 300. A lone "3" is therefore 3, below 220, and a part that is no
  // number counts 0. The last column is true from 220 on.
  struct Case {
    const char* version;
    double number;
    bool from220;
  } cases[] = {{"2.2.0", 220, true}, {"2.1.9", 219, false}, {"2.10.0", 300, true}, {"3", 3, false},
               {"2.2.1", 221, true}, {"x.2.0", 20, false}, {"", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(CUpdateManager::getVersionInt(c.version), c.number);
    EXPECT_EQ(CUpdateManager::compareVersion(c.version, "2.2.0"), c.from220);
  }
}

TEST_F(ChapterModuleTest, PicturesFirstThenTheFrontAndChapterArt) {
  enterChapter(3);
  EXPECT_TRUE(overlayUp());
  // The background comes first, then the heads in stage order: 1 + 17 = 18 entries.
  std::vector<std::string> expected = {"chapterBG3.jpg"};
  for (const auto& h : heads(3, 17)) expected.push_back(h);
  EXPECT_EQ(chapter()->pictureList(), expected);
  EXPECT_EQ(chapter()->pictureList().size(), 18u);
  EXPECT_EQ(chapter()->uiList(), std::vector<std::string>{"chapterFront.swf"});  // art waits for the pictures
  advance(50);
  EXPECT_EQ(chapter()->uiList(), (std::vector<std::string>{"chapterFront.swf", "worldmapchapter3.swf"}));
  ASSERT_TRUE(chapter()->mainView());
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(chapter()->mainView()->currentChapterId(), 3);
  EXPECT_EQ(chapter()->mainView()->numLevel(), 17);
  EXPECT_EQ(chapter()->mainView()->bgMC()->source(), "media/chapterBG3.jpg");
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(chapter()->mainScene()));
  // Leaving pops the scene and drops the view; leaving again changes nothing.
  auto view = chapter()->mainView();
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  advance(50);
  EXPECT_FALSE(chapter()->mainView());
  // The local pointer keeps the old view alive after the module has dropped it, so its parent can
  // still be read.
  EXPECT_FALSE(view->parent());
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
  // A second pop would take the base scene off as well.
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
}

TEST_F(ChapterModuleTest, StageFiveOfChapterOneShowsTheNewHeadFromVersionTwoTwo) {
  // Read before any version is set here, to show later that stage 4 does not depend on it.
  std::string row = CModuleWorldMapChapter::headPicture(1, 4);
  rt::Settings::o().set("app.version", "2.1.9");
  std::string old = CModuleWorldMapChapter::headPicture(1, 5);
  EXPECT_NE(old, "card_head_7011_1.png");
  // A search that may match only at position 0 is a test for the prefix.
  EXPECT_EQ(old.rfind("card_head_", 0), 0u);
  rt::Settings::o().set("app.version", "2.2.0");
  EXPECT_EQ(CModuleWorldMapChapter::headPicture(1, 5), "card_head_7011_1.png");
  EXPECT_EQ(CModuleWorldMapChapter::headPicture(1, 4), row);
  EXPECT_EQ(CModuleWorldMapChapter::headPicture(2, 5).rfind("card_head_", 0), 0u);
  enterChapter(1);
  // Index 0 holds the background, so index 5 is stage 5.
  EXPECT_EQ(chapter()->pictureList()[5], "card_head_7011_1.png");
}

TEST_F(ChapterModuleTest, HeadPicturesThatAreNoContentKeysAreLeftOut) {
  // Chapter 4 of four stages: stage 2's head leaves the media folder, stage 4 names none.
  rt::Value rows = rt::Value::array();
  for (int s = 1; s <= 4; ++s)
    for (int d = 1; d <= 3; ++d) {
      rt::Value row = rt::Value::object({{"id", "4_" + std::to_string(s) + "_" + std::to_string(d)}, {"conditions", "-1"}});
      if (s != 4) row.set("headpic", s == 2 ? "../../secret.png" : "card_head_1001.png");
      rows.push(row);
    }
  CEngine::assetManager()->addObject("story", rows);
  // Leaving and entering the data module again makes it take up the table just added.
  CEngine::exitDataModule("CDataStory");
  CEngine::enterDataModule("CDataStory");
  EXPECT_EQ(heads(4, 4), (std::vector<std::string>{"card_head_1001.png", "", "card_head_1001.png", ""}));
  EXPECT_TRUE(mentions("stage 4_2_1 has no usable head picture"));
  enterChapter(4);
  // The empty names of stages 2 and 4 are skipped but the repeated one stays, so here a position
  // no longer tells the stage.
  EXPECT_EQ(chapter()->pictureList(),
            (std::vector<std::string>{"chapterBG4.jpg", "card_head_1001.png", "card_head_1001.png"}));
}

TEST_F(ChapterModuleTest, TheArtListGrowsWithEveryEntry) {
  enterChapter(1);
  advance(50);
  ASSERT_TRUE(chapter()->mainView());
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  advance(50);
  enterChapter(2);
  advance(50);
  // Chapter 1's art stays listed after the exit, and the front art is not added a second time.
  EXPECT_EQ(chapter()->uiList(),
            (std::vector<std::string>{"chapterFront.swf", "worldmapchapter1.swf", "worldmapchapter2.swf"}));
  ASSERT_TRUE(chapter()->mainView());
  EXPECT_EQ(chapter()->mainView()->currentChapterId(), 2);
}

TEST_F(ChapterModuleTest, LeftWhilePreloadingNothingIsBuiltLater) {
  size_t stack = VUXDirector::o()->sceneStack().size();
  enterChapter(2);
  // No time passes between entry and exit, so the pictures are still pending. The advance below
  // lets them finish, and their completion must not build a view or push a scene.
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  EXPECT_FALSE(overlayUp());
  advance(100);
  EXPECT_FALSE(chapter()->mainView());
  EXPECT_EQ(chapter()->uiList(), std::vector<std::string>{"chapterFront.swf"});
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
}

TEST_F(ChapterModuleTest, AMissingSymbolTakesTheOverlayDownAndLeaves) {
  // Plain text in place of the art leaves the chapter's view symbol impossible to find.
  bundle->writeRaw("asset/swf/worldmapchapter2.swf", "not a library");
  size_t stack = VUXDirector::o()->sceneStack().size();
  enterChapter(2);
  advance(100);
  EXPECT_FALSE(overlayUp());
  // The test never calls exit: the module has to leave by itself when the build fails.
  EXPECT_FALSE(chapter()->isEnter());
  EXPECT_FALSE(chapter()->mainView());
  EXPECT_TRUE(mentions("no symbol vux.game.view.story.ChapterView2"));
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), stack);
}

}  // namespace
