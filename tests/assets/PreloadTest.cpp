/*
 * Checks picture and ATF preloads against the shared image cache: what is answered inside the
 * call, what waits for later loop turns, and who is answered when an instance is asked again.
 * Tests write their files under asset/media/ through the fixture, ask for them by a name relative
 * to media/, and turn the manual clock until the loads have ended. Cache keys carry the "media/"
 * prefix that the requested names leave out. The cache is shared state, so several tests empty or
 * crowd it first to force a real load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PicturesFixture.h"
#include "assets/CImageCache.h"
#include "assets/CLoaderCenter.h"
#include "assets/VFlashImagePreload.h"

using PreloadTest = PicturesTest;

TEST_F(PreloadTest, ACachedPictureAnswersBeforePreloadReturnsWithANewBitmapAroundTheCachedData) {
  auto data = std::make_shared<fl::BitmapData>(3, 3);
  // No file is written here: the key is the requested name with "media/" in front, so only the
  // cache can supply the answer.
  CImageCache::o()->addCache("media/card/c1001.png", data);
  std::vector<std::shared_ptr<fl::Bitmap>> got;
  VFlashImagePreload::preload("card/c1001.png", [&](const std::shared_ptr<fl::Bitmap>& b) { got.push_back(b); });
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0]);
  // Pointer equality: the new bitmap wraps the very data object that is cached, not a copy of it.
  EXPECT_EQ(got[0]->bitmapData(), data);
  EXPECT_FALSE(got[0]->smoothing());
  EXPECT_EQ(got[0]->pixelSnapping(), "auto");
}

TEST_F(PreloadTest, AMissAnswersOnALaterTurnAndAMissingFileAnswersNull) {
  picture("a.png", 2, 2, 0xFFFF0000);
  std::vector<std::string> got;
  // The returned callback holds tag by value, since the parameter is gone by the time the answer
  // comes, and got by reference.
  auto record = [&](const std::string& tag) {
    return [&got, tag](const std::shared_ptr<fl::Bitmap>& b) { got.push_back(tag + (b ? ":bitmap" : ":null")); };
  };
  VFlashImagePreload::preload("a.png", record("a"));
  EXPECT_TRUE(got.empty());
  // Nothing local and no resource server: the download fails on a later turn.
  VFlashImagePreload::preload("gone.png", record("gone"));
  settle();
  // run(10) is a single turn of 10 ms, so the failing download gets at most 500 ms of clock time
  // beyond settle().
  for (int i = 0; i < 50 && got.size() < 2; ++i) run(10);
  EXPECT_EQ(got, (std::vector<std::string>{"a:bitmap", "gone:null"}));
}

TEST_F(PreloadTest, PreloadListEndsOnceEveryItemEnded) {
  // l2.png is never written, so the middle item fails while its neighbours load.
  picture("l1.png", 1, 1, 0xFF000000);
  picture("l3.png", 1, 1, 0xFF000000);
  struct Case {
    const char* name;
    rt::Value list;
    bool atOnce;
  } cases[] = {
      {"empty", rt::Value::array(), true},
      {"one missing of three", rt::Value::array({"l1.png", "l2.png", "l3.png"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    VFlashImagePreload::preloadList(c.list, [&] { ++calls; }, true);
    // An empty list has nothing to wait for, so its callback comes inside the call; the other list
    // must not have answered yet.
    EXPECT_EQ(calls, c.atOnce ? 1 : 0);
    settle();
    EXPECT_EQ(calls, 1);
    if (!c.atOnce) {
      EXPECT_NE(CImageCache::o()->getBitmapData("media/l1.png"), nullptr);
      EXPECT_NE(CImageCache::o()->getBitmapData("media/l3.png"), nullptr);
    }
  }
}

TEST_F(PreloadTest, AnInstanceAskedAgainAnswersTheNewestCallbackOnly) {
  picture("p.png", 2, 2, 0xFF00FF00);
  struct Case {
    const char* name;
    bool waitBetween;  // the first request ended before the second ask
    std::vector<std::string> expected;
  } cases[] = {
      // In flight: one load, only the second callback.
      {"in flight", false, {"second"}},
      // Ended: the second is answered too (from the cache), inside the call.
      {"ended", true, {"first", "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would find the picture cached by the first and its first
    // request would never be in flight.
    CImageCache::o()->addCache("media/p.png", CImageCache::Value());  // out of the cache
    std::vector<std::string> got;
    auto p = VFlashImagePreload::create();
    p->preload("p.png", [&](const rt::Value& err, const std::shared_ptr<fl::Bitmap>& b) {
      EXPECT_TRUE(err.isNull());
      if (b) got.push_back("first");
    });
    // Locking the weak pointer keeps this loader alive, so equality below means the same loader
    // and not a new one at a reused address.
    auto firstLoader = p->loader.lock();
    if (c.waitBetween) settle();
    p->preload("p.png", [&](const rt::Value&, const std::shared_ptr<fl::Bitmap>& b) {
      if (b) got.push_back("second");
    });
    if (!c.waitBetween) {
      EXPECT_EQ(p->loader.lock(), firstLoader);
    }
    settle();
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(PreloadTest, AnInstanceAskedAgainAfterTheCacheDroppedThePictureLoadsItAgain) {
  picture("q.png", 2, 2, 0xFF00FF00);
  int answers = 0;
  auto p = VFlashImagePreload::create();
  auto count = [&](const rt::Value&, const std::shared_ptr<fl::Bitmap>& b) { answers += b ? 1 : 0; };
  p->preload("q.png", count);
  settle();
  // Fifty other entries crowd media/q.png out of the cache; the assertion below makes sure of it
  // before the second ask.
  for (int i = 0; i < 50; ++i) CImageCache::o()->addCache("other" + std::to_string(i), std::make_shared<fl::BitmapData>(1, 1));
  ASSERT_EQ(CImageCache::o()->getBitmapData("media/q.png"), nullptr);
  p->preload("q.png", count);
  // A live loader shows that the instance started a new load although it had already finished this
  // name once.
  EXPECT_FALSE(p->loader.expired());
  settle();
  EXPECT_EQ(answers, 2);
}

TEST_F(PreloadTest, DisposeStopsTheAnswer) {
  picture("d.png", 2, 2, 0xFF00FF00);
  int answers = 0;
  auto p = VFlashImagePreload::create();
  // Counts every call, with or without a bitmap, so a null answer after dispose() would fail the
  // test too.
  p->preload("d.png", [&](const rt::Value&, const std::shared_ptr<fl::Bitmap>&) { ++answers; });
  p->dispose();
  settle();
  EXPECT_EQ(answers, 0);
}

TEST_F(PreloadTest, AtfFilesComeFromThePlatformsFolderAndAreCachedUnderTheirPath) {
  struct Case {
    const char* platform;
    const char* folder;
  } cases[] = {{"iOS", "atfiOs/"}, {"Android", "atfAndroid/"}, {"Others", "atfWindows/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    rt::Settings::o().set("platform", c.platform);
    // The content names its platform, so an answer read from another platform's folder would show.
    raw(std::string(c.folder) + "bg1.atf", std::string("ATF of ") + c.platform);
    std::string got = "-";
    auto p = VUXAtfPreload::preload("bg1.atf", [&](const std::shared_ptr<rt::ByteArray>& b) {
      got = b ? b->toString() : "null";
    });
    EXPECT_EQ(p->source(), std::string("media/") + c.folder + "bg1.atf");
    settle();
    EXPECT_EQ(got, std::string("ATF of ") + c.platform);
    auto cached = CImageCache::o()->getBytes(std::string("media/") + c.folder + "bg1.atf");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->toString(), got);
    // A second preload is answered from the cache inside the call.
    std::string again;
    VUXAtfPreload::preload("bg1.atf", [&](const std::shared_ptr<rt::ByteArray>& b) { again = b->toString(); });
    EXPECT_EQ(again, got);
  }
}

TEST_F(PreloadTest, AtfPreloadsShareTheLoaderAndTheAskedAgainInstanceAnswers) {
  raw("atfiOs/a.atf", "A");
  raw("atfiOs/b.atf", "B");
  std::vector<std::string> got;
  auto one = VUXAtfPreload::create();
  auto two = VUXAtfPreload::create();
  auto tag = [&](const std::string& t) {
    return [&got, t](const rt::Value&, const std::shared_ptr<rt::ByteArray>& b) {
      got.push_back(t + ":" + (b ? b->toString() : "null"));
    };
  };
  one->preload("a.atf", tag("one"));
  two->preload("a.atf", tag("two"));
  settle();
  // Both instances are answered, in the order they asked.
  EXPECT_EQ(got, (std::vector<std::string>{"one:A", "two:A"}));
  // Asked again for the finished name: answered (from the cache).
  one->preload("a.atf", tag("one again"));
  EXPECT_EQ(got.back(), "one again:A");
  // Moving on to another file: a late answer of the old loader is not taken for the new request.
  got.clear();
  // With a.atf still cached, the next ask would be answered inside the call and "two a" would be
  // recorded before the move to b.atf.
  CImageCache::o()->addCache("media/atfiOs/a.atf", CImageCache::Value());
  two->preload("a.atf", tag("two a"));
  two->preload("b.atf", tag("two b"));
  settle();
  EXPECT_EQ(got, (std::vector<std::string>{"two b:B"}));
  EXPECT_EQ(CImageCache::o()->getBytes("media/atfiOs/b.atf")->toString(), "B");

  int calls = 0;
  // One of the two names has no file; the list still ends, and ends once.
  VUXAtfPreload::preloadList(rt::Value::array({"a.atf", "missing.atf"}), [&] { ++calls; }, true);
  settle();
  EXPECT_EQ(calls, 1);
}
