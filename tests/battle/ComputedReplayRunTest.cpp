// A duel the test server computed, recorded from a client run (testserver/scenarios/battles/
// computed-stage.json), played by the replay program (replay_main) as two processes of their own: both
// write the same trace, display-tree snapshots and screen digests byte for byte, and the battle reaches its result
// with the recorded rounds' operations played.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/TestServer.h"

namespace {

namespace fs = std::filesystem;

class ComputedReplayRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own (not named by the process id, which other runs on the machine may reuse).
    std::string pattern = (fs::temp_directory_path() / "kestrove_computed_replay_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // KESTROVE_KEEP_RUN set keeps the folder, the screens written as PNGs (replay_main --shots).
    if (!dir.empty() && !std::getenv("KESTROVE_KEEP_RUN")) fs::remove_all(dir);
  }
  int replay(const std::string& name, const std::string& args) {
    std::string command = std::string("'") + KESTROVE_REPLAY_BIN + "' " + args + " >'" + (dir / name).string() +
                          ".out' 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::set<std::string> files(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
  }
  fs::path dir;
};

TEST_F(ComputedReplayRunTest, ARecordedComputedDuelReplaysTheSameInTwoProcesses) {
  const std::string log = TestServer::sourceDir() + "/testserver/scenarios/battles/computed-stage.json";
  // The recording holds the computed rounds: their operations name hits, crashes and value changes.
  const std::string recorded = read(log);
  for (const char* op : {"\"type\": 37", "\"type\": 28", "\"calStrength\"", "\"power\""})
    EXPECT_NE(recorded.find(op), std::string::npos) << op;
  for (const char* run : {"first", "second"})
    ASSERT_EQ(replay(run, "--log '" + log + "' --out '" + (dir / run).string() + "' --every 250 --shots sum"), 0)
        << read(dir / (std::string(run) + ".out"));
  for (const char* run : {"first", "second"})
    ASSERT_TRUE(fs::is_directory(dir / run)) << run << " wrote nothing:\n" << read(dir / (std::string(run) + ".out"));
  auto first = files(dir / "first"), second = files(dir / "second");
  EXPECT_EQ(first, second);
  EXPECT_GT(first.size(), 100u);
  for (const auto& name : first)
    EXPECT_TRUE(read(dir / "first" / name) == read(dir / "second" / name)) << name << " differs";
  EXPECT_NE(read(dir / "first" / "trace.txt").find("enter CModuleBattleAccount"), std::string::npos);
}

}  // namespace
