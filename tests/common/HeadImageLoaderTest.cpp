/*
 * Checks the head picture view: scaling a picture to the requested size, laying a VIP frame over
 * it, and what happens with empty, refused or broken names. The fixture writes picture files into
 * the bundle and steps the loads along. The frame's art comes from a library that loads
 * separately, so picture and frame can arrive at different times. Changing the level only stores
 * it; the next setImageSource() call redraws the frame, even when the name is the same. Tests that
 * need the frame at once therefore load the library first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PicturesFixture.h"
#include "assets/CClass.h"
#include "assets/CImageCache.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "assets/VFlashImageLoader.h"
#include "fl/Loader.h"
#include "fl/MovieClip.h"
#include "rt/Http.h"
#include "support/LoadedLibraries.h"
#include "ui/common/HeadImageLoader.h"

class HeadImageLoaderTest : public PicturesTest {
 protected:
  void SetUp() override {
    PicturesTest::SetUp();
    // Loaded libraries outlive a test; without this the test that starts without the library could
    // find it already there.
    forget();
    // 59 pixels is half of the 118 used for most heads, so the expected scale is exactly 2.
    picture("head/h1.png", 59, 59, 0xFF30A050);
  }
  void TearDown() override {
    forget();
    rt::URLLoader::closeAll();
    PicturesTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }
  void loadMainLibrary() {
    bundle->copySample("main.swf");
    // This first lookup is made to start the library's load, so its result is ignored; the one
    // after settle() must succeed. The file has to be in the bundle before it. A failed ASSERT
    // here leaves only this helper, not the calling test.
    CClass::getClassDirect(HeadImageLoader::VIP_FRAME, HeadImageLoader::VIP_LIBRARY);
    settle();
    ASSERT_TRUE(CClass::getClassDirect(HeadImageLoader::VIP_FRAME));
  }
  // Null until a frame has been made, so callers assert the result or know that a frame exists.
  static std::shared_ptr<fl::MovieClip> vipClip(const HeadImageLoader& head) {
    auto mc = head.getVipMC();
    return mc ? std::dynamic_pointer_cast<fl::MovieClip>(mc->getChildByName("vipMC")) : nullptr;
  }
  // The frame clip is kept after it is taken off the view, so a non-null getVipMC() does not prove
  // that it shows; being a child does.
  static bool shows(const HeadImageLoader& head, const std::shared_ptr<fl::DisplayObject>& child) {
    return child && head.getChildIndex(child.get()) >= 0;
  }
};

TEST_F(HeadImageLoaderTest, ThePictureIsScaledToTheSizeAndTheCallbackRuns) {
  int calls = 0;
  auto head = std::make_shared<HeadImageLoader>(118, 118, -1, [&] { ++calls; });
  head->setImageSource("head/h1.png");
  EXPECT_EQ(head->source(), "media/head/h1.png");
  settle();
  ASSERT_TRUE(head->isLoaded());
  EXPECT_DOUBLE_EQ(head->image->scaleX(), 2);
  EXPECT_DOUBLE_EQ(head->image->scaleY(), 2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(head->getVipMC());
  // From the cache: shown inside the call.
  auto second = std::make_shared<HeadImageLoader>(59, 118, -1, [&] { ++calls; });
  second->setImageSource("head/h1.png");
  EXPECT_TRUE(second->isLoaded());
  EXPECT_DOUBLE_EQ(second->image->scaleX(), 1);
  EXPECT_DOUBLE_EQ(second->image->scaleY(), 2);
  EXPECT_EQ(calls, 2);
}

TEST_F(HeadImageLoaderTest, TheVipFrameFollowsTheLevel) {
  loadMainLibrary();
  // Levels of 1 and up show the frame, with "vipMC" on frame level + 1, so 3 gives 4 and 15 gives
  // 16. Levels 0 and -1 show none. Of the levels tried, only 3 shows "vipframe".
  struct Case {
    int level;
    bool frame;      // the frame clip is on the view
    bool vipframe;   // its "vipframe" child shows
    int vipMCFrame;  // the frame "vipMC" stopped on
  } cases[] = {{-1, false, false, 0}, {0, false, false, 0}, {1, true, false, 2},
               {3, true, true, 4},    {5, true, false, 6},  {15, true, false, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    auto head = std::make_shared<HeadImageLoader>(118, 118, c.level);
    head->setImageSource("head/h1.png");
    settle();
    ASSERT_TRUE(head->isLoaded());
    auto mc = head->getVipMC();
    EXPECT_EQ(shows(*head, mc), c.frame);
    // Without a frame the clip may be null, so the checks below must not run.
    if (!c.frame) continue;
    EXPECT_EQ(mc->getChildByName("vipframe")->visible(), c.vipframe);
    ASSERT_TRUE(vipClip(*head));
    EXPECT_EQ(vipClip(*head)->currentFrame(), c.vipMCFrame);
    // The frame is fitted from a 128 unit base, not from the picture's 59 pixels, so its scale
    // differs from the picture's.
    EXPECT_DOUBLE_EQ(mc->scaleX(), 118.0 / 128);
    EXPECT_DOUBLE_EQ(mc->scaleY(), 118.0 / 128);
    // The frame lies above the picture.
    EXPECT_GT(head->getChildIndex(mc.get()), head->getChildIndex(head->image.get()));
  }
}

TEST_F(HeadImageLoaderTest, SetVipThenTheSameNameRedrawsOnlyTheFrame) {
  loadMainLibrary();
  auto head = std::make_shared<HeadImageLoader>(118, 118, 3);
  head->setImageSource("head/h1.png");
  settle();
  auto picture = head->image;
  auto mc = head->getVipMC();
  head->setVip(5);
  EXPECT_EQ(vipClip(*head)->currentFrame(), 4);  // not redrawn yet
  head->setImageSource("head/h1.png");
  // The same name keeps the very same picture object, so only the frame is drawn again.
  EXPECT_EQ(head->image, picture);
  EXPECT_EQ(head->getVipMC(), mc);  // made once, kept
  EXPECT_EQ(vipClip(*head)->currentFrame(), 6);
  EXPECT_FALSE(mc->getChildByName("vipframe")->visible());
  // An empty value is stored as level -1, and the next redraw then takes the frame off.
  head->setVip(rt::Value());
  EXPECT_EQ(head->vipLevel(), -1);
  head->setImageSource("head/h1.png");
  EXPECT_FALSE(shows(*head, mc));
}

// A head reused for another player (a list row) whose picture never arrives keeps nothing of the
// previous player's frame.
TEST_F(HeadImageLoaderTest, AReusedHeadDropsThePreviousFrameWhenTheNewPictureFails) {
  loadMainLibrary();
  raw("head/bad.png", "bad");
  auto head = std::make_shared<HeadImageLoader>(118, 118, 3);
  head->setImageSource("head/h1.png");
  settle();
  auto mc = head->getVipMC();
  ASSERT_TRUE(shows(*head, mc));
  // What counts is the new level, not the new picture: with no level or level 0 the frame goes,
  // while level 2 shows its frame 2 + 1 = 3 even though the picture is broken.
  struct Case {
    rt::Value level;
    const char* name;
    bool frame;
    int vipMCFrame;
  } cases[] = {{rt::Value(), "", false, 0}, {rt::Value(0), "head/bad.png", false, 0},
               {rt::Value(2), "head/bad.png", true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts again from a visible level 3 frame. The second call with the name is
    // needed because setVip() alone does not redraw.
    head->setImageSource("head/h1.png");
    head->setVip(3);
    head->setImageSource("head/h1.png");
    ASSERT_TRUE(shows(*head, mc));
    head->setVip(c.level);
    head->setImageSource(c.name);
    run(500);
    EXPECT_FALSE(head->isLoaded());
    EXPECT_EQ(shows(*head, mc), c.frame);
    if (c.frame) {
      EXPECT_EQ(vipClip(*head)->currentFrame(), c.vipMCFrame);
    }
  }
}

// Players without a head picture (a list of them) ask for nothing and log no error, at most one warning.
TEST_F(HeadImageLoaderTest, HeadsWithoutAPictureAskNothingAndLogNoErrors) {
  std::vector<std::shared_ptr<HeadImageLoader>> heads;
  for (int i = 0; i < 5; ++i) {
    heads.push_back(std::make_shared<HeadImageLoader>(118, 118, -1));
    heads.back()->setImageSource("");
  }
  run(500);
  int errors = 0, warnings = 0;
  for (const auto& l : lines) {
    errors += l.find("[ERROR]") != std::string::npos;
    warnings += l.find("[WARN]") != std::string::npos;
  }
  EXPECT_EQ(errors, 0);
  // The limit is for all five heads together, not one warning for each.
  EXPECT_LE(warnings, 1);
  // A null loader shows that no load was ever begun for the empty name.
  for (const auto& head : heads) EXPECT_FALSE(head->loader);
}

TEST_F(HeadImageLoaderTest, WithoutTheLibraryTheFrameIsSkippedAndTheNextRedrawShowsIt) {
  // The file is made available but not loaded, so the first attempt to draw the frame comes too
  // early.
  bundle->copySample("main.swf");
  int calls = 0;
  auto head = std::make_shared<HeadImageLoader>(118, 118, 2, [&] { ++calls; });
  head->setImageSource("head/h1.png");
  settle();  // the picture arrives; the library's load started by the first try is under way or done
  ASSERT_TRUE(head->isLoaded());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(loggedPart("vux.game.ui.vip.frame of main.swf is not loaded yet"));
  // The missing frame holds back neither the picture nor the callback.
  EXPECT_FALSE(head->getVipMC());
  settle();
  // The library's arrival does not draw the frame by itself; this repeated call does, and level 2
  // gives frame 3.
  head->setImageSource("head/h1.png");
  ASSERT_TRUE(head->getVipMC());
  EXPECT_TRUE(shows(*head, head->getVipMC()));
  EXPECT_EQ(vipClip(*head)->currentFrame(), 3);
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(HeadImageLoaderTest, NamesThatAreNoContentKeysAreRefusedBeforeAnyRead) {
  // A step to the parent, an absolute path, a drive-like prefix, and a path whose first ".."
  // cancels "a" while the second climbs out of the root.
  for (const char* name : {"../x", "/etc/passwd", "c:x.png", "a/../../b.png"}) {
    SCOPED_TRACE(name);
    // The log is emptied so that a refusal logged for one name cannot pass the check for the next.
    lines.clear();
    int calls = 0;
    auto head = std::make_shared<HeadImageLoader>(118, 118, -1, [&] { ++calls; });
    auto placeholder = std::make_shared<fl::Sprite>();
    head->setImageSource(name, placeholder);
    settle();
    EXPECT_FALSE(head->isLoaded());
    EXPECT_TRUE(shows(*head, placeholder));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(loggedPart("refused the content key"));
    // The read function's name missing from the log is the sign that no read was tried.
    EXPECT_FALSE(loggedPart("readFileToByteArrayAsyncUrl"));
  }
}

// The client runs wait on the line a picture view writes as its picture shows ("SOURCE shown"): the
// plain view and the head write it once a picture, loaded or from the cache, each under its own name,
// and none for a picture that fails.
TEST_F(HeadImageLoaderTest, EachPictureViewLogsThePictureItShowsOnce) {
  raw("head/bad.png", "bad");
  const std::vector<std::pair<std::string, std::function<std::shared_ptr<VFlashImageLoader>()>>> views = {
      {"VFlashImageLoader", [] { return std::make_shared<VFlashImageLoader>(); }},
      {"HeadImageLoader", [] { return std::make_shared<HeadImageLoader>(118, 118); }}};
  for (const auto& [kind, make] : views) {
    SCOPED_TRACE(kind);
    // Each kind gets its own file; with a shared one the second kind would find the picture in the
    // cache and the "still loading" check would fail.
    const std::string name = "head/" + kind + ".png";
    picture(name, 59, 59, 0xFF30A050);
    // Counts whole messages, not parts of them. One local copy supplies both ends of the range.
    const auto count = [this](const std::string& message) {
      const auto all = messages();
      return std::count(all.begin(), all.end(), message);
    };
    const std::string shown = kind + ": media/" + name + " shown";
    auto loaded = make();
    loaded->setImageSource(name);
    EXPECT_EQ(count(shown), 0);  // still loading
    settle();
    ASSERT_TRUE(loaded->isLoaded());
    EXPECT_EQ(count(shown), 1);
    // The view is a temporary that is gone after this statement, so the line must be written
    // during the call.
    make()->setImageSource(name);  // from the cache, inside the call
    EXPECT_EQ(count(shown), 2);
    auto failed = make();
    failed->setImageSource("head/bad.png");
    run(500);
    EXPECT_FALSE(failed->isLoaded());
    EXPECT_EQ(count(kind + ": media/head/bad.png shown"), 0);
  }
}

TEST_F(HeadImageLoaderTest, AnEmptyNameOrAPictureThatFailsKeepsThePlaceholder) {
  raw("head/bad.png", "bad");
  for (const char* name : {"", "head/bad.png"}) {
    SCOPED_TRACE(name);
    int calls = 0;
    auto head = std::make_shared<HeadImageLoader>(118, 118, -1, [&] { ++calls; });
    auto placeholder = std::make_shared<fl::Sprite>();
    head->setImageSource(name, placeholder);
    run(500);
    EXPECT_FALSE(head->isLoaded());
    // The placeholder gives way only to a picture that really shows, and the callback stays silent
    // with it.
    EXPECT_TRUE(shows(*head, placeholder));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(head->loader);
  }
}
