// The battle table over the sample art, with small stand-ins for the choose panel, the timer panel and
// the chat phrase panel where the art lacks them: the rows and names, the choose layout and its locks,
// the soldier controls, sending a choice (by button and by entrusting), the timer and the chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/Button.h"
#include "assets/AssetGroupManager.h"
#include "assets/CClass.h"
#include "kernel/CSoundManager.h"
#include "data/Card.h"
#include "fl/Loader.h"
#include "fl/Stage.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "gpu/Image.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "model/EntrustController.h"
#include "model/Player.h"
#include "model/Round.h"
#include "model/SkillConsts.h"
#include "rt/System.h"
#include "tw/TweenLite.h"
#include "guide/GuideManager.h"
#include "fl/MovieClip.h"
#include "views/BattleBigCardView.h"
#include "views/BattleCardView.h"
#include "views/BattleRuleTip.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleCardView.h"
#include "views/SSmallCardView.h"
#include "views/SpriteController.h"

namespace {

// The three parts the table makes from "battle_normal.swf", with the children it uses.
const char* kParts = R"({
  "linkage": {"battle.chooseNumPanel": "spr_t_choose", "battle.timerpanel": "spr_t_timer",
              "battle.chat.choosePanel": "spr_t_chat", "test.playerpanel.nochat": "spr_t_nochat"},
  "shape": {"sh_b": [["rect", 0, 0, 40, 30, 8947848, 1]], "sh_bar": [["rect", 0, 0, 451, 10, 65280, 1]],
            "sh_bg": [["rect", 0, 0, 960, 640, 3355443, 0.5]], "sh_tbar": [["rect", 0, 0, 280, 8, 16711680, 1]]},
  "btn": {"b": [["sh_b", "shape", 0, 0, 1, 1, 0, 0, 1, ""]]},
  "spr": {
    "spr_t_bar": [["sh_bar", "shape", 0, 0, 1, 1, 0, 0, 1, "soldierBarMask"]],
    "spr_t_choose": [
      ["b", "btn", 600, 0, 1, 1, 0, 0, 1, "closeButton"], ["b", "btn", 520, 100, 1, 1, 0, 0, 1, "plusButton"],
      ["b", "btn", 0, 100, 1, 1, 0, 0, 1, "minusButton"], ["b", "btn", 300, 200, 1, 1, 0, 0, 1, "startFightButton"],
      ["b", "btn", 100, 150, 1, 1, 0, 0, 1, "abuseButton"], ["b", "btn", 100, 150, 1, 1, 0, 0, 1, "abuseSelectedButton"],
      ["b", "btn", 200, 150, 1, 1, 0, 0, 1, "inspireButton"], ["b", "btn", 200, 150, 1, 1, 0, 0, 1, "inspireSelectedButton"],
      ["spr_t_bar", "spr", 63, 110, 1, 1, 0, 0, 1, "soldierBar"], ["b", "btn", 63, 100, 1, 1, 0, 0, 1, "slideButton"],
      ["t", "text", 300, 40, 1, 1, 0, 0, 1, "chooseNumLabel", 100, 20, "Arial", 16777215, 14, "left", false, false, ""],
      ["t", "text", 300, 60, 1, 1, 0, 0, 1, "strengthText", 100, 20, "Arial", 16777215, 14, "left", false, false, ""]],
    "spr_t_tbar": [["sh_tbar", "shape", 0, 0, 1, 1, 0, 0, 1, "barbg"], ["sh_tbar", "shape", 0, 0, 1, 1, 0, 0, 1, "barmask"]],
    "spr_t_timer": [["t", "text", 0, 0, 1, 1, 0, 0, 1, "timerTipLabel", 240, 20, "Arial", 16777215, 14, "left", false, false, ""],
                    ["spr_t_tbar", "spr", 0, 24, 1, 1, 0, 0, 1, "bar"]],
    "spr_t_nochat": [["sh_b", "shape", 0, 0, 1, 1, 0, 0, 1, "bg"]],
    "spr_t_chat": [["sh_bg", "shape", 0, 0, 1, 1, 0, 0, 1, "bg"],
                   ["b", "btn", 100, 100, 1, 1, 0, 0, 1, "chatChooseButton1"], ["b", "btn", 100, 140, 1, 1, 0, 0, 1, "chatChooseButton2"],
                   ["b", "btn", 100, 180, 1, 1, 0, 0, 1, "chatChooseButton3"], ["b", "btn", 100, 220, 1, 1, 0, 0, 1, "chatChooseButton4"],
                   ["b", "btn", 100, 260, 1, 1, 0, 0, 1, "chatChooseButton5"], ["b", "btn", 100, 300, 1, 1, 0, 0, 1, "chatChooseButton6"]]
  }
})";

using Table = BattleView;

// Each test runs in a fixed order: battle parameters, then holdDuel, then build, then taps,
// clicks, pushes and steps of the manual clock. The duel, the parameters, the rule tip and the
// sprite names are global, so a test that builds several tables disposes and detaches the old
// table and its overlay before the next pass. Results are read from the views, from the recorded
// bus events and from the captured log.
class TableTest : public FlowTest {
 public:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadTableArt();
    if (HasFatalFailure()) return;
    std::string error;
    auto parts = fl::SymbolLibrary::fromTable("app:/asset/swf/table_parts.swf", rt::JSON::parse(kParts), &error);
    ASSERT_TRUE(parts) << error;
    for (const auto& c : parts->classes()) fl::ApplicationDomain::currentDomain()->define(c);
    CEngine::enterDataModule("CSystemSetting");
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    BattleParams::params(rt::Value::object({{"battleType", 2}}));
    for (const char* name : {"KDataDuel", "KBattleSoliderNumChanged"}) {
      // Records each event in order as text. A numeric payload is appended, so a change to three
      // soldiers becomes "KBattleSoliderNumChanged 3"; an event without a number is stored as its
      // bare name. The loop variable is captured by value because the listener outlives the loop
      // pass.
      eventListeners.emplace_back([this, name](gpu::Event& e) {
        events.push_back(std::string(name) + (e.data().isNumber() ? " " + e.data().toString() : ""));
      });
      CEventBus::sharedBus()->addEventListener(name, eventListeners.back());
    }
  }
  // The table is disposed while it is still on the stage, then detached, and the data modules go
  // after the views that read them. The null checks cover a failed set-up and the tests whose
  // loops have already reset both pointers. The rule tip is shared and survives a table's
  // disposal, so it is reset here on its own.
  void TearDown() override {
    if (table) table->dispose();
    if (table && table->parent()) table->parent()->removeChild(table);
    table.reset();
    if (overlay) overlay->removeFromParent(true);
    overlay.reset();
    BattleRuleTip::resetInstance();
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::exitDataModule("CSystemSetting");
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // The duel with a current round 1 in state 1 (my turn unless oppoFirst), times as given.
  void holdDuel(const std::string& me = "player1", bool oppoFirst = false, const char* times = "") {
    // A fresh duel (a record merges into the held one), of the battle type of the entry.
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    rt::Value record = duelRecord();
    // The record holds both players; this name alone decides which of them is "mine", and with it
    // which row, panel and turn belong to the own side.
    record.set("myPlayerName", me);
    // Copied from the global parameters, so a test that wants another battle type or level must
    // set BattleParams before it calls holdDuel.
    record.set("battleType", BattleParams::params()["battleType"]);
    CEngine::setData(CDataModuleDuel::NAME, record);
    setRound(oppoFirst, times);
    // Storing the duel and its round can raise events too; they are dropped so that a test sees
    // what its own steps cause.
    events.clear();
  }
  // Replaces all rounds of the held duel by a single round 1 and makes it current. `times` is a
  // raw piece of JSON spliced in before the closing brace, so it must be empty or start with a
  // comma, as in `, "chooseStartTime": 5000, "chooseTotalTime": 10000`.
  void setRound(bool oppoFirst, const char* times = "", int state = 1) {
    auto d = CDataModuleDuel::current();
    std::string me = d->get("myPlayerName").toString();
    std::string other = me == "player1" ? "player2" : "player1";
    // Emptied first, so that a second call within one test starts from no rounds instead of adding
    // to the round that holdDuel set.
    d->roundList(rt::Value::array());
    d->setRoundData(rt::JSON::parse(std::string(R"({"roundNum": 1, "state": )") + std::to_string(state) +
                                    R"(, "firstPlayerName": ")" + (oppoFirst ? other : me) + R"(", "myPlayerName": ")" +
                                    me + "\"" + times + "}"));
    d->currentRound(1);
  }
  // The table and its overlay on the stage.
  void build() {
    // Table and overlay live on two different display roots and know each other by the two setters
    // below. Both links are made before the table joins the stage, and one frame then runs so that
    // the first layout is done when build returns. The duel must be held by then.
    overlay = std::make_shared<BattleStarlingView>();
    VUXRootNode::o()->addChild(overlay);
    auto cls = CClass::getClassDirect("battle.normal", "battle_normal.swf");
    table = std::make_shared<Table>(cls ? cls->create() : nullptr);
    table->battleStarlingView(overlay);
    overlay->battleView(table);
    VFlashRootNode::o()->normalLayer()->addChild(table);
    frame();
  }
  // Fires the bubbling trigger straight on the twin's touch button, with no hit test, so the tap
  // arrives even if something covers the card. A test about covering has to press through the
  // stage instead.
  void tapCard(size_t i, bool mine = true) {
    auto& row = mine ? table->myCardViewList() : table->oppoCardViewList();
    row.at(i)->sBattleCardView()->touchButton()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  }
  // Gives null when the choose panel has no direct child of that name, which is how a removed
  // option button is recognised.
  std::shared_ptr<fl::DisplayObject> part(const char* name) const {
    return table->chooseNumPanel()->getChildByName(name);
  }
  // Dispatches the click on the object itself, so neither position nor visibility matters. A null
  // object fails the test, but the assertion leaves just this helper: the calling test goes on
  // with its next line.
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  void click(const char* name) { click(part(name)); }
  std::string label() const { return table->chooseNumPanel()->getChild<fl::TextField>("chooseNumLabel")->text(); }
  std::string strength() const { return table->chooseNumPanel()->getChild<fl::TextField>("strengthText")->text(); }
  // Compares whole entries, so an event that was stored with a number is not counted under its
  // bare name.
  size_t eventCount(const std::string& name) const { return size_t(std::count(events.begin(), events.end(), name)); }
  bool loggedPart(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  // Looks for the log line of entering the card detail module. The line stays in the log after the
  // module has closed, so callers clear `lines` before the tap they want to judge.
  bool cardShown() const { return loggedPart("进入模块 CModuleCardShow"); }

  std::shared_ptr<BattleStarlingView> overlay;
  std::shared_ptr<Table> table;
};

// With "player2" as the own player the sprite names swap sides: card2_0 is the first card of my
// row and card1_3 the last of theirs. The second half disposes the table in the middle of a choice
// and then pokes every channel it listened to: the bus, the frame event, the push and the running
// tweens.
TEST_F(TableTest, RowsNamesTurnMarksAndADisposalThatLeavesNothing) {
  holdDuel("player2");
  build();
  ASSERT_EQ(table->myCardViewList().size(), 4u);
  ASSERT_EQ(table->oppoCardViewList().size(), 4u);
  // The four columns stand 234.05 apart, and both rows share them.
  const double xs[] = {32.925, 266.975, 501.025, 735.075};
  table->resetCardPosition();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(table->myCardViewList()[i]->x(), xs[i], 1e-9);
    EXPECT_NEAR(table->oppoCardViewList()[i]->x(), xs[i], 1e-9);
    EXPECT_EQ(table->myCardViewList()[i]->y(), 367.0);
    EXPECT_EQ(table->myCardViewList()[i]->sBattleCardView()->parent(), overlay.get()) << "the twin is on the overlay";
  }
  // "player2" is mine: its names name the own views.
  auto& names = SpriteController::o();
  EXPECT_EQ(names.getSpriteByName("card2_0").as<BattleCardView>(), table->myCardViewList()[0]);
  EXPECT_EQ(names.getSpriteByName("card1_3").as<BattleCardView>(), table->oppoCardViewList()[3]);
  EXPECT_EQ(names.getSpriteByName("player2").as<PlayerPanel>(), table->myPlayerPanel());
  // My turn: the own panel shows the first mark.
  ASSERT_TRUE(table->myPlayerPanel()->firstPlayerImage && table->oppoPlayerPanel()->firstPlayerImage);
  EXPECT_TRUE(table->myPlayerPanel()->firstPlayerImage->visible());
  EXPECT_FALSE(table->oppoPlayerPanel()->firstPlayerImage->visible());
  EXPECT_TRUE(table->oppoPlayerPanel()->secondPlayerImage->visible());

  // A rule tip on the table, a choice under way, the stage at another rate.
  BattleParams::params(rt::Value::object({{"battleType", 2}, {"level", "1-3-1"}}));
  // No time passes between this tap and the disposal, so the shrink of card 1 is still pending
  // when the table goes.
  tapCard(1);
  // A rate other than the usual 30 is needed here; otherwise the check after the disposal would
  // pass without anything having been restored.
  VFlashRootNode::o()->stage()->setFrameRate(45);
  auto tip = BattleRuleTip::o();
  EXPECT_EQ(tip->parent(), table.get());
  EXPECT_EQ(tip->frame(), 28) << "soldier tip of round 1";
  table->dispose();
  EXPECT_FALSE(tip->parent());
  EXPECT_EQ(BattleRuleTip::o(), tip) << "the shared tip lives on";
  EXPECT_EQ(VFlashRootNode::o()->stage()->frameRate(), 30);
  EXPECT_TRUE(names.getSpriteByName("card2_0").isUndefined());
  // Made visible first, so that a listener left behind would show itself by hiding the table on
  // the next event.
  table->setVisible(true);
  CEventBus::sharedBus()->dispatchEventWith("KBattleHideFlashLayer");
  EXPECT_TRUE(table->visible()) << "no longer listening";
  EXPECT_FALSE(table->timerPanel()->hasEventListener(rt::Event::ENTER_FRAME));
  session->push("battle.onChat", rt::JSON::parse(R"({"playerName": "player2", "text": "late", "chatid": 1})"));
  EXPECT_FALSE(table->myPlayerPanel()->content()->getChildByName("chatBar")->visible());
  // Far longer than the shrink lasts. A tween that had outlived the table would have taken card 1
  // on from the small scale to 0.
  advance(1000);
  EXPECT_EQ(table->myCardViewList()[1]->scaleX(), BattleView::SmallScale) << "the shrink ended with the table";
}

// Follows one choice from tap to close. The rows jump to their small layout at once, while the
// zoomed card comes later: hidden right after the tap, visible by 100 ms, and at its place with
// the lock released by 300 ms.
TEST_F(TableTest, SelectingShrinksTheRowsScaleFirstAndSlidesTheZoomedCardIn) {
  holdDuel();
  build();
  table->resetCardPosition();
  tapCard(2);
  EXPECT_EQ(table->panelState(), BattleView::Panel_State_ChooseSoldier);
  EXPECT_TRUE(table->clickMyCardLock());
  for (size_t i = 0; i < 4; ++i) {
    auto& v = table->myCardViewList()[i];
    // The small columns stand 174.7 apart, so the chosen card, index 2, is at 280.55 + 349.4 =
    // 629.95.
    EXPECT_NEAR(v->x(), 280.55 + 174.7 * double(i), 1e-9);
    EXPECT_EQ(v->y(), 421.35);
    // The twin sits at the card's centre from the new scale (x + 96 x scale).
    EXPECT_NEAR(v->sBattleCardView()->x(), v->x() + 96 * BattleView::SmallScale, 1e-9);
    EXPECT_EQ(table->oppoCardViewList()[i]->y(), 69.3);
  }
  EXPECT_TRUE(table->chooseNumPanel()->visible());
  EXPECT_EQ(table->timerPanel()->x(), 18.5);
  EXPECT_FALSE(table->bigCard()->visible());
  advance(100);
  EXPECT_TRUE(table->bigCard()->visible());
  advance(200);
  EXPECT_NEAR(table->bigCard()->x(), 6.6, 1e-9);
  EXPECT_FALSE(table->clickMyCardLock());
  EXPECT_EQ(table->myCardViewList()[2]->scaleX(), 0) << "the chosen card shrank away";
  // The close button is ignored while the lock holds, so this click has to come after the 300 ms
  // above.
  click("closeButton");
  EXPECT_EQ(table->panelState(), BattleView::Panel_State_Normal);
  EXPECT_EQ(table->myCardViewList()[2]->scaleX(), 1);
  EXPECT_NEAR(table->myCardViewList()[2]->x(), 501.025, 1e-9);
  EXPECT_EQ(table->timerPanel()->x(), 355.45);
}

// The tip depends on the step and on the round: frame 27 for picking a card in round 1, 28 for
// picking soldiers, and 30 for picking soldiers in round 2. Closing the choice steps back from 28
// to 27.
TEST_F(TableTest, RuleTipsOfLevel131) {
  BattleParams::params(rt::Value::object({{"battleType", 2}, {"level", "1-3-1"}}));
  holdDuel();
  build();
  CEventBus::sharedBus()->dispatchEventWith("KBattlePlayerStartChoose");
  EXPECT_EQ(BattleRuleTip::o()->frame(), 27);
  tapCard(0);
  EXPECT_EQ(BattleRuleTip::o()->frame(), 28);
  // Lets the slide finish and the lock open; the close click would do nothing before that.
  advance(300);
  click("closeButton");
  EXPECT_EQ(BattleRuleTip::o()->frame(), 27);
  auto round = CDataModuleDuel::current()->getCurrentRound();
  round->roundNum(2);
  tapCard(0);
  EXPECT_EQ(BattleRuleTip::o()->frame(), 30);
  // Sent without waiting for the slide: unlike the close button, the start button works while the
  // lock holds.
  click("startFightButton");
  EXPECT_FALSE(BattleRuleTip::o()->parent()) << "gone with the choice";
}

// Each row sets the remaining soldiers, acts on a freshly opened choice and checks the label
// (chosen/available), the strength, the reported changes and the panel state. State 2 is the
// soldier choice still being open.
TEST_F(TableTest, ChoosingEdgeCases) {
  struct Case {
    const char* what;
    int remain;
    std::function<void(TableTest&)> act;
    std::string label;       // "" not checked
    std::string strength;    // "" not checked
    std::vector<std::string> reported;
    int state;               // panel state after
    bool detail = false;     // a card detail opened
  };
  auto setNum = [](int n) { return [n](TableTest& t) { t.table->choosedSoliderNum(n); }; };
  // Drags with real stage events, from 5 px inside the knob at its present place to the same
  // offset at `to`. Coordinates go through the knob's parent because the stage wants global ones.
  // The bar is 451 wide, so with 10 soldiers one soldier is 45.1 px, and 288.5 is 63 + 5 x 45.1.
  auto drag = [](double from, double to) {
    return [from, to](TableTest& t) {
      auto knob = t.table->soldierSliderButton();
      auto stage = fl::Stage::main();
      fl::Point at = knob->parent()->localToGlobal({knob->x() + 5, knob->y() + 5});
      fl::Point target = knob->parent()->localToGlobal({to + 5, knob->y() + 5});
      (void)from;
      stage->mouseDown(at.x, at.y);
      stage->mouseMove(target.x, target.y);
      stage->mouseUp(target.x, target.y);
    };
  };
  // The strengths follow leadership x (soldiers + 1): 12 x 4 = 48 for three, 12 x 6 = 72 for five.
  // Inspire takes two soldiers out of the pool, so 8 of 8 becomes 6/6, and that cut raises no
  // event of its own: the 8 from the setter is the last one reported. Setting the number already
  // chosen reports nothing either.
  std::vector<Case> cases = {
      {"setter -5", 10, setNum(-5), "0/10", "", {}, 2},  // already 0: equal
      {"setter over", 10, setNum(12), "10/10", "", {"KBattleSoliderNumChanged 10"}, 2},
      {"setter to 3", 10, setNum(3), "3/10", "48", {"KBattleSoliderNumChanged 3"}, 2},
      {"option at 1", 1, [](TableTest& t) { t.click("inspireButton"); t.click("abuseButton"); }, "0/1", "", {}, 2},
      {"option at 2", 2, [](TableTest& t) { t.click("abuseButton"); t.click("inspireButton"); }, "0/0", "", {}, 2},
      {"option at 3", 3, [](TableTest& t) { t.click("inspireButton"); t.click("abuseButton"); }, "0/0", "", {}, 2},
      {"8 with inspire", 8, [](TableTest& t) { t.table->choosedSoliderNum(8); t.click("inspireButton"); }, "6/6", "",
       {"KBattleSoliderNumChanged 8"}, 2},
      {"knob to 288.5", 10, drag(63, 288.5), "5/10", "72", {"KBattleSoliderNumChanged 5"}, 2},
      {"drag past the right end", 10, drag(63, 900), "10/10", "", {"KBattleSoliderNumChanged 10"}, 2},
      {"drag past the left end", 10, [](TableTest& t) { t.table->choosedSoliderNum(4); }, "4/10", "", {"KBattleSoliderNumChanged 4"}, 2},
      {"plus and minus", 10, [](TableTest& t) { t.click("plusButton"); t.click("plusButton"); t.click("minusButton"); }, "1/10", "24",
       {"KBattleSoliderNumChanged 1", "KBattleSoliderNumChanged 2", "KBattleSoliderNumChanged 1"}, 2},
      {"close inside the lock", 10, [](TableTest& t) { t.click("closeButton"); }, "", "", {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    holdDuel();
    auto d = CDataModuleDuel::current();
    // The fresh duel is changed before the views are built from it. The leadership of 12 goes to
    // card 2 because that is the card tapped below.
    d->myself()->remainSoldierNum(c.remain);
    d->myself()->cardAt(2)->set("leadership", 12);
    build();
    tapCard(2);
    // Cleared after the tap, so that the expected list holds just what the action itself reports.
    events.clear();
    c.act(*this);
    // This case needs a start away from the left end: its action moves the knob to 4, and the drag
    // to -300 then has to stop at 63 and report one change to 0.
    if (std::string(c.what) == "drag past the left end") {
      events.clear();
      drag(0, -300)(*this);
      EXPECT_EQ(label(), "0/10");
      EXPECT_EQ(table->soldierSliderButton()->x(), 63);
      EXPECT_EQ(events, (std::vector<std::string>{"KBattleSoliderNumChanged 0"}));
    } else {
      if (!c.label.empty()) {
        EXPECT_EQ(label(), c.label);
      }
      if (!c.strength.empty()) {
        EXPECT_EQ(strength(), c.strength);
      }
      EXPECT_EQ(events, c.reported);
    }
    EXPECT_EQ(table->panelState(), c.state);
    // The order matters for the next pass: dispose while attached, detach, then drop the pointers,
    // so that the next build finds neither old views on the stage nor old listeners.
    table->dispose();
    table->parent()->removeChild(table);
    table.reset();
    overlay->removeFromParent(true);
    overlay.reset();
  }
  // The knob's travel: 288.5 of 63 ... 514 stands for 5 of 10.
  holdDuel();
  build();
  tapCard(2);
  table->choosedSoliderNum(5);
  EXPECT_NEAR(table->soldierSliderButton()->x(), 288.5, 1e-9);
  // The leadership in force: "15" gives 60 with 3 soldiers.
  table->myCardViewList()[2]->cardContent()->cardinfo()->set("leadership_actual", "15");
  // Moves from 5 to 3 so that the strength is worked out again with the new leadership: 15 x (3 +
  // 1) = 60. The value is stored as text and still has to count as a number.
  table->choosedSoliderNum(3);
  EXPECT_EQ(strength(), "60");
}

// Every case changes the live duel or table after build, so the tap has to look at the state of
// that moment and not at what held when the table was made.
TEST_F(TableTest, TapsThatOpenTheDetailInsteadOfChoosing) {
  struct Case {
    const char* what;
    std::function<void(TableTest&)> setUp;
  } cases[] = {
      {"entrusting", [](TableTest& t) { t.table->_entrust(); }},
      {"the server plays", [](TableTest&) { CDataModuleDuel::current()->set("autoBattle", true); }},
      {"a used card", [](TableTest&) { CDataModuleDuel::current()->myself()->cardAt(1)->used(true); }},
      {"their turn", [](TableTest& t) { t.setRound(true); }},
      {"no round", [](TableTest&) { CDataModuleDuel::current()->currentRound(5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    holdDuel();
    build();
    c.setUp(*this);
    // Cleared after the case's set-up, so that the detail's log line can come from the tap alone.
    lines.clear();
    tapCard(1);
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(table->panelState(), BattleView::Panel_State_Normal);
    // The detail module is closed before the next pass, so that each case has to open it anew.
    CEngine::exitModule("CModuleCardShow");
    table->dispose();
    table->parent()->removeChild(table);
    table.reset();
    overlay->removeFromParent(true);
    overlay.reset();
  }
  // An opponent card opens its detail too; a tap on my card on my turn does not.
  holdDuel();
  build();
  lines.clear();
  tapCard(0, false);
  EXPECT_TRUE(cardShown());
  CEngine::exitModule("CModuleCardShow");
  lines.clear();
  tapCard(0);
  EXPECT_FALSE(cardShown());
}

// A choice sent during the shrink of the chosen card ends the shrink: back on the table the card
// stands at scale 1 (it would otherwise shrink on to 0 after the return had set 1).
TEST_F(TableTest, AChoiceSentWithinTheShrinkLeavesTheChosenCardWhole) {
  holdDuel();
  build();
  tapCard(2);
  advance(BattleView::BigCardDelayMs);  // the shrink runs, the zoomed card starts to slide in
  auto chosen = table->myCardViewList()[2];
  // Both bounds are needed: they prove that the shrink is really halfway when the choice is sent.
  // At 1 or at 0 the rest of the test would show nothing.
  ASSERT_LT(chosen->scaleX(), 1);
  ASSERT_GT(chosen->scaleX(), 0);
  click("startFightButton");
  EXPECT_EQ(table->panelState(), BattleView::Panel_State_Normal);
  // Frame by frame: the card stays whole, also between the shrink's end and the zoomed card's.
  for (int i = 0; i < 15; ++i) {
    // Checked after every frame and not just at the end, since a leftover tween could spoil the
    // scale for a few frames and still be corrected later.
    frame();
    ASSERT_EQ(chosen->scaleX(), 1) << "frame " << i;
  }
  EXPECT_EQ(chosen->scaleX(), 1);
  EXPECT_EQ(chosen->scaleY(), 1);
  EXPECT_EQ(chosen->sBattleCardView()->scaleX(), 1);
  EXPECT_FALSE(table->bigCard()->visible()) << "the zoomed card left once its slide ended";
  EXPECT_FALSE(table->clickMyCardLock());
  EXPECT_EQ(table->panelState(), BattleView::Panel_State_Normal);
}

// Sends one choice by each of the two ways and checks the same results: a single request, the
// choice entered in the held round without waiting for an answer, one duel event and the card
// marked as selected.
TEST_F(TableTest, StartFightByButtonAndByASeededEntrustController) {
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "button" : "entrusting");
    session->sent.clear();
    holdDuel();
    build();
    if (byButton) {
      tapCard(2);
      table->choosedSoliderNum(3);
      click("inspireButton");
      events.clear();
      click("startFightButton");
    } else {
      auto entrust = std::make_shared<EntrustController>();
      // Started directly, without running the choose timer out. One step of the clock is enough
      // for it to play, and it is stopped at once so that no second choice follows.
      entrust->startEntrust(table);
      events.clear();
      advance(1);
      entrust->stopEntrust();
    }
    // Filtered by route, so that other requests sent along the way do not disturb the count.
    std::vector<FakeSessionClient::Sent> sent;
    for (const auto& s : session->sent)
      if (s.route == "battle.battleHandler.chooseCardFight") sent.push_back(s);
    ASSERT_EQ(sent.size(), 1u);
    rt::Value body = sent[0].msg;
    auto round = CDataModuleDuel::current()->getCurrentRound();
    ASSERT_TRUE(round->myChoose());
    // The entrusted card is drawn, so the expected index is taken from the request itself; the
    // round and the selected view must agree with what was sent.
    EXPECT_EQ(round->myChoose()->cardIndex(), body["cardIndex"].toInt());
    EXPECT_EQ(round->state(), Round::ONECHOOSED);
    EXPECT_EQ(eventCount("KDataDuel"), 1u);
    EXPECT_TRUE(table->myCardViewList()[size_t(body["cardIndex"].toInt())]->selected());
    if (byButton) {
      // Compares the exact text, so the order of the fields counts as well as their values.
      EXPECT_EQ(rt::JSON::stringify(body), R"({"cardIndex":2,"soldierNum":3,"abuse":false,"inspire":true})");
      // The option and the number are back at their defaults once the choice is sent, ready for
      // the next round.
      EXPECT_FALSE(table->inspire());
      EXPECT_EQ(table->choosedSoliderNum(), 0);
    } else {
      // Seeded: the same draw each run; a share of 10 soldiers over 4 rounds.
      EXPECT_FALSE(body["abuse"].truthy() || body["inspire"].truthy());
      EXPECT_GE(body["soldierNum"].toInt(), 1);
      EXPECT_LE(body["soldierNum"].toInt(), 3);
    }
    table->dispose();
    table->parent()->removeChild(table);
    table.reset();
    overlay->removeFromParent(true);
    overlay.reset();
  }
}

TEST_F(TableTest, TheTimerFollowsTheServerTimesAndEntrustsOnceOnMyTurn) {
  auto language = [](const char* key) {
    return CToolLanguage::o()->getLanguageString(key, rt::Value::object({{"round", 1}}));
  };
  // Their turn without times: WAITANIM for free, ladder and friend battles, their turn otherwise.
  for (int type : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(type);
    BattleParams::params(rt::Value::object({{"battleType", type}}));
    holdDuel("player1", true);
    build();
    // Without times the label is the one visible sign of whose turn it is, and the timer must stay
    // stopped instead of counting from zero.
    EXPECT_EQ(table->timerTipLabel()->text(),
              language(type >= 2 && type <= 4 ? "BATTLE_WAITANIM" : "BATTLE_OPPOTURN"));
    EXPECT_TRUE(table->chooseTimer().stopped());
    table->dispose();
    table->parent()->removeChild(table);
    table.reset();
    overlay->removeFromParent(true);
    overlay.reset();
  }
  // Server times: 10 s from a start 3 s ago, with the server 1 s ahead: 6 s remain.
  for (bool mine : {false, true}) {
    SCOPED_TRACE(mine ? "my turn" : "their turn");
    double now = rt::wallTimeMs();
    holdDuel("player1", !mine);
    // Set on the duel that holdDuel has just made, since a new duel would not carry it. Server
    // time is then now + 1000 and the start now - 3000, so 4000 of the 10000 ms are gone and 6000
    // remain.
    CDataModuleDuel::current()->setServerTime(now + 1000);
    // The round is set again, now with times. The cast to a whole number keeps decimals out of the
    // JSON.
    setRound(!mine, (R"(, "chooseStartTime": )" + std::to_string(int64_t(now - 3000)) + R"(, "chooseTotalTime": 10000)").c_str());
    build();
    // The tolerance is for the real time that passes between reading the wall clock above and
    // building the table; the manual clock does not stop it.
    EXPECT_NEAR(table->chooseTimer().totalTime(), 6000, 40);
    EXPECT_EQ(table->timerTipLabel()->text(), language(mine ? "BATTLE_MYTURN" : "BATTLE_OPPOTURN"));
    auto bar = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(table->timerPanel()->getChildByName("bar"));
    // Half of the 6000 ms, so the mask should be half as wide as the bar behind it. After the
    // second half it is 0, and entrusting starts on my turn but not on theirs.
    advance(3000);
    EXPECT_NEAR(bar->getChildByName("barmask")->width() / bar->getChildByName("barbg")->width(), 0.5, 0.05);
    EXPECT_FALSE(table->isEntrusting());
    advance(3000);
    EXPECT_EQ(bar->getChildByName("barmask")->width(), 0);
    EXPECT_EQ(table->isEntrusting(), mine);
    // On their turn this is null, and the comparison below then says that no controller appears
    // later either.
    auto first = table->entrustController();
    advance(500);
    EXPECT_EQ(table->entrustController(), first) << "once";
    table->dispose();
    table->parent()->removeChild(table);
    table.reset();
    overlay->removeFromParent(true);
    overlay.reset();
  }
}

TEST_F(TableTest, ChatPhrasesGoOutAndComeBackOnlyThroughThePush) {
  holdDuel();
  build();
  auto button = table->chatButton();
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->visible()) << "a free battle has chat";
  click(button);
  auto panel = table->chatChoosePanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->parent(), table.get());
  EXPECT_FALSE(button->visible());
  // A click on the background closes the panel without a choice and brings the button back at
  // once, in contrast to the wait after a sent phrase.
  click(panel->getChildByName("bg"));
  EXPECT_FALSE(panel->parent());
  EXPECT_TRUE(button->visible());
  click(button);
  session->sent.clear();
  click(panel->getChildByName("chatChooseButton4"));
  ASSERT_EQ(session->sent.size(), 1u);
  EXPECT_EQ(session->sent[0].route, "battle.battleHandler.sendChat");
  // The number comes from the button that was clicked: chatChooseButton4 sends phrase 4.
  EXPECT_EQ(rt::JSON::stringify(session->sent[0].msg), R"({"chatID":4})");
  EXPECT_FALSE(panel->parent());
  auto bar = table->myPlayerPanel()->content()->getChildByName("chatBar");
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->visible()) << "no phrase of its own accord";
  // Steps to either side of the limit: 4990 ms is still too early, and 20 more make 5010.
  advance(4990);
  EXPECT_FALSE(button->visible());
  advance(20);
  EXPECT_TRUE(button->visible()) << "back after 5000 ms";

  // Pushes: another duel is dropped; none or the same duel shows; a malformed push (no object, no text
  // name, a name with no panel) is dropped with one warning that names it.
  struct Case {
    const char* push;
    bool shownMine, shownTheirs;
    const char* warned;  // the warning's part, or null for none
  } cases[] = {
      {R"({"duelid": "d2", "playerName": "player1", "text": "x", "chatid": 1})", false, false, nullptr},
      {R"({"duelid": "d1", "playerName": "player2", "text": "hi", "chatid": 2})", false, true, nullptr},
      {R"({"playerName": "player1", "text": "<b>hi</b>", "chatid": 3})", true, false, nullptr},
      {R"({"playerName": "player3", "text": "x", "chatid": 3})", false, false, "names no player panel"},
      {R"({"playerName": "../x", "text": "x", "chatid": 9})", false, false, "names no player panel"},
      {R"({"playerName": 7, "text": "x", "chatid": 1})", false, false, "has no text playerName"},
      {R"({"text": "x", "chatid": 1})", false, false, "has no text playerName"},
      {R"([1, 2])", false, false, "is no object"},
      {R"("player1")", false, false, "is no object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.push);
    // Both bars are hidden before every push, so a bar that is visible afterwards was shown by
    // this push and not by an earlier one.
    for (auto& p : {table->myPlayerPanel(), table->oppoPlayerPanel()}) p->_hideChatBar();
    lines.clear();
    session->push("battle.onChat", rt::JSON::parse(c.push));
    EXPECT_EQ(table->myPlayerPanel()->content()->getChildByName("chatBar")->visible(), c.shownMine);
    EXPECT_EQ(table->oppoPlayerPanel()->content()->getChildByName("chatBar")->visible(), c.shownTheirs);
    int warnings = 0;
    // Counts matching lines, so a push that is warned about twice fails as well as one that is
    // dropped in silence.
    for (const auto& l : lines) warnings += l.find("[WARN] BattleView: a battle.onChat push") != std::string::npos;
    EXPECT_EQ(warnings, c.warned ? 1 : 0);
    if (c.warned) {
      EXPECT_TRUE(loggedPart(c.warned));
    }
  }
  // Still holds the phrase of the third case, the last one shown on the own panel; the pushes
  // after it were dropped and left the text alone. The tags must appear as typed.
  auto text = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(bar)->getChild<fl::TextField>("chatText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "<b>hi</b>") << "plain text";
}

// Presses the same point twice through the stage, with the phrase panel open and with it closed.
// The second press proves that the point does hit a card, without which the first result would
// mean little.
TEST_F(TableTest, APressOnThePhrasePanelTouchesNothingBeneath) {
  holdDuel();
  build();
  table->resetCardPosition();
  frame();
  auto card = table->myCardViewList()[1];
  struct {
    // The twin's position is the centre of the card, so it serves directly as the point to press.
    double x, y;
  } centre{card->sBattleCardView()->x(), card->sBattleCardView()->y()};
  auto press = [&] {
    auto stage = fl::Stage::main();
    stage->mouseDown(centre.x, centre.y);
    // Press and release are given frames of their own, so that each can be handled before the
    // other comes.
    frames(2);
    stage->mouseUp(centre.x, centre.y);
    frames(2);
  };
  click(table->chatButton());
  // Makes sure the panel really covers the card's centre; if it did not, the press would test
  // something else.
  ASSERT_TRUE(table->chatChoosePanel()->hitTestPoint(centre.x, centre.y));
  press();
  EXPECT_EQ(table->panelState(), BattleView::Panel_State_Normal) << "the card under the panel was not chosen";
  click(table->chatChoosePanel()->getChildByName("bg"));
  press();
  EXPECT_EQ(table->panelState(), BattleView::Panel_State_ChooseSoldier) << "without the panel the press chooses";
}

// Tapping the opponent's info button opens the user module for uid 12, but for neither 0 nor
// 10000.
TEST_F(TableTest, OnlyRealOpponentsHaveAProfile) {
  for (int uid : {0, 10000, 12}) {
    SCOPED_TRACE(uid);
    holdDuel();
    CDataModuleDuel::current()->opponent()->set("uid", uid);
    CEngine::setData(CDataModuleDuel::NAME, rt::Value(std::static_pointer_cast<rt::Object>(CDataModuleDuel::current())));
    build();
    lines.clear();
    table->oppoPlayerPanel()->sPlayerPanel()->playerInfoButton->dispatchEventWith(gpu::Event::TRIGGERED, true);
    EXPECT_EQ(loggedPart("进入模块 CModuleUserInfo"), uid == 12);
    if (uid == 12) CEngine::exitModule("CModuleUserInfo");
    table->dispose();
    table->parent()->removeChild(table);
    table.reset();
    overlay->removeFromParent(true);
    overlay.reset();
  }
}

}  // namespace

namespace {

// Goes through three tables at user level 10: one option locked, no option rows at all, and both
// options open with the guide clip loaded.
TEST_F(TableTest, OptionUnlocksByLevelWithTheirGuideOrWithoutOne) {
  CEngine::enterDataModule("CDataUserInfo");
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 10}}));
  // Builds seven rows with ids 0 to 6; row 5 holds the level that opens abuse and row 6 the one
  // for inspire. With (20, 5) at user level 10, abuse is locked and inspire is open.
  auto xdata = [](int abuseLevel, int inspireLevel) {
    rt::Value rows = rt::Value::array();
    for (int i = 0; i < 7; ++i) rows.push(rt::Value::object({{"id", i}, {"level", 1}}));
    rows[5].set("level", abuseLevel);
    rows[6].set("level", inspireLevel);
    return rows;
  };
  // The unlocks and guides are settled while the table is built, so each change of the rows needs
  // a new table. On the first call there is no old one to take down.
  auto rebuild = [&] {
    if (table) {
      table->dispose();
      table->parent()->removeChild(table);
      overlay->removeFromParent(true);
    }
    holdDuel();
    build();
  };
  // Abuse locked, inspire open, the guide clip not loaded: the option stays, no guide (logged).
  CEngine::assetManager()->addObject("xdata", xdata(20, 5));
  rebuild();
  // A locked option loses its normal button, while the one for the selected state stays in the
  // panel.
  EXPECT_FALSE(part("abuseButton"));
  EXPECT_TRUE(part("abuseSelectedButton"));
  EXPECT_TRUE(part("inspireButton"));
  EXPECT_FALSE(table->hasGuide);
  EXPECT_TRUE(logged("BattleView: no guide clip battleGuide1_1; the option stays without its guide battle_inspire"));
  // A table without the option rows keeps both options, without a guide.
  CEngine::assetManager()->addObject("xdata", rt::Value::array());
  rebuild();
  EXPECT_TRUE(part("abuseButton") && part("inspireButton"));
  EXPECT_FALSE(table->hasGuide);
  // With the clip: one guide, on the inspire option (frame 54), cleared by a tap on it.
  bool loaded = false;
  // Loading ends in a callback during later frames. The loop is bounded, so a clip that does not
  // load fails the assertion below instead of hanging the test.
  CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
  for (int i = 0; i < 200 && !loaded; ++i) frame();
  ASSERT_TRUE(loaded);
  CEngine::assetManager()->addObject("xdata", xdata(5, 5));
  rebuild();
  EXPECT_TRUE(table->hasGuide);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("battleGuide1_1"));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->parent(), table->chooseNumPanel().get());
  EXPECT_EQ(clip->currentFrame(), 54);
  // The guide is a shared clip that is shifted while it is in use; after the tap it must be both
  // detached and back at 0, so that its next user finds it unshifted.
  EXPECT_EQ(clip->x(), -278);
  // The option acts within an open choice, so a card is tapped first.
  tapCard(0);
  click("inspireButton");
  EXPECT_FALSE(clip->parent());
  EXPECT_EQ(clip->x(), 0);
  EXPECT_TRUE(table->inspire());
  // Entered by this test alone, so the common tear-down does not leave it and the test has to.
  CEngine::exitDataModule("CDataUserInfo");
}

}  // namespace

namespace {

// The speaker's gender picks the voice and the chat id picks the phrase: 0 gives the "nan" file
// and 1 the "nv" file, and a missing gender also falls to "nv". The ids 9 and "../x" play nothing,
// so a push cannot put a free path into the file name.
TEST_F(TableTest, AShownPhrasePlaysTheSpeakersVoice) {
  std::vector<std::string> files;
  // The first of the three callbacks records the file names in place of playing them; the other
  // two do nothing.
  CSoundManager::installGroups({[&](const std::string&, const std::string& file) { files.push_back(file); },
                                [](const std::string&, std::function<void(double)>) {},
                                [](const std::string&) {}});
  // Puts the real sound groups back in its destructor, so that this also happens when an assertion
  // leaves the test early. Declared after `files`, it is destroyed first, while the recorder's
  // vector still exists.
  struct Restore {
    ~Restore() { AssetGroupManager::installSoundGroups(); }
  } restore;
  struct Case {
    rt::Value gender;
    const char* chatid;
    std::string file;  // "" none
  } cases[] = {{0, "2", "otherSound/chat/chat_nan_2.mp3"},
               {1, "2", "otherSound/chat/chat_nv_2.mp3"},
               {rt::Value(), "5", "otherSound/chat/chat_nv_5.mp3"},
               {0, "9", ""},
               {0, "\"../x\"", ""}};
  holdDuel();
  build();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chatid);
    files.clear();
    // Their panel's player is the speaker of every push here. Its gender is rewritten before each
    // push, so the voice has to be chosen when the phrase arrives.
    auto theirs = table->oppoPlayerPanel()->playerInfo();
    ASSERT_TRUE(theirs);
    if (c.gender.isUndefined())
      theirs->set("gender", rt::Value());
    else
      theirs->set("gender", c.gender);
    // The chat id is spliced in as raw JSON, which lets one case send a number and another a
    // quoted string.
    session->push("battle.onChat",
                  rt::JSON::parse(std::string(R"({"playerName": "player2", "text": "hi", "chatid": )") + c.chatid + "}"));
    EXPECT_EQ(files, c.file.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.file});
  }
}

}  // namespace

namespace {

TEST_F(TableTest, AnOwnPanelWithoutAChatButtonHasNoChat) {
  struct NoChat : BattleView {
    using BattleView::BattleView;
    std::shared_ptr<PlayerPanel> newPlayerPanel(const std::string& className, const std::string& twin) override {
      bool own = className == "battle.playerpanel.myself";
      return BattleView::newPlayerPanel(own ? "test.playerpanel.nochat" : className, twin);
    }
  };
  holdDuel();
  // Set up by hand because build would make a plain table. The overlay is still handed over before
  // the table joins the stage.
  overlay = std::make_shared<BattleStarlingView>();
  VUXRootNode::o()->addChild(overlay);
  table = std::make_shared<NoChat>();
  table->battleStarlingView(overlay);
  VFlashRootNode::o()->normalLayer()->addChild(table);
  EXPECT_FALSE(table->chatButton());
  EXPECT_TRUE(logged("BattleView: the own panel has no chatButton; no chat"));
  // Sent by the opponent: losing the own button takes away sending, while phrases that arrive must
  // still be heard and shown.
  session->push("battle.onChat", rt::JSON::parse(R"({"playerName": "player2", "text": "hi", "chatid": 1})"));
  EXPECT_TRUE(table->oppoPlayerPanel()->content()->getChildByName("chatBar")->visible()) << "phrases still show";
}

}  // namespace
