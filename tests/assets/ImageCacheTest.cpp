/*
 * Tests the picture cache together with the loaders that fill it. CLoaderCenter hands out one
 * picture loader for a path while its load runs; the loader reads the file, stores the picture in
 * CImageCache under the same path and sends a complete or error event. Listeners have to be
 * attached before loadImage, because a failure can be reported inside that call. The cache keeps
 * 50 entries in order of use, and both pictures and raw bytes live in it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PicturesFixture.h"
#include "assets/CAtfLoader.h"
#include "assets/CImageCache.h"
#include "assets/CImageLoader.h"
#include "assets/CLoaderCenter.h"

namespace {

// Each call makes a new object, so comparing pointers tells entries apart.
std::shared_ptr<fl::BitmapData> pixels(int w = 1) { return std::make_shared<fl::BitmapData>(w, 1); }

// What a loader's listener saw: the event types and the bitmap data of each.
struct Heard {
  std::vector<std::string> types;
  std::vector<std::shared_ptr<fl::BitmapData>> data;
  // The handler keeps a pointer to this object, which must therefore outlive the events. Both
  // lists grow together, so one index serves both. The cast relies on the two registered types
  // being sent as CImageLoaderEvent.
  void listen(rt::EventDispatcher& d) {
    rt::EventListener l = [this](rt::Event& e) {
      types.push_back(e.type());
      data.push_back(static_cast<CImageLoaderEvent&>(e).bitmapData);
    };
    d.addEventListener(CImageLoader::EVENT_COMPLETE, l);
    d.addEventListener(CImageLoader::EVENT_ERROR, l);
  }
};

}  // namespace

using ImageCacheTest = PicturesTest;

TEST_F(ImageCacheTest, TheFiftyFirstAddEvictsTheLeastRecentlyUsed) {
  auto* cache = CImageCache::o();
  // Adds k0 to k50. The limit is 50, so the last add pushes out k0, the oldest.
  for (int i = 0; i < 51; ++i) cache->addCache("k" + std::to_string(i), pixels());
  EXPECT_EQ(cache->keys().size(), 50u);
  EXPECT_EQ(cache->getBitmapData("k0"), nullptr);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(cache->getCache("k0")));
  EXPECT_NE(cache->getBitmapData("k1"), nullptr);
  // The keys run from least to most recently used, and the lookup just before moved k1 from the
  // front to the back.
  EXPECT_EQ(cache->keys().back(), "k1");
}

TEST_F(ImageCacheTest, TouchingTheOldestSavesItFromTheNextEviction) {
  auto* cache = CImageCache::o();
  for (int i = 0; i < 50; ++i) cache->addCache("k" + std::to_string(i), pixels());
  // The lookup itself counts as use: the order becomes k1 to k49, then k0, so "new" evicts k1.
  ASSERT_NE(cache->getBitmapData("k0"), nullptr);
  cache->addCache("new", pixels());
  EXPECT_NE(cache->getBitmapData("k0"), nullptr);
  EXPECT_EQ(cache->getBitmapData("k1"), nullptr);
  EXPECT_EQ(cache->keys().size(), 50u);
}

TEST_F(ImageCacheTest, AReplacedKeyMovesToTheEndWithoutGrowing) {
  auto* cache = CImageCache::o();
  auto first = pixels(1), second = pixels(2);
  cache->addCache("a", first);
  cache->addCache("b", pixels());
  // Storing under a known key renews its place: a, b turns into b, a, still two entries.
  cache->addCache("a", second);
  EXPECT_EQ(cache->keys(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(cache->getBitmapData("a"), second);
  // Bytes and pictures share the table; the typed look of the other kind answers null.
  cache->addCache("atf", std::make_shared<rt::ByteArray>());
  EXPECT_EQ(cache->getBitmapData("atf"), nullptr);
  EXPECT_NE(cache->getBytes("atf"), nullptr);
}

TEST_F(ImageCacheTest, ConcurrentRequestsShareOneLoaderAndOneBitmapData) {
  picture("head/h7.png", 4, 4, 0xFF336699);
  auto* center = CLoaderCenter::o();
  auto a = center->getLoader("media/head/h7.png");
  auto b = center->getLoader("media/head/h7.png");
  EXPECT_EQ(a, b);
  Heard first, second;
  first.listen(*a);
  second.listen(*b);
  a->loadImage("media/head/h7.png");
  b->loadImage("media/head/h7.png");  // ignored: the load runs
  settle();
  // One event for each listener, although loadImage was called twice.
  ASSERT_EQ(first.types, std::vector<std::string>{"image_complete"});
  ASSERT_EQ(second.types, std::vector<std::string>{"image_complete"});
  EXPECT_EQ(first.data[0], second.data[0]);
  EXPECT_EQ(CImageCache::o()->getBitmapData("media/head/h7.png"), first.data[0]);
  EXPECT_EQ(first.data[0]->getPixel32(1, 1), 0xFF336699u);
  // A finished load gives up its slot; later callers find the picture in the cache.
  EXPECT_FALSE(center->hasLoader("media/head/h7.png"));
}

TEST_F(ImageCacheTest, TheSlotIsFreeWhenCallersHearTheEnd) {
  auto* center = CLoaderCenter::o();
  for (bool ok : {true, false}) {
    std::string name = ok ? "media/ok.png" : "media/missing.png";
    if (ok) picture("ok.png", 2, 2, 0xFFFFFFFF);
    auto loader = center->getLoader(name);
    std::shared_ptr<CImageLoader> again;
    // Asks for the same path from inside the event. The slot must be freed before the event goes
    // out, otherwise the caller would get back the loader that has just finished and wait on it
    // for nothing.
    rt::EventListener askAgain = [&](rt::Event&) { again = center->getLoader(name); };
    loader->addEventListener(CImageLoader::EVENT_COMPLETE, askAgain);
    loader->addEventListener(CImageLoader::EVENT_ERROR, askAgain);
    loader->loadImage(name, true);
    settle();
    ASSERT_TRUE(again) << name;
    EXPECT_NE(again, loader) << name;
  }
}

TEST_F(ImageCacheTest, AMissingFileUnderOnlyFromLocalFailsInsideTheCallAndFreesTheSlot) {
  auto loader = CLoaderCenter::o()->getLoader("media/nowhere.png");
  Heard heard;
  heard.listen(*loader);
  // With the second argument true a missing file is reported before loadImage returns, so no
  // settle is needed here.
  loader->loadImage("media/nowhere.png", true);
  EXPECT_EQ(heard.types, std::vector<std::string>{"image_err"});
  EXPECT_EQ(heard.data[0], nullptr);
  EXPECT_FALSE(CLoaderCenter::o()->hasLoader("media/nowhere.png"));
  // A failure leaves no entry behind, so a later request is not answered with an empty picture.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(CImageCache::o()->getCache("media/nowhere.png")));
}

TEST_F(ImageCacheTest, BytesThatDoNotDecodeGiveAnErrorAndALogLineNamingFileAndReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"bad/text.png", "not a picture", "neither a PNG nor a JPEG"},
      {"bad/huge.png", "", "60000 x 60000"},
      {"bad/cut.jpg", pictures::encodeJpeg(8, 8, [](int, int) { return 0xFF00FF00u; }).substr(0, 100), "JPEG"},
  };
  // A PNG keeps its width in bytes 16 to 19 and its height in 20 to 23, high byte first: 0xEA60 is
  // 234 * 256 + 96 = 60000. The 1 x 1 pixel data stays, so the file is tiny and just claims to be
  // huge.
  std::string huge = pictures::encodePng(1, 1, [](int, int) { return 0u; });
  huge[16] = 0, huge[17] = 0, huge[18] = char(0xEA), huge[19] = char(0x60);  // 60000 wide
  huge[20] = 0, huge[21] = 0, huge[22] = char(0xEA), huge[23] = char(0x60);  // 60000 high
  cases[1].bytes = huge;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    raw(c.name, c.bytes);
    std::string path = std::string("media/") + c.name;
    auto loader = CLoaderCenter::o()->getLoader(path);
    Heard heard;
    heard.listen(*loader);
    loader->loadImage(path);
    settle();
    EXPECT_EQ(heard.types, std::vector<std::string>{"image_err"});
    EXPECT_TRUE(loggedPart(path));
    EXPECT_TRUE(loggedPart(c.reason));
    EXPECT_FALSE(CLoaderCenter::o()->hasLoader(path));
  }
}

TEST_F(ImageCacheTest, PicturesAndAtfFilesShareTheTableWithoutMixingKinds) {
  picture("both.png", 2, 2, 0xFFFFFFFF);
  auto picture = CLoaderCenter::o()->getLoader("media/both.png");
  // The slot for this path holds a picture loader, which cannot serve as an ATF loader. The caller
  // gets a separate one outside the table, and that is logged.
  auto atf = CLoaderCenter::o()->getAtfLoader("media/both.png");
  ASSERT_TRUE(atf);
  EXPECT_NE(static_cast<void*>(atf.get()), static_cast<void*>(picture.get()));
  EXPECT_TRUE(loggedPart("runs on its own"));
  // The picture's slot is still the picture's.
  EXPECT_EQ(CLoaderCenter::o()->getLoader("media/both.png"), picture);
}

TEST_F(ImageCacheTest, AnAtfLoaderFetchesOnEveryCall) {
  raw("atfiOs/bg1.atf", "ATF bytes");
  auto loader = std::make_shared<CAtfLoader>();
  std::vector<std::string> got;
  rt::EventListener l = [&](rt::Event& e) {
    auto& ev = static_cast<CAtfLoaderEvent&>(e);
    got.push_back(e.type() + ":" + (ev.atfData ? ev.atfData->toString() : "null"));
  };
  loader->addEventListener(CAtfLoader::EVENT_COMPLETE, l);
  loader->addEventListener(CAtfLoader::EVENT_ERROR, l);
  loader->loadImage("media/atfiOs/bg1.atf");
  // Unlike the picture loader, which ignores a second call while loading, this one starts a second
  // fetch, so two answers arrive.
  loader->loadImage("media/atfiOs/bg1.atf");
  settle();
  EXPECT_EQ(got, (std::vector<std::string>{"image_complete:ATF bytes", "image_complete:ATF bytes"}));
  // The failure is answered inside the call, so it is already the last entry.
  loader->loadImage("media/atfiOs/none.atf", true);
  EXPECT_EQ(got.back(), "image_err:null");
}
