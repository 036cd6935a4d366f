// The scripted tutorial battles in process, with the test server connected but never asked: the tutorial
// modules from "CModuleBattleGuide" to its callback, the player's turns played on the guided table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FlowRun.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "extensions/Umengame.h"
#include "rt/System.h"
#include "extensions/UmengameManager.h"
#include "gpu/TextField.h"
#include "tutorial/BattleGateGuideView.h"
#include "tutorial/CModuleBattleGuide.h"

namespace {

class TutorialRunTest : public FlowRun {
 protected:
  void SetUp() override {
    FlowRun::SetUp();
    if (HasFatalFailure()) return;
    rt::Settings::o().set("platform", "Android");  // analytics is served on Android only
    UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
    trace->observe();
  }
  void TearDown() override {
    if (entered("CModuleBattleGuide")) CEngine::exitModule("CModuleBattleGuide");
    FlowRun::TearDown();
  }
  std::shared_ptr<CModuleBattleGuideReady> guideReady() const {
    return std::dynamic_pointer_cast<CModuleBattleGuideReady>(module("CModuleBattleGuideReady"));
  }
  std::shared_ptr<CModuleBattleGuideLoading> guideLoading() const {
    return std::dynamic_pointer_cast<CModuleBattleGuideLoading>(module("CModuleBattleGuideLoading"));
  }
  // Analytics calls naming a tutorial (level or step), in order.
  std::vector<std::string> tutorialAnalytics() const {
    std::vector<std::string> out;
    std::istringstream in(readFile((storage / "analytics.jsonl").string()));
    for (std::string text; std::getline(in, text);) {
      rt::Value v = rt::JSON::parse(text);
      std::string line = v["function"].toString() + " " + rt::JSON::stringify(v["arguments"]);
      if (line.find("EVENT_BATTLE_GUIDE_") != std::string::npos || line.find("\"0-") != std::string::npos)
        out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> modules() const {
    std::vector<std::string> out;
    for (const auto& e : trace->entries())
      if ((e.kind == "enter" || e.kind == "exit") && e.text.find("Battle") != std::string::npos)
        out.push_back(e.kind + " " + e.text);
    return out;
  }
  std::string gateTitle(const char* panel) const {
    auto gate = guideLoading()->view();
    auto sprite = gate && gate->contentMovieClip() ? gate->contentMovieClip()->getSprite(panel) : nullptr;
    auto field = sprite ? sprite->getTextField("titleText") : nullptr;
    return field ? field->text() : std::string("(none)");
  }
};

TEST_F(TutorialRunTest, TheFirstTutorialPlaysFromItsEntryToItsCallbackWithNothingSent) {
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
  size_t sentBefore = trace->texts("request").size();
  int called = 0;
  bool leftWhenCalled = false;
  rt::Value params = rt::Value::object({{"level", 1}, {"callback", rt::Value::function([&](const rt::ValueList&) {
                                                         ++called;
                                                         leftWhenCalled = !entered("CModuleBattleGuideReady") &&
                                                                          !entered("CModuleBattleGuideLoading");
                                                         return rt::Value();
                                                       })}});
  CEngine::enterModule("CModuleBattleGuide", params);
  ASSERT_TRUE(until([&] { return guideLoading()->view() && guideLoading()->view()->stopped(); }));
  EXPECT_EQ(gateTitle("myPanel"), "王国之壁");
  EXPECT_EQ(gateTitle("oppoPanel"), "大嘴");
  // The gate shows the opening record, the table the duel start's (3 soldiers left to the opponent).
  ASSERT_TRUE(until([&] { return trace->count("event", "KBattlePlayerStartChoose") == 1; })) << trace->text();
  auto duel = CDataModuleDuel::current();
  ASSERT_TRUE(duel);
  EXPECT_EQ(duel->opponent()->get("remainSoldierNum").toNumber(), 3);
  // No countdown: a minute later the card is still the player's to play.
  lockstep->advance(60000);
  EXPECT_FALSE(duel->myself()->cardAt(0)->used());
  auto view = guideReady()->currentView();
  ASSERT_TRUE(view);
  view->startFight(12, 0, false, false);
  ASSERT_TRUE(until([&] { return called > 0; })) << trace->text();
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(leftWhenCalled);
  EXPECT_FALSE(entered("CModuleBattleGuide"));
  EXPECT_EQ(trace->texts("request").size(), sentBefore) << trace->text();
  EXPECT_EQ(trace->count("enter", "CModuleBattleAccount"), 0u);
  std::vector<std::string> got;
  for (const auto& m : modules())
    if (m.find("Guide") != std::string::npos) got.push_back(m);
  EXPECT_EQ(got, (std::vector<std::string>{"enter CModuleBattleGuide", "enter CModuleBattleGuideLoading",
                                           "enter CModuleBattleGuideReady", "exit CModuleBattleGuideLoading",
                                           "exit CModuleBattleGuideLoading", "exit CModuleBattleGuideReady",
                                           "exit CModuleBattleGuide"}))
      << trace->text();
  EXPECT_EQ(tutorialAnalytics(), (std::vector<std::string>{R"(startLevel ["0-1"])",
                                                           R"(event ["EVENT_BATTLE_GUIDE_1_1"])",
                                                           R"(finishLevel ["0-1"])"}));
  EXPECT_TRUE(uncaught.empty()) << (uncaught.empty() ? "" : uncaught.front());
}

}  // namespace
