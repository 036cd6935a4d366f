// The scripted tutorial battles in process, with the test server connected but never asked: the tutorial
// modules from "CModuleBattleGuide" to its callback, the player's turns played on the guided table.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "FlowRun.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "extensions/Umengame.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "extensions/UmengameManager.h"
#include "gpu/TextField.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "support/GuideProbe.h"
#include "support/Pointer.h"
#include "tutorial/BattleGateGuideView.h"
#include "tutorial/BattleGuideController.h"
#include "tutorial/BattleGuideController2.h"
#include "tutorial/BattleGuideView2.h"
#include "tutorial/BattleGuideView.h"
#include "ui/VFlashRootNode.h"
#include "views/BattleCardView.h"
#include "views/SBattleCardView.h"
#include "tutorial/CModuleBattleGuide.h"

namespace {

// Plays both scripted tutorials from the root module's entry to its callback, with time moved on
// by the test through until() and lockstep. The tests act as the player by sending events to the
// card views, the start button and the guide clip. After each act they read the guide back as
// short texts: the clip's frame and place, and the lock's rectangle. The trace and the analytics
// file then show which modules, events and requests the run produced. Set-up must have loaded the
// guide art and started analytics before a tutorial is entered.
class TutorialRunTest : public FlowRun {
 protected:
  void SetUp() override {
    FlowRun::SetUp();
    // A fatal failure in the base set-up only returns from that function, so the rest has to be
    // skipped here by hand.
    if (HasFatalFailure()) return;
    rt::Settings::o().set("platform", "Android");  // analytics is served on Android only
    UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
    trace->observe();
    bool loaded = false;
    // The load answers later and writes to a local variable, so the set-up must not return before
    // the answer has come.
    CClass::loadSwf({"guide.swf", "guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    ASSERT_TRUE(until([&] { return loaded; }));
  }
  void TearDown() override {
    // A test that stopped early, or that ends in mid-battle like the movie one, is still inside
    // the tutorial; it is left before the base fixture goes.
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
      // The quote is part of the second pattern: it matches the level text "0-1" but not one such
      // as "10-1", where the 0 does not follow the quote.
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
  // The guide clip's frame, where it is (the table, the root's above layer, elsewhere) and whether it
  // takes presses.
  std::string clipState(const std::shared_ptr<BattleView>& view, const char* asset = "battleGuide1") const {
    auto clip = BattleGuideView::guideClip(asset);
    // A clip with no parent reads "off" whatever frame it stands on.
    if (!clip || !clip->parent()) return "off";
    const fl::DisplayObjectContainer* parent = clip->parent();
    // With a null view the first comparison cannot match, because the parent is known to be set
    // here. Tests pass null once the table no longer matters.
    std::string where = parent == view.get()                                  ? "table"
                        : parent == VFlashRootNode::o()->aboveLayer().get() ? "root"
                                                                              : "elsewhere";
    // For example, frame 2 on the root's above layer and taking presses gives "2 root pressable",
    // and frame 1 on the table without presses gives "1 table".
    return std::to_string(clip->currentFrame()) + " " + where + (clip->mouseEnabled() ? " pressable" : "");
  }
  static std::string lockState() {
    if (!GuideProbe::lockDrawn()) return "unlocked";
    auto r = GuideProbe::lockRect();
    char text[96];
    // Two decimals hide small floating-point differences, so the tests can compare the rectangle
    // as plain text.
    std::snprintf(text, sizeof text, "locked %.2f %.2f %.2f %.2f", r.x, r.y, r.width, r.height);
    return text;
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& target) {
    // The event goes straight to the target, with no pointer position and no hit test. That is why
    // the tests check mouseEnabled and the lock separately.
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    target->dispatchEvent(e);
  }
  std::string gateTitle(const char* panel) const {
    auto gate = guideLoading()->view();
    // Every missing link ends in "(none)", so a gate without its panel fails as a text mismatch
    // instead of a crash.
    auto sprite = gate && gate->contentMovieClip() ? gate->contentMovieClip()->getSprite(panel) : nullptr;
    auto field = sprite ? sprite->getTextField("titleText") : nullptr;
    return field ? field->text() : std::string("(none)");
  }
};

TEST_F(TutorialRunTest, TheFirstTutorialPlaysFromItsEntryToItsCallbackWithNothingSent) {
  // The server is connected first, so that an unchanged request count at the end means the
  // tutorial chose not to ask, not that it had no connection.
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
  size_t sentBefore = trace->texts("request").size();
  int called = 0;
  bool leftWhenCalled = false;
  rt::Value params = rt::Value::object({{"level", 1}, {"callback", rt::Value::function([&](const rt::ValueList&) {
                                                         ++called;
                                                         // Taken inside the callback, because a check made
                                                         // after until() returns could not tell whether the
                                                         // modules were left before the call or after it.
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
  auto view = std::dynamic_pointer_cast<BattleGuideView>(guideReady()->currentView());
  ASSERT_TRUE(view);
  auto* steps = BattleGuideController::o();
  EXPECT_EQ(clipState(view), "1 table");
  EXPECT_EQ(steps->guideStep(), 1);
  // The first tap moves the step from 1 to 2 and lifts the clip from the table to the root layer,
  // where it waits for a tap of its own.
  auto card = view->myCardViewList().at(0)->sBattleCardView();
  card->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(clipState(view), "2 root pressable");
  EXPECT_EQ(lockState(), "unlocked");
  card->dispatchEventWith(gpu::Event::TRIGGERED);  // a second tap: the table's own handling only
  EXPECT_EQ(steps->guideStep(), 2);
  // Tapping the clip changes its frame from 2 to 3 and puts it back on the table, but the step
  // stays 2. Steps and clip frames are counted separately.
  click(BattleGuideView::guideClip());
  EXPECT_EQ(clipState(view), "3 table");
  auto panel = view->chooseNumPanel();
  auto start = std::dynamic_pointer_cast<fl::InteractiveObject>(panel->getChildByName("startFightButton"));
  // Until the right number is chosen, the start button is both disabled and drawn with a filter.
  EXPECT_FALSE(start->mouseEnabled());
  EXPECT_FALSE(start->filters().empty());
  view->choosedSoliderNum(5);
  EXPECT_EQ(steps->guideStep(), 2) << "only 12 moves on";
  // Choosing 12 moves to step 3, frees the start button and puts a filter on the plus button
  // instead, until the fight is started.
  view->choosedSoliderNum(12);
  EXPECT_EQ(steps->guideStep(), 3);
  EXPECT_EQ(clipState(view), "4 root pressable");
  EXPECT_TRUE(start->mouseEnabled());
  EXPECT_TRUE(start->filters().empty());
  EXPECT_FALSE(panel->getChildByName("plusButton")->filters().empty());
  // This second tap on the clip takes it from frame 4 to 5 and back to the table before the start
  // button is used.
  click(BattleGuideView::guideClip());
  EXPECT_EQ(clipState(view), "5 table");
  // Starting the fight ends the guided choice: the clip goes off, the lock is drawn and the plus
  // button loses its filter.
  click(start);
  EXPECT_EQ(steps->guideStep(), 4);
  EXPECT_EQ(clipState(view), "off");
  EXPECT_EQ(lockState(), "locked 561.95 574.40 107.00 53.00");
  EXPECT_TRUE(panel->getChildByName("plusButton")->filters().empty());
  // The opponent's card pop-up opens the screen while it is up.
  CEventBus::sharedBus()->dispatchEventWith("KBattlePopOppoCardLayer");
  EXPECT_EQ(lockState(), "unlocked");
  CEventBus::sharedBus()->dispatchEventWith("KBattleCloseOppoCardLayer");
  EXPECT_EQ(lockState(), "locked 561.95 574.40 107.00 53.00");
  // The round stops after the strength comparison, then before the attack on the opponent's panel.
  for (const char* stop : {"6 root pressable", "7 root pressable"}) {
    ASSERT_TRUE(until([&] { return clipState(view) == stop; })) << stop << "\n" << trace->text();
    EXPECT_EQ(lockState(), "unlocked");
    lockstep->advance(3000);
    EXPECT_EQ(clipState(view), stop) << "the round waits for the tap";
    click(BattleGuideView::guideClip());
    EXPECT_EQ(lockState(), "locked 561.95 574.40 107.00 53.00");
  }
  // The end gate's tip: the gate stays until it is tapped.
  ASSERT_TRUE(until([&] { return clipState(nullptr) == "8 root pressable"; })) << trace->text();
  EXPECT_EQ(lockState(), "unlocked");
  lockstep->advance(5000);
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(entered("CModuleBattleGuide"));
  click(BattleGuideView::guideClip());
  // The callback may come some time after the tap, so it is waited for and not expected at once.
  ASSERT_TRUE(until([&] { return called > 0; })) << trace->text();
  EXPECT_EQ(clipState(nullptr), "off");
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(leftWhenCalled);
  EXPECT_FALSE(entered("CModuleBattleGuide"));
  EXPECT_EQ(trace->texts("request").size(), sentBefore) << trace->text();
  EXPECT_EQ(trace->count("enter", "CModuleBattleAccount"), 0u);
  std::vector<std::string> got;
  // Narrows the battle modules to the tutorial's own, so other battle modules in the trace do not
  // disturb the exact list below.
  for (const auto& m : modules())
    if (m.find("Guide") != std::string::npos) got.push_back(m);
  // The loading module has one enter but two exits: once after the table's module is entered, and
  // again when the tutorial ends. An exit line in the trace therefore does not prove the module
  // was still entered.
  EXPECT_EQ(got, (std::vector<std::string>{"enter CModuleBattleGuide", "enter CModuleBattleGuideLoading",
                                           "enter CModuleBattleGuideReady", "exit CModuleBattleGuideLoading",
                                           "exit CModuleBattleGuideLoading", "exit CModuleBattleGuideReady",
                                           "exit CModuleBattleGuide"}))
      << trace->text();
  std::vector<std::string> expected = {R"(startLevel ["0-1"])"};
  // Each of the ten steps must be reported exactly once and in order, between the level's start
  // and finish.
  for (int step : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    expected.push_back("event [\"EVENT_BATTLE_GUIDE_1_" + std::to_string(step) + "\"]");
  expected.push_back(R"(finishLevel ["0-1"])");
  EXPECT_EQ(tutorialAnalytics(), expected);
  EXPECT_EQ(trace->count("event", "KBattleAllAnimEnd"), 1u) << "the fight's answer is posted once";
  EXPECT_TRUE(uncaught.empty()) << (uncaught.empty() ? "" : uncaught.front());
}

TEST_F(TutorialRunTest, AStopStillUpWhenTheTutorialIsLeftGoesWithItAndItsTapDoesNothing) {
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
  int called = 0;
  CEngine::enterModule("CModuleBattleGuide",
                       rt::Value::object({{"level", 1}, {"callback", rt::Value::function([&](const rt::ValueList&) {
                                                           ++called;
                                                           return rt::Value();
                                                         })}}));
  // Waits for the table with the clip on its first frame; a tap sent earlier would find no card
  // views to act on.
  ASSERT_TRUE(until([&] { return guideReady()->currentView() && clipState(guideReady()->currentView()) == "1 table"; }));
  auto view = guideReady()->currentView();
  view->myCardViewList().at(0)->sBattleCardView()->dispatchEventWith(gpu::Event::TRIGGERED);
  ASSERT_EQ(clipState(view), "2 root pressable");
  // Leaves while the stop still waits for its tap, so the tap that would normally carry on the
  // guide is still outstanding.
  CEngine::exitModule("CModuleBattleGuide");
  lockstep->advance(200);
  EXPECT_EQ(called, 1);
  auto clip = BattleGuideView::guideClip();
  // Rules out the root layer alone; the check makes no claim about any other parent the clip may
  // still have.
  EXPECT_NE(clip->parent(), VFlashRootNode::o()->aboveLayer().get()) << "the stop left with the table";
  size_t reported = tutorialAnalytics().size();
  // In a running tutorial this tap would move the clip from frame 2 to 3. Here the frame and the
  // analytics count must both stand still.
  click(clip);
  EXPECT_EQ(tutorialAnalytics().size(), reported);
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(TutorialRunTest, TheSecondTutorialTakesTheRightCardsPlaysTwoRoundsAndEndsOnTheTipsTap) {
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
  size_t sentBefore = trace->texts("request").size();
  int called = 0;
  rt::Value params = rt::Value::object({{"level", 2}, {"callback", rt::Value::function([&](const rt::ValueList&) {
                                                         ++called;
                                                         return rt::Value();
                                                       })}});
  CEngine::enterModule("CModuleBattleGuide", params);
  ASSERT_TRUE(until([&] { return guideLoading()->view() && guideLoading()->view()->stopped(); }));
  EXPECT_EQ(gateTitle("oppoPanel"), "白龙团长");
  // The opponent chooses first; the player's turn then points at card 1.
  ASSERT_TRUE(until([&] { return guideReady()->currentView() && clipState(guideReady()->currentView(), "battleGuide2") == "1 table"; }))
      << trace->text();
  auto view = std::dynamic_pointer_cast<BattleGuideView2>(guideReady()->currentView());
  ASSERT_TRUE(view);
  auto* steps = BattleGuideController2::o();
  auto state = [&] { return clipState(view, "battleGuide2"); };
  // Gives the small view of the player's card at an index, the object that receives the tap.
  auto twin = [&](int i) { return view->myCardViewList().at(size_t(i))->sBattleCardView(); };
  // The refusal shows in the step and the clip, which do not move. The selected index of 0 cannot
  // show it, being the tapped card's own.
  twin(0)->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(steps->guideStep(), 1) << "card 0 is refused in round 1";
  EXPECT_EQ(view->selectedCardIndex(), 0);
  EXPECT_EQ(state(), "1 table");
  // Card 1 is the one this round accepts. Unlike in the first tutorial, the clip stays on the
  // table and takes no presses.
  twin(1)->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(steps->guideStep(), 2);
  EXPECT_EQ(view->selectedCardIndex(), 1);
  EXPECT_EQ(state(), "2 table");
  twin(1)->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(steps->guideStep(), 2) << "card 1 is taken once";
  auto panel = view->chooseNumPanel();
  auto start = panel->getChildByName("startFightButton");
  // No soldier number is chosen before this click; the second tutorial lets the fight start
  // without that step.
  click(start);
  EXPECT_EQ(steps->guideStep(), 3);
  EXPECT_EQ(state(), "off");
  EXPECT_EQ(lockState(), "locked 561.95 574.40 107.00 53.00");
  // Round 1's result, the broadcast, then round 2 with the player first: card 0 is pointed at.
  ASSERT_TRUE(until([&] { return state() == "4 table"; })) << trace->text();
  EXPECT_EQ(CDataModuleDuel::current()->myself()->life(), 10);
  // Card 0, refused in round 1, is the right one now and moves the clip on. The step goes from 3
  // to 4 only with the start click.
  twin(0)->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(state(), "6 table");
  click(start);
  EXPECT_EQ(steps->guideStep(), 4);
  EXPECT_EQ(lockState(), "locked 561.95 574.40 107.00 53.00");
  // The last tip is on the root layer and lifts the lock, as the first tutorial's does, but on
  // frame 7 instead of 8.
  ASSERT_TRUE(until([&] { return state() == "7 root pressable"; })) << trace->text();
  EXPECT_EQ(lockState(), "unlocked");
  lockstep->advance(5000);
  EXPECT_EQ(called, 0) << "the gate never closes by itself";
  // The fight's results are read while the gate is still up, before the tap that ends the tutorial
  // and takes the duel data with it.
  auto duel = CDataModuleDuel::current();
  EXPECT_EQ(duel->myself()->life(), 10);
  EXPECT_EQ(duel->opponent()->life(), 8);
  EXPECT_EQ(duel->myself()->cardAt(1)->get("leadership_actual").toNumber(), 3);
  auto round2 = duel->getCurrentRound();
  // Asserted, not expected, because the lines below dereference both the round and the choice.
  ASSERT_TRUE(round2 && round2->player2Choose());
  EXPECT_EQ(round2->player2Choose()->cardIndex(), 1);
  ASSERT_TRUE(round2->player2Choose()->card());
  EXPECT_EQ(round2->player2Choose()->card()->get("cardid").toNumber(), 20002) << "the text \"1\" finds card 1";
  click(BattleGuideView::guideClip("battleGuide2"));
  ASSERT_TRUE(until([&] { return called > 0; })) << trace->text();
  EXPECT_EQ(called, 1);
  EXPECT_EQ(trace->texts("request").size(), sentBefore);
  EXPECT_EQ(trace->count("enter", "CModuleBattleAccount"), 0u);
  std::vector<std::string> expected = {R"(startLevel ["0-2"])"};
  // This tutorial reports eight steps, against ten in the first, each once and in order.
  for (int step = 1; step <= 8; ++step)
    expected.push_back("event [\"EVENT_BATTLE_GUIDE_2_" + std::to_string(step) + "\"]");
  expected.push_back(R"(finishLevel ["0-2"])");
  EXPECT_EQ(tutorialAnalytics(), expected);
  EXPECT_TRUE(uncaught.empty()) << (uncaught.empty() ? "" : uncaught.front());
}

// The second tutorial's round-1 fight plays the battle movie under the guide's lock; its skip hint comes
// after 3 s, and a tap on it ends the movie there as in any battle. The lock is back after the movie.
TEST_F(TutorialRunTest, TheSecondTutorialsMovieIsSkippedByATapOnItsHint) {
  // The battle movie is on (the player's setting).
  if (!CEngine::getData("CSystemSetting").isObject()) CEngine::enterDataModule("CSystemSetting");
  rt::Value settings = CEngine::getData("CSystemSetting");
  ASSERT_TRUE(settings.isObject());
  // Changes this one entry in the settings just read and hands the whole object back, so the
  // others keep their values.
  settings.set("animation", true);
  CEngine::setData("CSystemSetting", settings);
  CEngine::enterModule("CModuleBattleGuide", rt::Value::object({{"level", 2}}));
  ASSERT_TRUE(until([&] {
    return guideReady()->currentView() && clipState(guideReady()->currentView(), "battleGuide2") == "1 table";
  })) << trace->text();
  auto view = std::dynamic_pointer_cast<BattleGuideView2>(guideReady()->currentView());
  ASSERT_TRUE(view);
  // Card 1 and then the start button is the shortest way to round 1's fight, since the guide
  // refuses card 0 there.
  view->myCardViewList().at(1)->sBattleCardView()->dispatchEventWith(gpu::Event::TRIGGERED);
  click(view->chooseNumPanel()->getChildByName("startFightButton"));
  ASSERT_EQ(lockState(), "locked 561.95 574.40 107.00 53.00");
  ASSERT_TRUE(until([&] { return entered("CModuleBattleMovie"); })) << trace->text();
  // Used only in the failure text, to tell how long the movie had been running.
  const double entered0 = rt::Loop::main().now();
  lockstep->advance(3500);  // the hint shows after 3 s
  ASSERT_TRUE(entered("CModuleBattleMovie")) << "the movie still plays";
  // A finger's tap on the hint: pressed, held a frame, released.
  press(450, 470);
  lockstep->advance(40);
  release(450, 470);
  lockstep->advance(200);
  // By now about 3500 + 40 + 200 = 3740 ms have passed since the movie was seen to start, so an
  // end here comes from the tap only if the movie runs longer than that.
  EXPECT_FALSE(entered("CModuleBattleMovie")) << "skipped after " << rt::Loop::main().now() - entered0 << " ms";
  // The table again under the guide's lock; round 2 then comes as usual.
  ASSERT_TRUE(until([&] { return !entered("CModuleBattleMovie"); }));
  lockstep->advance(100);
  EXPECT_EQ(lockState(), "locked 561.95 574.40 107.00 53.00");
  // The same state that opens round 2 in the test without the movie, so skipping must not disturb
  // the script.
  ASSERT_TRUE(until([&] { return clipState(view, "battleGuide2") == "4 table"; })) << trace->text();
  EXPECT_TRUE(uncaught.empty()) << (uncaught.empty() ? "" : uncaught.front());
}

}  // namespace
