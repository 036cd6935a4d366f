#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "kernel/FPathUtils.h"
#include "rt/ByteArray.h"
#include "rt/System.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Content files in a storage folder of the test's own.
class FPathUtilsTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    root = fs::temp_directory_path() / ("kestrove_fpath_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "asset");
    rt::Settings::o().set("storage", root.string());
  }
  void TearDown() override {
    LogCaptureTest::TearDown();
    rt::Settings::o().clear();
    fs::remove_all(root);
  }
  fs::path root;
};

// A file that is there but cannot be read (a folder in its place, or removed before the read) fails
// with a warning that names it, read at once or on a later turn; a file that is not there fails quietly.
TEST_F(FPathUtilsTest, AFileThatCannotBeReadIsLoggedByItsPath) {
  const std::string folder = "app-storage:/asset/tables";
  const std::string gone = "app-storage:/asset/gone.json";
  const std::string missing = "app-storage:/asset/missing.json";
  fs::create_directories(root / "asset" / "tables");
  std::ofstream(root / "asset" / "gone.json") << "{}";

  rt::ByteArray bytes = rt::ByteArray::fromString("kept");
  EXPECT_FALSE(FPathUtils::o()->readFileToByteArray(folder, bytes));
  EXPECT_EQ(warningsNaming(folder), 1);
  EXPECT_FALSE(FPathUtils::o()->readFileToByteArray(missing, bytes));
  EXPECT_EQ(warningsNaming(missing), 0);

  struct Read {
    std::string path;
    bool started = false;
    int calls = 0;
    std::shared_ptr<rt::ByteArray> bytes = std::make_shared<rt::ByteArray>();
  };
  Read reads[] = {{folder}, {gone}, {missing}};
  for (auto& r : reads)
    r.started = FPathUtils::o()->readFileToByteArrayAsyncUrl(r.path, [&r](const std::shared_ptr<rt::ByteArray>& b) {
      ++r.calls;
      r.bytes = b;
    });
  fs::remove(root / "asset" / "gone.json");  // after the check that it is there, before the read
  for (int i = 0; i < 20 && (reads[0].calls == 0 || reads[1].calls == 0); ++i) advance(10);

  for (const auto& r : {reads[0], reads[1]}) {
    SCOPED_TRACE(r.path);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.bytes, nullptr);
  }
  EXPECT_EQ(warningsNaming(folder), 2);
  EXPECT_EQ(warningsNaming(gone), 1);
  EXPECT_FALSE(reads[2].started);
  EXPECT_EQ(reads[2].calls, 0);
  EXPECT_EQ(warningsNaming(missing), 0);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
