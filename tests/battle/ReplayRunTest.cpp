// The replay program (replay_main) run as processes: a battle recorded from the test server, then its
// recording played twice, each process writing its trace, a snapshot of both display trees and a digest
// of the screen's pixels every 250 ms of client time: the two runs' files are byte for byte the same.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
  // KESTROVE_KEEP_RUN set keeps the folder, the screens written as PNGs (replay_main --shots).
  void TearDown() override {
    if (!std::getenv("KESTROVE_KEEP_RUN")) fs::remove_all(dir);
  }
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
      ASSERT_EQ(replay(run, "--log '" + recording.string() + "' --out '" + (dir / run).string() + "' --every 250 --shots sum" +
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

// The movie cases play fights with the movie's data (armies on both sides, finishers): each attack on a
// card is a movie. Each case is a test of its own, so that the cases' processes run at once.
struct AttackCase {
  const char* name;
  const char* extra;
  size_t movies;
};
class AttackReplayRunTest : public ReplayRunTest, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(AttackReplayRunTest, AttackEffectsAndTheMovieStandInReplayTheSame) {
  const AttackCase& c = GetParam();
  SCOPED_TRACE(std::string(c.name) + c.extra);
  recordAndPlayTwice(c.name, c.extra);
  if (HasFatalFailure()) return;
  std::string trace = read(dir / "first" / "trace.txt");
  EXPECT_NE(trace.find("enter CModuleBattleAccount"), std::string::npos);
  size_t movies = 0;
  for (size_t at = trace.find(" enter CModuleBattleMovie\n"); at != std::string::npos;
       at = trace.find(" enter CModuleBattleMovie\n", at + 1))
    ++movies;
  EXPECT_EQ(movies, c.movies);
}

INSTANTIATE_TEST_SUITE_P(Logs, AttackReplayRunTest,
                         ::testing::Values(AttackCase{"fights", "", 0}, AttackCase{"fights-movie", " --animation", 9},
                                           AttackCase{"movie-finishers", " --animation", 3}),
                         [](const ::testing::TestParamInfo<AttackCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// The tutorial battles, played by their scripts with the player's part taken at the stops: two processes
// write the same files; the trace holds the tutorial's analytics in order and no request, and the
// snapshots the guide clip's stops. Each level is a test of its own.
struct TutorialCase {
  int level, steps;
  const char* clip;
  std::vector<int> frames;  // the clip's frames at the stops, in order
};
class TutorialReplayRunTest : public ReplayRunTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialReplayRunTest, TheTutorialBattlesReplayTheSameWithTheirStopsAndNothingSent) {
  const TutorialCase& c = GetParam();
  SCOPED_TRACE(c.level);
  for (const char* run : {"first", "second"})
    ASSERT_EQ(replay(run, "--tutorial " + std::to_string(c.level) + " --out '" + (dir / run).string() +
                              "' --every 500 --shots sum"),
              0)
        << read(dir / (std::string(run) + ".out"));
  auto first = files(dir / "first"), second = files(dir / "second");
  EXPECT_EQ(first, second);
  std::vector<int> frames;
  for (const auto& name : first) {
    std::string text = read(dir / "first" / name);
    EXPECT_TRUE(text == read(dir / "second" / name)) << name << " differs";
    if (name.rfind("snap-", 0) != 0) continue;
    auto at = text.find(std::string("\n  ") + c.clip + " frame=");
    if (at == std::string::npos) continue;
    std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    if (line.find(" off") != std::string::npos) continue;
    int frame = std::atoi(line.c_str() + line.find('=') + 1);
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
  }
  EXPECT_EQ(frames, c.frames);
  std::string trace = read(dir / "first" / "trace.txt");
  std::vector<std::string> analytics, expected = {"startLevel [\"0-" + std::to_string(c.level) + "\"]"};
  for (int step = 1; step <= c.steps; ++step)
    expected.push_back("event [\"EVENT_BATTLE_GUIDE_" + std::to_string(c.level) + "_" + std::to_string(step) + "\"]");
  expected.push_back("finishLevel [\"0-" + std::to_string(c.level) + "\"]");
  std::istringstream lines(trace);
  bool entered = false;  // the connection's own requests come before the entry
  for (std::string line; std::getline(lines, line);) {
    entered = entered || line.find(" enter CModuleBattleGuide") != std::string::npos;
    auto at = line.find(" analytics ");
    if (at != std::string::npos && (line.find("GUIDE") != std::string::npos || line.find("\"0-") != std::string::npos))
      analytics.push_back(line.substr(at + 11));
    if (entered) {
      EXPECT_EQ(line.find(" request "), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(entered) << trace;
  EXPECT_EQ(analytics, expected) << trace;
  EXPECT_EQ(trace.find("enter CModuleBattleAccount"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Levels, TutorialReplayRunTest,
                         ::testing::Values(TutorialCase{1, 10, "battleGuide1", {1, 2, 3, 4, 5, 6, 7, 8}},
                                           TutorialCase{2, 8, "battleGuide2", {1, 2, 4, 6, 7}}),
                         [](const ::testing::TestParamInfo<TutorialCase>& info) {
                           return "level" + std::to_string(info.param.level);
                         });

TEST_F(ReplayRunTest, ARecordedBattlePlayedInTwoProcessesWritesTheSameFiles) {
  std::string scenario = TestServer::sourceDir() + "/testserver/scenarios/battles/" KESTROVE_REPLAY_SCENARIO ".json";
  fs::path recording = dir / "recording.json";
  ASSERT_EQ(replay("record", "--log '" + scenario + "' --out '" + (dir / "record").string() + "' --every 0 --record '" +
                                 recording.string() + "'"),
            0)
      << read(dir / "record.out");
  ASSERT_TRUE(fs::exists(recording));
  for (const char* run : {"first", "second"})
    ASSERT_EQ(replay(run, "--log '" + recording.string() + "' --out '" + (dir / run).string() + "' --every 250 --shots sum"), 0)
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
