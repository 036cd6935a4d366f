/*
 * Checks how rt::File resolves, reads, writes and sweeps files, working on a real directory tree
 * rather than a mock. The fixture builds a fresh directory for the running test and points the
 * "bundle" and "storage" settings into it, so an app:/ or app-storage:/ URL and a path built from
 * root name the same file. Tests therefore act through rt::File and check through std::filesystem,
 * or plant files on disk and look at them through rt::File. The settings are shared by the
 * process, which is why the fixture sets them before the test body and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "rt/Error.h"
#include "rt/File.h"
#include "rt/System.h"
#include "support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep apart test processes that run at the same time.
    root = fs::temp_directory_path() / ("kestrove_file_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run with the same process id may have left its tree behind, and stale files would
    // upset the tests that count directory entries.
    fs::remove_all(root);
    fs::create_directories(root / "bundle" / "asset");
    std::ofstream(root / "bundle" / "asset" / "a.txt") << "bundle text";
    rt::Settings::o().set("bundle", (root / "bundle").string());
    // The storage folder is named but deliberately not created: a test below checks that rt::File
    // creates it.
    rt::Settings::o().set("storage", (root / "storage").string());
  }
  void TearDown() override {
    rt::Settings::o().clear();
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(FileTest, ResolvesUrlsWithinTheirRoot) {
  // The second URL loses "." and cancels "x" against "..", although no folder x exists, so the
  // normalising works on the text. The third climbs above its root and is invalid. In the last,
  // doubled slashes collapse to one.
  struct Case {
    const char* url;
    bool valid;
    const char* normalised;
  } cases[] = {
      {"app:/asset/a.txt", true, "app:/asset/a.txt"},
      {"app:/asset/./x/../a.txt", true, "app:/asset/a.txt"},
      {"app:/../etc/passwd", false, ""},
      {"app-storage:/data_k", true, "app-storage:/data_k"},
      {"app-storage://a//b", true, "app-storage:/a/b"},
  };
  for (const auto& c : cases) {
    rt::File f(c.url);
    EXPECT_EQ(f.valid(), c.valid) << c.url;
    // An invalid file's url() is left unchecked, so the empty string in its row is just a filler.
    if (c.valid) {
      EXPECT_EQ(f.url(), c.normalised);
    }
  }
  rt::File dir = rt::File::applicationDirectory().resolvePath("asset");
  EXPECT_EQ(dir.resolvePath("a.txt").readText(), "bundle text");
  EXPECT_EQ(dir.resolvePath("a.txt").name(), "a.txt");
  // From asset the first ".." reaches the bundle root and the second would leave it.
  EXPECT_FALSE(dir.resolvePath("../../x").valid());
  // Constructing a File from an escaping URL does not throw; the error comes when it is read.
  EXPECT_THROW(rt::File("app:/../x").readAll(), rt::Error);
}

TEST_F(FileTest, StorageIsCreatedOnFirstUseAndBundleIsReadOnly) {
  EXPECT_FALSE(fs::exists(root / "storage"));
  rt::File f = rt::File::applicationStorageDirectory().resolvePath("sub/data_x");
  // Nothing has been written yet, so obtaining the storage directory and resolving a path in it is
  // enough to create the root folder.
  EXPECT_TRUE(fs::is_directory(root / "storage"));
  EXPECT_FALSE(f.exists());
  // The test never makes the folder "sub", so rt::File has to create the parent by the time it
  // writes.
  f.write(std::string_view("12345"));
  EXPECT_TRUE(f.exists());
  EXPECT_EQ(f.size(), 5);
  EXPECT_EQ(f.readText(), "12345");
  f.write(std::string_view("9"));  // truncates
  EXPECT_EQ(f.readText(), "9");
  EXPECT_THROW(rt::File("app:/asset/a.txt").write(std::string_view("x")), rt::Error);
  // The refused write must throw before it truncates, or the bundled text would be gone here.
  EXPECT_EQ(rt::File("app:/asset/a.txt").readText(), "bundle text");
  EXPECT_THROW(rt::File("app-storage:/missing").readAll(), rt::Error);
}

TEST_F(FileTest, AtomicWriteKeepsTheOldFileWhenTheWriteFailsAndNamesTheReason) {
  rt::File f("app-storage:/data_k");
  // The second argument selects the atomic write, which fills a temporary file beside the target
  // before replacing it.
  f.write(std::string_view("old"), true);
  EXPECT_EQ(f.readText(), "old");
  std::string message;
  {
    // "new" has 3 bytes against a limit of 2, so the write fails with EFBIG. The block ends the
    // limit's lifetime before the checks that follow.
    FileSizeLimit limit(2);  // the temporary file cannot take the new bytes
    try {
      f.write(std::string_view("new"), true);
    } catch (const rt::Error& e) {
      message = e.message();
    }
  }
  // The message has to name the file by its URL and carry the errno value, so a log line is enough
  // to tell a full disk from a size limit.
  EXPECT_NE(message.find("app-storage:/data_k"), std::string::npos) << message;
  EXPECT_NE(message.find("errno " + std::to_string(EFBIG)), std::string::npos) << message;
  EXPECT_EQ(f.readText(), "old");
  // A single entry means that the half-written temporary file was removed along with the failure.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "storage"), fs::directory_iterator()), 1);
}

TEST_F(FileTest, AtomicWriteNeverFollowsAPlantedLink) {
  std::ofstream(root / "outside") << "keep";
  rt::File f("app-storage:/data_k");
  f.write(std::string_view("old"), true);
  // The link sits at a name easily guessed for a temporary file. A write that opened that name
  // would put "new" into the file outside.
  fs::create_symlink(root / "outside", f.nativePath() + ".tmp");
  f.write(std::string_view("new"), true);
  EXPECT_EQ(f.readText(), "new");
  std::ifstream in(root / "outside");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  // Nothing but the file and the planted link is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "storage"), fs::directory_iterator()), 2);
}

TEST_F(FileTest, StrayTemporaryFilesAreRemovedAndLinksAreNotFollowed) {
  // A stray is recognised by a leading dot and ".tmp-" followed by six letters or digits. Four
  // entries here match and can be reached: the ones for data_k, alljson.zip and c1.png, and the
  // link for data_j. The name ".data_k.tmp-abc" has a tail of three characters and stays.
  fs::create_directories(root / "storage" / "asset" / "media" / "card");
  fs::create_directories(root / "elsewhere");
  std::ofstream(root / "outside") << "keep";
  std::ofstream(root / "elsewhere" / ".b.png.tmp-q1W2e3") << "keep";
  for (const char* n : {".data_k.tmp-a1B2c3", "data_x.tmp", ".hidden", "data_y", ".data_k.tmp-abc"})
    std::ofstream(root / "storage" / n) << "x";
  // Sub-folders are swept too, and a link to a folder is not followed.
  std::ofstream(root / "storage" / "asset" / "media" / ".alljson.zip.tmp-Ab12Cd") << "x";
  std::ofstream(root / "storage" / "asset" / "media" / "card" / ".c1.png.tmp-zz99ZZ") << "x";
  fs::create_directory_symlink(root / "elsewhere", root / "storage" / "asset" / "linked");
  fs::create_symlink(root / "outside", root / "storage" / ".data_j.tmp-Zz9Yy8");
  EXPECT_EQ(rt::File::applicationStorageDirectory().removeTemporaryFiles(), 4u);
  EXPECT_FALSE(fs::exists(root / "storage" / ".data_k.tmp-a1B2c3"));
  EXPECT_FALSE(fs::exists(root / "storage" / "asset" / "media" / ".alljson.zip.tmp-Ab12Cd"));
  EXPECT_FALSE(fs::exists(root / "storage" / "asset" / "media" / "card" / ".c1.png.tmp-zz99ZZ"));
  // This name matches the pattern too, but it can be reached from storage only through the link
  // "linked", so it shows that the sweep stays out of linked folders.
  EXPECT_TRUE(fs::exists(root / "elsewhere" / ".b.png.tmp-q1W2e3"));
  // is_symlink looks at the entry itself, where exists would look through it at the target. The
  // link goes, and its target "outside" stays.
  EXPECT_FALSE(fs::is_symlink(root / "storage" / ".data_j.tmp-Zz9Yy8"));
  EXPECT_TRUE(fs::exists(root / "outside"));
  for (const char* n : {"data_x.tmp", ".hidden", "data_y", ".data_k.tmp-abc"})
    EXPECT_TRUE(fs::exists(root / "storage" / n)) << n;
}

TEST_F(FileTest, ReadsOnlyRegularFilesWithinTheLimit) {
  fs::create_directories(root / "storage" / "folder");
  std::ofstream(root / "storage" / "ten") << "0123456789";
  std::ofstream(root / "storage" / "eleven") << "0123456789A";
  // Opening a fifo for reading normally blocks until a writer comes, and this one gets no writer,
  // so a careless open would hang the test.
  ASSERT_EQ(::mkfifo((root / "storage" / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string url;
    const char* error;  // empty: read
  } cases[] = {
      {"app-storage:/ten", ""},
      {"app-storage:/eleven", "larger than the limit of 10 bytes"},
      {"app-storage:/fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"app-storage:/folder", "not a regular file"},
      {"app-storage:/missing", "errno"},
  };
  // The limit is inclusive: with 10 allowed, the 10-byte file is read and the 11-byte one is
  // refused. /dev/zero has no end, so the kind of file has to be judged as well as the size.
  for (const auto& c : cases) {
    std::string message;
    try {
      EXPECT_EQ(rt::File(c.url).readAll(10).length(), 10u) << c.url;
    } catch (const rt::Error& e) {
      message = e.message();
    }
    if (*c.error) {
      EXPECT_NE(message.find(c.error), std::string::npos) << c.url << ": " << message;
    } else {
      EXPECT_EQ(message, "") << c.url;
    }
  }
}

TEST_F(FileTest, AStoragePathWhoseLinksLeadOutsideIsInvalid) {
  // Three links are set up: "out" and "secret.txt" lead out of storage, while "in" leads to the
  // folder "real" inside it. The row for new.txt names a file that does not exist yet, so validity
  // has to follow from where its parent folder really lies.
  fs::create_directories(root / "storage" / "asset");
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "secret.txt") << "outside";
  fs::create_directory_symlink(root / "outside", root / "storage" / "asset" / "out");
  fs::create_symlink(root / "outside" / "secret.txt", root / "storage" / "asset" / "secret.txt");
  fs::create_directories(root / "storage" / "asset" / "real");
  fs::create_directory_symlink(root / "storage" / "asset" / "real", root / "storage" / "asset" / "in");
  struct Case {
    const char* url;
    bool valid;
  } cases[] = {
      {"app-storage:/asset/out/secret.txt", false},
      {"app-storage:/asset/out/new.txt", false},
      {"app-storage:/asset/secret.txt", false},
      {"app-storage:/asset/in/x.txt", true},
      {"app-storage:/asset/plain.txt", true},
  };
  for (const auto& c : cases) {
    rt::File f(c.url);
    EXPECT_EQ(f.valid(), c.valid) << c.url;
    // An invalid file reports that it does not exist, and it refuses both kinds of write as well
    // as the read.
    if (!c.valid) {
      EXPECT_FALSE(f.exists()) << c.url;
      EXPECT_THROW(f.readAll(), rt::Error) << c.url;
      EXPECT_THROW(f.write("x", true), rt::Error) << c.url;
      EXPECT_THROW(f.write("x"), rt::Error) << c.url;
    }
  }
  // The throws alone would not show that nothing was touched first, so the outside folder is
  // checked for both an overwritten and a newly created file.
  std::ifstream in(root / "outside" / "secret.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "outside");
  EXPECT_FALSE(fs::exists(root / "outside" / "new.txt"));
  // A link that stays within storage is followed, so the new file lands in "real".
  rt::File("app-storage:/asset/in/x.txt").write("inside", true);
  EXPECT_TRUE(fs::exists(root / "storage" / "asset" / "real" / "x.txt"));
}

}  // namespace
