// The guided story stages over the sample table: the registry, the table set-up, the voice, each
// stage's cycle (round start, card taps, soldier corrections, start-fight rule, closing the panel),
// the story round playback's explanations and the shared clip when a battle goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/Button.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfImage.h"
#include "ctl/Button.h"
#include "artlib/SwfSprite.h"
#include "data/Card.h"
#include "data/GuideService.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "flow/CModuleBattleReady.h"
#include "fl/SymbolLibrary.h"
#include "kernel/CSoundManager.h"
#include "data/DataManagers.h"
#include "model/Player.h"
#include "model/Round.h"
#include "rt/Sound.h"
#include "guide/GuideManager.h"
#include "tutorial/GuidePlayerPanel.h"
#include "tutorial/StoryLevel7.h"
#include "tutorial/StoryLevelViews.h"
#include "tutorial/StorySkillGuide.h"
#include "views/BattleBigCardView.h"
#include "views/BattleCardView.h"
#include "views/BattleGuideLevels.h"
#include "views/BattleStarlingView.h"
#include "views/SBattleCardView.h"

namespace {

// The choose panel the table makes from "battle_normal.swf", with the children the guides touch.
const char* kStoryParts = R"({
  "linkage": {"battle.chooseNumPanel": "spr_sg_choose", "battle.timerpanel": "spr_sg_timer",
              "battle.chat.choosePanel": "spr_sg_chat"},
  "shape": {"sh_b": [["rect", 0, 0, 40, 30, 8947848, 1]], "sh_bar": [["rect", 0, 0, 451, 10, 65280, 1]]},
  "btn": {"b": [["sh_b", "shape", 0, 0, 1, 1, 0, 0, 1, ""]]},
  "spr": {
    "spr_sg_bar": [["sh_bar", "shape", 0, 0, 1, 1, 0, 0, 1, "soldierBarMask"]],
    "spr_sg_choose": [
      ["b", "btn", 600, 0, 1, 1, 0, 0, 1, "closeButton"], ["b", "btn", 520, 100, 1, 1, 0, 0, 1, "plusButton"],
      ["b", "btn", 0, 100, 1, 1, 0, 0, 1, "minusButton"], ["b", "btn", 300, 200, 1, 1, 0, 0, 1, "startFightButton"],
      ["b", "btn", 100, 150, 1, 1, 0, 0, 1, "abuseButton"], ["b", "btn", 100, 150, 1, 1, 0, 0, 1, "abuseSelectedButton"],
      ["b", "btn", 200, 150, 1, 1, 0, 0, 1, "inspireButton"], ["b", "btn", 200, 150, 1, 1, 0, 0, 1, "inspireSelectedButton"],
      ["spr_sg_bar", "spr", 63, 110, 1, 1, 0, 0, 1, "soldierBar"], ["b", "btn", 63, 100, 1, 1, 0, 0, 1, "slideButton"],
      ["t", "text", 300, 40, 1, 1, 0, 0, 1, "chooseNumLabel", 100, 20, "Arial", 16777215, 14, "left", false, false, ""],
      ["t", "text", 300, 60, 1, 1, 0, 0, 1, "strengthText", 100, 20, "Arial", 16777215, 14, "left", false, false, ""]],
    "spr_sg_timer": [["sh_b", "shape", 0, 0, 1, 1, 0, 0, 1, "bg"]],
    "spr_sg_chat": [["sh_b", "shape", 0, 0, 1, 1, 0, 0, 1, "bg"]]
  }
})";

// The request that a card choice sends. sent() counts this route alone, so other requests the
// table makes leave the expected numbers untouched.
const char* kChooseRoute = "battle.battleHandler.chooseCardFight";

// Fixture for one guided battle at a time. A test calls holdDuel() for the data, then build() for
// the table and controller, then acts through startChoose(), tapCard() and press(), and reads the
// result from shown(), voice() and sent(). dropTable() has to come before the next holdDuel() when
// a test plays several battles, because holdDuel() replaces the data and leaves the old table on
// the stage.
class StoryGuideTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal assertion inside a called function returns from that function alone, so set-up has
    // to look for the failure itself and stop before it works with art that did not load. The same
    // holds after loadTableArt().
    if (HasFatalFailure()) return;
    loadTableArt();
    if (HasFatalFailure()) return;
    std::string error;
    auto parts = fl::SymbolLibrary::fromTable("app:/asset/swf/story_guide_parts.swf", rt::JSON::parse(kStoryParts), &error);
    ASSERT_TRUE(parts) << error;
    // The symbols have to be in the current domain before the first build(), since the table makes
    // its choose panel from these linkage names.
    for (const auto& c : parts->classes()) fl::ApplicationDomain::currentDomain()->define(c);
    bool loaded = false;
    CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    // The load reports through a callback that needs frames to pass. The limit of 200 turns a load
    // that does not finish into a failed assertion instead of an endless loop.
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
    rt::Settings::o().set("platform", "Android");  // analytics is served on Android only (art is loaded)
    UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}) {
      auto sound = rt::Sound::fromSamples(std::vector<int16_t>(size_t(rt::Sound::kRate) * 2 * 2, 0));
      // The guide voices are silence, so they cannot be told apart by content. The address of each
      // sound is mapped to its number here, and voice() looks up the playing sound by that
      // address.
      sounds[sound.get()] = id;
      CEngine::assetManager()->addSound("guide" + std::to_string(id), sound);
    }
    CEngine::enterDataModule("CSystemSetting");
    CEngine::enterDataModule(CDataModuleDuel::NAME);
  }
  void TearDown() override {
    // The table and the controller go first, while the duel data they were built on is still
    // there. A test that already dropped its table can come here too, as dropTable() does nothing
    // for empty pointers.
    dropTable();
    // The guide clips belong to GuideManager and outlive the test. One left on a layer would make
    // the next test's shown() start with a frame instead of "-".
    for (const char* name : {"battleGuideNew", "battleGuide1_1"})
      if (auto p = GuideManager::inst()->getGuideAsset(name); p && p->parent()) p->parent()->removeChild(p);
    // The data modules are left in the reverse of the order in which SetUp() entered them.
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::exitDataModule("CSystemSetting");
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // A fresh duel at level with the current round (my turn unless oppo), remain soldiers each.
  void holdDuel(const std::string& level, int round = 1, int remain = 10, bool oppo = false) {
    BattleParams::params(rt::Value::object({{"battleType", 1}, {"level", level}}));
    // Leaving and entering the module drops the state of the battle before, such as cards marked
    // used, so the cases of a loop do not influence one another.
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    rt::Value record = duelRecord();
    // The count is set for player1, the side the test plays; the opponent keeps what duelRecord()
    // gives.
    record["player1"].set("remainSoldierNum", remain);
    CEngine::setData(CDataModuleDuel::NAME, record);
    setRound(round, oppo);
  }
  // Puts a single round in place of whatever the duel held: the list is emptied, the round data
  // added, then the round made current. Round 3 can thus be set without rounds 1 and 2.
  // firstPlayerName decides the turn: "player1" matches myPlayerName and makes it the player's,
  // "player2" makes it the opponent's. The table stays as it is, so a test can move a running
  // battle on.
  void setRound(int round, bool oppo = false) {
    auto d = CDataModuleDuel::current();
    d->roundList(rt::Value::array());
    d->setRoundData(rt::JSON::parse(R"({"roundNum": )" + std::to_string(round) + R"(, "state": 1, "firstPlayerName": ")" +
                                    (oppo ? "player2" : "player1") + R"(", "myPlayerName": "player1"})"));
    d->currentRound(round);
  }
  // The level's registered table and controller on the stage; the controller bound and started.
  void build(const std::string& package) {
    const BattleGuideLevel* level = BattleGuideLevels::find(package);
    // This ends build() alone when the package is unknown; the calling test goes on with no new
    // table.
    ASSERT_TRUE(level) << package;
    overlay = std::make_shared<BattleStarlingView>();
    VUXRootNode::o()->addChild(overlay);
    auto cls = CClass::getClassDirect("battle.normal", "battle_normal.swf");
    table = level->view(cls ? cls->create() : nullptr);
    // The registry hands out the same controller for a level every time, so initialize() is what
    // ties it to this table; without it the controller would still belong to the battle before.
    controller = level->controller();
    controller->initialize(table);
    controller->start();
    // Table and overlay refer to each other, so both links are set before the table goes on the
    // stage and the first frame runs.
    table->battleStarlingView(overlay);
    overlay->battleView(table);
    VFlashRootNode::o()->normalLayer()->addChild(table);
    frame();
  }
  // Ends the battle in the order controller, table, overlay, so the controller lets go while the
  // table still exists. The pointers are emptied as it goes, which allows a second call, for
  // instance from TearDown(). Resetting the controller gives up this fixture's reference; the
  // registry keeps the object for the next battle.
  void dropTable() {
    if (controller) controller->dispose();
    controller.reset();
    if (table) table->dispose();
    if (table && table->parent()) table->parent()->removeChild(table);
    table.reset();
    if (overlay) overlay->removeFromParent(true);
    overlay.reset();
  }
  // Stands for the moment the battle lets the player choose. The controllers listen on the shared
  // bus, so this works without a reference to the one under test and reaches it just as the
  // running battle would.
  void startChoose() { CEventBus::sharedBus()->dispatchEventWith("KBattlePlayerStartChoose"); }
  void tapCard(size_t i) {
    // The event goes through the card's own touch button, so the table's checks apply: a played
    // card or a card the stage does not want is refused here as it would be for a player. at()
    // throws for an index outside the row.
    table->myCardViewList().at(i)->sBattleCardView()->touchButton()->dispatchEventWith(gpu::Event::TRIGGERED, true);
    advance(300);  // past the choose panel's slide
  }
  // Sends a click directly to a named child of the choose panel, with no hit test on the stage in
  // between. An unknown name fails the test and sends nothing.
  void press(const char* name) {
    auto o = table->chooseNumPanel()->getChildByName(name);
    ASSERT_TRUE(o) << name;
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static std::shared_ptr<fl::MovieClip> clip(const char* name = "battleGuideNew") {
    return std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset(name));
  }
  static fl::DisplayObjectContainer* above() { return VFlashRootNode::o()->aboveLayer().get(); }
  // "p<frame>" pointing on the table, "c<frame>" a click guide over everything, "-" off.
  std::string shown(const char* name = "battleGuideNew") const {
    // The parent has to be checked before the frame, because a clip taken off the stage still has
    // a current frame. A clip on some other parent gives "?", which matches no expected string and
    // so shows up in the failure text.
    auto c = clip(name);
    if (!c || !c->parent()) return "-";
    std::string where = c->parent() == table.get() ? "p" : c->parent() == above() ? "c" : "?";
    return where + std::to_string(c->currentFrame());
  }
  // Dispatches whether or not the clip is on the stage. Tests use this to prove that a guide that
  // has gone left no listener behind.
  static void clickClip(const char* name = "battleGuideNew") {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    clip(name)->dispatchEvent(e);
  }
  // The guide voice heard last and its start (0 when none).
  int voice() const {
    // Follows the last guide loader to its channel and accepts it only if the sound manager's
    // current sound uses that same channel; the sound's address then gives the number. The result
    // is 0 as well when the loader has no channel, as when muted, or when another sound has become
    // the current one.
    auto loader = newLevelGuide::GuideController::lastGuideSound();
    auto channel = loader ? loader->soundChannel.lock() : nullptr;
    auto& cur = CSoundManager::getInstance()->curSound();
    if (!channel || cur.channel != channel) return 0;
    auto it = sounds.find(cur.sound.get());
    return it == sounds.end() ? 0 : it->second;
  }
  // Counts from the start of the test, not of the battle, so a test with several battles compares
  // against a number taken beforehand.
  size_t sent() const { return sentCount(kChooseRoute); }
  size_t analyticsCount(const std::string& id) const {
    auto a = analytics();
    // The whole log entry has to be equal, so an event logged with further arguments would not be
    // counted.
    return size_t(std::count(a.begin(), a.end(), "event [\"" + id + "\"]"));
  }

  std::map<const rt::Sound*, int> sounds;
  std::shared_ptr<BattleStarlingView> overlay;
  std::shared_ptr<BattleView> table;
  // Shared with the registry, which is why it survives dropTable() and can come back for a later
  // battle of the same level.
  std::shared_ptr<IBattleGuideController> controller;
};

TEST_F(StoryGuideTest, EachStageHasItsTableAndOneControllerForTheRun) {
  struct Case {
    const char* package;
    const rt::ClassInfo& cls;
  } cases[] = {{"newLevelGuide.level1", newLevelGuide::level1::BattleGuideView::cls()},
               {"newLevelGuide.level2", newLevelGuide::level2::BattleGuideView::cls()},
               {"newLevelGuide.level3", newLevelGuide::level3::BattleGuideView::cls()},
               {"newLevelGuide.level4", newLevelGuide::level4::BattleGuideView::cls()},
               {"newLevelGuide.level5", newLevelGuide::level5::BattleGuideView::cls()},
               {"levelguide.level7", levelguide::level7::BattleGuideView::cls()}};
  for (const auto& c : cases) {
    const BattleGuideLevel* level = BattleGuideLevels::find(c.package);
    ASSERT_TRUE(level) << c.package;
    // The view lives for this expression alone. Its class info is compared by address, which tells
    // apart the tables of the stages even though they share the name BattleGuideView.
    EXPECT_EQ(&level->view(nullptr)->classInfo(), &c.cls) << c.package;
    EXPECT_TRUE(level->controller());
    // Two calls have to give the same object, as the controller is reused from battle to battle
    // and bound anew by initialize().
    EXPECT_EQ(level->controller(), level->controller()) << c.package;
  }
  EXPECT_EQ(newLevelGuide::level3::BattleGuideView::cls().name(),
            "vuxt.game.ui.battle.newLevelGuide.level3.BattleGuideView");
  // "1-3-1" outside the prelude fights gets its guide; inside, the plain table, but its voices load.
  EXPECT_EQ(CModuleBattleReady::guidePackageFor(rt::JSON::parse(R"({"battleType": 1, "level": "1-3-1"})")),
            "newLevelGuide.level3");
  // An empty package name means that no guide table is chosen. The sounds below are asked for by
  // level alone, so the battle type has no say in them.
  EXPECT_EQ(CModuleBattleReady::guidePackageFor(rt::JSON::parse(R"({"battleType": 7, "level": "1-3-1"})")), "");
  EXPECT_EQ(rt::JSON::stringify(CModuleBattleReady::guideSounds("1-3-1")),
            R"(["otherSound/guide/guide8.mp3","otherSound/guide/guide9.mp3","otherSound/guide/guide10.mp3"])");
  // "1-7-1" only until its guide has its first step.
  rt::Value seventh = rt::JSON::parse(R"({"battleType": 1, "level": "1-7-1"})");
  EXPECT_EQ(CModuleBattleReady::guidePackageFor(seventh), "levelguide.level7");
  // Recording the step changes the shared guide service, so the package has to be asked for once
  // before and once after. The same battle parameters give "levelguide.level7" first and an empty
  // name afterwards.
  GuideService::inst()->updateGuide2("battle1-7-1");
  EXPECT_EQ(CModuleBattleReady::guidePackageFor(seventh), "");
}

TEST_F(StoryGuideTest, TheTableHidesEntrustingAndTheOptionsButKeepsEscape) {
  struct Case {
    const char* level;
    const char* package;
    // guided stands for a stage without entrusting and without the abuse and inspire buttons;
    // skillTip and groupTips say whether those tips show. Level 7 is the counter-example that
    // keeps the buttons.
    bool guided, skillTip, groupTips;
  } cases[] = {{"1-1-1", "newLevelGuide.level1", true, false, false},
               {"1-3-1", "newLevelGuide.level3", true, false, false},
               {"1-4-1", "newLevelGuide.level4", true, true, true},
               {"1-5-1", "newLevelGuide.level5", true, true, true},
               {"1-7-1", "levelguide.level7", false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    holdDuel(c.level);
    build(c.package);
    auto sprite = overlay->contentSprite();
    ASSERT_TRUE(sprite);
    for (const char* name : {"entrustButton", "cancelEntrustButton"})
      if (auto b = sprite->getButton(name); b && c.guided) {
        EXPECT_FALSE(b->visible()) << name;
      }
    if (auto escape = sprite->getButton("escapeButton")) {
      EXPECT_TRUE(escape->visible()) << "escape stays";
    }
    for (const char* name : {"abuseButton", "inspireButton"}) {
      auto b = table->chooseNumPanel()->getChildByName(name);
      // A guided stage takes these children out of the panel rather than hiding them, so looking
      // one up gives null. Code that works on the panel of such a stage has to allow for that.
      EXPECT_EQ(!b, c.guided) << name;
    }
    ASSERT_TRUE(table->bigCard() && table->bigCard()->skillTip());
    EXPECT_EQ(table->bigCard()->skillTip()->visible(), c.skillTip);
    // The sample deck's third card shares no group: its tip shows only where the stage lets it.
    auto tip = table->myCardViewList().at(2)->groupTip();
    // A tip that was not made and a tip that is off the card both count as not shown.
    EXPECT_EQ(tip && tip->parent(), c.groupTips);
    dropTable();
  }
}

TEST_F(StoryGuideTest, OneExplanationAtATime) {
  using newLevelGuide::GuideController;
  auto first = GuideController::playGuideSound(13);
  auto firstChannel = first->soundChannel.lock();
  ASSERT_TRUE(firstChannel);
  // Without a second argument the voice starts 400 into the sound; the 0 passed for the next one
  // starts it at its beginning.
  EXPECT_DOUBLE_EQ(firstChannel->startTime(), 400);
  EXPECT_EQ(voice(), 13);
  auto second = GuideController::playGuideSound(14, 0);
  EXPECT_TRUE(first->hasStopped);
  EXPECT_FALSE(firstChannel->playing()) << "the previous one is cut off";
  EXPECT_EQ(GuideController::lastGuideSound(), second);
  EXPECT_DOUBLE_EQ(second->soundChannel.lock()->startTime(), 0);
  EXPECT_EQ(voice(), 14);
  // Muted: the loader is kept without a channel and the caller goes on.
  CSoundManager::getInstance()->isSoundMute(true);
  auto muted = GuideController::playGuideSound(15);
  // Muting suppresses the new voice but still cuts off the old one, so an explanation cannot run
  // on past the step it belongs to.
  EXPECT_TRUE(second->hasStopped);
  EXPECT_EQ(GuideController::lastGuideSound(), muted);
  EXPECT_FALSE(muted->soundChannel.lock());
  // The sound manager is shared by the tests, so the mute has to be taken back.
  CSoundManager::getInstance()->isSoundMute(false);
}


// One stage's cycle as steps: what the player (or the bus) does, then what the guide shows ("p5":
// pointing frame 5 on the table, "c11": click guide 11 over everything, "-": off), the voice heard last
// (0: none yet), the choices sent and, where given, the soldier count.
struct Step {
  // A verb, followed by a number where it needs one. The verbs are decoded in run(), so a new one
  // has to be added there as well.
  std::string act;  // "start", "tap N", "set N", "fight", "close", "click", "round N", "used"
  std::string shown;
  int voice;
  size_t sent;
  // -1 leaves the count unchecked; 0 cannot serve for that, because some stages ask for exactly no
  // soldiers.
  int chosen = -1;
};

struct StageCase {
  const char* level;
  const char* package;
  int remain;
  std::vector<Step> steps;
};

class StoryStageTest : public StoryGuideTest {
 public:
  // Plays one battle from set-up to dropTable(), checking the guide after each step. The table is
  // gone at the end, so a test can call it again with another soldier count. State carries from
  // step to step, so a changed step can alter the expectations of the later ones.
  void run(const StageCase& c) {
    SCOPED_TRACE(c.level);
    holdDuel(c.level, 1, c.remain);
    build(c.package);
    size_t before = sent();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " " + s.act);
      std::string verb = s.act.substr(0, s.act.find(' '));
      // "tap 1" gives the verb "tap" and 1. "start" has no space, so the verb is the whole text
      // and the number stays 0.
      int n = s.act.find(' ') == std::string::npos ? 0 : std::stoi(s.act.substr(s.act.find(' ') + 1));
      if (verb == "start") startChoose();
      else if (verb == "tap") tapCard(size_t(n));
      else if (verb == "set") table->choosedSoliderNum(n);
      else if (verb == "fight") press("startFightButton");
      else if (verb == "close") press("closeButton");
      else if (verb == "click") clickClip();
      else if (verb == "round") setRound(n);
      else if (verb == "used") CDataModuleDuel::current()->myself()->cardAt(0)->used(true);
      else FAIL() << "unknown step";
      EXPECT_EQ(shown(), s.shown);
      EXPECT_EQ(voice(), s.voice);
      EXPECT_EQ(sent() - before, s.sent);
      if (s.chosen >= 0) {
        EXPECT_EQ(table->choosedSoliderNum(), s.chosen);
      }
    }
    dropTable();
  }
};

// The guide follows the soldier count: with fewer than 10 of 10 the hand is on the slider (p5),
// with 10 on the start-fight button (p7). The introduction and the start-fight explanation come
// once, so the second time the count reaches 10 the guide shows p7 and not c3.
TEST_F(StoryStageTest, FirstStageIntroducesSoldiersOnceAndWantsAllOfThem) {
  run({"1-1-1", "newLevelGuide.level1", 10,
       {{"start", "p1", 1, 0},
        {"tap 0", "p5", 2, 0},         // the soldier introduction, once per battle
        {"fight", "p5", 2, 0, 0},      // fewer than all: dropped, the hand stays
        {"set 4", "p5", 2, 0, 4},
        {"set 10", "c3", 3, 0, 10},    // all soldiers: the start-fight explanation
        {"click", "p7", 3, 0},
        {"close", "p1", 3, 0},
        {"tap 1", "p7", 3, 0},         // the count stays all soldiers
        {"set 4", "p5", 3, 0, 4},
        {"set 10", "p7", 3, 0, 10},    // later: straight to the button, no voice
        {"fight", "-", 3, 1},
        {"round 2", "-", 3, 1},
        {"start", "p1", 1, 1}}});
  // The hand is put on a card three times, at two round starts and on closing the panel, yet the
  // card event counts two. The start-fight button is pressed twice and gives one event, because
  // the press with too few soldiers adds none.
  EXPECT_EQ(analyticsCount("EVENT_BEGIN_1_CARD"), 2u);
  EXPECT_EQ(analyticsCount("EVENT_BEGIN_1_SOLDIER"), 2u);
  EXPECT_EQ(analyticsCount("EVENT_BEGIN_1_FIGHT"), 1u);
}

// The click guide c11 belongs to the round start: closing the panel goes back to the card pointing
// p14 without it and without a new voice. A fight with 6 of 10 soldiers sends nothing, and 12 is
// cut to 10, which the stage accepts.
TEST_F(StoryStageTest, SecondStageExplainsEveryChoiceWithAClickGuide) {
  run({"1-2-1", "newLevelGuide.level2", 10,
       {{"start", "c11", 5, 0},
        {"click", "p14", 6, 0},
        {"tap 0", "p15", 6, 0},
        {"set 3", "p15", 6, 0, 3},
        {"set 10", "p2", 6, 0, 10},
        {"close", "p14", 6, 0},       // no sound
        {"tap 2", "p2", 6, 0},         // the count stays all soldiers
        {"set 6", "p15", 6, 0, 6},
        {"fight", "p15", 6, 0},
        {"set 12", "p2", 6, 0, 10},
        {"fight", "-", 6, 1},
        {"round 2", "-", 6, 1},
        {"start", "c11", 5, 1}}});
}

// The goal turns round after round 1. There the hand stays on the start-fight button (p2) whatever
// the count is, but the press sends only at 0. From round 2 on 10 of 10 is asked for, so the hand
// goes to the slider (p15) until the count is reached. Voice 8 changes to 10 with the new round.
TEST_F(StoryStageTest, ThirdStageTakesTheSecondCardWithNoSoldiersFirst) {
  run({"1-3-1", "newLevelGuide.level3", 10,
       {{"start", "p22", 8, 0},
        {"tap 0", "p22", 8, 0},       // not the stage's card: nothing at all
        {"tap 1", "p2", 8, 0},
        {"set 5", "p2", 8, 0, 5},
        {"fight", "p2", 8, 0},        // round 1 wants none
        {"set 0", "p2", 8, 0, 0},
        {"fight", "-", 8, 1},
        {"round 2", "-", 8, 1},
        {"start", "p21", 10, 1},
        {"tap 0", "p15", 10, 1},
        {"fight", "p15", 10, 1},       // later rounds want all
        {"set 10", "p2", 10, 1, 10},
        {"close", "p21", 10, 1},
        {"tap 0", "p2", 10, 1},
        {"fight", "-", 10, 2}}});
}

// The reverse of the third stage: round 1 asks for all soldiers, round 2 for none. Round 2 starts
// without a click guide and points at the second card (p37). A press with 5 soldiers is refused
// and leaves the hand where it is.
TEST_F(StoryStageTest, FourthStageTakesTheFirstCardWithAllThenNone) {
  run({"1-4-1", "newLevelGuide.level4", 10,
       {{"start", "c34", 11, 0},
        {"click", "p35", 11, 0},
        {"tap 1", "p35", 11, 0},
        {"tap 0", "p15", 11, 0},
        {"set 10", "p2", 11, 0, 10},
        {"close", "p35", 11, 0},
        {"tap 0", "p2", 11, 0},
        {"fight", "-", 11, 1},
        {"round 2", "-", 11, 1},
        {"start", "p37", 14, 1},
        {"tap 1", "p2", 14, 1},
        {"set 5", "p2", 14, 1, 5},
        {"fight", "p2", 14, 1},       // later rounds want none
        {"set 0", "p2", 14, 1, 0},
        {"fight", "-", 14, 2}}});
}

// The stage asks for the smaller of three and the soldiers left. With 10 left, 5 is corrected to
// 3, while 2 stands as chosen and cannot be sent. With 2 left, 2 is enough. The second run taps
// with no round start before it, so the tap has to bring up its click guide c33 by itself.
TEST_F(StoryStageTest, FifthStageWantsThreeSoldiersOrAllThatAreLeft) {
  run({"1-5-1", "newLevelGuide.level5", 10,
       {{"start", "p31", 0, 0},
        {"tap 0", "c33", 15, 0},
        {"click", "p6", 15, 0},
        {"set 5", "p2", 15, 0, 3},    // corrected to three
        {"set 2", "p6", 15, 0, 2},
        {"fight", "p6", 15, 0},
        {"close", "p31", 15, 0},
        {"tap 0", "p6", 15, 0},
        {"set 3", "p2", 15, 0, 3},
        {"fight", "-", 15, 1},
        {"round 2", "-", 15, 1},
        {"start", "p35", 15, 1},
        {"used", "p35", 15, 1},
        {"start", "p38", 15, 1},
        {"tap 1", "p15", 15, 1},
        {"close", "p38", 15, 1}}});
  // Two soldiers left: two is what the stage asks for.
  run({"1-5-1", "newLevelGuide.level5", 2,
       {{"tap 1", "c33", 15, 0},
        {"set 2", "p2", 15, 0, 2},
        {"fight", "-", 15, 1}}});
}

// A card played in a round before (marked used, as the round start's records bring it) takes no choosing
// tap, and where a stage points at such a card its pointing goes to the first card of the row that can
// still be chosen: the card's picture moved along the row by the distance of the two places (the cards
// stand 234.05 apart); the soldier and start-button pointings stay where they are drawn.
TEST_F(StoryGuideTest, LaterRoundsPointAtACardThatCanStillBeChosen) {
  struct Case {
    const char* level;
    const char* package;
    int round;
    // Must not be empty, since the test taps the first entry to try a played card. The order
    // matters only for that tap.
    std::vector<int> used;
    bool clickFirst;    // the round starts with a click guide
    std::string shown;  // the card pointing
    int drawnAt, pointedAt;
  } cases[] = {
      {"1-1-1", "newLevelGuide.level1", 2, {0}, false, "p1", 0, 1},
      {"1-1-1", "newLevelGuide.level1", 4, {0, 1, 2}, false, "p1", 0, 3},
      {"1-2-1", "newLevelGuide.level2", 3, {0, 1}, true, "p14", 0, 2},
      {"1-3-1", "newLevelGuide.level3", 3, {1, 0}, false, "p21", 0, 2},
      {"1-4-1", "newLevelGuide.level4", 3, {0, 1}, false, "p37", 1, 2},
      {"1-5-1", "newLevelGuide.level5", 3, {0, 1}, false, "p38", 1, 2},
      // The stage's own card can be chosen: the pointing stays where it is drawn.
      {"1-5-1", "newLevelGuide.level5", 2, {1}, false, "p35", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " round " + std::to_string(c.round));
    holdDuel(c.level, c.round, 6);
    build(c.package);
    // The cards are marked before the round start, because that is when the guide picks the card
    // to point at.
    for (int i : c.used) CDataModuleDuel::current()->myself()->cardAt(i)->used(true);
    startChoose();
    if (c.clickFirst) clickClip();
    // The distance from the place the picture is drawn for to the place of the card. Drawn for
    // card 1 and pointing at card 2 gives 234.05; drawn for card 0 and pointing at card 3 gives
    // 702.15. Equal places give 0.
    const double moved = 234.05 * (c.pointedAt - c.drawnAt);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_NEAR(clip()->x(), moved, 0.01);
    // A played card: no choice, the pointing stays.
    tapCard(size_t(c.used.front()));
    // A tap on a played card may bring up the card display instead of the choice, so that module
    // is left before the table is used further.
    CEngine::exitModule("CModuleCardShow");
    EXPECT_EQ(table->panelState(), BattleView::Panel_State_Normal) << "a played card opened the choice";
    EXPECT_EQ(shown(), c.shown);
    // The card pointed at is chosen; the next pointing is drawn where it stands.
    tapCard(size_t(c.pointedAt));
    EXPECT_EQ(table->panelState(), BattleView::Panel_State_ChooseSoldier);
    EXPECT_EQ(table->selectedCardIndex(), c.pointedAt);
    // What comes next differs from stage to stage, a slider, a button or a click guide, so the
    // test checks just that the card pointing has gone.
    EXPECT_NE(shown(), c.shown);
    // The clip is shared by all pointings, so the shift along the row has to be undone or the
    // slider and button pictures would stand beside their targets.
    EXPECT_NEAR(clip()->x(), 0, 0.01);
    // Closing the panel (an explanation clicked away first) points at the card again.
    if (shown()[0] == 'c') clickClip();
    press("closeButton");
    EXPECT_EQ(shown(), c.shown);
    EXPECT_NEAR(clip()->x(), moved, 0.01);
    EXPECT_EQ(sent(), 0u);
    dropTable();
  }
}

TEST_F(StoryStageTest, HandlersWaitForThePlayersTurnAndASecondFightStartsFresh) {
  holdDuel("1-1-1", 1, 10, true);
  build("newLevelGuide.level1");
  auto first = controller;
  startChoose();
  EXPECT_EQ(shown(), "-") << "the opponent's turn";
  // The same table goes on with the turn changed in the data alone, which shows that the handlers
  // look at the turn when the event comes and not when they are bound.
  setRound(1);
  startChoose();
  tapCard(0);
  EXPECT_EQ(voice(), 2);
  dropTable();
  holdDuel("1-1-1");
  build("newLevelGuide.level1");
  EXPECT_EQ(controller, first) << "one controller for the run";
  startChoose();
  tapCard(0);
  // The round start plays voice 1, so hearing 2 after the tap means the introduction ran again.
  // The controller is the same object, so its once-per-battle state has to be reset when it gets a
  // new table.
  EXPECT_EQ(voice(), 2) << "the new table introduces the soldiers again";
  EXPECT_EQ(shown(), "p5");
  table->_entrust();
  EXPECT_EQ(shown(), "-") << "entrusting takes the pointing away";
}

TEST_F(StoryStageTest, TheSecondStagesPanelsAreGuidePanelsAndTheThirdGreysItsSlider) {
  holdDuel("1-2-1");
  build("newLevelGuide.level2");
  ASSERT_TRUE(table->myPlayerPanel());
  EXPECT_TRUE(std::dynamic_pointer_cast<beforeguide::GuidePlayerPanel>(table->myPlayerPanel()));
  EXPECT_TRUE(std::dynamic_pointer_cast<beforeguide::GuidePlayerPanel>(table->oppoPlayerPanel()));
  dropTable();
  holdDuel("1-3-1");
  build("newLevelGuide.level3");
  auto knob = std::dynamic_pointer_cast<fl::InteractiveObject>(table->soldierSliderButton());
  ASSERT_TRUE(knob);
  startChoose();
  tapCard(1);
  EXPECT_FALSE(knob->mouseEnabled());
  EXPECT_EQ(knob->filters().size(), 1u);
  press("closeButton");
  // No round start is sent here: the tap alone has to read the current round and release the
  // slider that round 1 locked.
  setRound(2);
  tapCard(0);
  EXPECT_TRUE(knob->mouseEnabled());
  EXPECT_TRUE(knob->filters().empty());
}

// Round 1 of the third stage wants no soldiers: + and - are locked with the knob, so a player who
// presses + is still pointed at a start-fight button that leads on; round 2 gives them back.
TEST_F(StoryStageTest, TheThirdStagesFirstRoundLocksPlusAndMinusWithTheKnob) {
  holdDuel("1-3-1");
  build("newLevelGuide.level3");
  startChoose();
  tapCard(1);
  auto button = [&](const char* name) {
    return std::dynamic_pointer_cast<fl::InteractiveObject>(table->chooseNumPanel()->getChildByName(name));
  };
  for (const char* name : {"plusButton", "minusButton"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(button(name));
    EXPECT_FALSE(button(name)->mouseEnabled());
    EXPECT_EQ(button(name)->filters().size(), 1u);
  }
  // The events go straight to the button, so this checks the count itself and not just the
  // mouseEnabled flag. If one press got through, the count would no longer be 0 and the stage
  // would refuse the fight while still pointing at its button.
  for (int i = 0; i < 10; ++i) press("plusButton");
  EXPECT_EQ(table->choosedSoliderNum(), 0);
  press("minusButton");
  EXPECT_EQ(table->choosedSoliderNum(), 0);
  EXPECT_EQ(shown(), "p2");
  press("startFightButton");
  EXPECT_EQ(sent(), 1u) << "the start-fight button leads on";
  setRound(2);
  startChoose();
  tapCard(0);
  for (const char* name : {"plusButton", "minusButton"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(button(name)->mouseEnabled());
    EXPECT_TRUE(button(name)->filters().empty());
  }
  // The count starts at 0 and each press moves it by one, so two up and one down leave 1.
  press("plusButton");
  press("plusButton");
  press("minusButton");
  EXPECT_EQ(table->choosedSoliderNum(), 1);
}

TEST_F(StoryStageTest, LevelSevenTipsOnlyInRoundOneUntilTappedOrEntrusting) {
  struct Case {
    int round;
    bool oppo;
    // The way the tip is taken away. The cases that show no tip still click the clip, which must
    // change nothing.
    const char* end;  // "click", "entrust", "dispose"
    const char* shownBefore;
  } cases[] = {{1, false, "click", "c11"}, {1, false, "entrust", "c11"}, {1, false, "dispose", "c11"},
               {2, false, "click", "-"}, {1, true, "click", "-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.end) + " round " + std::to_string(c.round));
    holdDuel("1-7-1", c.round, 10, c.oppo);
    build("levelguide.level7");
    startChoose();
    EXPECT_EQ(shown("battleGuide1_1"), c.shownBefore);
    if (std::string(c.end) == "click") clickClip("battleGuide1_1");
    // An unchecked cast, valid because build() made the table from the level 7 package just above.
    if (std::string(c.end) == "entrust") static_cast<levelguide::level7::BattleGuideView&>(*table)._entrust();
    if (std::string(c.end) == "dispose") dropTable();
    EXPECT_EQ(shown("battleGuide1_1"), "-");
    dropTable();
  }
}

// The story round playback; a strength step ends at once through the comparison's end.
class StoryPlayer : public newLevelGuide::SkillGuideController {
 public:
  using SkillGuideController::SkillGuideController;
  void _showCalStrengthAnimation(const rt::Value&) override {
    auto t = table();
    // Skips the comparison's animation but still ends through the real end handler, where the
    // strength explanation can hold the playback. The first card of each side serves for any step,
    // whatever its data says.
    _showCalStrengthAnimationPlayEnd(t->myCardViewList().at(0), t->oppoCardViewList().at(0));
  }
};

class StoryPlaybackTest : public StoryGuideTest {
 public:
  // The operations have to be set before start(). The player gets a plain pointer and does not
  // keep the table alive, so a test can drop the table while the playback still exists.
  std::shared_ptr<StoryPlayer> play(const char* ops) {
    auto p = std::make_shared<StoryPlayer>(table.get());
    p->operations(rt::JSON::parse(ops));
    p->start();
    return p;
  }
  void untilEnded(const std::shared_ptr<StoryPlayer>& p, int n = 120) {
    // The limit keeps a playback that is stuck from hanging the test; the caller has to check
    // ended() afterwards.
    for (int i = 0; i < n && !p->ended(); ++i) frame();
  }
};

TEST_F(StoryPlaybackTest, ExplanationsHoldThePlaybackUntilClicked) {
  struct Case {
    const char* level;
    const char* package;
    int round;
    const char* ops;
    // One entry for each explanation that holds the playback, so the list can be shorter than the
    // steps: in 1-2-1 two steps of type 28 in a round give one entry, while in 1-1-1 both strength
    // steps give one.
    std::vector<std::string> guides;  // each "c<frame> <voice>", clicked away in turn
  } cases[] = {
      {"1-1-1", "newLevelGuide.level1", 2, R"([{"step": "calStrength"}, {"step": "calStrength"}])", {"c4 4", "c4 4"}},
      {"1-2-1", "newLevelGuide.level2", 1,
       R"([{"step": "trigger", "type": 25}, {"step": "trigger", "type": 28}, {"step": "trigger", "type": "28"}])", {"c13 7"}},
      {"1-2-1", "newLevelGuide.level2", 2, R"([{"step": "trigger", "type": 28}])", {"c13 7"}},
      {"1-2-1", "newLevelGuide.level2", 1, R"([{"step": "calStrength"}])", {}},
      {"1-4-1", "newLevelGuide.level4", 1,
       R"([{"step": "trigger", "type": 28}, {"step": "trigger", "type": 25}, {"step": "trigger", "type": 25}])", {"c36 13"}},
      {"1-4-1", "newLevelGuide.level4", 2, R"([{"step": "trigger", "type": 25}])", {}},
      {"1-3-1", "newLevelGuide.level3", 1,
       R"([{"step": "resolve", "type": 1, "target": [{"name": "nobody", "life": 3}]},
           {"step": "resolve", "type": 1, "target": [{"name": "nobody", "power": 3}, {"name": "x", "life": 1}]},
           {"step": "resolve", "type": 1, "target": {"name": "nobody", "life": 2}}])", {"c23 9", "c23 9"}},
      {"1-3-1", "newLevelGuide.level3", 2, R"([{"step": "resolve", "type": 1, "target": [{"name": "nobody", "life": 3}]}])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " round " + std::to_string(c.round) + " " + c.ops);
    holdDuel(c.level, c.round);
    build(c.package);
    auto player = play(c.ops);
    for (const auto& g : c.guides) {
      // Some explanations come with a delay, so frames run until one shows. If none comes, the
      // comparison below fails with "-".
      for (int i = 0; i < 60 && shown() == "-"; ++i) frame();
      EXPECT_EQ(shown() + " " + std::to_string(voice()), g);
      frames(10);
      // The guide has now been up for ten more frames. A playback that only showed it and went on
      // would have ended by this time.
      EXPECT_FALSE(player->ended()) << "held";
      clickClip();
      EXPECT_EQ(shown(), "-");
    }
    untilEnded(player);
    EXPECT_TRUE(player->ended());
    EXPECT_EQ(shown(), "-");
    dropTable();
  }
  EXPECT_EQ(analyticsCount("EVENT_BEGIN_1_ZHANDOULI"), 2u) << "each strength explanation of 1-1-1";
}

TEST_F(StoryPlaybackTest, TheLifeExplanationWaitsASecondWhateverTheSpeed) {
  // Double speed is set so that a wait scaled with the battle speed would end early and fail the
  // check at 980. The explanation has to come between 980 and 1020.
  CSystemSettingManager::setBattleSpeed(2);
  holdDuel("1-3-1");
  build("newLevelGuide.level3");
  auto player = play(R"([{"step": "resolve", "type": 1, "target": [{"name": "nobody", "life": 3}]}])");
  frame();  // the step starts and ends at once
  advance(980);
  EXPECT_EQ(shown(), "-");
  advance(40);
  EXPECT_EQ(shown(), "c23");
  EXPECT_EQ(voice(), 9);
  clickClip();
  untilEnded(player);
  EXPECT_TRUE(player->ended());
  // The speed is a setting outside this test's table, so it is put back for the tests that follow.
  CSystemSettingManager::setBattleSpeed(1);
}

TEST_F(StoryPlaybackTest, FirstStageReportsEveryAttack) {
  holdDuel("1-1-1");
  build("newLevelGuide.level1");
  auto player = play(R"([{"step": "trigger", "type": 28}, {"step": "trigger", "type": 28}, {"step": "trigger", "type": 3}])");
  untilEnded(player);
  EXPECT_TRUE(player->ended());
  // The attacks are reported without an explanation, so the playback runs to its end with no
  // click. The step of type 3 adds nothing to the count of two.
  EXPECT_FALSE(player->guided());
  EXPECT_EQ(analyticsCount("EVENT_BEGIN_1_ANIM_END"), 2u);
}

TEST_F(StoryPlaybackTest, ABattleThatGoesTakesTheClickGuideOffAndLeavesNoListener) {
  struct Case {
    // The text also steers the test: a leading "table" picks the table's own guide, and "table
    // points" adds the round start in between.
    const char* what;  // whose click guide is up, and what goes
  } cases[] = {{"table click guide, table goes"}, {"player click guide, playback ends"},
               {"player click guide, table points, playback ends"}};
  for (const auto& c : cases) {
    std::string what = c.what;
    SCOPED_TRACE(what);
    holdDuel("1-3-1");
    build("newLevelGuide.level3");
    int clicks = 0;
    std::shared_ptr<StoryPlayer> player;
    if (what.rfind("table", 0) == 0) {
      // The callback holds a reference to the counter of this pass of the loop, so a listener that
      // outlived the table would show up as a click counted below.
      std::static_pointer_cast<newLevelGuide::BattleGuideBaseView>(table)->showClickGuide(23, [&] { ++clicks; });
      dropTable();
    } else {
      player = play(R"([{"step": "resolve", "type": 1, "target": [{"name": "nobody", "life": 3}]}])");
      frames(2);
      advance(1010);
      ASSERT_EQ(shown(), "c23");
      if (what.find("table points") != std::string::npos) {
        // Both guides use the one clip: pointing moves it from the layer above to the table. When
        // the playback then ends it must remove its listener but leave the clip, which now belongs
        // to the table's pointing.
        startChoose();  // round 1, my turn: the table points at card 2, the player's click stays armed
        EXPECT_EQ(shown(), "p22");
      }
      player->end();
      EXPECT_EQ(shown(), what.find("table points") != std::string::npos ? "p22" : "-")
          << "only what the player put up goes";
      player.reset();
    }
    auto c2 = clip();
    clickClip();  // nothing left listening
    EXPECT_EQ(clicks, 0);
    if (c2->parent()) c2->parent()->removeChild(c2);
    dropTable();
  }
  // A table that goes during the second before the life explanation: nothing comes up.
  holdDuel("1-3-1");
  build("newLevelGuide.level3");
  auto player = play(R"([{"step": "resolve", "type": 1, "target": [{"name": "nobody", "life": 3}]}])");
  frame();
  // Taken after the step has ended and before the wait is over, so a voice started later would
  // replace this loader and be noticed.
  auto lastVoice = newLevelGuide::GuideController::lastGuideSound();
  dropTable();
  // Goes past the one-second wait while the player object is still held and its table is gone, so
  // the delayed explanation has to notice that by itself.
  advance(1100);
  EXPECT_EQ(shown(), "-");
  EXPECT_EQ(newLevelGuide::GuideController::lastGuideSound(), lastVoice) << "no voice either";
}
}  // namespace
