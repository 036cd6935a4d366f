/*
 * Loads real files through AssetGroupManager and checks what ends up in the asset manager, the log
 * and the progress reports. Paths are enqueued under a group name, loadQueue starts them or, while
 * a queue is running, sets them aside as a batch, and settle() turns the loop until the work is
 * done. A loaded path keeps a list of the groups that own it, and its textures and sounds are
 * released when the last of these is disposed. The manager is a shared object, while the bundle
 * and storage folders are new for each test.
 */
#include "assets/AssetGroupManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/CAssetsCache.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Needs KESTROVE_BUNDLE_DIR in the environment: getenv gives null for a missing variable, and a
// path cannot be made from null.
fs::path builtMedia() { return fs::path(std::getenv("KESTROVE_BUNDLE_DIR")) / "asset" / "media"; }
// The tests' fixture atlas "B_others" (frames "huoqiu0000" .. "huoqiu0003" with a pivot, "huoqiu_big",
// "shield").
fs::path fixtureAtlas() { return fs::path(std::getenv("KESTROVE_SOURCE_DIR")) / "tests" / "fixtures" / "atlas"; }

// A bundle of its own per test (the sample media copied in as needed), an empty storage, and a
// resource server that has nothing: a file missing locally answers null on a later turn.
class AssetGroupTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    // The process id and the test name keep tests that run side by side out of each other's
    // folders.
    root = fs::temp_directory_path() / ("kestrove_groups_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left behind.
    fs::remove_all(root);
    fs::create_directories(root / "bundle" / "asset" / "media");
    fs::create_directories(root / "storage");
    rt::Settings::o().set("bundle", (root / "bundle").string());
    rt::Settings::o().set("storage", (root / "storage").string());
    rt::Settings::o().set("server.resourceBase", "app:/nothing/");
    // Fetched after the settings are written, so the manager is not asked for anything while they
    // still point elsewhere.
    m = AssetGroupManager::o();
    assets = m->defaultStarlingAsset();
  }
  void TearDown() override {
    // The base goes first, while the files it may still have in use exist.
    LogCaptureTest::TearDown();
    fs::remove_all(root);
  }
  // Copies a packed sample file ("particle/ghostfire.pex") or the fixture atlas's files ("B_others.png")
  // into this bundle's media.
  void sample(const std::string& path) {
    fs::create_directories((root / "bundle/asset/media" / path).parent_path());
    // A test for the start of the string: rfind with position 0 can match nowhere else.
    // "B_others.png" comes from the fixtures, "particle/ghostfire.png" from the built media.
    fs::path from = path.rfind("B_others.", 0) == 0 ? fixtureAtlas() : builtMedia();
    fs::copy_file(from / path, root / "bundle/asset/media" / path, fs::copy_options::overwrite_existing);
  }
  void write(const std::string& path, const std::string& bytes) {
    fs::create_directories((root / "bundle/asset/media" / path).parent_path());
    std::ofstream(root / "bundle/asset/media" / path, std::ios::binary) << bytes;
  }
  void settle() {
    // A fixed number of turns instead of waiting for a state: a queue that stalls then fails an
    // expectation and does not hang the run.
    for (int i = 0; i < 40; ++i) advance(1);
  }
  // Counts the log lines that contain the text, not its occurrences within a line.
  size_t count(const std::string& text) const {
    auto all = messages();
    return size_t(std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // Gives an empty list for a path that has no record as well as for one without owners; use
  // loadedAsset to tell the two apart.
  std::vector<std::string> owners(const std::string& path) const {
    auto* data = m->loadedAsset(path);
    return data ? data->relationGroupName : std::vector<std::string>{};
  }

  fs::path root;
  // The shared manager, not owned by the fixture.
  AssetGroupManager* m = nullptr;
  std::shared_ptr<gpu::AssetManager> assets;
};

TEST_F(AssetGroupTest, ShortNames) {
  // The name comes from the last part of the path and ends at its first dot, so "card.big.png"
  // gives "card". Both kinds of slash divide parts, which makes "a/b\\c.png" give "c", and "%20"
  // is decoded to a space.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"particle/ghostfire.png", "ghostfire"},
      {"B_others.xml", "B_others"},
      {"otherSound/guide/guide1.mp3", "guide1"},
      {"my%20picture.png", "my picture"},
      {"card.big.png", "card"},
      {"dir\\sub\\file-name_1.json", "file-name_1"},
      {"a/b\\c.png", "c"},
      {"plain", "plain"},
      // After the last slash nothing is a name character: the match starts earlier.
      {"dir/.png", "dir"},
      // The expression is not anchored: the first run of name characters anywhere.
      {".png", "png"},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetGroupManager::getName(c.path), c.name) << c.path;
  // None of these holds a single name character, so there is no run to match anywhere.
  for (const char* bad : {"", "...", "/./", "%%"}) {
    try {
      AssetGroupManager::getName(bad);
      ADD_FAILURE() << bad;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.name(), "ArgumentError");
      EXPECT_EQ(e.message(), std::string("Could not extract name from String '") + bad + "'");
    }
  }
  // The files of the call before the bad one are already pending; values that are not texts are skipped.
  EXPECT_THROW(m->enqueueInGroup("g", {rt::Value("a.json"), rt::Value(3), rt::Value("../.."), rt::Value("b.json")}),
               rt::Error);
  // "../.." is made of dots and a slash, so it has no name and the call throws there, while the
  // number 3 before it was passed over silently.
  EXPECT_TRUE(logged("Enqueuing group:g name:a"));
  EXPECT_FALSE(logged("Enqueuing group:g name:b"));
}

TEST_F(AssetGroupTest, ProgressFromZeroToOneAndWhatEachKindMakes) {
  sample("B_others.xml");
  // Copied but never enqueued: loading the atlas description brings in the picture beside it.
  sample("B_others.png");
  sample("starttips.json");
  sample("sfx_op.mp3");
  sample("particle/ghostfire.png");
  sample("particle/ghostfire.pex");
  write("notes.txt", "hello");
  // One file with two entries, each of which is to become an object under its own name.
  write("unit.anims", R"([{"name": "walk", "frames": 4}, {"name": "run"}])");
  m->enqueueInGroup("wakeUp", {rt::Value("particle/ghostfire.pex"), rt::Value("particle/ghostfire.png"),
                               rt::Value("sfx_op.mp3")});
  m->enqueueInGroup("misc", {rt::Value("B_others.xml"), rt::Value("starttips.json"), rt::Value("notes.txt"),
                             rt::Value("unit.anims")});
  std::vector<double> progress;
  m->loadQueue([&](double p) { progress.push_back(p); });
  ASSERT_EQ(progress, std::vector<double>{0});  // at once
  EXPECT_EQ(m->state(), AssetGroupManager::STATE_BUSY);
  settle();
  // Seven files make eight reports: the 0 sent from inside loadQueue and one per file. The ignored
  // notes.txt counts as well, otherwise the progress would never reach 1.
  ASSERT_EQ(progress.size(), 8u);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
  EXPECT_EQ(progress.back(), 1);
  EXPECT_EQ(m->state(), AssetGroupManager::STATE_FREE);

  auto atlas = assets->getTextureAtlas("B_others");
  ASSERT_TRUE(atlas);
  EXPECT_TRUE(atlas->getTexture("huoqiu0001"));
  EXPECT_EQ(assets->getTextures("huoqiu").size(), 5u);  // "huoqiu_big" too
  EXPECT_TRUE(assets->getTexture("ghostfire"));  // the picture and the particle description side by side
  ASSERT_TRUE(assets->getXml("ghostfire"));
  EXPECT_TRUE(assets->getXml("ghostfire")->child("particleEmitterConfig"));
  EXPECT_TRUE(assets->getSound("sfx_op"));
  // The sample may be a list or an object; a failed load would leave undefined, which is neither.
  EXPECT_TRUE(assets->getObject("starttips").isArray() || assets->getObject("starttips").isObject());
  EXPECT_TRUE(logged("ignore res:notes.txt"));
  EXPECT_TRUE(logged("addObject:starttips.json type:json"));
  EXPECT_TRUE(logged("addObject:walk type:anims"));
  ASSERT_TRUE(m->loadedAsset("unit.anims"));
  // The record lists the object names a file produced, here taken from its entries and not from
  // "unit".
  EXPECT_EQ(m->loadedAsset("unit.anims")->relationObjectName, (std::vector<std::string>{"walk", "run"}));
  EXPECT_EQ(m->loadedAsset("B_others.xml")->relationObjectName, std::vector<std::string>{"B_others"});
  // The file enqueued last is loaded first.
  auto all = messages();
  // The index of a whole log line. A missing line yields the end index, so it cannot pass as the
  // earlier one.
  auto at = [&](const std::string& line) { return std::find(all.begin(), all.end(), line) - all.begin(); };
  EXPECT_LT(at("addObject:walk type:anims"), at("addObject:starttips.json type:json"));
  EXPECT_LT(at("addObject:starttips.json type:json"), at("addObject:sfx_op.mp3 type:mp3"));
  // Every line of a load of each kind has its values in place: none is left with a "{0}" or "{1}".
  for (const auto& line : all)
    for (const char* mark : {"{0}", "{1}"}) EXPECT_EQ(line.find(mark), std::string::npos) << line;

  m->disposeAssetsByGroup("misc");
  EXPECT_FALSE(assets->getTextureAtlas("B_others"));
  // The test still holds the atlas, so the object outlives the disposal and its texture can be
  // asked.
  EXPECT_TRUE(atlas->texture()->disposed());
  EXPECT_TRUE(assets->getObject("starttips").isArray() || assets->getObject("starttips").isObject());
  EXPECT_TRUE(logged("add to dispose queue B_others.xml"));
  EXPECT_TRUE(logged("dispose resource:B_others.xml"));
  m->disposeAssetsByGroup("wakeUp");
  EXPECT_FALSE(assets->getTexture("ghostfire"));
  EXPECT_FALSE(assets->getSound("sfx_op"));
  EXPECT_TRUE(assets->getXml("ghostfire"));  // XML documents and objects stay
  // The record goes with its last owner even though the XML document made from the file stays.
  EXPECT_FALSE(m->loadedAsset("particle/ghostfire.pex"));
}

TEST_F(AssetGroupTest, EmptyQueueAnswersOneAtOnce) {
  // Starts at a value that is never reported, so a callback that did not run would show.
  double got = -1;
  m->loadQueue([&](double p) { got = p; });
  EXPECT_EQ(got, 1);
  EXPECT_EQ(m->state(), AssetGroupManager::STATE_FREE);
}

TEST_F(AssetGroupTest, ASharedPathIsReadOnceAndReleasedWithItsLastOwner) {
  sample("B_others.png");
  // The same path three times in all: one read, and two requests answered from what is loaded.
  m->enqueueInGroup("a", {rt::Value("B_others.png"), rt::Value("B_others.png")});
  m->enqueueInGroup("b", {rt::Value("B_others.png")});
  m->loadQueue(nullptr);
  settle();
  auto texture = assets->getTexture("B_others");
  ASSERT_TRUE(texture);
  EXPECT_EQ(count("loadQueue Exists group:"), 2u);
  // The last entry is taken first, which puts "b" ahead of "a". The double request by "a" leaves
  // one entry, so one disposal is enough to release it.
  EXPECT_EQ(owners("B_others.png"), (std::vector<std::string>{"b", "a"}));
  // Removed from the bundle: a further group still gets it, without a read.
  fs::remove(root / "bundle/asset/media/B_others.png");
  m->enqueueInGroup("c", {rt::Value("B_others.png")});
  m->loadQueue(nullptr);
  settle();
  EXPECT_EQ(count("no such asset"), 0u);
  m->disposeAssetsByGroup("a");
  m->disposeAssetsByGroup("b");
  // A group nobody enqueued is accepted and changes nothing.
  m->disposeAssetsByGroup("nobody");
  // The same object as before, not a second load: "c" still owns it after "a" and "b" are gone.
  EXPECT_EQ(assets->getTexture("B_others"), texture);
  EXPECT_FALSE(texture->disposed());
  m->disposeAssetsByGroup("c");
  EXPECT_FALSE(assets->getTexture("B_others"));
  EXPECT_TRUE(texture->disposed());
  EXPECT_FALSE(m->loadedAsset("B_others.png"));
}

TEST_F(AssetGroupTest, BatchesWaitAndRunLastClosedFirst) {
  for (const char* f : {"one.json", "two.json", "three.json", "four.json", "five.json"}) write(f, "{}");
  std::vector<std::string> events;
  // std::to_string(0.0) is "0.000000", cut to "0.0". The tag is copied because the returned
  // callback outlives this call; the events stay a reference to the shared list.
  auto recorder = [&](const std::string& tag) { return [&events, tag](double p) { events.push_back(tag + ":" + std::to_string(p).substr(0, 3)); }; };
  m->enqueueInGroup("g0", {rt::Value("one.json")});
  // Nothing is running yet, so this one starts at once and keeps the manager busy while the loop
  // below closes three batches.
  m->loadQueue(recorder("q0"));
  for (const char* f : {"two", "three", "four"}) {
    m->enqueueInGroup(std::string("g_") + f, {rt::Value(std::string(f) + ".json")});
    m->loadQueue(recorder(f));
  }
  // Inside the last batch's final report: enqueued and started, it waits and runs next, from 0.
  settle();
  // The running queue ends first, then the waiting batches go from the newest to the oldest. With
  // one file each they report 0 and 1, and their reports do not mix.
  EXPECT_EQ(events, (std::vector<std::string>{"q0:0.0", "q0:1.0", "four:0.0", "four:1.0", "three:0.0",
                                               "three:1.0", "two:0.0", "two:1.0"}));
  events.clear();
  // The file is already loaded for this group, yet the queue still reports 0 and then 1.
  m->enqueueInGroup("g0", {rt::Value("one.json")});
  bool chained = false;
  m->loadQueue([&](double p) {
    events.push_back("outer:" + std::to_string(p).substr(0, 3));
    // The flag keeps the callback from starting another batch if 1 were reported again.
    if (p == 1 && !chained) {
      chained = true;
      m->enqueueInGroup("g5", {rt::Value("five.json")});
      m->loadQueue(recorder("inner"));
      EXPECT_EQ(events.back(), "outer:1.0");  // nothing of it ran yet
    }
  });
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"outer:0.0", "outer:1.0", "inner:0.0", "inner:1.0"}));
  EXPECT_EQ(owners("five.json"), std::vector<std::string>{"g5"});
}

TEST_F(AssetGroupTest, MissingAndBrokenFilesAreLoggedAndCountedDone) {
  write("broken.json", "{not json");
  write("broken.pex", "<a><b></a>");
  std::string deep;
  // Well-formed XML, but 100 levels deep, which is past the limit of 64.
  for (int i = 0; i < 100; ++i) deep = "<n>" + deep + "</n>";
  write("deep.pex", deep);
  write("doctype.pex", "<!DOCTYPE x [<!ENTITY e \"boom\">]><x>&e;</x>");
  // This one parses; it is refused because its root is not a texture atlas.
  write("notes.xml", "<plist/>");
  write("bad.png", "not a picture");
  write("bad.mp3", "not a sound");
  write("good.json", R"({"ok": true})");
  std::vector<double> progress;
  // good.json stands last and is therefore read first. The broken files come after it, so the end
  // of the queue depends on each of them being counted as done.
  m->enqueueInGroup("g", {rt::Value("missing.png"), rt::Value("broken.json"), rt::Value("missing.xml"),
                          rt::Value("broken.pex"), rt::Value("deep.pex"), rt::Value("doctype.pex"),
                          rt::Value("notes.xml"), rt::Value("bad.png"), rt::Value("bad.mp3"),
                          rt::Value("../outside.json"), rt::Value("good.json")});
  m->loadQueue([&](double p) { progress.push_back(p); });
  settle();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1);
  // Eleven paths and the opening 0: a failed file moves the progress on exactly as a loaded one
  // does.
  EXPECT_EQ(progress.size(), 12u);
  EXPECT_EQ(m->state(), AssetGroupManager::STATE_FREE);
  EXPECT_TRUE(logged("no such asset: media/missing.png"));
  EXPECT_TRUE(logged("no such asset: media/missing.xml"));
  EXPECT_EQ(count("media/broken.json is not JSON"), 1u);
  EXPECT_EQ(count("media/broken.pex is not an XML document we read"), 1u);
  EXPECT_EQ(count("media/deep.pex is not an XML document we read: it nests deeper than 64"), 1u);
  EXPECT_EQ(count("media/doctype.pex is not an XML document we read: it has a document type declaration"), 1u);
  EXPECT_EQ(count("media/notes.xml is not a texture atlas"), 1u);
  EXPECT_EQ(count("media/bad.png is not a picture we read"), 1u);
  EXPECT_EQ(count("media/bad.mp3 is not a sound"), 1u);
  // "../outside.json" has a usable name, "outside", so enqueueing accepts it; it is turned down
  // later, when its path is to be read.
  EXPECT_EQ(count("refused the content key"), 1u);
  EXPECT_FALSE(assets->getXml("doctype"));
  EXPECT_EQ(assets->getObject("good")["ok"], rt::Value(true));
  EXPECT_TRUE(uncaught.empty());
  // Nothing stalled: the next queue runs.
  double next = -1;
  m->loadQueue([&](double p) { next = p; });
  EXPECT_EQ(next, 1);
}

TEST_F(AssetGroupTest, ALoadQueueWithoutABatchWhileBusyIsAnsweredAfterTheRunningQueue) {
  write("one.json", "{}");
  std::vector<std::string> events;
  m->enqueueInGroup("g", {rt::Value("one.json")});
  m->loadQueue([&](double p) { events.push_back("queue " + std::to_string(int(p))); });
  // Nothing was enqueued since the last call, so there is no batch to set aside. With the manager
  // free this would be answered with 1 at once; here the answer has to wait.
  m->loadQueue([&](double p) { events.push_back("late " + std::to_string(int(p))); });
  EXPECT_TRUE(logged("等在资源不存在"));
  EXPECT_EQ(events, std::vector<std::string>{"queue 0"});
  settle();
  // The late caller gets the final 1 alone, without an opening 0.
  EXPECT_EQ(events, (std::vector<std::string>{"queue 0", "queue 1", "late 1"}));
}

TEST_F(AssetGroupTest, AtfFilesComeFromThePlatformFolder) {
  sample("atfiOs/common_bg.atf");
  sample("atfAndroid/common_bg.atf");
  // An .atf path is moved into the folder of the platform, while a .png path is left as it is.
  EXPECT_EQ(CAssetsCache::mapPath("common_bg.atf"), "atfiOs/common_bg.atf");
  EXPECT_EQ(CAssetsCache::mapPath("x/common_bg.png"), "x/common_bg.png");
  // Callers use the plain name; the platform folder is added on the way to the file.
  m->enqueueInGroup("BattleMC_battleMovie", {rt::Value("common_bg.atf")});
  m->loadQueue(nullptr);
  settle();
  auto texture = assets->getTexture("common_bg");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 960);  // the sample background fills the stage
  // A group's texture is the group's: clearing the textures loaded at run time leaves it.
  assets->clearRuntimeLoadTexture();
  EXPECT_EQ(assets->getTexture("common_bg"), texture);
  EXPECT_FALSE(texture->disposed());
  m->disposeAssetsByGroup("BattleMC_battleMovie");
  EXPECT_FALSE(assets->getTexture("common_bg"));

  // The platform is looked up again for a later path, so the change takes effect without a new
  // manager.
  rt::Settings::o().set("platform", "Windows");
  EXPECT_EQ(CAssetsCache::mapPath("common_bg.atf"), "atfWindows/common_bg.atf");
  m->enqueueInGroup("g", {rt::Value("common_bg.atf")});
  m->loadQueue(nullptr);
  settle();
  // No Windows sample was copied, and the log shows the mapped path, not the one the caller gave.
  EXPECT_TRUE(logged("no such asset: media/atfWindows/common_bg.atf"));
}

TEST_F(AssetGroupTest, JsonIsReadAgainAfterItsGroupWentAndStorageComesFirst) {
  write("table.json", R"({"v": 1})");
  m->enqueueInGroup("t", {rt::Value("table.json")});
  m->loadQueue(nullptr);
  settle();
  EXPECT_EQ(assets->getObject("table")["v"], rt::Value(1));
  m->disposeAssetsByGroup("t");
  // Disposal removes the group's record but leaves the parsed object in place.
  EXPECT_EQ(assets->getObject("table")["v"], rt::Value(1));
  // A storage copy (a content update) is read in place of the bundle's.
  fs::create_directories(root / "storage/asset/media");
  std::ofstream(root / "storage/asset/media/table.json") << R"({"v": 2})";
  // With the record gone the path counts as not loaded and is read afresh. Otherwise the old
  // object with 1 would remain.
  m->enqueueInGroup("t", {rt::Value("table.json")});
  m->loadQueue(nullptr);
  settle();
  EXPECT_EQ(assets->getObject("table")["v"], rt::Value(2));
}

TEST_F(AssetGroupTest, TheEngineHandsOverItsAssetManager) {
  EXPECT_EQ(m->defaultStarlingAsset(), CEngine::sharedEngine()->starlingAssetManager());
  auto other = std::make_shared<gpu::AssetManager>();
  // From here on loaded files go to this manager.
  m->defaultStarlingAsset(other);
  EXPECT_EQ(m->defaultStarlingAsset(), other);
  write("t.json", "[1]");
  m->enqueueInGroup("t", {rt::Value("t.json")});
  m->loadQueue(nullptr);
  settle();
  EXPECT_TRUE(other->getObject("t").isArray());
  // The engine's own manager must not receive a copy.
  EXPECT_TRUE(CEngine::assetManager()->getObject("t").isUndefined());
}

TEST_F(AssetGroupTest, FaultsInsideAQueueDoNotStopIt) {
  sample("B_others.png");
  write("one.json", "{}");
  write("two.json", "{}");
  // A group disposed while its file is still loading: the file arrives unowned, the queue ends.
  m->enqueueInGroup("gone", {rt::Value("B_others.png")});
  std::vector<double> progress;
  // The first report comes from inside loadQueue, so this throw would reach the test if the
  // manager did not catch it.
  m->loadQueue([&](double p) {
    progress.push_back(p);
    if (p == 0) throw rt::Error("a caller's fault");  // reported, the queue goes on
  });
  // The file is on its way at this point: loadQueue has started it and no turn has passed.
  m->disposeAssetsByGroup("gone");
  EXPECT_FALSE(m->loadedAsset("B_others.png"));
  // A batch holding a path without a name: reported at its replay, its other files still load.
  m->enqueueInGroup("batch", {rt::Value("one.json"), rt::Value("..."), rt::Value("two.json")});
  double batch = -1;
  // The manager is busy, so the batch is stored unread. That is why the path "..." does not throw
  // from enqueueInGroup here, as it would with the manager free.
  m->loadQueue([&](double p) { batch = p; });
  settle();
  EXPECT_EQ(progress.back(), 1);
  EXPECT_EQ(batch, 1);
  EXPECT_TRUE(m->loadedAsset("one.json"));
  EXPECT_FALSE(m->loadedAsset("two.json"));  // after the bad path in the same call: never pending
  // The two faults arrive in the order they happen: the callback's during loadQueue, the bad
  // path's when the batch is replayed.
  ASSERT_EQ(uncaught.size(), 2u);
  EXPECT_EQ(uncaught[0], "a caller's fault");
  EXPECT_EQ(uncaught[1], "Could not extract name from String '...'");
  // Enqueued again, the picture that arrived unowned is taken up without a read.
  fs::remove(root / "bundle/asset/media/B_others.png");
  m->enqueueInGroup("again", {rt::Value("B_others.png")});
  m->loadQueue(nullptr);
  settle();
  ASSERT_TRUE(m->loadedAsset("B_others.png"));
  // The new record must name the texture again, since disposing the group releases what the record
  // lists.
  EXPECT_EQ(m->loadedAsset("B_others.png")->relationObjectName, std::vector<std::string>{"B_others"});
  m->disposeAssetsByGroup("again");
  EXPECT_FALSE(assets->getTexture("B_others"));
}

TEST_F(AssetGroupTest, SoundEffectsLoadThroughAGroupOfTheirOwn) {
  sample("s_click.mp3");
  // Connects the sound manager to the asset groups; without it the loader below would have no
  // group to load through.
  AssetGroupManager::installSoundGroups();
  auto loader = CSoundManager::getInstance()->LoadAndPlaySoundByName("", "s_click");
  EXPECT_EQ(loader->groupName, "s_click_0");
  // Ownership is on record before the file has arrived.
  EXPECT_EQ(owners("s_click.mp3"), std::vector<std::string>{"s_click_0"});
  settle();
  EXPECT_TRUE(loader->hasLoaded);
  EXPECT_TRUE(assets->getSound("s_click"));
  // The loader is the single owner of its group, so disposing it releases the sound and the
  // record.
  loader->dispose();
  EXPECT_FALSE(assets->getSound("s_click"));
  EXPECT_FALSE(m->loadedAsset("s_click.mp3"));
  // The sound manager is shared by the whole process, so the connection is taken out again for
  // later tests.
  CSoundManager::installGroups({});
}

}  // namespace
