/*
 * Checks how the asset manager queues, loads, names, logs and disposes assets. A test enqueues
 * files, directories or byte blocks, calls loadQueue, and then moves the manual loop's time
 * forward; only then does progress arrive and can the getters be asked for results. The fixture
 * gathers log lines and progress values in vectors, so a test compares whole sequences and notices
 * an extra report as well as an absent one. Each test also gets an empty temporary directory for
 * the files it writes itself.
 */
#include "gpu/AssetManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/Log.h"
#include "rt/File.h"
#include "support/ManualLoop.h"

namespace {

namespace fs = std::filesystem;

class AssetManagerTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    gpu::setLogSink([this](const std::string& l) { logged.push_back(l); });
    // The process id and the test's name keep test processes that run side by side out of each
    // other's directory.
    dir = fs::temp_directory_path() / ("kestrove_assets_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    ManualLoopTest::TearDown();
  }
  // A packed sample file, or for "B_others.*" the fixture atlas of the tests.
  rt::File media(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Both environment variables must be set.
    if (name.rfind("B_others.", 0) == 0)
      return rt::File(std::string(std::getenv("KESTROVE_SOURCE_DIR")) + "/tests/fixtures/atlas/" + name);
    return rt::File(std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/asset/media/" + name);
  }
  void write(const std::string& name, const std::string& text) {
    rt::File((dir / name).string()).write(text);
  }
  std::shared_ptr<gpu::AssetManager> am = std::make_shared<gpu::AssetManager>();
  std::vector<double> progress;
  std::vector<std::string> logged;
  fs::path dir;
};

TEST_F(AssetManagerTest, LoadsEachKindOneFileATurnEndingAtExactlyOne) {
  for (const char* f : {"B_others.png", "B_others.xml", "s_click.mp3", "starttips.json"})
    am->enqueue(media(f));
  write("blob.bin", "abc");
  am->enqueue(rt::File((dir / "blob.bin").string()));
  am->loadQueue([&](double p) { progress.push_back(p); });
  EXPECT_TRUE(progress.empty());  // nothing at once
  // More advances than files, so a report made after the final 1 would show up as a sixth element.
  for (int i = 0; i < 10; ++i) advance(0.5);
  // Compared exactly: 3.0 / 5 is the double written 0.6, while 0.2 added up three times gives
  // 0.6000000000000001 and would fail.
  EXPECT_EQ(progress, (std::vector<double>{0.2, 0.4, 0.6, 0.8, 1}));
  EXPECT_TRUE(am->getSound("s_click"));
  EXPECT_TRUE(am->getObject("starttips").isArray());
  ASSERT_TRUE(am->getByteArray("blob"));
  EXPECT_EQ(am->getByteArray("blob")->toString(), "abc");
  auto atlas = am->getTextureAtlas("B_others");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(am->getTextures("huoqiu").size(), 5u);  // "huoqiu_big" too
  EXPECT_DOUBLE_EQ(am->getTexture("huoqiu0001")->width(), 64);
  ASSERT_TRUE(atlas->getRegion("huoqiu0000")->frame);
  EXPECT_DOUBLE_EQ(atlas->getRegion("huoqiu0000")->frame->width, 68);
  EXPECT_DOUBLE_EQ(atlas->getPivot("huoqiu")->y, 60);
  EXPECT_FALSE(atlas->getPivot("shield"));
  EXPECT_FALSE(am->getTextureAtlas("nothing"));
}

TEST_F(AssetManagerTest, BadFilesAreLoggedAndCountedDone) {
  write("broken.json", "{\"a\": ");
  write("noise.mp3", "not audio");
  write("bad.png", "not a picture");
  write("atlas.xml",
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><TextureAtlas imagePath=\"gone.png\"/>");
  write("notatlas.xml", "<<<");
  // A directory stands for the files in it, here the five written above.
  am->enqueue(rt::File(dir.string()));
  EXPECT_EQ(am->numQueuedAssets(), 5u);
  am->loadQueue([&](double p) { progress.push_back(p); });
  advance(10);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1);
  EXPECT_TRUE(am->getObject("broken").isUndefined());
  EXPECT_FALSE(am->getSound("noise"));
  EXPECT_FALSE(am->getTextureAtlas("atlas"));
  // At least one line for each bad file; a file may log more than one.
  EXPECT_GE(logged.size(), 5u);
}

TEST_F(AssetManagerTest, ASecondLoadWhileLoadingIsRefusedAndAnEmptyQueueAnswersOne) {
  am->loadQueue([&](double p) { progress.push_back(p); });
  // Adds 10 to tell the callbacks apart: had this call been accepted, an 11 would appear in
  // progress.
  am->loadQueue([&](double p) { progress.push_back(10 + p); });
  advance(1);
  EXPECT_EQ(progress, (std::vector<double>{1}));
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(AssetManagerTest, ShortNamesDropOnlyTheLastExtension) {
  // The directory goes first, with either slash, then the query, then the last extension. So
  // "dir.v2/pic.png?v=3" becomes "pic.png?v=3", "pic.png" and at last "pic"; the dot in the
  // directory's name plays no part.
  const std::pair<const char*, const char*> cases[] = {{"media/sound/bg_test_0.mp3", "bg_test_0"},
                                                       {"a\\b\\tex-1 b.png", "tex-1 b"},
                                                       {"x.y.z", "x.y"},
                                                       {"card+1.atlas.xml", "card+1.atlas"},
                                                       {"dir.v2/pic.png?v=3", "pic"},
                                                       {"plain", "plain"},
                                                       {"dir/", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(gpu::AssetManager::shortName(in), out) << in;
}

TEST_F(AssetManagerTest, PurgeDisposesTheTextures) {
  am->enqueue(media("B_others.png"));
  am->loadQueue(nullptr);
  advance(1);
  // Holding the pointer keeps the texture object alive past purge, so its disposed state can still
  // be read.
  auto t = am->getTexture("B_others");
  ASSERT_TRUE(t);
  am->purge();
  EXPECT_TRUE(t->disposed());
  EXPECT_FALSE(am->getTexture("B_others"));
}

TEST_F(AssetManagerTest, ByteBlocksAreNamedByTheirFileNameOnly) {
  struct Case {
    const char* fileName;
    const char* name;  // nullptr: refused
  };
  const Case cases[] = {{"desc.bytes", "desc"}, {"a/b/../../../etc/passwd", "passwd"},
                        {"..", nullptr}, {"", nullptr}, {"dir/", nullptr}};
  // Names are refused here and not at loading: the two counts below are checked before loadQueue
  // is called.
  for (const auto& c : cases) am->enqueue(gpu::AssetByteArray{rt::ByteArray::fromString("x"), c.fileName});
  EXPECT_EQ(am->numQueuedAssets(), 2u);
  EXPECT_EQ(logged.size(), 3u);
  am->loadQueue([&](double p) { progress.push_back(p); });
  for (int i = 0; i < 4; ++i) advance(0.5);
  // Refused blocks take no share of the progress: two accepted ones give 1/2 and 2/2.
  EXPECT_EQ(progress, (std::vector<double>{0.5, 1}));
  for (const auto& c : cases) {
    if (c.name) {
      EXPECT_TRUE(am->getByteArray(c.name)) << c.fileName;
    }
  }
}

TEST_F(AssetManagerTest, RuntimeTexturesAreClearedApartFromQueuedOnes) {
  am->clearRuntimeLoadTexture();  // none loaded: nothing happens
  am->enqueue(media("B_others.png"));
  am->loadQueue([&](double p) { progress.push_back(p); });
  for (int i = 0; i < 4; ++i) advance(0.5);
  auto queued = am->getTexture("B_others");
  ASSERT_TRUE(queued);
  auto runtime = gpu::Texture::fromPng(rt::File(media("B_others.png")).readAll(1 << 24).toString(), "runtime");
  ASSERT_TRUE(runtime);
  // Found by getTexture like a queued texture, but cleared and disposed separately from those.
  am->addRuntimeLoadTexture("late", runtime);
  EXPECT_EQ(am->getTexture("late"), runtime);
  am->clearRuntimeLoadTexture();
  EXPECT_FALSE(am->getTexture("late"));
  EXPECT_TRUE(runtime->disposed());
  EXPECT_EQ(am->getTexture("B_others"), queued);
  EXPECT_FALSE(queued->disposed());
}

}  // namespace
