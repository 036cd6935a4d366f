#include "artlib/SwfAssetManager.h"

#include <gtest/gtest.h>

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
      rt::ByteArray desc = rt::ByteArray::fromString(std::string(R"({"img": {}, "note": ")") + lib + "\"}");
      desc.compress();
      rt::File((dir / lib / (std::string(lib) + ".bytes")).string()).write(desc);
      rt::File((dir / lib / "notes.json").string()).write("{}");
    }
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "broken");
    rt::File((dir / "broken" / "broken.bytes").string()).write(std::string("not a zlib stream"));
    Swf::init(std::make_shared<gpu::Sprite>());
    m->setVerbose(true);
  }
  void TearDown() override {
    fs::remove_all(dir);
    LogCaptureTest::TearDown();
  }
  std::vector<SwfAssetManager::Resource> folder(const std::string& name) { return {rt::File((dir / name).string())}; }
  bool saw(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::shared_ptr<SwfAssetManager> m = std::make_shared<SwfAssetManager>(1, false);
  fs::path dir;
};

TEST_F(SwfAssetManagerTest, LoadsTheQueuedLibrariesInTurnEndingAtOne) {
  m->enqueue("smallcard", folder("smallcard"), 30);
  m->enqueue("bigcard", folder("bigcard"), 30);
  m->enqueue("bigcard", folder("bigcard"), 30);
  EXPECT_TRUE(saw("加载队列中已经有：bigcard,跳过!"));
  std::vector<double> progress;
  m->loadQueue([&](double p) { progress.push_back(p); });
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
  EXPECT_TRUE(swf->assets()->getObject("notes").isObject());
  EXPECT_TRUE(m->getSwf("bigcard"));
  EXPECT_FALSE(m->getSwf("other"));
  m->enqueue("smallcard", folder("smallcard"));
  EXPECT_TRUE(saw("Swf已经存在"));
}

TEST_F(SwfAssetManagerTest, AnEmptyQueueAnswersOneAtOnceAndRemovalPurges) {
  double got = 0;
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
  auto assets = swf->assets();
  m->removeSwf("smallcard", true);
  EXPECT_TRUE(saw("SwfAssetManager:移除Swf:smallcard  dispose:true"));
  EXPECT_TRUE(swf->disposed());
  EXPECT_TRUE(assets->getObject("notes").isUndefined());
  EXPECT_FALSE(m->getSwf("smallcard"));
  m->removeSwf("smallcard");  // nothing held: nothing happens
}

}  // namespace
