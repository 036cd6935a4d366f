// Whole battles in process over real sockets, in lockstep: the battle's modules from the entry to the
// result module, played from the battle logs of testserver/scenarios/battles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FlowRun.h"
#include "ui/VUXDialogQueue.h"
#include "views/SBattleGateView.h"

namespace {

class FlowRunTest : public FlowRun {
 protected:
  void script(const std::string& name) {
    std::string log = readFile(scenarioPath(name));
    ASSERT_FALSE(log.empty()) << scenarioPath(name);
    server.sessionControl("script", rt::JSON::parse(log));
  }
  size_t count(const std::string& event) const { return trace->count("event", event); }
  std::vector<std::string> battleRequests() const {
    std::vector<std::string> out;
    for (const auto& t : trace->texts("request"))
      if (t.rfind("battle.battleHandler.", 0) == 0) out.push_back(t.substr(21, t.find(' ') - 21));
    return out;
  }
};

TEST_F(FlowRunTest, AWholeBattleFromTheEntryToTheResultModule) {
  script("win4");
  bool retried = false;
  rt::Value params = rt::Value::object({{"battleType", 1}, {"level", "1-3-1"}, {"bgid", 2},
                                        {"onRetry", rt::Value::function([&](const rt::ValueList&) {
                                           retried = true;
                                           return rt::Value();
                                         })}});
  play(params);
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  std::vector<std::string> expected = {"getDuel", "readyDuel", "readyRound", "chooseCardFight", "readyRound",
                                       "chooseCardFight", "readyRound", "chooseCardFight", "readyRound",
                                       "chooseCardFight"};
  EXPECT_EQ(battleRequests(), expected);
  EXPECT_EQ(count("onDuelStart"), 1u);
  EXPECT_EQ(count("KBattleShowFlashLayer"), 1u);
  EXPECT_EQ(count("KBattleHideFlashLayer"), 1u);
  EXPECT_EQ(count("KBattleHideStarlingLayer"), 1u);
  rt::Value got = account->params;
  for (const char* key : {"duel", "reward", "win", "battleParam"}) EXPECT_TRUE(got.has(key)) << key;
  EXPECT_TRUE(got["win"].truthy());
  EXPECT_TRUE(got["battleParam"].sameReference(params));
  EXPECT_FALSE(entered("CModuleBattle"));
  EXPECT_FALSE(entered("CModuleBattleReady"));
  EXPECT_FALSE(ready()->listeningForStart());
  EXPECT_EQ(ready()->readyTimeout(), 0u);
  EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
  EXPECT_FALSE(retried);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
