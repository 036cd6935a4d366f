// The draft summary's row over the sample "arena" and "smallcard" art: its parts, and a redraw per group
// (a library icon, a picture file, no icon for a broken id).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "assets/VUXImageLoader.h"
#include "game/Registrations.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "pvp/ArenaHintRenderer.h"
#include "rt/System.h"
#include "support/ContentTables.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"

namespace {

// Puts one summary row on the stage with both art libraries loaded, so a test only has to hand it
// data and look at its parts.
class ArenaHintRendererTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    CEngine::sharedEngine();
    loadContentTable("lang_cn");
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    Swf::init(root);
    // The row takes its parts from these libraries, so both are loaded before it is built. Loading
    // ends some frames later, hence the loop with its limit of 200 frames.
    for (const char* lib : {ArenaHintRenderer::LIBRARY, ArenaHintRenderer::FACE_LIBRARY}) {
      bool done = false;
      StarlingSwfManager::o()->loadStarlingSwf(lib, [&] { done = true; });
      for (int i = 0; i < 200 && !done; ++i) frame();
      ASSERT_TRUE(done && StarlingSwfManager::o()->getSwf(lib)) << lib;
    }
    row = std::make_shared<ArenaHintRenderer>();
    root->addChild(row);
    frame();
  }
  void TearDown() override {
    // The row is null when an assertion in SetUp stopped it early, as TearDown runs even then.
    // Otherwise it leaves the stage before the libraries it draws from are disposed of.
    if (row) row->removeFromParent(true);
    row.reset();
    for (const char* lib : {ArenaHintRenderer::LIBRARY, ArenaHintRenderer::FACE_LIBRARY})
      StarlingSwfManager::o()->disposeStarlingSwf(lib, true);
    forgetLoadedLibraries();
    CToolLanguage::resetInstance();
    GpuEngineTest::TearDown();
  }
  // The group id is an rt::Value so that strings and broken ids can be passed. The frame lets the
  // redraw happen before the test looks.
  void show(const rt::Value& groupid, int levelTotal, int selectNum) {
    row->setData(rt::Value::object({{"groupid", groupid}, {"levelTotal", levelTotal}, {"selectNum", selectNum}}));
    frame();
  }

  std::shared_ptr<ArenaHintRenderer> row;
};

TEST_F(ArenaHintRendererTest, ARowHasItsPartsAndTheLevelStar) {
  EXPECT_EQ(row->width(), 150);
  EXPECT_EQ(row->height(), 60);
  ASSERT_TRUE(row->sprite() && row->sText() && row->levelText() && row->groupPos() && row->starPos());
  ASSERT_EQ(row->starPos()->numChildren(), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<SwfImage>(row->starPos()->getChildAt(0)));
}

TEST_F(ArenaHintRendererTest, ARedrawShowsTheGroupsIconCountAndLevels) {
  show(3, 5, 2);
  EXPECT_EQ(row->sText()->text(),
            CToolLanguage::o()->getLanguageString("ARENA_HINT_SEL", rt::Value::object({{"value1", 2}})));
  // The comparison above would also hold if both sides lacked the number; this shows that the
  // count really got into the text.
  EXPECT_NE(row->sText()->text().find('2'), std::string::npos);
  EXPECT_EQ(row->levelText()->text(), "\u00d7 5");
  ASSERT_EQ(row->groupPos()->numChildren(), 1);
  auto icon = std::dynamic_pointer_cast<SwfImage>(row->groupPos()->getChildAt(0));
  ASSERT_TRUE(icon);
  EXPECT_DOUBLE_EQ(icon->scaleX(), 0.6);
  EXPECT_DOUBLE_EQ(icon->scaleY(), 0.6);

  // A group the library has no icon for: its picture file, replacing the icon before.
  show("4", 9, 3);
  // A count of one means that the earlier icon was removed and not covered by the new picture.
  ASSERT_EQ(row->groupPos()->numChildren(), 1);
  auto picture = std::dynamic_pointer_cast<VUXImageLoader>(row->groupPos()->getChildAt(0));
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->scaleX(), 0.6);
  EXPECT_EQ(row->levelText()->text(), "\u00d7 9");

  // A fraction, a path and a negative number are all refused, and the picture of the group shown
  // before must go as well, so that no wrong icon stays beside the new numbers.
  for (const rt::Value& bad : {rt::Value(3.5), rt::Value("../x"), rt::Value(-1)}) {
    show(bad, 1, 1);
    EXPECT_EQ(row->groupPos()->numChildren(), 0) << bad.toString();
    EXPECT_TRUE(logged("ArenaHintRenderer: group id " + bad.toString() + " is no whole number; no icon"));
  }
}

}  // namespace
