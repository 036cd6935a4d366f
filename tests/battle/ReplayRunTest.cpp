// The replay program (replay_main) run as processes: a battle recorded from the test server, then its
// recording played twice, each process writing its trace, a snapshot of both display trees and a screen
// every 250 ms of client time: the two runs' files are byte for byte the same.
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

class ReplayRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestrove_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs replay_main with args; answers its exit code (its output goes to dir/<name>.out).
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
  // Records the battle log (extra: the client's options) and plays the recording twice: the two runs
  // write the same files, and the same trace as the recording run.
  void recordAndPlayTwice(const std::string& log, const std::string& extra) {
    std::string scenario = TestServer::sourceDir() + "/testserver/scenarios/battles/" + log + ".json";
    fs::path recording = dir / "recording.json";
    ASSERT_EQ(replay("record", "--log '" + scenario + "' --out '" + (dir / "record").string() +
                                   "' --every 0 --record '" + recording.string() + "'" + extra),
              0)
        << read(dir / "record.out");
    for (const char* run : {"first", "second"})
      ASSERT_EQ(replay(run, "--log '" + recording.string() + "' --out '" + (dir / run).string() + "' --every 250" +
                                extra),
                0)
          << read(dir / (std::string(run) + ".out"));
    auto first = files(dir / "first"), second = files(dir / "second");
    EXPECT_EQ(first, second);
    for (const auto& name : first)
      EXPECT_TRUE(read(dir / "first" / name) == read(dir / "second" / name)) << name << " differs";
    EXPECT_EQ(read(dir / "first" / "trace.txt"), read(dir / "record" / "trace.txt"));
  }
  fs::path dir;
};

// The movie case plays fights with the movie's data (armies on both sides, finishers).
TEST_F(ReplayRunTest, AttackEffectsAndTheMovieStandInReplayTheSame) {
  struct Case {
    const char* name;
    const char* extra;
  } cases[] = {{"fights", ""}, {"fights-movie", " --animation"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.extra);
    fs::remove_all(dir);
    fs::create_directories(dir);
    recordAndPlayTwice(c.name, c.extra);
    if (HasFatalFailure()) return;
    EXPECT_NE(read(dir / "first" / "trace.txt").find("enter CModuleBattleAccount"), std::string::npos);
  }
}

TEST_F(ReplayRunTest, ARecordedBattlePlayedInTwoProcessesWritesTheSameFiles) {
  std::string scenario = TestServer::sourceDir() + "/testserver/scenarios/battles/" KESTROVE_REPLAY_SCENARIO ".json";
  fs::path recording = dir / "recording.json";
  ASSERT_EQ(replay("record", "--log '" + scenario + "' --out '" + (dir / "record").string() + "' --every 0 --record '" +
                                 recording.string() + "'"),
            0)
      << read(dir / "record.out");
  ASSERT_TRUE(fs::exists(recording));
  for (const char* run : {"first", "second"})
    ASSERT_EQ(replay(run, "--log '" + recording.string() + "' --out '" + (dir / run).string() + "' --every 250"), 0)
        << read(dir / (std::string(run) + ".out"));
  auto first = files(dir / "first"), second = files(dir / "second");
  EXPECT_EQ(first, second);
  size_t snaps = 0, shots = 0;
  for (const auto& name : first) {
    snaps += name.rfind("snap-", 0) == 0;
    shots += name.rfind("shot-", 0) == 0;
    EXPECT_TRUE(read(dir / "first" / name) == read(dir / "second" / name)) << name << " differs";
  }
  EXPECT_EQ(snaps, shots);
  EXPECT_GT(snaps, 20u) << "a battle lasts more than five seconds";
  // The recording plays the battle the server played.
  EXPECT_EQ(read(dir / "first" / "trace.txt"), read(dir / "record" / "trace.txt"));
  std::string trace = read(dir / "first" / "trace.txt");
  EXPECT_NE(trace.find("enter CModuleBattleAccount"), std::string::npos) << trace;
  // Snapshots show both trees and the counts.
  std::string snap = read(dir / "first" / "snap-0020.txt");
  EXPECT_EQ(snap.rfind("time 5000.0\ncounts timers=", 0), 0u) << snap.substr(0, 200);
  EXPECT_NE(snap.find("\ndisplay list\n"), std::string::npos);
  EXPECT_NE(snap.find("\ngpu\n"), std::string::npos);
}

}  // namespace
