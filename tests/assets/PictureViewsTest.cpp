/*
 * Puts the flash and the GPU picture view through loading, switching, failing and disposing, with
 * files written by the fixture and the event loop run by hand. Calling setImageSource starts a
 * load, settle lets the answer arrive, and the tests then look at children, textures and cache.
 * The flash view shows bitmap data that belongs to CImageCache, while GPU views share counted
 * textures through a static table keyed by path. Checks placed right after a call, with no settle
 * between, show that cached pictures and shared textures are taken inside the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PicturesFixture.h"
#include "assets/CImageCache.h"
#include "assets/VFlashImageLoader.h"
#include "assets/VUXImageLoader.h"
#include "gpu/Atf.h"

namespace {

std::shared_ptr<fl::Sprite> holder() { return std::make_shared<fl::Sprite>(); }

// A null child counts as absent, so a view that has no image yet can be asked about without a
// separate test.
bool has(const fl::DisplayObjectContainer& parent, const std::shared_ptr<fl::DisplayObject>& child) {
  return child && parent.getChildIndex(child.get()) >= 0;
}

bool hasGpu(const gpu::DisplayObjectContainer& parent, const std::shared_ptr<gpu::DisplayObject>& child) {
  return child && parent.getChildIndex(child.get()) >= 0;
}

}  // namespace

// ---- VFlashImageLoader ------------------------------------------------------------------------------------

using FlashPictureViewTest = PicturesTest;

TEST_F(FlashPictureViewTest, TheSourceIsTheMediaPathAndACachedPictureShowsAtOnce) {
  auto data = std::make_shared<fl::BitmapData>(2, 2);
  // The cache key is the full path, while the view is given the name without "media/" and adds
  // that itself.
  CImageCache::o()->addCache("media/card/c1001.png", data);
  auto view = std::make_shared<VFlashImageLoader>();
  view->setImageSource("card/c1001.png");
  EXPECT_EQ(view->source(), "media/card/c1001.png");
  EXPECT_TRUE(view->isLoaded());
  ASSERT_TRUE(view->image);
  EXPECT_EQ(view->image->bitmapData(), data);
  EXPECT_TRUE(has(*view, view->image));
}

TEST_F(FlashPictureViewTest, EdgeCases) {
  picture("a.png", 2, 2, 0xFFFF0000);
  picture("b.png", 2, 2, 0xFF0000FF);
  struct Case {
    const char* name;
    // The run step drives the view and turns the loop through the fixture; the check step looks at
    // the state left behind.
    std::function<void(VFlashImageLoader&, PicturesTest&)> run;
    std::function<void(VFlashImageLoader&)> check;
  } cases[] = {
      {"the same name twice: the second does nothing",
       [](VFlashImageLoader& v, PicturesTest& t) {
         v.setImageSource("a.png");
         // The same loader after the second call shows that no new load was started.
         auto loader = v.loader;
         v.setImageSource("a.png");
         EXPECT_EQ(v.loader, loader);
         t.settle();
       },
       [](VFlashImageLoader& v) { EXPECT_TRUE(v.isLoaded()); }},
      {"after a failure the same name does nothing either",
       [](VFlashImageLoader& v, PicturesTest& t) {
         v.setImageSource("none.png");
         // The view drops its loader once the failure arrives, which is what the loop waits for,
         // 50 turns at the most.
         for (int i = 0; i < 50 && v.loader; ++i) t.run(10);
         EXPECT_FALSE(v.loader);
         // The file exists now, so a second attempt would succeed. That the view stays empty shows
         // that it compares the name with the current source and does not retry.
         t.picture("none.png", 2, 2, 0xFF000000);
         v.setImageSource("none.png");
         EXPECT_FALSE(v.loader);
         t.settle();
       },
       [](VFlashImageLoader& v) {
         EXPECT_FALSE(v.isLoaded());
         EXPECT_EQ(v.source(), "media/none.png");
       }},
      {"a then b while a loads: only b shows",
       [](VFlashImageLoader& v, PicturesTest& t) {
         v.setImageSource("a.png");
         v.setImageSource("b.png");
         t.settle();
       },
       [](VFlashImageLoader& v) {
         ASSERT_TRUE(v.image);
         EXPECT_EQ(v.image->bitmapData()->getPixel32(0, 0), 0xFF0000FFu);
         // A single child proves that the late answer for a.png did not add a second image.
         EXPECT_EQ(v.numChildren(), 1);
       }},
      {"smoothing off before the picture arrives",
       [](VFlashImageLoader& v, PicturesTest& t) {
         // There is no image yet, so the view has to remember the setting and apply it when the
         // picture arrives.
         v.setSmoothing(false);
         v.setImageSource("a.png");
         t.settle();
       },
       [](VFlashImageLoader& v) {
         ASSERT_TRUE(v.image);
         EXPECT_FALSE(v.image->smoothing());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share files, and a picture cached by one would be shown at once in the next.
    // Storing an empty value makes each case load again.
    for (const char* key : {"media/a.png", "media/b.png"}) CImageCache::o()->addCache(key, CImageCache::Value());
    auto view = std::make_shared<VFlashImageLoader>();
    c.run(*view, *this);
    c.check(*view);
  }
}

TEST_F(FlashPictureViewTest, ANullPlaceholderKeepsTheOneBefore) {
  picture("a.png", 2, 2, 0xFFFF0000);
  auto view = std::make_shared<VFlashImageLoader>();
  auto ph = holder();
  view->setImageSource("a.png", ph);
  EXPECT_TRUE(has(*view, ph));
  settle();
  EXPECT_FALSE(has(*view, ph));
  // No placeholder is passed, so the earlier one comes back at once and the red picture leaves the
  // display while the new name is pending.
  view->setImageSource("b.png");
  EXPECT_TRUE(has(*view, ph));
  EXPECT_FALSE(has(*view, view->image));
}

TEST_F(FlashPictureViewTest, DisposeWhileLoadingStopsTheAnswerAndLeavesTheBitmapData) {
  picture("a.png", 2, 2, 0xFFFF0000);
  auto shown = std::make_shared<VFlashImageLoader>();
  auto loading = std::make_shared<VFlashImageLoader>();
  auto gone = std::make_shared<VFlashImageLoader>();
  loading->setImageSource("a.png");
  gone->setImageSource("a.png");
  // The two views leave in different ways: this one is disposed but still exists, the next is
  // destroyed while its load runs.
  loading->dispose();
  gone.reset();  // a view that went away is not called
  settle();
  EXPECT_FALSE(loading->isLoaded());
  EXPECT_EQ(loading->numChildren(), 0);
  // The load went on without its views and filled the cache, so this view is loaded before the
  // call returns.
  shown->setImageSource("a.png");
  ASSERT_TRUE(shown->isLoaded());
  auto data = shown->image->bitmapData();
  // The view gives up its image but not the bitmap data, which the cache still hands to others.
  shown->dispose();
  EXPECT_FALSE(data->disposed());
  EXPECT_EQ(CImageCache::o()->getBitmapData("media/a.png"), data);
  EXPECT_TRUE(uncaught.empty());
}

// ---- VUXImageLoader ---------------------------------------------------------------------------------------

class GpuPictureViewTest : public PicturesTest {
 protected:
  static std::shared_ptr<VUXImageLoader> view() { return std::make_shared<VUXImageLoader>(); }
  // Answers nothing both for an unknown path and for a path whose texture was released; keyKept
  // tells the two apart. Paths are keyed as given to the view, without "media/".
  static std::optional<VUXImageLoader::TextureEntry> entry(const std::string& path) {
    auto& dic = VUXImageLoader::_textureDic();
    auto it = dic.find(path);
    return it == dic.end() ? std::nullopt : it->second;
  }
  static bool keyKept(const std::string& path) { return VUXImageLoader::_textureDic().count(path) > 0; }
};

TEST_F(GpuPictureViewTest, ViewsShareOneCountedTextureAndTheLastReleaseDisposesIt) {
  picture("card/c1001.png", 4, 4, 0xFFFF0000);
  picture("other.png", 4, 4, 0xFF00FF00);
  auto a = view(), b = view();
  int completes = 0;
  a->addEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, [&](gpu::Event& e) {
    EXPECT_FALSE(e.bubbles());
    ++completes;
  });
  a->setImageSource("card/c1001.png");
  b->setImageSource("card/c1001.png");
  settle();
  ASSERT_TRUE(entry("card/c1001.png"));
  // Both views waited for the same path: one texture is made and each view adds one to its count.
  EXPECT_EQ(entry("card/c1001.png")->count, 2);
  auto texture = a->texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(b->texture(), texture);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(texture->mipMapping());

  // The old texture is released inside the call, before the new picture has loaded: the count goes
  // from 2 to 1 here, and to 0 with b, which disposes the texture.
  a->setImageSource("other.png");
  EXPECT_EQ(entry("card/c1001.png")->count, 1);
  EXPECT_FALSE(texture->disposed());
  b->setImageSource("other.png");
  EXPECT_TRUE(texture->disposed());
  EXPECT_FALSE(entry("card/c1001.png"));
  // The key stays with an empty entry after the last release, so a key alone does not mean that a
  // texture exists.
  EXPECT_TRUE(keyKept("card/c1001.png"));
  // The picture's bitmap data in the cache is untouched by the texture's end.
  auto cached = CImageCache::o()->getBitmapData("media/card/c1001.png");
  ASSERT_TRUE(cached);
  EXPECT_FALSE(cached->disposed());

  // A third view loads it anew (here from the cache, inside the call).
  auto c = view();
  c->setImageSource("card/c1001.png");
  ASSERT_TRUE(entry("card/c1001.png"));
  EXPECT_EQ(entry("card/c1001.png")->count, 1);
  EXPECT_NE(c->texture(), texture);
  c->dispose();
  EXPECT_FALSE(entry("card/c1001.png"));
}

TEST_F(GpuPictureViewTest, TheSamePathTwiceDoesNothingTheSecondTime) {
  picture("x.png", 2, 2, 0xFFFF0000);
  auto v = view();
  v->setImageSource("x.png");
  EXPECT_TRUE(v->loading());
  // Counting this view twice would leave the texture at 1 after its single release, and it would
  // not be disposed.
  v->setImageSource("x.png");
  settle();
  EXPECT_EQ(entry("x.png")->count, 1);
}

TEST_F(GpuPictureViewTest, StaleAnswersAreIgnored) {
  picture("old.png", 2, 2, 0xFFFF0000);
  picture("new.png", 2, 2, 0xFF0000FF);
  picture("shared.png", 2, 2, 0xFF00FF00);
  // Moved on to a path that loads: the old path's answer is dropped.
  auto v = view();
  v->setImageSource("old.png");
  v->setImageSource("new.png");
  settle();
  // A dropped answer must not create a texture, since no view would hold it and release it later.
  EXPECT_FALSE(keyKept("old.png"));
  EXPECT_EQ(entry("new.png")->count, 1);
  EXPECT_EQ(v->texture(), entry("new.png")->texture);

  // Moved on to a path another view shows: the old load is dropped too, and nothing leaks.
  auto other = view();
  other->setImageSource("shared.png");
  settle();
  // Empties the cache slot, so w has to load old.png and its answer comes after w has moved on.
  CImageCache::o()->addCache("media/old.png", CImageCache::Value());
  auto w = view();
  w->setImageSource("old.png");
  w->setImageSource("shared.png");
  // The other view's texture is taken inside the call, so w is no longer loading although the
  // request for old.png may still be under way.
  EXPECT_FALSE(w->loading());
  settle();
  EXPECT_FALSE(keyKept("old.png"));
  EXPECT_EQ(entry("shared.png")->count, 2);
  EXPECT_EQ(w->texture(), other->texture());
}

TEST_F(GpuPictureViewTest, AtfPathsGoThroughTheAtfPreloadAndPicturesThroughTheFlashOne) {
  picture("card/c1002.jpg", 4, 4, 0xFF102030);
  // Wraps a real 4 x 2 PNG in an ATF container, so the texture size checked below can come from
  // nowhere but the file.
  std::string atfFile = *gpu::atf::write(pictures::encodePng(4, 2, [](int, int) { return 0xFF405060u; }), nullptr);
  raw("atfiOs/card/bg1.atf", atfFile);
  raw("atfiOs/card/broken.atf", "ATF bytes");
  auto jpg = view(), atf = view(), broken = view();
  auto ph = std::make_shared<gpu::Quad>(4, 4);
  jpg->setImageSource("card/c1002.jpg");
  // The view is given the plain name, and the texture table keeps that name, while the bytes are
  // fetched and cached under media/atfiOs/.
  atf->setImageSource("card/bg1.atf");
  broken->setImageSource("card/broken.atf", ph);
  settle();
  ASSERT_TRUE(jpg->texture());
  EXPECT_NE(CImageCache::o()->getBitmapData("media/card/c1002.jpg"), nullptr);
  // The ATF file's bytes were fetched from the platform's folder and cached; the texture is the picture
  // inside the container, with mipmaps as the view asks (none).
  auto bytes = CImageCache::o()->getBytes("media/atfiOs/card/bg1.atf");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->toString(), atfFile);
  // An ATF file leaves bytes in the cache, not a picture, and none under the plain path.
  EXPECT_EQ(CImageCache::o()->getBitmapData("media/card/bg1.atf"), nullptr);
  ASSERT_TRUE(atf->texture());
  EXPECT_EQ(atf->texture()->width(), 4);
  EXPECT_EQ(atf->texture()->height(), 2);
  EXPECT_FALSE(atf->texture()->mipMapping());
  EXPECT_EQ(entry("card/bg1.atf")->count, 1);
  // A container that does not read keeps the placeholder, with a log line naming the file.
  EXPECT_FALSE(broken->texture());
  EXPECT_TRUE(hasGpu(*broken, ph));
  EXPECT_TRUE(loggedPart("card/broken.atf is not an ATF texture we read"));
  EXPECT_FALSE(keyKept("card/broken.atf"));
}

TEST_F(GpuPictureViewTest, ALaterPictureIsSqueezedIntoTheFirstSize) {
  picture("small.png", 100, 100, 0xFFFF0000);
  picture("wide.png", 200, 100, 0xFF0000FF);
  auto v = view();
  v->setImageSource("small.png");
  settle();
  ASSERT_TRUE(v->image());
  v->setImageSource("wide.png");
  settle();
  EXPECT_EQ(v->texture()->width(), 200);
  // The image object gets its size from the first texture and keeps it. The second texture is 200
  // wide but is drawn 100 wide, so it appears at half width.
  EXPECT_EQ(v->image()->width(), 100);
  EXPECT_EQ(v->image()->height(), 100);
}

TEST_F(GpuPictureViewTest, APlaceholderShowsUntilThePictureAndAFailureKeepsIt) {
  picture("p.png", 2, 2, 0xFFFF0000);
  auto v = view();
  auto first = std::make_shared<gpu::Quad>(2, 2), second = std::make_shared<gpu::Quad>(2, 2);
  // The placeholder is on display before the load ends, and the picture takes its place
  // afterwards.
  v->setImageSource("p.png", first);
  EXPECT_TRUE(hasGpu(*v, first));
  settle();
  EXPECT_FALSE(hasGpu(*v, first));
  EXPECT_TRUE(hasGpu(*v, v->image()));
  // A new placeholder disposes the old one; a failed load leaves the placeholder and sends nothing.
  int completes = 0;
  // Attached after the first picture has arrived, so the counter sees the second load alone.
  v->addEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, [&](gpu::Event&) { ++completes; });
  raw("broken.png", "broken");
  v->setImageSource("broken.png", second);
  settle();
  EXPECT_TRUE(hasGpu(*v, second));
  // The image of p.png still exists but has left the display; the failed load does not bring it
  // back.
  EXPECT_FALSE(hasGpu(*v, v->image()));
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(loggedPart("media/broken.png"));
}

TEST_F(GpuPictureViewTest, AViewDisposedOrGoneWhileLoadingIsNeverAnswered) {
  picture("slow.png", 2, 2, 0xFFFF0000);
  auto disposed = view();
  disposed->setImageSource("slow.png");
  disposed->dispose();
  {
    auto gone = view();
    gone->setImageSource("slow.png");
  }
  settle();
  // With both views out no texture is made, as nobody would be left to release it.
  EXPECT_FALSE(keyKept("slow.png"));
  EXPECT_FALSE(disposed->texture());
  EXPECT_TRUE(uncaught.empty());
}
