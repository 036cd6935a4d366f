#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rt/Error.h"
#include "rt/File.h"
#include "rt/System.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kestrove_file_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "bundle" / "asset");
    std::ofstream(root / "bundle" / "asset" / "a.txt") << "bundle text";
    rt::Settings::o().set("bundle", (root / "bundle").string());
    rt::Settings::o().set("storage", (root / "storage").string());
  }
  void TearDown() override {
    rt::Settings::o().clear();
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(FileTest, ResolvesUrlsWithinTheirRoot) {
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
    if (c.valid) {
      EXPECT_EQ(f.url(), c.normalised);
    }
  }
  rt::File dir = rt::File::applicationDirectory().resolvePath("asset");
  EXPECT_EQ(dir.resolvePath("a.txt").readText(), "bundle text");
  EXPECT_EQ(dir.resolvePath("a.txt").name(), "a.txt");
  EXPECT_FALSE(dir.resolvePath("../../x").valid());
  EXPECT_THROW(rt::File("app:/../x").readAll(), rt::Error);
}

TEST_F(FileTest, StorageIsCreatedOnFirstUseAndBundleIsReadOnly) {
  EXPECT_FALSE(fs::exists(root / "storage"));
  rt::File f = rt::File::applicationStorageDirectory().resolvePath("sub/data_x");
  EXPECT_TRUE(fs::is_directory(root / "storage"));
  EXPECT_FALSE(f.exists());
  f.write(std::string_view("12345"));
  EXPECT_TRUE(f.exists());
  EXPECT_EQ(f.size(), 5);
  EXPECT_EQ(f.readText(), "12345");
  f.write(std::string_view("9"));  // truncates
  EXPECT_EQ(f.readText(), "9");
  EXPECT_THROW(rt::File("app:/asset/a.txt").write(std::string_view("x")), rt::Error);
  EXPECT_EQ(rt::File("app:/asset/a.txt").readText(), "bundle text");
  EXPECT_THROW(rt::File("app-storage:/missing").readAll(), rt::Error);
}

TEST_F(FileTest, AtomicWriteKeepsTheOldFileWhenTheWriteFails) {
  rt::File f("app-storage:/data_k");
  f.write(std::string_view("old"), true);
  EXPECT_EQ(f.readText(), "old");
  EXPECT_FALSE(fs::exists(f.nativePath() + ".tmp"));
  fs::create_directories(f.nativePath() + ".tmp");  // the temporary file cannot be made
  EXPECT_THROW(f.write(std::string_view("new"), true), rt::Error);
  EXPECT_EQ(f.readText(), "old");
}

}  // namespace
