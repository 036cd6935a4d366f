/*
 * Drives the reference-counted manager of art libraries from request to removal. The fixture
 * writes a small bundle to a temporary folder and points the "bundle" setting at it; a test then
 * asks for libraries, lets frames pass with settle and checks the callbacks, the counts and which
 * libraries are held. Each generated description carries a note naming its platform and folder, so
 * a test can tell which file was read. The manager comes from a shared accessor, so tests that
 * change platform call restart and fetch it again before asking for anything.
 */
#include "artlib/StarlingSwfManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// A bundle of its own with small libraries: each folder holds its description (named like the
// library) and a JSON file that lands in the library's asset manager.
class StarlingSwfManagerTest : public LogCaptureTest {
 protected:
  // The base set-up runs first, and the settings and Swf::init follow on top of it; restart
  // repeats the same order. The process id and the test name in the path keep parallel runs apart,
  // and remove_all clears what an earlier run left behind.
  void SetUp() override {
    LogCaptureTest::SetUp();
    root = fs::temp_directory_path() / ("kestrove_starlingswf_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    rt::Settings::o().set("bundle", root.string());
    Swf::init(std::make_shared<gpu::Sprite>());
    // Only "arena" exists in both the png and the iOS folder, so its note shows which of the two
    // was chosen.
    for (const char* name : {"arena", "battle_normal", "smallcard"}) library("png", name, name);
    library("png", "comic/skip", "skip");
    library("iOS", "arena", "arena");
  }
  void TearDown() override {
    LogCaptureTest::TearDown();
    fs::remove_all(root);
  }
  // The key names the description file and may differ from the folder: ("png", "comic/skip",
  // "skip") writes png/comic/skip/skip.bytes with the note "png comic/skip".
  void library(const std::string& platform, const std::string& folder, const std::string& key) {
    fs::path dir = root / "asset/media/starlingswf" / platform / folder;
    fs::create_directories(dir);
    // A description is a zlib stream of JSON; its "note" tells which file was read.
    rt::ByteArray desc = rt::ByteArray::fromString(R"({"note": ")" + platform + " " + folder + "\"}");
    desc.compress();
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before a test asks for them.
    std::ofstream(dir / (key + ".bytes"), std::ios::binary)
        .write(reinterpret_cast<const char*>(desc.data()), static_cast<std::streamsize>(desc.length()));
    std::ofstream(dir / "info.json") << "{}";
  }
  // Loads progress only as time is advanced, so this belongs between a request that has to read
  // files and the checks on its result.
  void settle() {
    for (int i = 0; i < 60; ++i) advance(1);
  }
  // Answers "(none)" for a library that is not held, so a failed load shows up as a plain text
  // mismatch.
  std::string description(const std::string& key) {
    auto swf = StarlingSwfManager::o()->getSwf(key);
    return swf ? swf->swfData()["note"].asString() : "(none)";
  }
  // A new run (a new manager) on the given platform.
  void restart(const std::string& platform) {
    // The old runtime goes before the base set-up builds the next one. The files under root stay,
    // but the bundle setting has to be written again.
    runtime.reset();
    LogCaptureTest::SetUp();
    rt::Settings::o().set("bundle", root.string());
    rt::Settings::o().set("platform", platform);
    Swf::init(std::make_shared<gpu::Sprite>());
  }
  fs::path root;
};

TEST_F(StarlingSwfManagerTest, CountsReferencesAndRemovesAtZero) {
  auto* m = StarlingSwfManager::o();
  int done = 0;
  m->loadStarlingSwf("arena", [&] { ++done; });
  // A library that must be read is not answered inside the call; the callback waits for the frames
  // that settle runs.
  EXPECT_EQ(done, 0);
  settle();
  EXPECT_EQ(done, 1);
  auto swf = m->getSwf("arena");
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->fps(), 30);
  m->loadStarlingSwf("arena", [&] { ++done; });
  EXPECT_EQ(done, 2);  // held: at once
  EXPECT_EQ(m->count("arena"), 2);
  // The count goes from 2 to 1 here, so the library stays; the next release takes it to 0, which
  // removes and disposes it. The local swf pointer keeps the object alive so that its disposed
  // state can still be read.
  m->disposeStarlingSwf("arena");
  EXPECT_TRUE(m->getSwf("arena"));
  m->disposeStarlingSwf("arena");
  EXPECT_FALSE(m->getSwf("arena"));
  EXPECT_TRUE(swf->disposed());
  EXPECT_FALSE(m->registered("arena"));
  EXPECT_FALSE(logged("移除Swf:arena  dispose:true"));  // the loader is silent unless verbose
  m->disposeStarlingSwf("arena");  // not registered: nothing changes
  EXPECT_FALSE(m->registered("arena"));

  // Three references let go at once; and loaded again after removal, read again.
  for (int i = 0; i < 3; ++i) m->loadStarlingSwf("battle_normal");
  settle();
  EXPECT_EQ(m->count("battle_normal"), 3);
  // With true as second argument one call gives up the whole count, here 3, instead of a single
  // reference.
  m->disposeStarlingSwf("battle_normal", true);
  EXPECT_FALSE(m->getSwf("battle_normal"));
  m->loadStarlingSwf("battle_normal");
  settle();
  EXPECT_TRUE(m->getSwf("battle_normal"));
}

TEST_F(StarlingSwfManagerTest, SeveralInOneQueueReadOnlyWhatIsMissing) {
  auto* m = StarlingSwfManager::o();
  m->loadStarlingSwf("arena");
  settle();
  auto arena = m->getSwf("arena");
  std::vector<double> progress;
  bool complete = false;
  m->loadMultiStarlingSwf({"arena", "smallcard"}, [&] { complete = true; }, [&](double p) { progress.push_back(p); });
  EXPECT_FALSE(complete);
  settle();
  EXPECT_TRUE(complete);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1);
  // The same object as before shows that the held library was not read again, yet the request
  // still adds a reference: arena goes to 2 while smallcard starts at 1.
  EXPECT_EQ(m->getSwf("arena"), arena);
  EXPECT_EQ(m->count("arena"), 2);
  EXPECT_EQ(m->count("smallcard"), 1);
  EXPECT_TRUE(m->getSwf("smallcard"));
  // All held: the answer comes at once.
  complete = false;
  progress.clear();
  m->loadMultiStarlingSwf({"arena", "smallcard"}, [&] { complete = true; }, [&](double p) { progress.push_back(p); });
  EXPECT_TRUE(complete);
  // With nothing to read, both callbacks run inside the call, and progress gets the single value
  // 1.
  EXPECT_EQ(progress, std::vector<double>{1});
}

TEST_F(StarlingSwfManagerTest, AShortNameForALibraryInAFolder) {
  auto* m = StarlingSwfManager::o();
  bool done = false;
  // The last argument is the name to register under. From then on only "skip" finds or releases
  // the library; the folder path is not a key.
  m->loadStarlingSwf("comic/skip", [&] { done = true; }, 30, "default", "skip");
  settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(description("skip"), "png comic/skip");
  EXPECT_FALSE(m->getSwf("comic/skip"));
  m->disposeStarlingSwf("skip");
  EXPECT_FALSE(m->getSwf("skip"));
}

TEST_F(StarlingSwfManagerTest, PlatformFolders) {
  struct Case {
    const char* platform;
    const char* defaultFolder;
    const char* atfFolder;
  } cases[] = {{"iOS", "png", "iOS"}, {"Android", "Android", "Android"}, {"Windows", "png", "png"}};
  for (const auto& c : cases) {
    restart(c.platform);
    auto* m = StarlingSwfManager::o();
    EXPECT_EQ(m->folderOf("x", "default"), std::string("app:/asset/media/starlingswf/") + c.defaultFolder + "/x/");
    EXPECT_EQ(m->folderOf("x", "atf"), std::string("app:/asset/media/starlingswf/") + c.atfFolder + "/x/");
    EXPECT_EQ(m->folderOf("x", "png"), "app:/asset/media/starlingswf/png/x/");
  }
  restart("iOS");
  StarlingSwfManager::o()->loadStarlingSwf("arena", nullptr, 30, "atf");
  settle();
  EXPECT_EQ(description("arena"), "iOS arena");
}

TEST_F(StarlingSwfManagerTest, RequestsWhileTheLoaderRunsWaitTheirTurnAndAllAreAnswered) {
  auto* m = StarlingSwfManager::o();
  std::vector<std::string> answers;
  m->loadStarlingSwf("arena", [&] { answers.push_back("arena:" + description("arena")); });
  EXPECT_TRUE(m->swfAssetManager()->isLoading());
  // Another library while the loader runs, and the same one again while it is still on its way.
  m->loadStarlingSwf("smallcard", [&] { answers.push_back("smallcard:" + description("smallcard")); });
  m->loadStarlingSwf("arena", [&] { answers.push_back("arena again:" + description("arena")); });
  EXPECT_EQ(m->count("arena"), 2);
  settle();
  // The second arena request joins the load already under way, so it is answered along with the
  // first, ahead of smallcard, which was asked for earlier but has to wait for its own run.
  EXPECT_EQ(answers, (std::vector<std::string>{"arena:png arena", "arena again:png arena",
                                               "smallcard:png smallcard"}));
  EXPECT_FALSE(logged("正在加载中。请稍后再试"));
}

TEST_F(StarlingSwfManagerTest, MissingFoldersAndRefusedNamesAreAnsweredUnregistered) {
  auto* m = StarlingSwfManager::o();
  int done = 0;
  m->loadStarlingSwf("nosuch", [&] { ++done; });
  // A missing folder is noticed before any loading starts, so the callback has already run without
  // settle. Callers are answered on failure too and must check getSwf to learn the outcome.
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(logged("StarlingSwfManager: no art library folder app:/asset/media/starlingswf/png/nosuch/"));
  EXPECT_FALSE(m->registered("nosuch"));
  m->loadStarlingSwf("../../etc", [&] { ++done; });
  // Refused although the path would lead back to the existing arena folder: a ".." part is enough,
  // wherever it stands in the name.
  m->loadStarlingSwf("comic/../arena", [&] { ++done; });
  EXPECT_EQ(done, 3);
  EXPECT_TRUE(logged("StarlingSwfManager: refused the art library name \"../../etc\""));
  EXPECT_FALSE(m->registered("../../etc"));
  bool complete = false;
  // One missing name does not hold up the rest: the group completes and arena is held.
  m->loadMultiStarlingSwf({"nosuch", "arena"}, [&] { complete = true; });
  settle();
  EXPECT_TRUE(complete);
  EXPECT_TRUE(m->getSwf("arena"));
  EXPECT_FALSE(m->getSwf("nosuch"));
  // A folder without a description: logged, unregistered, answered.
  fs::create_directories(root / "asset/media/starlingswf/png/hollow");
  done = 0;
  // This folder exists, so the failure appears only once the loader has looked inside; that is why
  // settle is needed before the answer.
  m->loadStarlingSwf("hollow", [&] { ++done; });
  settle();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(m->registered("hollow"));
  EXPECT_TRUE(logged("StarlingSwfManager: the art library hollow did not load from "
                     "app:/asset/media/starlingswf/png/hollow/"));
}

TEST_F(StarlingSwfManagerTest, ALibraryReleasedBeforeItArrivedIsDropped) {
  auto* m = StarlingSwfManager::o();
  m->loadStarlingSwf("arena");
  // The count falls to 0 while the files are still being read, so the result must be discarded on
  // arrival instead of being registered with no owner.
  m->disposeStarlingSwf("arena");
  EXPECT_FALSE(m->registered("arena"));
  settle();
  EXPECT_FALSE(m->getSwf("arena"));
}

TEST_F(StarlingSwfManagerTest, ThePackedSmallcardInBothForms) {
  for (const char* format : {"png", "atf"}) {
    restart("iOS");
    // Replaces the temporary bundle, which restart has just set, with the real one named by the
    // environment; the variable must be set for this test. On iOS the two formats lead to
    // different folders, and both must give the same table entries and textures.
    rt::Settings::o().set("bundle", std::getenv("KESTROVE_BUNDLE_DIR"));
    auto* m = StarlingSwfManager::o();
    m->loadStarlingSwf("smallcard", nullptr, 30, format);
    settle();
    auto swf = m->getSwf("smallcard");
    ASSERT_TRUE(swf) << format;
    const rt::Value& table = swf->swfData();
    EXPECT_TRUE(table["spr"]["spr_bigcard"].isArray()) << format;
    EXPECT_EQ(table["img"]["img_rarity_1"][0], rt::Value(20)) << format;
    auto border = swf->assets()->getTexture("img_bigCardBorder_1");
    ASSERT_TRUE(border) << format;
    EXPECT_EQ(border->width(), 415);
    EXPECT_TRUE(swf->assets()->getTexture("img_greyStarBig")) << format;
  }
}

}  // namespace
