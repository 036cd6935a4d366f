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
  lockstep->advance(3000);  // nothing more happens
  CEventBus::sharedBus()->removeEventListener("KBattlePlayerStartChoose", onChoose);
  ASSERT_TRUE(done) << trace->text();

  EXPECT_EQ(trace->texts("command"), c.commands) << trace->text();
  EXPECT_EQ(battleRequests(), c.requests) << trace->text();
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
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, BattleLogTest,
    ::testing::Values(Case{"win4", true, "", fourRounds(), fourRoundRequests(), false}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string n = info.param.name;
      for (auto& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

}  // namespace
