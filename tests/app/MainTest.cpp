// The kestrove program as a process: where its settings come from and when it refuses to start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell as a separate process and judges it by its exit code
// and by the text it leaves on its output streams. SetUp gives each test its own temporary folder
// with an empty default storage folder inside; a test writes its settings or step files there,
// then calls run(), which fills out and err for the checks. The last test starts the program by
// its own command, since it wants the dynamic loader's listing instead of a run. TearDown removes
// the folder.
class MainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KESTROVE_BIN");  // else the program built beside this test
    // A variable set to an empty string counts as unset.
    program = bin && *bin ? bin : KESTROVE_BIN;
    ASSERT_TRUE(fs::exists(program)) << program;
    // The process id and the test's name keep tests running side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("kestrove_main_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "xdg" / "kestrove");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program with the default storage folder under dir; answers its exit code.
  int run(const std::string& args) {
    // HOME is removed so that only XDG_DATA_HOME can lead to the default storage folder. args goes
    // in unquoted for the shell to split, so a path with a space in it needs its own quotes.
    std::string command = "env -u HOME XDG_DATA_HOME='" + (dir / "xdg").string() + "' '" + program + "' " +
                          args + " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    int status = std::system(command.c_str());
    // Both texts are replaced on every run, so check one run's output before starting the next.
    out = read(dir / "out");
    err = read(dir / "err");
    // The status is packed: on Linux an exit code of 2 arrives as 512. -1 means the shell itself
    // did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string program;
  fs::path dir;
  std::string out, err;
};

TEST_F(MainTest, ReadsSettingsTxtFromTheDefaultStorageFolderAndLogsWhatItCannotUse) {
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(dir / "xdg" / "kestrove" / "settings.txt")
      << "platform=Android\nno setting here\ndebug=maybe\n";
  ASSERT_EQ(run("--run-for 0"), 0) << err;
  EXPECT_NE(out.find("kestrove starting, platform Android"), std::string::npos) << out;
  EXPECT_NE(out.find("settings.txt:2: not a \"key=value\" line, skipped"), std::string::npos) << out;
  EXPECT_NE(out.find("setting debug = \"maybe\": neither true nor false; false is used"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("[DEBUG]"), std::string::npos) << out;  // debug is off
}

TEST_F(MainTest, TheStorageFolderOnTheCommandLineHoldsTheSettingsFile) {
  fs::create_directories(dir / "other");
  // The two files name different platforms, so the logged one tells which file was read.
  std::ofstream(dir / "other" / "settings.txt") << "platform=Windows\n";
  std::ofstream(dir / "xdg" / "kestrove" / "settings.txt") << "platform=Android\n";
  ASSERT_EQ(run("--run-for 0 --set storage=" + (dir / "other").string()), 0) << err;
  EXPECT_NE(out.find("kestrove starting, platform Windows"), std::string::npos) << out;
}

TEST_F(MainTest, RunsForAWhileAndStopsCleanly) {
  ASSERT_EQ(run("--run-for 100"), 0) << err;
  EXPECT_NE(out.find("kestrove stopped"), std::string::npos) << out;
  EXPECT_EQ(err, "");
}

TEST_F(MainTest, RefusesToStartWhenTheSettingsFileCannotBeRead) {
  std::string missing = (dir / "missing.txt").string();
  EXPECT_EQ(run("--run-for 0 --settings " + missing), 2);
  EXPECT_NE(err.find("settings file " + missing + " not read"), std::string::npos) << err;
  EXPECT_EQ(out.find("kestrove starting"), std::string::npos) << out;

  fs::path fifo = dir / "xdg" / "kestrove" / "settings.txt";  // would block a reader
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(run("--run-for 0"), 2);
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
}

TEST_F(MainTest, StepsComeFromAFileInOrderAndABadLineIsRefusedByNumber) {
  std::ofstream(dir / "steps.txt") << "# the splash\n\nscreenshot 0:" << (dir / "first.png").string()
                                   << "\n  --at +10:close\n";
  ASSERT_EQ(run("--headless --run-for 5000 --steps " + (dir / "steps.txt").string()), 0) << err;
  EXPECT_TRUE(fs::exists(dir / "first.png"));
  EXPECT_NE(out.find("kestrove stopped"), std::string::npos) << out;

  // Comment lines count towards the number reported: the bad step is the third line.
  std::ofstream(dir / "bad.txt") << "at 0:close\n# fine so far\nwait 10\n";
  EXPECT_EQ(run("--run-for 0 --steps " + (dir / "bad.txt").string()), 2);
  EXPECT_NE(err.find("bad.txt:3: not a step: wait 10"), std::string::npos) << err;
  EXPECT_EQ(run("--run-for 0 --steps " + (dir / "missing.txt").string()), 2);
  EXPECT_NE(err.find("not read"), std::string::npos) << err;
}

// The program itself needs none of SDL's libraries (its window module loads them for a windowed run), so
// a headless run loads none: the dynamic loader lists what the program needs and stops.
TEST_F(MainTest, TheProgramNeedsNoneOfSdlsLibraries) {
  std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "' >'" + (dir / "out").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string listed = read(dir / "out");
  // Proves that the loader really listed something; an empty listing would pass the SDL check
  // below.
  EXPECT_NE(listed.find("libcairo"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("libSDL2"), std::string::npos) << listed;
}

}  // namespace
