// Whole battles in process over real sockets, in lockstep: the battle's modules from the entry to the
// result module, played from the battle logs of testserver/scenarios/battles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FlowRun.h"
#include "tower/CModuleGetCard.h"
#include "ui/VFlashRootNode.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RewardBoxMsg.h"
#include "fl/TextField.h"
#include "flow/CModuleBattleLoading.h"
#include "artlib/SwfMovieClip.h"
#include "flow/CModuleBattleReady.h"
#include "gpu/TextField.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "views/BattleCardView.h"
#include "views/BattleTableRows.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/SpriteController.h"
#include "flow/CModuleBattleRecovery.h"
#include "kernel/CSoundManager.h"
#include "model/BattleConsts.h"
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
  // A battle log of the scenarios with its end command changed by edit.
  void scriptEdited(const std::string& name, const std::function<void(const rt::Value& end)>& edit) {
    rt::Value log = rt::JSON::parse(readFile(scenarioPath(name)));
    for (const auto& step : log["steps"].items())
      for (const auto& push : step["push"].items())
        if (push["body"]["subroute"].toString() == "onDuelEnd") edit(push["body"]);
    server.sessionControl("script", log);
  }
  size_t count(const std::string& event) const { return trace->count("event", event); }
  // Whether a pixel is near a colour (0xRRGGBB), channel by channel.
  static bool near(uint32_t argb, uint32_t rgb, int tolerance = 12) {
    for (int shift : {16, 8, 0})
      if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }
  static bool grey(uint32_t argb) {
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return std::abs(r - g) < 12 && std::abs(g - b) < 12;
  }
  static std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
  }
  std::vector<std::string> battleRequests() const {
    std::vector<std::string> out;
    for (const auto& t : trace->texts("request"))
      if (t.rfind("battle.battleHandler.", 0) == 0) out.push_back(t.substr(21, t.find(' ') - 21));
    return out;
  }
};

TEST_F(FlowRunTest, AWholeBattleFromTheEntryToTheResultModule) {
  script("win4-passed");
  bool retried = false;
  rt::Value params = rt::Value::object({{"battleType", 1},
                                        {"level", "1-3-1"},
                                        {"bgid", 2},
                                        {"onRetry", rt::Value::function([&](const rt::ValueList&) {
                                           retried = true;
                                           return rt::Value();
                                         })}});
  account->hold = true;  // the end gate stays until the test has looked at it
  play(params, true, [&] {
    // The doors held shut while the table is built.
    auto loading = std::dynamic_pointer_cast<CModuleBattleLoading>(module("CModuleBattleLoading"));
    ASSERT_TRUE(until([&] { return loading->view() && loading->view()->stopped(); }));
    EXPECT_TRUE(near(pixel(240, 330), 0x7A3B12)) << hex(pixel(240, 330));
    EXPECT_TRUE(near(pixel(720, 330), 0x12507A)) << hex(pixel(720, 330));
  });
  // The gate gone, the battle's background shows through the table between the opponent's cards.
  ASSERT_TRUE(until([&] { return count("KBattleShowFlashLayer") == 1; }));
  lockstep->advance(100);
  EXPECT_TRUE(near(pixel(245, 150), 0x6A4A8A)) << hex(pixel(245, 150));
  // The battle music, looping, at volume 2.
  const auto& music = CSoundManager::getInstance()->curMusic();
  EXPECT_EQ(music.sound, sounds["battle"]);
  EXPECT_EQ(music.vol, 2);
  EXPECT_EQ(music.loops, 2147483647);
  // The end gate stops the music at once and plays the win sound 200 ms later.
  ASSERT_TRUE(until([&] { return count("KBattleHideFlashLayer") == 1; }));
  EXPECT_FALSE(CSoundManager::getInstance()->curMusic().playing);
  lockstep->advance(150);
  EXPECT_NE(CSoundManager::getInstance()->curSound().sound, sounds["s_win"]);
  lockstep->advance(100);
  EXPECT_EQ(CSoundManager::getInstance()->curSound().sound, sounds["s_win"]);
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  // The end gate as it stays: lives in the gate font's digits ("100": a 1 then 0s), the loser's panel
  // grey, the passed stamp.
  EXPECT_TRUE(near(pixel(110, 390), 0xE08040)) << hex(pixel(110, 390));
  EXPECT_TRUE(near(pixel(190, 390), 0xE04040)) << hex(pixel(190, 390));
  EXPECT_TRUE(grey(pixel(800, 293))) << hex(pixel(800, 293));
  EXPECT_TRUE(near(pixel(120, 293), 0x4060E0)) << hex(pixel(120, 293));
  EXPECT_TRUE(near(pixel(470, 600), 0x20C020)) << hex(pixel(470, 600));
  std::vector<std::string> expected = {"getDuel",    "readyDuel",       "readyRound", "chooseCardFight",
                                       "readyRound", "chooseCardFight", "readyRound", "chooseCardFight",
                                       "readyRound", "chooseCardFight"};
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
  account->release();
  leaveResult();
  EXPECT_FALSE(retried);
  EXPECT_TRUE(uncaught.empty());
}

class FlowRecoveryRunTest : public FlowRunTest {
 protected:
  // The in-game recovery, its question answered by answerYes (counted in asked).
  void enterRecovery(bool answerYes) {
    auto recovery = std::dynamic_pointer_cast<CModuleBattleRecovery>(module("CModuleBattleRecovery"));
    recovery->ask = [this, answerYes](const std::string& text, std::function<void()> yes,
                                      std::function<void()> no) {
      asked.push_back(text);
      if (answerYes)
        yes();
      else
        no();
    };
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
    startScene = VUXDirector::o()->runningScene();
    CEngine::enterModule("CModuleBattleRecovery");
  }
  void TearDown() override {
    CEngine::exitModule("CModuleBattleRecovery");
    FlowRunTest::TearDown();
  }
  size_t requestCount(const std::string& route) const {
    size_t n = 0;
    for (const auto& t : trace->texts("request")) n += t.rfind(route + " ", 0) == 0 || t == route;
    return n;
  }
  std::vector<std::string> asked;
};

TEST_F(FlowRecoveryRunTest, ALostDuelStartTimesOutReconnectsReloadsAndPlaysToTheEnd) {
  script("ready-lost");
  enterRecovery(true);
  play(rt::Value::object({{"battleType", 2}, {"bgid", 1}}));
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  EXPECT_EQ(requestCount("battle.battleHandler.reloadDuel"), 1u);
  EXPECT_GE(requestCount("battle.battleHandler.readyRound"), 4u);
  EXPECT_EQ(requestCount("battle.battleHandler.chooseCardFight"), 4u);
  EXPECT_EQ(requestCount("battle.battleHandler.getDuel"), 1u) << "the recovery stays silent in a battle";
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(count("KBattleShowFlashLayer"), 1u);
  EXPECT_TRUE(account->params["win"].truthy());
  leaveResult();
}

TEST_F(FlowRecoveryRunTest, ARefusedReloadAbandonsTheBattleAndChecksForAnAward) {
  script("reload-fails");
  enterRecovery(true);
  play(rt::Value::object({{"battleType", 2}}));
  ASSERT_TRUE(until([&] { return count("KEvent_Battle_End_Error") == 1; })) << trace->text();
  lockstep->advance(100);
  EXPECT_FALSE(entered("CModuleBattle"));
  EXPECT_EQ(account->entries, 0);
  EXPECT_EQ(requestCount("main.towerHandler.hasAward"), 2u) << "on entry and after the abandoned battle";
  EXPECT_NE(trace->text().find("战斗已经结束"), std::string::npos);
}

TEST_F(FlowRecoveryRunTest, AnOpenDuelIsResumedWhenThePlayerConfirms) {
  script("open-duel");
  enterRecovery(true);
  ASSERT_TRUE(until([&] { return entered("CModuleBattle"); })) << trace->text();
  EXPECT_EQ(asked, (std::vector<std::string>{CModuleBattleRecovery::QUESTION}));
  EXPECT_TRUE(BattleParams::params()["recovery"].asBool());
  ASSERT_TRUE(until([&] { return ready()->currentView() != nullptr; }));
  entrust = std::make_shared<EntrustController>();
  entrust->startEntrust(ready()->currentView());
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  EXPECT_EQ(requestCount("battle.battleHandler.getDuel"), 2u);
  EXPECT_EQ(requestCount("battle.battleHandler.reloadDuel"), 1u);
  EXPECT_EQ(requestCount("battle.battleHandler.readyDuel"), 1u);
  EXPECT_EQ(requestCount("battle.battleHandler.chooseCardFight"), 3u);
  EXPECT_EQ(count("KBattleShowFlashLayer"), 1u);
  EXPECT_EQ(ready()->readyTimeout(), 0u);
  leaveResult();
}

TEST_F(FlowRecoveryRunTest, CancellingAnOpenDuelEscapesIt) {
  script("open-duel");
  enterRecovery(false);
  ASSERT_TRUE(until([&] { return requestCount("battle.battleHandler.escapeDuel") == 1; })) << trace->text();
  EXPECT_FALSE(entered("CModuleBattle"));
}

TEST_F(FlowRecoveryRunTest, AnOpenPrologueDuelIsNotOffered) {
  script("prologue-open");
  enterRecovery(true);
  ASSERT_TRUE(until([&] { return requestCount("battle.battleHandler.getDuel") == 1; }));
  lockstep->advance(2000);
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(entered("CModuleBattle"));
}

TEST_F(FlowRecoveryRunTest, AWaitingAwardOpensTheDraw) {
  script("has-award");
  enterRecovery(true);
  ASSERT_TRUE(until([&] {
    return entered("CModuleGetCard") || trace->text().find("enter CModuleGetCard") != std::string::npos;
  })) << trace->text();
  // The draw screen is built once its art is in, so no load is left running at the end.
  ASSERT_TRUE(until([&] {
    auto draw = std::dynamic_pointer_cast<CModuleGetCard>(module("CModuleGetCard"));
    return draw && draw->mainView();
  })) << trace->text();
}

TEST_F(FlowRunTest, ALostBattleEndsOnTheFailGateWithTheOwnPanelGreyAndNoStamp) {
  script("lose4");
  account->hold = true;
  play(rt::Value::object({{"battleType", 1}, {"level", "1-6-1"}, {"bgid", 3}}));
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  EXPECT_FALSE(account->params["win"].truthy());
  EXPECT_TRUE(grey(pixel(120, 293))) << hex(pixel(120, 293));
  EXPECT_TRUE(near(pixel(800, 293), 0x4060E0)) << hex(pixel(800, 293));
  EXPECT_TRUE(near(pixel(470, 600), 0x404040)) << "no stamp on a loss: " << hex(pixel(470, 600));
  account->release();
  leaveResult();
}

// The connection drops while the end gate plays; the server, which no longer holds the duel, would
// refuse a reload. The end has run already: nothing is reloaded, the gate plays out and the result shows.
TEST_F(FlowRunTest, AConnectionLostDuringTheEndGateStillShowsTheResultAndItsRewards) {
  loadContentTable("playerLevelup");
  rt::Value log = rt::JSON::parse(readFile(scenarioPath("reward-coin-exp")));
  ASSERT_EQ(log["steps"].items().back()["push"][size_t(0)]["body"]["subroute"].toString(), "onDuelEnd");
  log["steps"].push(rt::JSON::parse(R"({"close": true, "delay": 2200})"));
  log["steps"].push(
      rt::JSON::parse(R"({"route": "battle.battleHandler.reloadDuel", "reply": {"errcode": 500}})"));
  server.sessionControl("script", log);
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 2}, {"exp", 250}, {"coin", 300}}));
  play(rt::Value::object({{"battleType", 2}, {"bgid", 2}}));
  ASSERT_TRUE(until([&] { return onResultScreen(); })) << trace->text();
  EXPECT_EQ(count("KEvent_Battle_End_Error"), 0u);
  EXPECT_EQ(trace->text().find("战斗已经结束"), std::string::npos);
  auto text = [&](const std::string& name) {
    auto t = std::dynamic_pointer_cast<fl::TextField>(account->view()->child(name));
    return t ? t->text() : std::string("<none>");
  };
  EXPECT_EQ(text("playerGoldNum"), "+120");
  EXPECT_EQ(text("playerExpNum"), "+30");
  auto requests = battleRequests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "reloadDuel"), 0)
      << "the ended duel is not reloaded";
  leaveResult();
}

// A push flood during the last round's end: 600 broadcasts, more than the queue holds, then the end.
// The broadcasts make room; the end plays and the result screen shows.
TEST_F(FlowRunTest, ABroadcastFloodBeforeTheEndStillEndsTheBattleOnTheResultScreen) {
  loadContentTable("playerLevelup");
  rt::Value log = rt::JSON::parse(readFile(scenarioPath("reward-coin-exp")));
  rt::Value steps = log["steps"];
  rt::Value end = steps.items().back();
  rt::Value endBody = end["push"][size_t(0)]["body"];
  ASSERT_EQ(endBody["subroute"].toString(), "onDuelEnd");
  int32_t first = endBody["msgIndex"].toInt();
  std::string duelid = endBody["duelid"].toString();
  rt::Value flood = rt::Value::array();
  for (int i = 0; i < 600; ++i)
    flood.push(rt::Value::object(
        {{"body", rt::Value::object(
                      {{"subroute", "onBroadcastDuel"}, {"msgIndex", first + i}, {"duelid", duelid}})}}));
  endBody.set("msgIndex", first + 600);
  rt::ValueList edited(steps.items().begin(), steps.items().end() - 1);
  edited.push_back(rt::Value::object({{"push", flood}}));
  edited.push_back(end);
  log.set("steps", rt::Value::array(std::move(edited)));
  server.sessionControl("script", log);
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 2}, {"exp", 250}, {"coin", 300}}));
  play(rt::Value::object({{"battleType", 2}, {"bgid", 2}}));
  ASSERT_TRUE(until([&] { return onResultScreen(); })) << trace->text().substr(0, 4000);
  auto t = std::dynamic_pointer_cast<fl::TextField>(account->view()->child("playerGoldNum"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text(), "+120");
  leaveResult();
}

// The duel's records spend the player's cards and soldiers round by round: entrusting chooses only among
// the cards not yet used, and in the last round puts in every soldier left.
TEST_F(FlowRunTest, EntrustingChoosesOnlyUnusedCardsAndSpendsTheSoldiersLeftInTheLastRound) {
  script("entrust-used");
  play(rt::Value::object({{"battleType", 2}, {"bgid", 2}}));
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  std::vector<rt::Value> choices;
  const std::string route = "battle.battleHandler.chooseCardFight ";
  for (const auto& t : trace->texts("request"))
    if (t.rfind(route, 0) == 0) choices.push_back(rt::JSON::parse(t.substr(route.size())));
  ASSERT_EQ(choices.size(), 4u);
  struct Round {
    int lowestCard;  // the cards below it are used
    int mostSoldiers;
  } rounds[] = {{0, 10}, {1, 8}, {2, 5}, {3, 3}};
  for (size_t r = 0; r < 4; ++r) {
    SCOPED_TRACE(r + 1);
    int card = choices[r]["cardIndex"].toInt(), soldiers = choices[r]["soldierNum"].toInt();
    EXPECT_GE(card, rounds[r].lowestCard);
    EXPECT_LE(card, 3);
    EXPECT_GE(soldiers, 0);
    EXPECT_LE(soldiers, rounds[r].mostSoldiers);
  }
  EXPECT_EQ(choices[3]["cardIndex"].toInt(), 3) << "the only card left";
  EXPECT_EQ(choices[3]["soldierNum"].toInt(), 3) << "every soldier left";
  leaveResult();
}

// Each reward and ladder ending of the scenario logs, played to its result screen.
TEST_F(FlowRunTest, EveryRewardAndLadderEndingShowsItsResult) {
  loadContentTable("playerLevelup");
  struct Case {
    const char* log;
    int battleType;
    bool win;
    const char* gold;
    const char* slots;  // "frame:text|frame:text" of the shown reward slots
  } cases[] = {
      {"reward-drawcard", 2, true, "+60", ""},
      {"ladder-lose", 3, false, "+0", "5:-15"},
      {"ladder-zero-lose", 3, false, "+0", "5:-0"},
      {"ladder-zero-win", 3, true, "+10", "5:+0"},
      {"reward-coin-exp", 2, true, "+120", ""},
      {"reward-diamond-fragment", 2, true, "+50", "1:x5|4:x2"},
      {"reward-ticket-fragment-card", 2, true, "+50", "3:x1|4:x3"},
      {"reward-none", 2, true, "+0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    script(c.log);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 2}, {"exp", 250}, {"coin", 300}}));
    play(rt::Value::object({{"battleType", c.battleType}, {"bgid", 2}}));
    bool draw = std::string(c.log) == "reward-drawcard";
    // A draw opens over the result screen on the turn after it was built.
    ASSERT_TRUE(until([&] { return draw ? entered("CModuleGetCard") : onResultScreen(); }))
        << trace->text().substr(0, 4000);
    ASSERT_TRUE(account->view());
    EXPECT_EQ(account->params["win"].truthy(), c.win);
    auto view = account->view();
    auto gold = std::dynamic_pointer_cast<fl::TextField>(view->child("playerGoldNum"));
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->text(), c.gold);
    std::string slots;
    for (const char* name : {"reward1", "reward2"}) {
      auto slot = std::dynamic_pointer_cast<fl::MovieClip>(view->child(name));
      if (!slot || !slot->visible()) continue;
      auto text = slot->getChild<fl::TextField>("rewardText");
      slots += (slots.empty() ? "" : "|") + std::to_string(slot->currentFrame()) + ":" +
               (text ? text->text() : "");
    }
    EXPECT_EQ(slots, c.slots);
    if (draw) {
      CEngine::exitModule("CModuleGetCard");
      ASSERT_TRUE(until([&] { return onResultScreen(); })) << "the result screen again";
    }
    for (int i = 0; i < 10 && VUXDialogQueue::o()->currentDialog(); ++i) {
      VUXDialogQueue::o()->currentDialog()->close();
      lockstep->advance(500);
    }
    leaveResult();
  }
}

TEST_F(FlowRunTest, AWonLadderBattleEndsOnTheResultScreenWithItsBonusAndLeavesIt) {
  loadContentTable("playerLevelup");
  script("ladder-win-bonus");
  // The player's account after the battle: 100 .. 400 experience at level 2, half the bar.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 2}, {"exp", 250}, {"coin", 300}}));
  play(rt::Value::object({{"battleType", 3}, {"bgid", 2}}));
  ASSERT_TRUE(until([&] { return onResultScreen(); })) << trace->text();
  auto view = account->view();
  // The ladder message on top first; closed, the screen shows whole.
  auto message = std::dynamic_pointer_cast<RewardBoxMsg>(VUXDialogQueue::o()->currentDialog());
  ASSERT_TRUE(message);
  EXPECT_EQ(message->shownText(), "天梯积分+12（加成10%）");
  message->close();
  // The role query's refusal on the way in (this player has no role) is hidden too.
  std::vector<std::shared_ptr<MessageBox>> boxes;
  auto above = VFlashRootNode::o()->aboveLayer();
  for (int i = 0; i < above->numChildren(); ++i)
    if (auto box = std::dynamic_pointer_cast<MessageBox>(above->getChildAt(i))) boxes.push_back(box);
  for (const auto& box : boxes) box->setVisible(false);  // closed, it asks again
  lockstep->advance(1000);  // the message slides out
  EXPECT_TRUE(near(pixel(470, 150), 0x6A4A8A)) << "the battle's background: " << hex(pixel(470, 150));
  EXPECT_TRUE(near(pixel(400, 540), 0x304058)) << "the winner panel below: " << hex(pixel(400, 540));
  EXPECT_TRUE(near(pixel(25, 365), 0xE0C040)) << "yellow, no black: " << hex(pixel(25, 365));
  EXPECT_TRUE(near(pixel(505, 405), 0xF04060)) << "the ladder slot first: " << hex(pixel(505, 405));
  EXPECT_FALSE(near(pixel(655, 405), 0x30C0F0)) << "no second slot";
  EXPECT_TRUE(near(pixel(748, 96), 0x40A0F0)) << hex(pixel(748, 96));
  EXPECT_TRUE(near(pixel(752, 96), 0x102030)) << hex(pixel(752, 96));
  auto text = [&](const std::string& name) {
    auto t = std::dynamic_pointer_cast<fl::TextField>(view->child(name));
    return t ? t->text() : std::string("<none>");
  };
  EXPECT_EQ(text("vipTipText"), "VIP2加成10%");
  EXPECT_TRUE(near(pixel(505, 565), 0x3090E0)) << hex(pixel(505, 565));
  fl::MouseEvent tap(fl::MouseEvent::CLICK);
  view->child("addFriendBtn")->dispatchEvent(tap);
  ASSERT_TRUE(until([&] { return !view->child("addFriendBtn")->filters().empty(); })) << trace->text();
  lockstep->advance(100);
  EXPECT_TRUE(grey(pixel(505, 565))) << "add friend grey after the answer: " << hex(pixel(505, 565));
  size_t asked = 0;
  for (const auto& t : trace->texts("request")) asked += t.rfind("main.friendHandler.requestBeFriend", 0) == 0;
  EXPECT_EQ(asked, 1u);
  leaveResult();
}

// One flow run of a battle log in a fixture of its own (server, runtime, engine), made and dropped in a
// test: the trace and four screenshots (2 s after the entry, after round 1's animations, 40 gate frames
// into the end gate, the result screen), which it then leaves.
class OwnFlowRun : public FlowRun {
 public:
  explicit OwnFlowRun(std::vector<std::string> serverArgs) : FlowRun(std::move(serverArgs)) {}
  struct Result {
    std::string trace;
    std::vector<std::string> shots;
  };
  void TestBody() override {}
  Result run() {
    BattleRun::SetUpTestSuite();
    SetUp();
    Result r;
    if (!::testing::Test::HasFatalFailure()) {
      play(rt::Value::object({{"battleType", 2}, {"bgid", 3}}));
      double start = lockstep->now();
      EXPECT_TRUE(until([&] { return lockstep->now() >= start + 2000; }));
      r.shots.push_back(screen());
      EXPECT_TRUE(until([&] { return trace->count("event", "KBattleAllAnimEnd") >= 1; }));
      r.shots.push_back(screen());
      EXPECT_TRUE(until([&] { return trace->count("event", "KBattleHideFlashLayer") >= 1; }));
      double gate = lockstep->now();
      EXPECT_TRUE(until([&] { return lockstep->now() >= gate + 40 * 1000.0 / 30; }));
      r.shots.push_back(screen());
      EXPECT_TRUE(until([&] { return onResultScreen(); }));
      r.shots.push_back(screen());
      leaveResult();
      r.trace = trace->text();
    }
    TearDown();
    return r;
  }
};

TEST(BattleEchoFlowTest, TheFlowsRecordedBattleReplaysTheSameTwicePixelForPixel) {
  auto file =
      std::filesystem::temp_directory_path() / ("kestrove_echo_flow_" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  auto recorded =
      OwnFlowRun({"--scenario", BattleRun::scenarioPath("echo"), "--record", file.string()}).run();
  ASSERT_FALSE(recorded.trace.empty());
  auto first = OwnFlowRun({"--scenario", file.string()}).run();
  auto second = OwnFlowRun({"--scenario", file.string()}).run();
  std::filesystem::remove(file);
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(first.trace, recorded.trace);
  ASSERT_EQ(first.shots.size(), 4u);
  ASSERT_EQ(second.shots.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(first.shots[i] == second.shots[i]) << "screenshot " << i;
    EXPECT_TRUE(first.shots[i] == recorded.shots[i]) << "screenshot " << i;
  }
  EXPECT_FALSE(first.shots[0] == first.shots[2]) << "the table, then the end gate";
  EXPECT_FALSE(first.shots[2] == first.shots[3]) << "the end gate, then the result screen";
  EXPECT_NE(first.trace.find("enter CModuleBattleAccount"), std::string::npos);
}

}  // namespace

namespace {

// The "rounds" log: every round's end plays the strength calculation, clips on a card, a panel and the
// table, a critical hit, value changes, continuous effects and experience. The battle plays to the result
// module with one completion per command, the stage back at 30 frames per second; on the way the screen
// shows a card's clip over its slot, the table through the places of the cards sent out, both strength
// expressions and the critical hit's band.
TEST_F(FlowRunTest, TheRoundsLogPlaysEveryStepOnTheTableToTheResultModule) {
  script("rounds");
  account->hold = true;
  play(rt::Value::object({{"battleType", 2}, {"bgid", 2}}));
  auto table = [&] {
    auto ready = std::dynamic_pointer_cast<CModuleBattleReady>(module("CModuleBattleReady"));
    return ready ? ready->currentView() : nullptr;
  };
  auto cardOf = [](const std::string& name) { return SpriteController::o().getSpriteByName(name).as<BattleCardView>(); };
  auto centre = [](const fl::DisplayObject& o) {
    auto b = o.getBounds(fl::Stage::main().get());
    return std::pair<int, int>{int(b.x + b.width / 2), int(b.y + b.height / 2)};
  };
  // Round 1's end: the own card 0 plays its skill clip (code 1, orange) over its slot.
  ASSERT_TRUE(until([&] {
    auto c = cardOf("card1_0");
    return c && c->skillMC() && c->skillMC()->stage();
  })) << trace->text();
  lockstep->advance(40);
  {
    auto [x, y] = centre(*cardOf("card1_0")->skillMC());
    uint32_t p = pixel(x, y);
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_TRUE(r > g && g > b && r > 150) << "the orange clip over the card: " << hex(p);
  }
  // The unchosen own cards were sent out: the table shows where card 3 stood.
  auto t = table();
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->myCardViewList()[3]->visible());
  EXPECT_TRUE(near(pixel(int(BattleTableRows::rowX(4, 3)) + 96, 470), 0x6A4A8A))
      << "the table where card 3 stood: " << hex(pixel(int(BattleTableRows::rowX(4, 3)) + 96, 470));
  // The critical hit from the own card on the left: the "_2" band (green), moved down.
  ASSERT_TRUE(until([&] { return t->skillMC() && t->skillMC()->stage() && t->skillMC()->totalFrames() == 8; }));
  lockstep->advance(20);
  EXPECT_TRUE(near(pixel(480, 460), 0x20FF20, 40)) << "the critical hit's band: " << hex(pixel(480, 460));
  EXPECT_EQ(fl::Stage::main()->frameRate(), 30);
  // Both strength expressions of a later fight, once the march is over.
  std::vector<std::shared_ptr<BattleCardView>> fighting;
  ASSERT_TRUE(until([&] {
    fighting.clear();
    for (auto* row : {&t->myCardViewList(), &t->oppoCardViewList()})
      for (const auto& c : *row)
        if (c->strengthExpMC() && c->strengthLabel() && c->strengthLabel()->text() != "0") fighting.push_back(c);
    return fighting.size() == 2;
  })) << trace->text();
  lockstep->advance(40);
  for (const auto& c : fighting) {
    auto bg = c->strengthExpMC()->getSprite("strengthBg");
    auto b = bg->getBounds(nullptr);
    // The top right corner, clear of the rows' cards and of the session's message box.
    uint32_t p = pixel(int(b.x + b.width - 6), int(b.y + 6));
    EXPECT_TRUE(near(p, 0x3050A0, 40)) << c->name() << "'s expression background: " << hex(p);
  }
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  EXPECT_EQ(count("KBattleNetCommandComplete"), 17u) << "one for each command before the end";
  EXPECT_EQ(fl::Stage::main()->frameRate(), 30);
  account->release();
  leaveResult();
}

// The attack effects on the screen: during a shake the display-list table is off and the overlay
// displaced; with the battle movie on, the frame is white while the movie starts and the table is
// back after it.
TEST_F(FlowRunTest, FightsShakeTheOverlayAndTheMovieStandInShowsWhite) {
  struct Case {
    bool movie;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movie);
    if (c.movie) {
      TearDown();
      SetUp();
    }
    script("fights");
    CEngine::enterDataModule("CSystemSetting");
    rt::Value settings = CEngine::getData("CSystemSetting");
    settings.set("animation", c.movie);
    CEngine::setData("CSystemSetting", settings);
    play(rt::Value::object({{"battleType", 2}, {"bgid", 3}}));
    auto table = [] { return std::dynamic_pointer_cast<BattleView>(ready()->currentView()); };
    if (!c.movie) {
      ASSERT_TRUE(until([&] {
        auto t = table();
        auto overlay = t ? t->battleStarlingView() : nullptr;
        return overlay && (overlay->x() != 0 || overlay->y() != 0);
      }));
      EXPECT_FALSE(table()->visible()) << "the display-list table is off during a shake";
    } else {
      ASSERT_TRUE(until([&] { return entered("CModuleBattleMovie"); }));
      for (auto [x, y] : {std::pair{100, 100}, std::pair{860, 560}})
        EXPECT_TRUE(near(pixel(x, y), 0xFFFFFF, 2)) << x << "," << y << " " << hex(pixel(x, y));
      EXPECT_FALSE(table()->visible());
      // Past the fade and the armies' entry: both castles (whole or breaking) and both bar heads are
      // drawn (the shared atlas the start-up loads for every battle).
      lockstep->advance(4000);
      const std::vector<uint32_t> castle = {0x8A7A60, 0x7A6A50, 0x6A5A40, 0x5A4A30};
      for (auto [x, y, colours] : {std::tuple{60, 330, castle}, std::tuple{860, 330, castle},
                                   std::tuple{100, 20, std::vector<uint32_t>{0x2050A0}},
                                   std::tuple{800, 20, std::vector<uint32_t>{0xA02020}}}) {
        uint32_t p = pixel(x, y);
        EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [&](uint32_t c) { return near(p, c, 2); }))
            << x << "," << y << " " << hex(p);
      }
      ASSERT_TRUE(until([&] { return !entered("CModuleBattleMovie"); }));
      lockstep->advance(100);
      EXPECT_TRUE(table()->visible()) << "the table back after the movie";
      EXPECT_FALSE(near(pixel(100, 100), 0xFFFFFF, 2));
    }
    ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  }
}

}  // namespace
