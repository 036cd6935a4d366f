/*
 * Checks the settings store from file to report: key=value text is loaded, unsuitable files are
 * refused with a reason, and values that cannot be used are described in words. The fixture gives
 * each test a directory of its own, and write() puts text there and hands back the path that
 * loadFile() takes. The tests reach the store through rt::Settings::o(), not through an object of
 * their own, so what they set outlives the test body and TearDown has to clear it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rt/System.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run in parallel processes out of each
    // other's directory. A process id can come round again, hence the removal of leftovers before
    // the directory is made.
    dir = fs::temp_directory_path() / ("kestrove_settings_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    rt::Settings::o().clear();
    fs::remove_all(dir);
  }
  std::string write(const std::string& name, const std::string& text) {
    // Binary mode keeps "\r\n" as written. The stream is a temporary, so it is flushed and closed
    // at the end of this statement, before the caller can load the file.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

TEST_F(SettingsTest, ReadsKeyValueLinesAndNotesTheLinesItSkips) {
  std::string path = write("settings.txt",
                           "# comment\n"
                           "platform = Android\n"
                           "\n"
                           "just words\n"
                           "debug=false # trailing comment\n"
                           " = no key\r\n"
                           "server.gateHost=10.0.0.1=x");
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(rt::Settings::o().loadFile(path, &error, &notes)) << error;
  EXPECT_EQ(rt::Settings::o().get("platform"), "Android");
  EXPECT_EQ(rt::Settings::o().get("debug"), "false");
  EXPECT_EQ(rt::Settings::o().get("server.gateHost"), "10.0.0.1=x");
  EXPECT_EQ(notes, (std::vector<std::string>{path + ":4: not a \"key=value\" line, skipped",
                                             path + ":6: not a \"key=value\" line, skipped"}));
}

TEST_F(SettingsTest, RefusesFilesThatAreMissingNotRegularOrTooLarge) {
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end, so
  // a loader that did not look at the file type first would hang here instead of failing.
  std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {(dir / "missing").string(), "No such file or directory (errno 2)"},
      {fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.string(), "not a regular file"},
      {write("big", std::string(rt::Settings::kMaxFileBytes + 1, '#')), "limit of 65536 bytes"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(rt::Settings::o().loadFile(c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The limit itself is still allowed: 65536 bytes load, 65537 were refused above. The text is one
  // long comment line, so it sets nothing.
  EXPECT_TRUE(rt::Settings::o().loadFile(write("full", std::string(rt::Settings::kMaxFileBytes, '#'))));
}

// Each row sets a single key and gives the exact report expected. Hex text of odd length is
// accepted, and its last digit counts as a byte: 15 digits pass as 8 bytes, whereas 10 digits give
// 5 and are reported. Reports on the key and the IV describe the fault without quoting the value;
// the other reports quote it.
TEST_F(SettingsTest, InvalidValuesAreReportedAndSecretsAreNotRepeated) {
  struct Case {
    const char* key;
    const char* value;
    const char* report;  // empty: valid
  } cases[] = {
      {"platform", "Android", ""},
      {"platform", "android",
       "setting platform = \"android\": not iOS, Android, Windows or Others; Others is used"},
      {"debug", "false", ""},
      {"debug", "no", "setting debug = \"no\": neither true nor false; false is used"},
      {"server.updatePort", "8080", ""},
      {"server.updatePort", "80a", "setting server.updatePort = \"80a\": not a port number from 1 to 65535"},
      {"server.errorLogPort", "70000",
       "setting server.errorLogPort = \"70000\": not a port number from 1 to 65535"},
      {"storage", "", "setting storage = \"\": empty"},
      {"dataStoreKey", "5f3a9c0e7b21d48", ""},
      {"dataStoreKey", "5f3a9c0e7b21d4z", "setting dataStoreKey: not hex text (its value is not logged)"},
      {"dataStoreKey", "5f3a9c0e7b",
       "setting dataStoreKey: gives 5 bytes, not 8 to 32 in whole words (its value is not logged)"},
      {"dataStoreIv", "a19e3c7d05b6f24", ""},
      {"dataStoreIv", "a19e3c7d05b6f24a19e3c7d05b6f24a1ff",
       "setting dataStoreIv: gives 17 bytes; only the first 16 are used (its value is not logged)"},
      {"session.maxPackageBytes", "100", ""},
      {"session.maxPackageBytes", "0",
       "setting session.maxPackageBytes = \"0\": not a length from 1 to 16777215; 4194304 is used"},
      {"session.maxPackageBytes", "16777216",
       "setting session.maxPackageBytes = \"16777216\": not a length from 1 to 16777215; 4194304 is used"},
      {"anything.else", "whatever", ""},
  };
  for (const auto& c : cases) {
    // Without this, an invalid value from an earlier row would be reported again under the next
    // key.
    rt::Settings::o().clear();
    rt::Settings::o().set(c.key, c.value);
    std::vector<std::string> expected;
    if (*c.report) expected.push_back(c.report);
    EXPECT_EQ(rt::Settings::o().invalidValues(), expected) << c.key << "=" << c.value;
  }
}

}  // namespace
