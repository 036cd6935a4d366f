// Battles played from the battle logs of testserver/scenarios/battles over real sockets, in lockstep:
// the commands run in order, each (but the end) completed once, the requests go out in order; a
// recorded battle replays the same way twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BattleRun.h"

namespace {

struct Case {
  const char* name;
  bool entrust;
  // What the test does besides: "auto" asks autoBattle after readyDuel; "escape" escapes at the
  // fourth choosing period (round 2).
  const char* action;
  std::vector<std::string> commands;  // "subroute#msgIndex", in the order they ran
  std::vector<std::string> requests;  // the battle routes asked, in order (without the prefix)
  bool abandoned;                     // ends with "KEvent_Battle_End_Error" rather than the result module
  // Lockstep: from the entry with text `from` to the next with text `to`, `ms` of client time.
  struct Gap {
    const char* from = nullptr;
    const char* to = nullptr;
    double ms = 0;
  } gap = {};
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

const std::string kPrefix = "battle.battleHandler.";

class BattleLogTest : public BattleRun, public ::testing::WithParamInterface<Case> {
 protected:
  std::vector<std::string> battleRequests() const {
    std::vector<std::string> out;
    for (const auto& t : trace->texts("request"))
      if (t.rfind(kPrefix, 0) == 0) out.push_back(t.substr(kPrefix.size(), t.find(' ') - kPrefix.size()));
    return out;
  }
};

// Round r of the usual flow: its start, the two choices, its end.
std::vector<std::string> round(int start) {
  return {"onRoundStart#" + std::to_string(start), "onPlayerChoosed#" + std::to_string(start + 1),
          "onPlayerChoosed#" + std::to_string(start + 2), "onRoundEnd#" + std::to_string(start + 3)};
}
std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<std::string> fourRounds() {
  return join({{"onDuelStart#1"}, round(2), round(6), round(10), round(14), {"onDuelEnd#18"}});
}
std::vector<std::string> fourRoundRequests() {
  return {"getDuel", "readyDuel", "readyRound", "chooseCardFight", "readyRound", "chooseCardFight",
          "readyRound", "chooseCardFight", "readyRound", "chooseCardFight"};
}

TEST_P(BattleLogTest, PlaysInOrderWithEachCommandCompletedOnce) {
  const Case& c = GetParam();
  std::string log = readFile(scenarioPath(c.name));
  ASSERT_FALSE(log.empty()) << scenarioPath(c.name);
  server.sessionControl("script", rt::JSON::parse(log));
  int chooses = 0;
  gpu::EventListener onChoose([&](gpu::Event&) {
    if (++chooses == 4 && std::string(c.action) == "escape") escape();
  });
  CEventBus::sharedBus()->addEventListener("KBattlePlayerStartChoose", onChoose);
  startDuel(c.entrust);
  if (std::string(c.action) == "auto")
    CRemoteCall::o()->request(kPrefix + "autoBattle", rt::Value::object(),
                              CRemoteCall::Action([](const rt::Value&) {}));
  bool done = until([&] { return ended(); });
  if (entrust) entrust->stopEntrust();  // as the table does when it goes
  lockstep->advance(3000);              // nothing more happens
  CEventBus::sharedBus()->removeEventListener("KBattlePlayerStartChoose", onChoose);
  ASSERT_TRUE(done) << trace->text();

  EXPECT_EQ(trace->texts("command"), c.commands);
  EXPECT_EQ(battleRequests(), c.requests);
  EXPECT_EQ(accounted, !c.abandoned);
  // Each command but the end completes once, and never before it ran.
  size_t ran = 0, completed = 0, ends = 0;
  for (const auto& e : trace->entries()) {
    if (e.kind == "command") ++ran, ends += e.text.rfind("onDuelEnd", 0) == 0;
    if (e.kind == "event" && e.text == "KBattleNetCommandComplete") {
      ASSERT_LT(completed++, ran) << trace->text();
    }
  }
  EXPECT_EQ(completed, ran - ends) << trace->text();
  EXPECT_TRUE(uncaught.empty());
  if (c.gap.from) {
    double from = -1, to = -1;
    for (const auto& e : trace->entries()) {
      if (from < 0 && e.text == c.gap.from) from = e.time;
      if (from >= 0 && to < 0 && e.text == c.gap.to) to = e.time;
    }
    ASSERT_GE(from, 0);
    EXPECT_EQ(to - from, c.gap.ms) << c.gap.from << " to " << c.gap.to;
  }
  if (std::string(c.name) == "reconnect") {
    // The reconnection, reload and readyRound came while the opponent's card showed.
    std::vector<std::string> during;
    bool in = false;
    for (const auto& e : trace->entries()) {
      if (e.kind == "command") in = e.text == "onPlayerChoosed#7";
      if (in && e.kind == "event" && e.text == "KBattleNetCommandComplete") break;
      if (in && (e.kind == "request" || e.text == "KReconnectedToServer"))
        during.push_back(e.text.substr(0, e.text.find(' ')));
    }
    EXPECT_EQ(during, (std::vector<std::string>{"connector.entryHandler.enter", "KReconnectedToServer",
                                                "battle.battleHandler.reloadDuel",
                                                "battle.battleHandler.readyRound"}));
  }
}

std::vector<std::string> numbered(const std::string& subroute, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(subroute + "#" + std::to_string(i));
  return out;
}
std::vector<std::string> rounds(int first, int count) {
  std::vector<std::string> out;
  for (int r = 0; r < count; ++r) out = join({out, round(first + 4 * r)});
  return out;
}
std::vector<std::string> firstRound() { return {"getDuel", "readyDuel", "readyRound", "chooseCardFight"}; }
std::vector<std::string> laterRounds(int count) {
  std::vector<std::string> out;
  for (int r = 0; r < count; ++r) out = join({out, {"readyRound", "chooseCardFight"}});
  return out;
}

const Case kCases[] = {
    {"win4", true, "", fourRounds(), fourRoundRequests(), false},
    {"as-player2", true, "", fourRounds(), fourRoundRequests(), false},
    // 4 ahead of 3, a second 4 dropped, one without a number after them, another duel's 5 ignored, the
    // empty-duelid 5 after the one without a number; the 4 replayed after it ran plays again.
    {"shuffled", true, "",
     join({{"onDuelStart#1", "onRoundStart#2", "onChooseTimeout#3", "onBroadcastDuel#4", "onBroadcastDuel",
            "onBroadcastDuel#5", "onBroadcastDuel#4", "onPlayerChoosed#6", "onPlayerChoosed#7", "onRoundEnd#8"},
           rounds(9, 3), {"onDuelEnd#21"}}),
     fourRoundRequests(), false},
    // Each round's animation starts 500 ms after its end command.
    {"auto", false, "auto", fourRounds(),
     {"getDuel", "readyDuel", "autoBattle", "readyRound", "readyRound", "readyRound", "readyRound"}, false,
     {"onRoundEnd#5", "KBattleAllAnimEnd", 500}},
    // The end runs while round 2's end plays.
    {"jump", true, "",
     join({{"onDuelStart#1"}, round(2), {"onRoundStart#6", "onBroadcastDuel#7", "onRoundEnd#8", "onDuelEnd#9"}}),
     join({firstRound(), {"readyRound"}}), false},
    {"escape", true, "escape", join({{"onDuelStart#1"}, round(2), {"onRoundStart#6", "onDuelEnd#7"}}),
     join({firstRound(), {"readyRound", "escapeDuel"}}), false},
    {"escape-refused", true, "escape", join({{"onDuelStart#1"}, round(2), {"onRoundStart#6"}}),
     join({firstRound(), {"readyRound", "escapeDuel"}}), true},
    // The reload reply (8) waits for the opponent's card, showing when the session closed; then the
    // duel goes on.
    {"reconnect", true, "",
     join({{"onDuelStart#1"}, round(2), {"onRoundStart#6", "onPlayerChoosed#7", "onReloadDuel#8",
                                         "onPlayerChoosed#9", "onRoundEnd#10"},
           rounds(11, 2), {"onDuelEnd#19"}}),
     join({firstRound(), {"readyRound", "reloadDuel", "readyRound", "chooseCardFight"}, laterRounds(2)}), false},
    {"reload-fails", true, "", join({{"onDuelStart#1"}, round(2), {"onRoundStart#6", "onPlayerChoosed#7"}}),
     join({firstRound(), {"readyRound", "reloadDuel", "readyRound"}}), true},
    {"choose-timeout", true, "",
     join({{"onDuelStart#1", "onRoundStart#2", "onChooseTimeout#3"}, numbered("onPlayerChoosed", 4, 5),
           {"onRoundEnd#6"}, rounds(7, 3), {"onDuelEnd#19"}}),
     fourRoundRequests(), false, {"onRoundStart#2", "onChooseTimeout#3", 200}},
    {"unknown-subroute", true, "",
     join({{"onDuelStart#1", "onRoundStart#2", "onSomethingNew#3"}, numbered("onPlayerChoosed", 4, 5),
           {"onRoundEnd#6"}, rounds(7, 3), {"onDuelEnd#19"}}),
     fourRoundRequests(), false},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, BattleLogTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n = info.param.name;
                           for (auto& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace

namespace {

// One run of a battle in a fixture of its own (server, runtime, engine), made and dropped in a test.
class OwnRun : public BattleRun {
 public:
  explicit OwnRun(std::vector<std::string> serverArgs) : BattleRun(std::move(serverArgs)) {}
  void TestBody() override {}
  // Plays the battle with entrusting to its end; answers the trace.
  std::string play() {
    SetUpTestSuite();
    SetUp();
    std::string text;
    if (!::testing::Test::HasFatalFailure()) {
      startDuel(true);
      EXPECT_TRUE(until([&] { return ended(); }));
      text = trace->text();
    }
    TearDown();
    return text;
  }
};

TEST(BattleEchoTest, ARecordedBattleReplaysTheSameTwice) {
  auto file = std::filesystem::temp_directory_path() / ("kestrove_echo_" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  std::string recorded = OwnRun({"--scenario", BattleRun::scenarioPath("echo"), "--record", file.string()}).play();
  ASSERT_FALSE(recorded.empty());
  rt::Value log = rt::JSON::parse(BattleRun::readFile(file.string()));
  ASSERT_TRUE(log["steps"].isArray());
  EXPECT_EQ(rt::JSON::stringify(log).find("$request"), std::string::npos) << "the choices are written out";
  EXPECT_NE(rt::JSON::stringify(log).find(R"("default":true)"), std::string::npos) << "readyRound is marked";

  std::string first = OwnRun({"--scenario", file.string()}).play();
  std::string second = OwnRun({"--scenario", file.string()}).play();
  std::filesystem::remove(file);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, recorded);
  EXPECT_NE(first.find("request battle.battleHandler.chooseCardFight"), std::string::npos);
}

}  // namespace
