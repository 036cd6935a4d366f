/*
 * Tests the loader beneath the library manager: names are queued with their resources, one run
 * reads them in turn, and finished libraries are held by name until removed. The fixture writes
 * two good libraries, one folder without a description and one with unreadable bytes. A run
 * advances only with time, so tests queue, call loadQueue, advance and then look at what is held.
 * Refusals and failures are checked through captured log lines, which is why the fixture switches
 * verbose logging on.
 */
#include "artlib/SwfAssetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

class SwfAssetManagerTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    dir = fs::temp_directory_path() / ("kestrove_swf_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    for (const char* lib : {"smallcard", "bigcard"}) {
      fs::create_directories(dir / lib);
      // The note repeats the library's name, so a test can tell whose description ended up under
      // which key.
      rt::ByteArray desc = rt::ByteArray::fromString(std::string(R"({"img": {}, "note": ")") + lib + "\"}");
      desc.compress();
      rt::File((dir / lib / (std::string(lib) + ".bytes")).string()).write(desc);
      rt::File((dir / lib / "notes.json").string()).write("{}");
    }
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "broken");
    // Plain text under the expected file name: the description is found but fails on inflating, a
    // different path from the folder that has none.
    rt::File((dir / "broken" / "broken.bytes").string()).write(std::string("not a zlib stream"));
    Swf::init(std::make_shared<gpu::Sprite>());
    m->setVerbose(true);
  }
  void TearDown() override {
    fs::remove_all(dir);
    LogCaptureTest::TearDown();
  }
  // A resource list with the directory as its single entry; the loader finds the description and
  // the other assets inside it.
  std::vector<SwfAssetManager::Resource> folder(const std::string& name) {
    return {rt::File((dir / name).string())};
  }
  // Matches part of a line, so tests need not know what the logger puts around the message.
  bool saw(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Built along with the fixture object, before SetUp runs, so SetUp can already call it.
  std::shared_ptr<SwfAssetManager> m = std::make_shared<SwfAssetManager>(1, false);
  fs::path dir;
};

TEST_F(SwfAssetManagerTest, LoadsTheQueuedLibrariesInTurnEndingAtOne) {
  m->enqueue("smallcard", folder("smallcard"), 30);
  m->enqueue("bigcard", folder("bigcard"), 30);
  // The name is already waiting, so this entry is skipped and the queue stays at two libraries.
  m->enqueue("bigcard", folder("bigcard"), 30);
  EXPECT_TRUE(saw("加载队列中已经有：bigcard,跳过!"));
  std::vector<double> progress;
  m->loadQueue([&](double p) { progress.push_back(p); });
  // Refused because a run is under way. Its callback would add 10 to the values, so a call to it
  // would show in the progress checks below.
  m->loadQueue([&](double p) { progress.push_back(10 + p); });
  EXPECT_TRUE(saw("正在加载中。请稍后再试"));
  m->enqueue("other", folder("smallcard"));  // dropped while loading
  advance(20);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  auto swf = m->getSwf("smallcard");
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->fps(), 30);
  EXPECT_EQ(swf->swfData()["note"].asString(), "smallcard");
  // Assets are stored under the file name without its extension: notes.json becomes "notes".
  EXPECT_TRUE(swf->assets()->getObject("notes").isObject());
  EXPECT_TRUE(m->getSwf("bigcard"));
  EXPECT_FALSE(m->getSwf("other"));
  // A held name is refused as well; it has to be removed before it can be loaded again.
  m->enqueue("smallcard", folder("smallcard"));
  EXPECT_TRUE(saw("Swf已经存在"));
}

TEST_F(SwfAssetManagerTest, AnEmptyQueueAnswersOneAtOnceAndRemovalPurges) {
  double got = 0;
  // With an empty queue the callback gets 1 inside the call, so a caller waiting for 1 is not left
  // hanging.
  m->loadQueue([&](double p) { got = p; });
  EXPECT_EQ(got, 1);
  EXPECT_TRUE(saw("没有需要加载的Swf"));
  m->enqueue("smallcard", folder("smallcard"));
  m->enqueue("empty", folder("empty"));    // no description: logged, not held
  m->enqueue("broken", folder("broken"));  // a description that does not inflate: logged, not held
  double last = 0;
  m->loadQueue([&](double p) { last = p; });
  advance(20);
  EXPECT_EQ(last, 1);  // the run ends although two libraries could not be read
  EXPECT_FALSE(m->isLoading());
  EXPECT_TRUE(saw("the art library empty has no description"));
  EXPECT_FALSE(m->getSwf("empty"));
  EXPECT_FALSE(m->getSwf("broken"));
  EXPECT_TRUE(saw("art library broken: the description is not a zlib stream"));
  auto swf = m->getSwf("smallcard");
  ASSERT_TRUE(swf);
  // Taken before the removal, so the test can see afterwards that the asset manager itself was
  // emptied and not merely let go.
  auto assets = swf->assets();
  m->removeSwf("smallcard", true);
  EXPECT_TRUE(saw("SwfAssetManager:移除Swf:smallcard  dispose:true"));
  EXPECT_TRUE(swf->disposed());
  EXPECT_TRUE(assets->getObject("notes").isUndefined());
  EXPECT_FALSE(m->getSwf("smallcard"));
  m->removeSwf("smallcard");  // nothing held: nothing happens
}

TEST_F(SwfAssetManagerTest, ProgressStepsByLibraryAndEndsAtOneAfterRegistration) {
  m->enqueue("smallcard", folder("smallcard"), 30);
  m->enqueue("bigcard", folder("bigcard"), 30);
  std::vector<double> progress;
  bool heldAtOne = false;
  m->loadQueue([&](double p) {
    progress.push_back(p);
    // By the time 1 is reported, both libraries must be registered and the loader idle, so a
    // callback may use them or start another run at once.
    if (p == 1) heldAtOne = m->getSwf("smallcard") && m->getSwf("bigcard") && !m->isLoading();
  });
  EXPECT_TRUE(progress.empty());  // nothing inside loadQueue
  advance(20);
  ASSERT_GE(progress.size(), 4u);
  // Two libraries take half the range each, so 0.5 marks the step from one to the next. It is
  // exact in binary, which makes the search by equality sound.
  auto half = std::find(progress.begin(), progress.end(), 0.5);
  ASSERT_NE(half, progress.end());
  EXPECT_TRUE(std::any_of(progress.begin(), half, [](double p) { return p > 0 && p < 0.5; }));
  EXPECT_TRUE(std::any_of(half + 1, progress.end(), [](double p) { return p > 0.5 && p < 1; }));
  EXPECT_EQ(progress.back(), 1);
  // Callers treat 1 as the end of the run, so it must be reported exactly once.
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
  EXPECT_TRUE(heldAtOne);
}

TEST_F(SwfAssetManagerTest, RefusalsAreLoggedOnlyWhenVerbose) {
  m->setVerbose(false);
  m->enqueue("smallcard", folder("smallcard"));
  // This duplicate and the second loadQueue below are still refused with verbose off; only the log
  // lines are missing.
  m->enqueue("smallcard", folder("smallcard"));
  m->loadQueue([](double) {});
  m->loadQueue([](double) {});
  EXPECT_FALSE(saw("SwfAssetManager:"));
  advance(20);
  m->setVerbose(true);
  m->enqueue("smallcard", folder("smallcard"));
  EXPECT_TRUE(saw("SwfAssetManager:Swf已经存在"));
  // Adding under a name that is held returns false and does not replace the library.
  EXPECT_FALSE(m->addSwf("smallcard", m->getSwf("smallcard")));
}

TEST_F(SwfAssetManagerTest, RemovalWithoutDisposeKeepsTexturesAndTheNameLoadsAgain) {
  m->enqueue("smallcard", folder("smallcard"));
  m->loadQueue([](double) {});
  advance(20);
  auto first = m->getSwf("smallcard");
  ASSERT_TRUE(first);
  // With false the name is freed but the library stays usable for whoever still holds it, assets
  // included.
  m->removeSwf("smallcard", false);
  EXPECT_FALSE(first->disposed());
  EXPECT_TRUE(first->assets()->getObject("notes").isObject());
  double last = 0;
  m->enqueue("smallcard", folder("smallcard"));
  m->loadQueue([&](double p) { last = p; });
  advance(20);
  EXPECT_EQ(last, 1);
  ASSERT_TRUE(m->getSwf("smallcard"));
  // The test still holds first, so its address cannot be reused, and a different pointer proves
  // that a new object was built.
  EXPECT_NE(m->getSwf("smallcard"), first);
}

TEST_F(SwfAssetManagerTest, ALibraryFromNamedByteBlocks) {
  rt::ByteArray desc = rt::ByteArray::fromString(R"({"img": {}, "note": "blocks"})");
  desc.compress();
  // Entry names are file names: any folder part is dropped, never followed.
  m->enqueue("packed", {gpu::AssetByteArray{desc, "../../elsewhere/packed.bytes"},
                        gpu::AssetByteArray{rt::ByteArray::fromString("{}"), "notes.json"},
                        gpu::AssetByteArray{rt::ByteArray::fromString("x"), "../.."}});
  m->loadQueue([](double) {});
  advance(20);
  auto swf = m->getSwf("packed");
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->swfData()["note"].asString(), "blocks");
  EXPECT_TRUE(swf->assets()->getObject("notes").isObject());
}

}  // namespace
