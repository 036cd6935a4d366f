// The prelude fights' scripts over the real table: each level's steps as a table of actions and the
// state after each (the dramas entered so far, where the shared clip is and at which frame, the choices
// sent); the same controller serving a second fight with fresh flags; the playback's explanations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "anim/RoundAnimationController.h"
#include "artlib/Button.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CModuleBase.h"
#include "kernel/CModuleManager.h"
#include "model/Round.h"
#include "tutorial/BeforeGuideControllers.h"
#include "tutorial/BeforeGuideLevelViews.h"
#include "tutorial/BeforeGuideSkillController.h"
#include "tutorial/GuidePlayerPanel.h"
#include "ui/VFlashRootNode.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"
#include "views/SBattleCardView.h"

namespace {

// The dialogue module: keeps each id and answers (calls the callback) only when asked.
class Dramas : public CModuleBase {
 public:
  // The base gets the name under which the dialogue module is registered, so that entering
  // "CModuleDRAMA" leads here.
  Dramas() : CModuleBase("CModuleDRAMA") {}
  std::vector<int> ids;
  std::vector<rt::Value> pending;
  // Answers one drama, the oldest still waiting, and does nothing when none waits. The callback is
  // taken off the list before it is called because it may enter the next drama at once, which adds
  // to the same list.
  void answer() {
    if (pending.empty()) return;
    rt::Value callback = pending.front();
    pending.erase(pending.begin());
    callback.call();
  }

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    // The id is kept even when no callback came with it, so ids can be longer than the list of
    // waiting answers.
    ids.push_back(params["dramaID"].toInt());
    if (params["callback"].isFunction()) pending.push_back(params["callback"]);
  }
};

// The fixture opens a level with its real table and guide controller, drives it with short text
// actions and reads the outcome back as one line of text. open() builds the level, act() carries
// out one action, and state() sums up the dramas, the shared clip and the choices sent. The
// dialogue module is replaced by Dramas, so a script decides when a drama ends. The clip and the
// drama lists live as long as the fixture, while table and overlay are made anew for each level.
class PreludeScriptTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadTableArt();
    if (HasFatalFailure()) return;
    bool loaded = false;
    CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
    clip = beforeguide::BattleGuideBaseView::guideClip();
    ASSERT_TRUE(clip);
    auto manager = CEngine::sharedEngine()->moduleManager();
    // The module already registered under this name has to go before the replacement takes its
    // place.
    manager->unregister(rt::Value("CModuleDRAMA"));
    dramas = std::make_shared<Dramas>();
    manager->register_(rt::Value(dramas));
    CEngine::enterDataModule("CSystemSetting");
  }
  void TearDown() override {
    drop();
    if (clip && clip->parent()) clip->parent()->removeChild(clip);
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::exitDataModule("CSystemSetting");
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // Takes down the current level and can be called when there is none. The controller is disposed
  // first, while the table it works on still exists. It is not reset, so a later drop() may
  // dispose it again.
  void drop() {
    if (controller) controller->dispose();
    if (table) table->dispose();
    if (table && table->parent()) table->parent()->removeChild(table);
    table.reset();
    if (overlay) overlay->removeFromParent(true);
    overlay.reset();
  }
  // A fresh duel in round 1 on the player's turn, and the level's table and controller as the ready
  // module makes them.
  void open(const char* level) {
    // The last level goes first, because the new one may get the very same controller object.
    drop();
    BattleParams::params(rt::Value::object({{"battleType", 7}, {"level", level}}));
    // Leaving and entering the module again gives a duel without anything from the last fight.
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    rt::Value record = duelRecord();
    record.set("battleType", 7);
    CEngine::setData(CDataModuleDuel::NAME, record);
    round(1, true);
    // The third character of the level is its number, so "0-1-0" becomes "beforeguide.level1".
    // This works for one-digit levels only.
    std::string package = std::string("beforeguide.level") + level[2];
    const BattleGuideLevel* entry = BattleGuideLevels::find(package);
    // An assertion here only leaves open(), so callers check HasFatalFailure() before they use the
    // table.
    ASSERT_TRUE(entry) << package;
    auto cls = CClass::getClassDirect("battle.normal", "battle_normal.swf");
    // The level's view is built from an instance of the table class, or from null when the class
    // is not found. A view of another type becomes null in the cast and stops at the next
    // assertion.
    table = std::dynamic_pointer_cast<beforeguide::BattleGuideBaseView>(entry->view(cls ? cls->create() : nullptr));
    ASSERT_TRUE(table);
    controller = entry->controller();
    // The controller gets its table and starts before the table is on the stage, so it is already
    // listening when the first frame runs.
    controller->initialize(table);
    controller->start();
    overlay = std::make_shared<BattleStarlingView>();
    VUXRootNode::o()->addChild(overlay);
    // Table and overlay each need to know the other, so the link is set in both directions before
    // the table goes on its layer.
    table->battleStarlingView(overlay);
    overlay->battleView(table);
    VFlashRootNode::o()->normalLayer()->addChild(table);
    frame();
    // One frame runs first so that the table has been on the stage before its cards are put in
    // place.
    table->resetCardPosition();
  }
  // Replaces the round list with a single new round. The player is always "player1", so naming
  // "player1" or "player2" as first player decides whose turn it is.
  void round(int n, bool mine) {
    auto d = CDataModuleDuel::current();
    d->roundList(rt::Value::array());
    // The list was emptied just before, so no choice from an earlier round stays behind.
    d->setRoundData(rt::JSON::parse(R"({"roundNum": )" + std::to_string(n) + R"(, "state": 1, "firstPlayerName": ")" +
                                    (mine ? "player1" : "player2") + R"(", "myPlayerName": "player1"})"));
    d->currentRound(n);
  }
  // Sends the click straight to the object without looking at what lies under the pointer. The
  // object can even be off the stage, which the tests use for late taps.
  void clickOn(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // One action of a script.
  void act(const std::string& a) {
    if (a == "choose") {
      CEventBus::sharedBus()->dispatchEventWith("KBattlePlayerStartChoose");
    } else if (a == "answer") {
      dramas->answer();
    } else if (a == "click") {
      clickOn(clip);
    } else if (a.rfind("tap ", 0) == 0) {
      // The button's event bubbles, so a listener further up hears it too. An index beyond the
      // hand throws from at() instead of reading a wrong card.
      table->myCardViewList().at(size_t(std::stoi(a.substr(4))))->sBattleCardView()->touchButton()->dispatchEventWith(
          gpu::Event::TRIGGERED, true);
      advance(400);  // the zoomed card slides in
    } else if (a == "close") {
      clickOn(table->chooseNumPanel()->getChildByName("closeButton"));
    } else if (a == "start") {
      clickOn(table->chooseNumPanel()->getChildByName("startFightButton"));
    } else if (a.rfind("soldiers ", 0) == 0) {
      // Sets the number on the table directly, without moving the slider.
      table->choosedSoliderNum(std::stoi(a.substr(9)));
    } else if (a.rfind("round ", 0) == 0) {  // "round 2 mine" / "round 2 theirs"
      round(std::stoi(a.substr(6)), a.find("mine") != std::string::npos);
    } else if (a == "theirs") {
      // Marks the current round as one in which one side has chosen.
      CDataModuleDuel::current()->getCurrentRound()->state(Round::ONECHOOSED);
    } else {
      // An unknown action fails the test, so a typing error in a script cannot pass as a step that
      // changed nothing.
      FAIL() << "no action " << a;
    }
  }
  // The dramas so far | where the clip is (T: on the table, A: above all, -: off) with its frame | sent.
  std::string state() const {
    std::string s;
    for (int id : dramas->ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    s += " | ";
    if (!clip->parent())
      s += "-";
    else if (clip->parent() == table.get())
      s += "T" + std::to_string(clip->currentFrame());
    else if (clip->parent() == VFlashRootNode::o()->aboveLayer().get())
      s += "A" + std::to_string(clip->currentFrame());
    else
      s += "?";
    // The session records other messages as well, so only those on the route for choosing a card
    // are counted.
    int sent = 0;
    for (const auto& m : session->sent) sent += m.route == "battle.battleHandler.chooseCardFight";
    return s + " | " + std::to_string(sent);
  }

  std::shared_ptr<fl::MovieClip> clip;
  std::shared_ptr<Dramas> dramas;
  std::shared_ptr<BattleStarlingView> overlay;
  std::shared_ptr<beforeguide::BattleGuideBaseView> table;
  std::shared_ptr<IBattleGuideController> controller;
};

// One action and the whole state expected after it, not just the part that changes.
struct Step {
  const char* action;
  const char* after;
};
struct Script {
  const char* level;
  std::vector<Step> steps;
};

TEST_F(PreludeScriptTest, EachLevelFollowsItsScript) {
  // In the table frame 2 goes with the start button, 5 with the slider and 52 with the second
  // card. A refused start shows as a sent count that stays the same: in "0-3-0" a start with 9
  // soldiers brings drama 477 and sends nothing, and after "soldiers 10" the same start sends one
  // choice. In "0-4-0" choosing in round 2 brings drama 479 again only when the turn is the
  // player's.
  const Script scripts[] = {
      {"0-1-0",
       {{"choose", "467 | - | 0"}, {"answer", "467 | T1 | 0"},
        {"tap 0", "467,468 | - | 0"}, {"answer", "467,468 | A3 | 0"}, {"click", "467,468,469 | - | 0"},
        {"answer", "467,468,469 | T2 | 0"}, {"close", "467,468,469 | T1 | 0"},
        {"tap 0", "467,468,469 | T2 | 0"}, {"soldiers 3", "467,468,469 | T2 | 0"},
        {"start", "467,468,469 | - | 1"},
        {"round 2 mine", "467,468,469 | - | 1"}, {"choose", "467,468,469,467 | - | 1"},
        {"answer", "467,468,469,467 | T1 | 1"}, {"tap 1", "467,468,469,467 | T2 | 1"},
        {"theirs", "467,468,469,467 | T2 | 1"}, {"close", "467,468,469,467 | T2 | 1"}}},
      {"0-2-0",
       {{"choose", "472 | - | 0"}, {"answer", "472 | T1 | 0"},
        {"tap 0", "472,473 | - | 0"}, {"answer", "472,473 | T5 | 0"},
        {"start", "472,473 | T5 | 0"},
        {"soldiers 10", "472,473,474 | - | 0"}, {"answer", "472,473,474 | A22 | 0"},
        {"click", "472,473,474 | T2 | 0"},
        {"soldiers 4", "472,473,474 | T5 | 0"}, {"start", "472,473,474 | T5 | 0"},
        {"close", "472,473,474 | T1 | 0"}, {"tap 1", "472,473,474 | T5 | 0"},
        {"soldiers 12", "472,473,474 | T2 | 0"}, {"close", "472,473,474 | T1 | 0"},
        {"tap 2", "472,473,474 | T2 | 0"},
        {"start", "472,473,474 | - | 1"}}},
      {"0-3-0",
       {{"choose", " | - | 0"}, {"tap 0", " | - | 0"}, {"soldiers 9", " | - | 0"},
        {"start", "477 | - | 0"}, {"soldiers 10", "477 | - | 0"}, {"start", "477 | - | 1"}}},
      {"0-4-0",
       {{"choose", "479 | - | 0"}, {"answer", "479 | A41 | 0"}, {"click", "479,480 | - | 0"},
        {"answer", "479,480 | T1 | 0"}, {"tap 0", "479,480 | T2 | 0"}, {"close", "479,480 | T1 | 0"},
        {"tap 3", "479,480 | T2 | 0"}, {"start", "479,480 | - | 1"},
        {"round 2 theirs", "479,480 | - | 1"}, {"choose", "479,480 | - | 1"},
        {"round 2 mine", "479,480 | - | 1"}, {"choose", "479,480,479 | - | 1"}}},
      {"0-5-0",
       {{"choose", "483 | - | 0"}, {"answer", "483 | T51 | 0"}, {"tap 1", "483 | T51 | 0"},
        {"tap 0", "483 | T2 | 0"}, {"close", "483 | T51 | 0"},
        {"round 2 mine", "483 | T51 | 0"}, {"choose", "483,485 | T51 | 0"}, {"answer", "483,485 | T52 | 0"},
        {"tap 1", "483,485 | T2 | 0"}, {"theirs", "483,485 | T2 | 0"}, {"close", "483,485 | T52 | 0"}}},
      // Every refusal ends pointing at what the round wants: the second card, the start button, the slider.
      {"0-6-0",
       {{"choose", "488 | - | 0"}, {"answer", "488 | T52 | 0"}, {"tap 0", "488,489 | T52 | 0"},
        {"answer", "488,489 | T52 | 0"}, {"tap 1", "488,489 | T2 | 0"}, {"tap 0", "488,489,490 | T2 | 0"},
        {"answer", "488,489,490 | T2 | 0"}, {"close", "488,489,490 | T52 | 0"}, {"tap 1", "488,489,490 | T2 | 0"},
        {"start", "488,489,490,491 | T2 | 0"}, {"answer", "488,489,490,491 | T5 | 0"},
        {"soldiers 10", "488,489,490,491 | T5 | 0"}, {"start", "488,489,490,491 | - | 1"},
        {"round 2 mine", "488,489,490,491 | - | 1"}, {"choose", "488,489,490,491 | - | 1"},
        {"tap 0", "488,489,490,491 | - | 1"}}},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.level);
    // The logs outlast a level, so they are emptied before the next one. A callback left waiting
    // would otherwise be the first to be answered.
    dramas->ids.clear();
    dramas->pending.clear();
    session->sent.clear();
    open(script.level);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& step : script.steps) {
      act(step.action);
      // A fatal check, because each later state builds on this one and would only repeat the first
      // difference.
      ASSERT_EQ(state(), step.after) << "after " << step.action;
    }
  }
  // 0-6-0, round 2: any card is taken.
  EXPECT_EQ(table->panelState(), BattleView::Panel_State_ChooseSoldier);
}

TEST_F(PreludeScriptTest, TheLevelsTablesHaveNoEscapeNorOptionsAndLevelsFourAndFiveGuidePanels) {
  for (const char* level : {"0-1-0", "0-4-0", "0-5-0"}) {
    SCOPED_TRACE(level);
    open(level);
    ASSERT_FALSE(HasFatalFailure());
    auto escape = overlay->contentSprite()->getChildByName("escapeButton");
    // The escape button must exist and be hidden, while the option button is not on the panel at
    // all.
    ASSERT_TRUE(escape);
    EXPECT_FALSE(escape->visible());
    EXPECT_FALSE(table->chooseNumPanel()->getChildByName("abuseButton"));
    // Of the three levels tried, only the first keeps plain panels, and both sides have to agree.
    bool guidePanels = std::string(level) != "0-1-0";
    EXPECT_EQ(bool(std::dynamic_pointer_cast<beforeguide::GuidePlayerPanel>(table->myPlayerPanel())), guidePanels);
    EXPECT_EQ(bool(std::dynamic_pointer_cast<beforeguide::GuidePlayerPanel>(table->oppoPlayerPanel())), guidePanels);
  }
}

TEST_F(PreludeScriptTest, ASecondFightOfALevelStartsFreshWithTheSameController) {
  open("0-1-0");
  ASSERT_FALSE(HasFatalFailure());
  // Kept so that the second open() can be compared with it by identity.
  auto first = controller;
  // No "choose" was sent before, so the list starts with the tap's drama 468 and not with 467.
  act("tap 0");
  act("answer");
  act("click");
  act("answer");
  EXPECT_EQ(state(), "468,469 | T2 | 0");
  // open() disposes the controller and then initializes the same object again, so dispose() has to
  // leave it fit for use and its flags must start over.
  open("0-1-0");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(controller, first);
  EXPECT_EQ(controller, std::static_pointer_cast<IBattleGuideController>(beforeguide::level1::BattleGuideController::o()));
  act("tap 0");
  // The lists were not cleared here, so the third entry is the introduction of the second fight.
  EXPECT_EQ(state(), "468,469,468 | - | 0") << "the introduction again";
  // A disposed controller hears nothing.
  controller->dispose();
  act("close");
  act("choose");
  // A controller still listening would have added 467 for "choose", as the level's script shows.
  EXPECT_EQ(dramas->ids.back(), 468);
}

TEST_F(PreludeScriptTest, ThePlaybackExplainsWhereTheLevelSays) {
  // Makes a new player the way the table does, through the hook, and sets it running by hand
  // because no playback is started. The check inside is not fatal, since a fatal one cannot be
  // used where a value is returned, so the pointer is tested before use.
  auto player = [&] {
    auto p = std::dynamic_pointer_cast<beforeguide::SkillGuideController>(StepPlayerHooks::create(table.get()));
    EXPECT_TRUE(p) << "every prelude fight plays its rounds with the guide's player";
    if (p) p->skillState(SkillStepPlayer::STATE_RUNNING);
    return p;
  };
  rt::Value attack = rt::JSON::parse(R"({"step": "trigger", "type": 28})");
  // 0-4-0: the power explanation before the first "Attack" of each round.
  open("0-4-0");
  ASSERT_FALSE(HasFatalFailure());
  auto p = player();
  ASSERT_TRUE(p);
  p->_showTriggerAnimation(attack);
  EXPECT_EQ(state(), "481 | - | 0");
  act("answer");
  EXPECT_EQ(state(), "481 | A42 | 0");
  // The drama alone does not count as the explanation. The flag is set only by the tap on the clip
  // that follows.
  EXPECT_FALSE(p->guided());
  act("click");
  EXPECT_TRUE(p->guided());
  EXPECT_EQ(state(), "481 | - | 0");
  p->_showTriggerAnimation(attack);
  EXPECT_EQ(dramas->ids.size(), 1u) << "once a round";
  // The flag belongs to the player object, so a new one starts without it. Its drama is left
  // unanswered.
  player()->_showTriggerAnimation(attack);
  EXPECT_EQ(dramas->ids.size(), 2u) << "the next round's player explains again";
  // The battle type as a text is the same type (as the table's choice reads it).
  BattleParams::params(rt::Value::object({{"battleType", "7"}, {"level", "0-4-0"}}));
  EXPECT_TRUE(std::dynamic_pointer_cast<beforeguide::SkillGuideController>(StepPlayerHooks::create(table.get())));

  // 0-1-0: the strength explanation ends the comparison on its tap.
  dramas->ids.clear();
  dramas->pending.clear();
  open("0-1-0");
  ASSERT_FALSE(HasFatalFailure());
  p = player();
  // The call stands in for the end of the strength animation, with the first card of each side.
  p->_showCalStrengthAnimationPlayEnd(table->myCardViewList()[0], table->oppoCardViewList()[0]);
  act("answer");
  EXPECT_EQ(state(), "470 | A4 | 0");
  act("click");
  EXPECT_EQ(state(), "470 | - | 0");
  EXPECT_EQ(p->skillState(), SkillStepPlayer::STATE_END);
  // A playback that ends while its explanation waits takes the clip off; a late tap does nothing.
  p = player();
  p->_showCalStrengthAnimationPlayEnd(table->myCardViewList()[0], table->oppoCardViewList()[0]);
  act("answer");
  ASSERT_EQ(state(), "470,470 | A4 | 0");
  // The explanation is up and not yet tapped, so ending the playback has to clear the shared clip
  // itself.
  p->end();
  EXPECT_EQ(state(), "470,470 | - | 0");
  act("click");
  // end() leaves the state at running, so an ended state here would mean that the late tap had
  // still been heard.
  EXPECT_EQ(p->skillState(), SkillStepPlayer::STATE_RUNNING);

  // 0-5-0: after a round-1 resolve step with a life target, 1000 ms, then drama 484, then the step ends.
  struct Case {
    int round;
    const char* op;
    bool explained;
  } cases[] = {{1, R"({"step": "resolve", "type": 1, "target": [{"life": 9}]})", true},
               {2, R"({"step": "resolve", "type": 1, "target": [{"life": 9}]})", false},
               {1, R"({"step": "resolve", "type": 1, "target": [{"soldier": 3}, {"life": 2}]})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op + std::to_string(c.round));
    dramas->ids.clear();
    dramas->pending.clear();
    open("0-5-0");
    ASSERT_FALSE(HasFatalFailure());
    // open() always starts in round 1, so the row's round is set before the player is made.
    round(c.round, true);
    p = player();
    p->operations(rt::Value::array({rt::JSON::parse(c.op)}));
    // Called directly, as if the animation of the single operation had just finished.
    p->_onBattleSkillPlayEnd();
    if (!c.explained) {
      // Without an explanation the step ends inside the call, with no wait and no drama.
      EXPECT_EQ(p->skillState(), SkillStepPlayer::STATE_END);
      continue;
    }
    // The two advances, 990 ms and then 20 ms, lie on either side of the 1000 ms wait, so a drama
    // that came too early or too late would be noticed.
    advance(990);
    EXPECT_TRUE(dramas->ids.empty());
    advance(20);
    EXPECT_EQ(dramas->ids, std::vector<int>{484});
    // The step is still open while the drama plays. Only its answer ends it.
    EXPECT_EQ(p->skillState(), SkillStepPlayer::STATE_RUNNING);
    act("answer");
    EXPECT_EQ(p->skillState(), SkillStepPlayer::STATE_END);
  }
}

}  // namespace
