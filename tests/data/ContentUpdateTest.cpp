// The content update over real sockets against the local test server's resource server: a bundle and a
// resource folder made per test, storage fresh per test, the version check played by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CHttpRemoteCall.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "kernel/FPathUtils.h"
#include "rt/File.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/Md5.h"
#include "support/ManualLoop.h"
#include "support/RealLoop.h"

namespace {

namespace fs = std::filesystem;

// Replaces whatever the path held, creating missing parent folders. Binary mode keeps the bytes
// exactly as given, which matters because digests are computed from the same text. The temporary
// stream closes at the end of the statement, so the file is complete on return.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so callers that must tell a missing file
// from an empty one check for existence first, as storageManifest does.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Folders of one test: the bundle, storage, the published resources and a folder outside them all.
struct Folders {
  fs::path root, bundle, storage, res, outside;
  Folders() {
    // The process id and the test name together keep test programs running side by side, and tests
    // within one program, out of each other's folders.
    root = fs::temp_directory_path() / ("kestrove_update_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended without its destructor may have left a folder of
    // this name behind.
    fs::remove_all(root);
    bundle = root / "bundle";
    storage = root / "storage";
    res = root / "res";
    outside = root / "outside";
    // The bundle folder is not made here; it appears with the first file written into it, and
    // published() makes the resource folder.
    fs::create_directories(outside);
    fs::create_directories(storage);
  }
  ~Folders() { fs::remove_all(root); }
  // The bundle's files and its manifest "asset/md5.json".
  void bundleFiles(const std::map<std::string, std::string>& files) const {
    // Digests are taken from the same text that is written, so the manifest agrees with the files.
    // An empty map still writes a manifest, the empty object.
    rt::Value manifest = rt::Value::object();
    for (const auto& [key, text] : files) {
      writeFile(bundle / "asset" / key, text);
      manifest.set(key, rt::Value::object({{"md5", rt::md5Hex(text)}}));
    }
    writeFile(bundle / "asset" / "md5.json", rt::JSON::stringify(manifest));
  }
  void published(const std::map<std::string, std::string>& files) const {
    // Each call replaces the whole published set, so a file left out of the new map is gone from
    // the folder. No manifest is written here; the tests see it only as a request to the server.
    fs::remove_all(res);
    fs::create_directories(res);
    for (const auto& [key, text] : files) writeFile(res / key, text);
  }
};

class ContentUpdateTest : public RealLoopTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    RealLoopTest::SetUp();
    start();
  }
  void TearDown() override {
    // Open loaders are closed before the base class takes the run down, the same order restart()
    // keeps before it resets the runtime.
    rt::URLLoader::closeAll();
    RealLoopTest::TearDown();
  }
  // Shared by SetUp and restart(), so everything a new runtime needs is set here again: the
  // folders first, then the log sink, then the engine. The collected lines are not cleared, so
  // after a restart loggedPart() also finds lines of the earlier run.
  void start() {
    rt::Settings::o().set("bundle", dirs.bundle.string());
    rt::Settings::o().set("storage", dirs.storage.string());
    // Far below the 20000 that update() waits, so a stalled transfer fails by itself before the
    // test gives up on it.
    rt::Settings::o().set("update.stallTimeoutMs", "1500");
    CToolLog::setSink([this](const std::string& line) { lines.push_back(line); });
    CToolLog::o()->loglevel(0);
    CEngine::sharedEngine();
    CEngine::enterDataModule("CDataPublicConfig");
  }
  // Ends the run (the store flushed) and starts another on the same folders.
  void restart() {
    // The flush has to come before the runtime is reset, since values such as MD5_LOCAL must reach
    // storage for the next run to find them. The folders belong to the fixture and are left alone.
    rt::URLLoader::closeAll();
    CToolDataStore::o()->flushData();
    runtime.reset();
    RealLoopTest::SetUp();
    start();
  }
  void publish(const std::string& version, const rt::Value& flags, const std::string& scenario = "",
               bool https = false) {
    // The server must know folder, flags, version and scenario before the check below is sent,
    // because the reply's data becomes CDataPublicConfig and the later update works from it.
    server.resources(rt::Value::object(
        {{"folder", dirs.res.string()}, {"flags", flags}, {"version", version}, {"scenario", scenario}}));
    // The version check, as the loading module makes it.
    bool answered = false;
    std::string url = https ? server.httpsUrl("/mobile/version/check") : server.url("/mobile/version/check");
    if (https) rt::Settings::o().set("http.caFile", TestServer::caFile());
    CHttpRemoteCall::request(url, rt::Value::object(), CHttpRemoteCall::Callback([&](const rt::Value& reply) {
                               CEngine::setData("CDataPublicConfig", reply["data"]);
                               answered = true;
                             }));
    // The callback writes to a local by reference, so the helper stays here until the reply is in.
    // A failed ASSERT leaves only this helper; the test body goes on.
    ASSERT_TRUE(wait([&] { return answered; }));
    ASSERT_EQ(CPublicConfig::o()->MD5_REMOTE(), rt::Value(version));
  }
  // The start-up update; answers the progress reports.
  std::vector<double> update() {
    std::vector<double> progress;
    bool complete = false;
    // The bundle and storage tables are loaded before the remote one because the selection
    // compares against both. The download starts inside the remote callback, which runs on a
    // failed manifest too, so completion is still reported. One selected file gives progress {1};
    // an empty selection gives {}.
    auto* u = CUpdateManager::o();
    u->loadAppCheckFile();
    u->loadStorageCheckFile();
    u->loadRemoteCheckFile([&] {
      u->loadDiffectFiles([&](double r) { progress.push_back(r); }, [&] { complete = true; });
    });
    EXPECT_TRUE(wait([&] { return complete; }, 20000));
    return progress;
  }
  // The bytes of loadFileBytes as text, "<null>" for null.
  std::string read(const std::string& key, bool onlyFromLocal = false) {
    std::string out;
    int calls = 0;
    CUpdateManager::o()->loadFileBytes(
        key,
        [&](const std::shared_ptr<rt::ByteArray>& b) {
          ++calls;
          out = b ? b->toString() : "<null>";
        },
        onlyFromLocal);
    EXPECT_TRUE(wait([&] { return calls > 0; }));
    // Keeps the loop running a little after the first answer, so that a second call of the
    // callback would be counted by the check below.
    rt::Loop::main().runUntil([] { return false; }, 30);
    EXPECT_EQ(calls, 1) << key;
    return out;
  }
  // The resource server's file requests (not the manifest), by path.
  std::vector<std::string> fileRequests() {
    // Counts are cumulative until server.reset(), which is why the tests reset the server before a
    // restart when they want the requests of the second run alone.
    std::vector<std::string> out;
    rt::Value all = server.received();
    for (const auto& r : all.items()) {
      std::string path = r["path"].asString();
      if (path.starts_with("/res/asset/") && path.find("md5_new.json") == std::string::npos) out.push_back(path);
    }
    return out;
  }
  int manifestRequests() {
    int n = 0;
    rt::Value all = server.received();
    for (const auto& r : all.items())
      if (r["path"].asString().find("md5_new.json") != std::string::npos) ++n;
    return n;
  }
  bool loggedPart(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // A missing manifest reads as an empty object, so tests can ask for size() or empty() whether or
  // not anything was ever recorded.
  rt::Value storageManifest() const {
    fs::path p = dirs.storage / "asset" / "md5.json";
    return fs::exists(p) ? rt::JSON::parse(readFile(p)) : rt::Value::object();
  }

  Folders dirs;
  std::vector<std::string> lines;
};

// The three files separate the reasons for a download: a.txt is flagged and changed, so it is
// fetched; b.txt is changed but not flagged, so it waits for its first read; c.txt is flagged, but
// its bundle digest already matches.
TEST_F(ContentUpdateTest, AFreshInstallFetchesFlaggedFilesAndReadsTheRestFromTheBundle) {
  dirs.bundleFiles({{"a.txt", "old a"}, {"b.txt", "old b"}, {"c.txt", "same c"}});
  dirs.published({{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "same c"}});
  publish("v1", rt::JSON::parse(R"({"a.txt": {"update": 1}, "c.txt": {"update": true}})"));
  EXPECT_EQ(update(), std::vector<double>{1});
  // A file is requested under its key followed by a dot and the digest the manifest gives for it,
  // so the exact path also proves which content was asked for.
  EXPECT_EQ(fileRequests(), std::vector<std::string>{"/res/asset/a.txt." + rt::md5Hex("new a")});
  EXPECT_EQ(readFile(dirs.storage / "asset" / "a.txt"), "new a");
  EXPECT_EQ(rt::JSON::stringify(storageManifest()), R"({"a.txt":{"md5":")" + rt::md5Hex("new a") + "\"}}");
  EXPECT_TRUE(loggedPart("writen app-storage:/asset/a.txt"));
  EXPECT_EQ(CPublicConfig::o()->MD5_LOCAL(), rt::Value("v1"));

  EXPECT_EQ(read("a.txt"), "new a");  // from storage
  EXPECT_EQ(read("c.txt"), "same c");  // from the bundle
  EXPECT_EQ(fileRequests().size(), 1u);
  EXPECT_EQ(read("b.txt", true), "<null>");  // stale, and only local copies asked for
  EXPECT_EQ(read("b.txt"), "new b");        // downloaded on first use
  EXPECT_EQ(fileRequests().size(), 2u);
  EXPECT_EQ(read("b.txt"), "new b");  // then from storage
  EXPECT_EQ(fileRequests().size(), 2u);

  // A restart with the same announced version asks for nothing.
  server.reset();
  restart();
  publish("v1", rt::JSON::parse(R"({"a.txt": {"update": 1}})"));
  // The stored MD5_LOCAL equals the announced v1, so the manifest is not requested again, and
  // a.txt in storage already has the right digest, so nothing is selected.
  EXPECT_EQ(update(), std::vector<double>{});
  EXPECT_EQ(manifestRequests(), 0);
  EXPECT_EQ(read("a.txt"), "new a");
  EXPECT_TRUE(fileRequests().empty());
}

// One of the two transfers is cut. A failed file still counts towards progress, giving two reports
// ending in 1, but it is neither kept nor recorded, and that is what makes the next run select it
// again.
TEST_F(ContentUpdateTest, ADroppedDownloadStillEndsTheProgressAndTheNextRunFetchesOnlyIt) {
  dirs.bundleFiles({{"a.txt", "old a"}, {"b.txt", "old b"}});
  dirs.published({{"a.txt", "new a, long enough to be cut in half"}, {"b.txt", "new b, long enough too"}});
  publish("v2", rt::JSON::parse(R"({"a.txt": {"update": 1}, "b.txt": {"update": 1}})"), "drop");
  std::vector<double> progress = update();
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress.back(), 1);
  rt::Value recorded = storageManifest();
  ASSERT_EQ(recorded.size(), 1u);  // the finished one
  // Which of the two files is lost is not fixed, so it is worked out from the manifest. This
  // relies on exactly one entry being there, hence the ASSERT above.
  std::string missing = recorded.has("a.txt") ? "b.txt" : "a.txt";
  EXPECT_FALSE(fs::exists(dirs.storage / "asset" / missing));
  for (const auto& entry : fs::directory_iterator(dirs.storage / "asset"))
    EXPECT_FALSE(rt::File::isTemporaryName(entry.path().filename().string())) << entry.path();

  server.reset();
  restart();
  publish("v2", rt::JSON::parse(R"({"a.txt": {"update": 1}, "b.txt": {"update": 1}})"));
  EXPECT_EQ(update(), std::vector<double>{1});
  ASSERT_EQ(fileRequests().size(), 1u);
  // rfind with position 0 tests for a prefix; the digest after the dot is left open.
  EXPECT_EQ(fileRequests()[0].rfind("/res/asset/" + missing + ".", 0), 0u);
  EXPECT_EQ(storageManifest().size(), 2u);
}

// Bytes whose digest differs from the manifest leave no file and no entry, though progress still
// reaches 1. With no matching local copy, the later read() has to download the file, and this time
// gets good bytes.
TEST_F(ContentUpdateTest, CorruptBytesAreNeverWrittenAndTheFileIsFetchedAgainOnFirstRead) {
  dirs.bundleFiles({{"a.txt", "old a"}});
  dirs.published({{"a.txt", "new a"}});
  publish("v3", rt::JSON::parse(R"({"a.txt": {"update": 1}})"), "corrupt");
  EXPECT_EQ(update(), std::vector<double>{1});
  EXPECT_FALSE(fs::exists(dirs.storage / "asset" / "a.txt"));
  EXPECT_TRUE(storageManifest().empty());
  EXPECT_TRUE(loggedPart("where the manifest gives " + rt::md5Hex("new a")));
  EXPECT_EQ(read("a.txt"), "new a");
  EXPECT_EQ(readFile(dirs.storage / "asset" / "a.txt"), "new a");
}

TEST_F(ContentUpdateTest, BytesThatNeverMatchAnswerNull) {
  dirs.bundleFiles({{"a.txt", "old a"}});
  dirs.published({{"a.txt", "new a"}});
  publish("v4", rt::JSON::parse("{}"), "wrong-md5");
  EXPECT_EQ(update(), std::vector<double>{});
  // The flags are empty, so the update fetched nothing and this read makes the attempt. The bundle
  // still holds "old a", but a stale copy is not used in place of a failed download.
  EXPECT_EQ(read("a.txt"), "<null>");
  EXPECT_FALSE(fs::exists(dirs.storage / "asset" / "a.txt"));
}

TEST_F(ContentUpdateTest, HostileKeysAndAPlantedLinkReachNothingOutsideStorage) {
  dirs.bundleFiles({});
  dirs.published({{"media/alljson.zip", "tables"}});
  fs::create_directories(dirs.storage / "asset");
  // With "media" pointing outside, writing media/alljson.zip by its plain path would land in the
  // outside folder. The key itself is valid, so this tests the write and not the key check.
  fs::create_directory_symlink(dirs.outside, dirs.storage / "asset" / "media");
  publish("v5", rt::JSON::parse("{}"), "hostile");
  EXPECT_EQ(update(), std::vector<double>{1});  // only the table archive was selected
  EXPECT_TRUE(fs::is_empty(dirs.outside));
  for (const char* key : {"../x", "/abs", "a/../../b"})
    EXPECT_TRUE(loggedPart(std::string("refused the content key \"") + key)) << key;
  for (const auto& path : fileRequests()) EXPECT_EQ(path.find("/res/asset/media/alljson.zip."), 0u) << path;
  EXPECT_TRUE(storageManifest().empty());
  EXPECT_EQ(read("../x"), "<null>");
  EXPECT_TRUE(fs::is_empty(dirs.outside));
}

TEST_F(ContentUpdateTest, AStalledServerFailsTheDownloadInsteadOfHoldingTheStart) {
  // Replaces the 1500 from start(), and the log line checked below quotes this value.
  rt::Settings::o().set("update.stallTimeoutMs", "300");
  dirs.bundleFiles({{"a.txt", "old a"}});
  dirs.published({{"a.txt", "new a, a few bytes then nothing"}});
  publish("v6", rt::JSON::parse(R"({"a.txt": {"update": 1}})"), "slow");
  EXPECT_EQ(update(), std::vector<double>{1});
  EXPECT_FALSE(fs::exists(dirs.storage / "asset" / "a.txt"));
  EXPECT_TRUE(loggedPart("no byte received for 300 ms"));
}

TEST_F(ContentUpdateTest, HttpsWorksWithTheTestAuthorityOnly) {
  dirs.bundleFiles({{"a.txt", "old a"}});
  dirs.published({{"a.txt", "new a"}});
  publish("v7", rt::JSON::parse(R"({"a.txt": {"update": 1}})"), "", true);
  // Files must really come over https here, or removing the authority file in the next step would
  // prove nothing.
  ASSERT_EQ(CPublicConfig::o()->RESOUNRCE_SERVER().asString().rfind("https://", 0), 0u);
  rt::Settings::o().unset("http.caFile");
  EXPECT_EQ(update(), std::vector<double>{});  // the manifest fails: nothing is known
  EXPECT_TRUE(CPublicConfig::o()->MD5_LOCAL().isNull());
  // MD5_LOCAL stayed null after the failure, so a second update in the same run asks for the
  // manifest again and goes through.
  rt::Settings::o().set("http.caFile", TestServer::caFile());
  EXPECT_EQ(update(), std::vector<double>{1});
  EXPECT_EQ(readFile(dirs.storage / "asset" / "a.txt"), "new a");
  EXPECT_EQ(CPublicConfig::o()->MD5_LOCAL(), rt::Value("v7"));
}

TEST_F(ContentUpdateTest, AManifestThatDoesNotParseKeepsTheStoredCopyAndAsksAgainNextTime) {
  dirs.bundleFiles({{"a.txt", "old a"}});
  // The manifest's address carries the announced version, so this path has to match the "v8"
  // published below.
  server.script(rt::Value::object({{"path", "/res/asset/md5_new.json.v8.txt"}, {"body", "{not json"}}));
  dirs.published({{"a.txt", "new a"}});
  publish("v8", rt::JSON::parse(R"({"a.txt": {"update": 1}})"));
  EXPECT_EQ(update(), std::vector<double>{});
  EXPECT_TRUE(CPublicConfig::o()->MD5_LOCAL().isNull());
  EXPECT_FALSE(fs::exists(dirs.storage / "asset" / "md5_new.json"));
  // The body is valid JSON this time, so only the status can make the load fail.
  server.script(rt::Value::object({{"path", "/res/asset/md5_new.json.v8.txt"}, {"status", 500}, {"body", "{}"}}));
  EXPECT_EQ(update(), std::vector<double>{});  // a 500 is an I/O error too
  EXPECT_TRUE(CPublicConfig::o()->MD5_LOCAL().isNull());
}

// ---- the tables, without a server ------------------------------------------------------------------------

class UpdateTablesTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    rt::Settings::o().set("bundle", dirs.bundle.string());
    rt::Settings::o().set("storage", dirs.storage.string());
    // Fixes the platform, so that an entry marked "iOS" is eligible and one marked "Android" is
    // not.
    rt::Settings::o().set("platform", "iOS");
  }
  // Manifests as given; the remote one is the stored copy of the version fetched last.
  void manifests(const std::string& app, const std::string& storage, const std::string& remote) {
    writeFile(dirs.bundle / "asset" / "md5.json", app);
    writeFile(dirs.storage / "asset" / "md5.json", storage);
    writeFile(dirs.storage / "asset" / "md5_new.json", remote);
    // Equal versions make loadRemoteCheckFile take the stored md5_new.json instead of asking a
    // server. It then calls back before returning, which is why done is checked without running
    // the loop.
    CPublicConfig::o()->set("MD5_REMOTE", "v");
    CPublicConfig::o()->set("MD5_LOCAL", "v");
    auto* u = CUpdateManager::o();
    u->loadAppCheckFile();
    u->loadStorageCheckFile();
    bool done = false;
    u->loadRemoteCheckFile([&] { done = true; });
    EXPECT_TRUE(done);
  }
  Folders dirs;
};

// Entries named alljson.zip are selected without a flag, even with a suffix, while
// media/json/a.json is left out although flagged and changed. A match with either local digest is
// enough to skip a file: same-app equals the bundle's "1", same-storage equals storage's "2". The
// result keeps the manifest's order.
TEST_F(UpdateTablesTest, SelectionFollowsFlagsPlatformsAndBothLocalDigests) {
  manifests(R"({"same-app": {"md5": "1"}, "flag-0": {"md5": "x"}})", R"({"same-storage": {"md5": "2"}})",
            R"({"changed": {"md5": "9", "update": 1},
                "no-flag": {"md5": "9"},
                "flag-0": {"md5": "9", "update": 0},
                "flag-empty": {"md5": "9", "update": ""},
                "media/alljson.zip": {"md5": "9"},
                "x/alljson.zip.bak": {"md5": "9"},
                "media/json/a.json": {"md5": "9", "update": true},
                "same-app": {"md5": "1", "update": true},
                "same-storage": {"md5": "2", "update": true},
                "android-only": {"md5": "9", "update": true, "platform": "Android"},
                "ios-only": {"md5": "9", "update": true, "platform": "iOS"},
                "null-entry": null,
                "../escape": {"md5": "9", "update": true}})");
  EXPECT_EQ(rt::JSON::stringify(CUpdateManager::o()->selectDiffectFiles()),
            R"(["changed","media/alljson.zip","x/alljson.zip.bak","ios-only"])");
}

TEST_F(UpdateTablesTest, TheLocalPathFollowsTheRemoteDigest) {
  // Only paths are compared, so the contents need not match the made-up digests given in the
  // manifests.
  writeFile(dirs.bundle / "asset" / "both", "b");
  writeFile(dirs.storage / "asset" / "both", "s");
  writeFile(dirs.bundle / "asset" / "app-only", "b");
  writeFile(dirs.bundle / "assetNotPackage" / "loose", "b");
  writeFile(dirs.storage / "asset" / "unlisted", "s");
  manifests(R"({"both": {"md5": "A"}, "app-only": {"md5": "A"}})", R"({"both": {"md5": "S"}})",
            R"({"both": {"md5": "S"}, "app-only": {"md5": "A"}, "stale": {"md5": "Z"}})");
  struct Case {
    std::string key, path;
  } cases[] = {
      {"both", "app-storage:/asset/both"},   // remote = storage
      {"app-only", "app:/asset/app-only"},   // remote = bundle only
      {"stale", ""},                          // neither
      {"unlisted", "app-storage:/asset/unlisted"},  // absent from the remote manifest: storage first
      {"loose", "app:/assetNotPackage/loose"},       // then the bundle's second folder
      {"nowhere", ""},
      {"../both", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CUpdateManager::o()->getLocalPath(c.key), c.path) << c.key;
  // Remote = bundle even when storage holds another copy.
  manifests(R"({"both": {"md5": "A"}})", R"({"both": {"md5": "S"}})", R"({"both": {"md5": "A"}})");
  // The remote digest is now "A", which is the bundle's, so the copy in storage with digest "S" is
  // passed over.
  EXPECT_EQ(CUpdateManager::o()->getLocalPath("both"), "app:/asset/both");
}

TEST_F(UpdateTablesTest, KeysAndExtensions) {
  struct Case {
    const char* key;
    bool valid;
  } keys[] = {{"media/alljson.zip", true}, {"a", true},     {"", false},       {"/abs", false},
              {"a//b", false},             {"a/./b", false}, {"../x", false},  {"a/../../b", false},
              {"a\\b", false},             {"c:x", false},   {"a\tb", false},  {"a/", false}};
  for (const auto& k : keys) EXPECT_EQ(FPathUtils::isValidKey(k.key), k.valid) << k.key;
  // The explicit length keeps the NUL inside the string; built from the literal alone it would end
  // at "a", which is a valid key.
  EXPECT_EQ(FPathUtils::isValidKey(std::string("a\0b", 3)), false);
  struct Ext {
    const char* path;
    const char* ext;
  } exts[] = {{"a.b.c", "c"}, {"noext", ""}, {"", ""}};
  for (const auto& e : exts) EXPECT_EQ(FPathUtils::getPathExt(e.path), e.ext) << e.path;
  CPublicConfig::o()->set("RESOUNRCE_SERVER", "http://h/");
  // Slashes in the key stay as separators, while the space, "#" and "?" are escaped so that they
  // remain part of the path and do not start a fragment or query.
  EXPECT_EQ(FPathUtils::o()->getRemotePath("dir/a b#?.txt"), "http://h/asset/dir/a%20b%23%3F.txt");
}

TEST_F(UpdateTablesTest, AnEmptySelectionCompletesAtOnceAndAFileThatVanishedAnswersNullOnce) {
  manifests("{}", "{}", "{}");
  bool complete = false;
  int progress = 0;
  // Both checks follow without a turn of the loop, so completion must come from within this call,
  // with no progress report before it.
  CUpdateManager::o()->loadDiffectFiles([&](double) { ++progress; }, [&] { complete = true; });
  EXPECT_TRUE(complete);
  EXPECT_EQ(progress, 0);
  writeFile(dirs.storage / "asset" / "gone", "x");
  int calls = 0;
  bool isNull = false;
  CUpdateManager::o()->loadFileBytes("gone", [&](const std::shared_ptr<rt::ByteArray>& b) {
    ++calls;
    isNull = !b;
  });
  // The file is in no manifest, so it is found by its presence in storage. Removing it after the
  // request but before the loop advances makes the read itself fail, and that must answer null
  // exactly once.
  fs::remove(dirs.storage / "asset" / "gone");
  advance(10);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(isNull);
}

}  // namespace
