// The dialogue head picture: one callback per picture shown, at once when cached, after the load
// otherwise, never for a failed load, a repeated name, an empty or a refused name.
#include "GuideFixture.h"
#include "assets/CImageCache.h"
#include "guide/DramaHeadLoader.h"

namespace {

// Counts the loader's callbacks in one counter per test, so a late or doubled callback shows in
// the next check.
class DramaHeadLoaderTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    head = std::make_shared<DramaHeadLoader>([this] { ++calls; });
  }
  // Moves the manual clock on in 20 small steps, so that a load and what follows it can finish.
  void settle() {
    for (int i = 0; i < 20; ++i) advance(10);
  }
  std::shared_ptr<DramaHeadLoader> head;
  int calls = 0;
};

TEST_F(DramaHeadLoaderTest, ACachedPictureCallsBackInsideTheCall) {
  CImageCache::o()->addCache("media/drama/cached.png", std::make_shared<fl::BitmapData>(4, 6));
  head->setImageSource("drama/cached.png");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(head->isLoaded());
  EXPECT_TRUE(logged("headpic:media/drama/cached.png"));
  // Cleared so that the check below sees only what the second call logs.
  lines.clear();
  head->setImageSource("drama/cached.png");
  EXPECT_EQ(calls, 1) << "the same path again does nothing";
  // The message is evaluated only on failure, when there is a line for front() to return.
  EXPECT_TRUE(lines.empty()) << "nor logs anything: " << lines.front();
}

TEST_F(DramaHeadLoaderTest, ALoadedPictureCallsBackOnceItArrives) {
  head->setImageSource("drama/7.png");
  EXPECT_EQ(calls, 0);
  settle();
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(head->image);
  EXPECT_EQ(head->image->width(), 260);
  head->setImageSource("drama/7.png");
  settle();
  EXPECT_EQ(calls, 1);
}

TEST_F(DramaHeadLoaderTest, NoCallbackWithoutAPicture) {
  auto placeholder = std::make_shared<fl::Sprite>();
  struct Case {
    const char* name;
    const char* log;
  };
  const Case cases[] = {{"", nullptr},
                        {"drama/none.png", nullptr},
                        {"../secret.png", "DramaHeadLoader: refused picture name \"../secret.png\""}};
  for (const auto& c : cases) {
    // One loader serves all cases in turn, so the placeholder must still be its child after each
    // name that brings no picture, and the count must stay 0 throughout.
    head->setImageSource(c.name, placeholder);
    settle();
    EXPECT_EQ(calls, 0) << c.name;
    EXPECT_FALSE(head->isLoaded()) << c.name;
    EXPECT_EQ(placeholder->parent(), head.get()) << c.name;
    if (c.log) {
      EXPECT_TRUE(logged(c.log));
    }
  }
}

}  // namespace
