// The guide pictures: one clip per name from "guidepig.swf", unknown names and unloaded symbols answer
// null with a log line.
#include <memory>

#include "FlowFixture.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "guide/GuideManager.h"

// Asks GuideManager for pictures before and after guidepig.swf is loaded, so the order matters:
// the first lookup must run while the symbol is still missing. One picture name is followed
// through its log line, its clip and a repeated lookup, with symbolOf checked apart from loading.
class GuideAssetTest : public FlowTest {};

TEST_F(GuideAssetTest, OneClipPerNameOnceItsLibraryIsLoaded) {
  EXPECT_FALSE(GuideManager::inst()->getGuideAsset("battleGuide1_1"));
  EXPECT_TRUE(logged("GuideManager: the guide picture battleGuide1_1 (vux.game.view.guide.battleGuide1_1) is not loaded"));
  bool loaded = false;
  CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
  // The load may need frames to finish, so up to 200 are pumped; a stuck load then ends as a
  // failed assertion.
  for (int i = 0; i < 200 && !loaded; ++i) frame();
  ASSERT_TRUE(loaded);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("battleGuide1_1"));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->totalFrames(), 62);
  EXPECT_EQ(GuideManager::inst()->getGuideAsset("battleGuide1_1"), clip) << "the same clip every time";
  EXPECT_FALSE(GuideManager::inst()->getGuideAsset("../battleGuide1_1"));
  EXPECT_TRUE(logged("GuideManager: no guide picture ../battleGuide1_1"));
  EXPECT_EQ(GuideManager::symbolOf("cardshowview"), "guide.card.showview");
}
