// One battle log played through the whole client in lockstep (FlowRun: the test server, the runtime on
// the manual clock, the GPU engine at 960 x 640, headless, entrusting playing the player's turns), stopped
// at every multiple of a step of client time from the entry to the result module. At each stop the
// caller looks (snapshots, screens, timing); the run is the same each time for the same log.
//
//   BattleReplay replay({"--scenario", log});
//   replay.run(250, [&](int n, double ms) { ... replay.engine() ... });
//   replay.traceText();
//
// runTutorial() plays a tutorial battle ("CModuleBattleGuide", level 1 or 2) the same way, from its entry
// to its callback, the player's part played at the stops: at each stop the step the guide clip points
// at is taken (the card, the soldier count 12, the start button) or the clip is tapped when it waits
// for its tap.
//
// Used outside a test body (replay_main, bench_battle): the fixture is set up and torn down by run().
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FlowRun.h"
#include "assets/CClass.h"
#include "extensions/UmengameManager.h"
#include "rt/System.h"
#include "tutorial/BattleGuideView.h"
#include "tutorial/CModuleBattleGuide.h"
#include "views/BattleCardView.h"
#include "views/SBattleCardView.h"

class BattleReplay : public FlowRun {
 public:
  explicit BattleReplay(std::vector<std::string> serverArgs) : FlowRun(std::move(serverArgs)) {}
  void TestBody() override {}

  // Called at each stop: its number (from 0) and the client time since the entry (ms).
  using Stop = std::function<void(int n, double ms)>;

  // Sets the fixture up, enters the battle (a free battle on background 3) and stops every `step` ms
  // until the result module was entered and `tail` ms more have passed (at most maxMs); tears the
  // fixture down. False when the battle did not reach the result module.
  bool run(double step, const Stop& stop, double tail = 1000, double maxMs = 600000) {
    BattleRun::SetUpTestSuite();
    SetUp();
    if (beforeEntry && !::testing::Test::HasFatalFailure()) beforeEntry();
    bool ended = false;
    if (!::testing::Test::HasFatalFailure()) {
      play(rt::Value::object({{"battleType", 2}, {"bgid", 3}}));
      double start = lockstep->now(), endAt = -1;
      for (int n = 0; !::testing::Test::HasFatalFailure(); ++n) {
        double ms = lockstep->now() - start;
        if (stop) stop(n, ms);
        if (!ended && account->entries > 0) {
          ended = true;
          endAt = ms;
        }
        if ((ended && ms >= endAt + tail) || ms >= maxMs) break;
        lockstep->advance(step);
      }
      trace_ = trace->text();
    }
    TearDown();
    return ended;
  }
  // Sets the fixture up, enters the tutorial battle of level and stops every `step` ms until its
  // callback came and `tail` ms more have passed (at most maxMs); tears the fixture down. False when
  // the callback did not come.
  bool runTutorial(int level, double step, const Stop& stop, double tail = 1000, double maxMs = 300000) {
    BattleRun::SetUpTestSuite();
    SetUp();
    bool called = false;
    if (!::testing::Test::HasFatalFailure()) {
      rt::Settings::o().set("platform", "Android");  // analytics is served on Android only
      UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
      bool loaded = false;
      CClass::loadSwf({"guide.swf", "guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
      EXPECT_TRUE(until([&] { return loaded; }));
      CEngine::enterModule("CModuleConnectServer");
      EXPECT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
      trace->observe();
      CEngine::enterModule("CModuleBattleGuide",
                           rt::Value::object({{"level", level}, {"callback", rt::Value::function([&](const rt::ValueList&) {
                                                                  called = true;
                                                                  return rt::Value();
                                                                })}}));
      double start = lockstep->now(), endAt = -1;
      std::string acted;
      for (int n = 0; !::testing::Test::HasFatalFailure(); ++n) {
        double ms = lockstep->now() - start;
        if (stop) stop(n, ms);
        if (called && endAt < 0) endAt = ms;
        if ((called && ms >= endAt + tail) || ms >= maxMs) break;
        if (!called) playGuideStep(level, acted);
        lockstep->advance(step);
      }
      trace_ = trace->text();
      if (entered("CModuleBattleGuide")) CEngine::exitModule("CModuleBattleGuide");
    }
    TearDown();
    return called;
  }
  gpu::Starling& engine() { return *starling; }
  // Runs after the set-up, before the battle is entered (client settings).
  std::function<void()> beforeEntry;
  BattleTrace& battleTrace() { return *trace; }
  // The trace of the last run (kept past its tear-down).
  const std::string& traceText() const { return trace_; }

 private:
  // Takes the step the guide clip of the level shows, once per state of the clip (acted keeps the last).
  void playGuideStep(int level, std::string& acted) {
    auto ready = std::dynamic_pointer_cast<CModuleBattleGuideReady>(module("CModuleBattleGuideReady"));
    auto view = ready ? std::dynamic_pointer_cast<BattleGuideView>(ready->currentView()) : nullptr;
    auto clip = BattleGuideView::guideClip(level == 2 ? "battleGuide2" : "battleGuide1");
    if (!clip || !clip->parent()) {
      acted.clear();
      return;
    }
    int frame = clip->currentFrame();
    bool onTable = view && clip->parent() == view.get();
    std::string state = std::to_string(frame) + (onTable ? " table" : " elsewhere");
    if (state == acted) return;
    acted = state;
    auto click = [](const std::shared_ptr<fl::DisplayObject>& target) {
      fl::MouseEvent e(fl::MouseEvent::CLICK);
      if (target) target->dispatchEvent(e);
    };
    if (clip->mouseEnabled()) {
      click(clip);
      return;
    }
    if (!onTable) return;
    auto card = [&](size_t i) {
      if (i < view->myCardViewList().size()) view->myCardViewList()[i]->sBattleCardView()->dispatchEventWith(gpu::Event::TRIGGERED);
    };
    auto start = [&] {
      if (auto panel = view->chooseNumPanel()) click(panel->getChildByName("startFightButton"));
    };
    if (level == 2) {
      if (frame == 1) card(1);
      else if (frame == 4) card(0);
      else if (frame == 2 || frame == 6) start();
    } else {
      if (frame == 1) card(0);
      else if (frame == 3) view->choosedSoliderNum(12);
      else if (frame == 5) start();
    }
  }
  std::string trace_;
};
