// Round playback over the sample art on a built table: the step player's frame cycle and waits, resolve
// and trigger steps, the card views' animations, the round controller, and the table's round start,
// cards out and table-wide clips (frame rate, GPU engine, stale clip ends, disposal in every wait).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "anim/RoundAnimationController.h"
#include "anim/SkillStepPlayer.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "gpu/Juggler.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "model/Player.h"
#include "model/Round.h"
#include "model/SkillConsts.h"
#include "rt/Loop.h"
#include "rt/DynamicObject.h"
#include "rt/System.h"
#include "tw/TweenLite.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleCardView.h"
#include "views/SSmallCardView.h"
#include "views/SpriteController.h"

namespace {

// A step player that notes the frame (its own count of updates) and time of each start and step end.
class Probe : public SkillStepPlayer {
 public:
  using SkillStepPlayer::SkillStepPlayer;
  // The count goes up before the base update runs, so a step started or ended inside the first
  // update is noted as frame 1, not 0.
  void _update() override {
    ++frames;
    SkillStepPlayer::_update();
  }
  void startAnimation() override {
    starts.push_back(frames);
    SkillStepPlayer::startAnimation();
  }
  // ended() is asked before the base call changes it. A second end() therefore leaves endFrame at
  // the update that first finished the list.
  void end() override {
    if (!ended()) endFrame = frames;
    SkillStepPlayer::end();
  }
  // The time is taken before the base handler runs, so the wait that follows a step's animation
  // can be measured from this stamp to the one in finished.
  void _onBattleSkillPlayEnd() override {
    playEnds.push_back(rt::Loop::main().now());
    SkillStepPlayer::_onBattleSkillPlayEnd();
  }
  // STATE_END marks the point where a step's wait is over. Other states pass through unrecorded.
  void skillState(int v) override {
    if (v == STATE_END) finished.push_back(rt::Loop::main().now());
    SkillStepPlayer::skillState(v);
  }
  // Overriding the setter hides the base getter of the same name, so the getter is declared again
  // to keep it callable on a Probe.
  int skillState() const override { return SkillStepPlayer::skillState(); }
  int frames = 0, endFrame = -1;
  std::vector<int> starts;
  std::vector<double> playEnds, finished;
};

// Fixture that holds a one-round duel and builds the real table and its GPU overlay over it. Tests
// may dispose and rebuild both through holdDuel() and build(), as long as a table exists again for
// the next step of the test.
class RoundTest : public FlowTest {
 public:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal assertion in a called function returns from that function alone, so the setup has to
    // check for it and stop by itself.
    if (HasFatalFailure()) return;
    loadTableArt();
    if (HasFatalFailure()) return;
    loadContentTable("skillanim");
    CEngine::enterDataModule("CSystemSetting");
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    // The hook test relies on type 2 being in force here: it expects the guide prelude to be
    // passed over for 2 and used for 7.
    BattleParams::params(rt::Value::object({{"battleType", 2}}));
    speed(1);
    // TearDown removes these listeners by index, so the order of the two names here must match the
    // order it assumes.
    for (const char* name : {"KBattleNetCommandComplete", "KBattleAllAnimEnd"}) {
      busListeners.emplace_back([this, name](gpu::Event&) { bus.push_back(name); });
      CEventBus::sharedBus()->addEventListener(name, busListeners.back());
    }
    // The duel record goes in before the views are built over it. Tests that rebuild the table
    // keep this order too.
    holdDuel();
    build();
  }
  void TearDown() override {
    for (size_t i = 0; i < busListeners.size(); ++i)
      CEventBus::sharedBus()->removeEventListener(i == 0 ? "KBattleNetCommandComplete" : "KBattleAllAnimEnd",
                                                  busListeners[i]);
    rt::setRandomSource(nullptr);
    // The clip test ends with a table it has already disposed, so dispose() must bear a second
    // call here. The parent is checked because a table may already be off the stage.
    if (table) table->dispose();
    if (table && table->parent()) table->parent()->removeChild(table);
    table.reset();
    if (overlay) overlay->removeFromParent(true);
    overlay.reset();
    // The modules are left in the reverse order of entry. The duel module must still be entered at
    // this point, which is why the round start test enters it again after leaving it.
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::exitDataModule("CSystemSetting");
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // Sets up round 1 with both choices made: player1 takes card index 1 with 3 soldiers and player2
  // index 2 with 8. Indexes count from 0, so the views are card1_1 and card2_2, and the controller
  // tests look for the 8 on card2_2. The name is pasted into JSON text unescaped, so it must hold
  // no quotes or backslashes.
  void holdDuel(const std::string& me = "player1") {
    rt::Value record = duelRecord();
    record.set("myPlayerName", me);
    CEngine::setData(CDataModuleDuel::NAME, record);
    auto d = CDataModuleDuel::current();
    d->roundList(rt::Value::array());
    d->setRoundData(rt::JSON::parse(R"({"roundNum": 1, "state": 3, "firstPlayerName": "player1", "myPlayerName": ")" +
                                    me + "\"}"));
    d->currentRound(1);
    auto round = d->getCurrentRound();
    auto c1 = std::make_shared<RoundChoose>();
    c1->cardIndex(1);
    c1->soldierNum(3);
    auto c2 = std::make_shared<RoundChoose>();
    c2->cardIndex(2);
    c2->soldierNum(8);
    round->player1Choose(c1);
    round->player2Choose(c2);
  }
  // Makes a new overlay and table and overwrites the fixture's pointers. Overlay and table are
  // given each other before the table joins the display list, and one frame runs so the tests
  // begin with views that have been through an update. The caller has to dispose and detach an
  // earlier pair first.
  void build() {
    overlay = std::make_shared<BattleStarlingView>();
    VUXRootNode::o()->addChild(overlay);
    auto cls = CClass::getClassDirect("battle.normal", "battle_normal.swf");
    table = std::make_shared<BattleView>(cls ? cls->create() : nullptr);
    table->battleStarlingView(overlay);
    overlay->battleView(table);
    VFlashRootNode::o()->normalLayer()->addChild(table);
    frame();
  }
  static void speed(double s) { CSystemSettingManager::setBattleSpeed(s); }
  static double now() { return rt::Loop::main().now(); }
  // The name is looked up in the registry on each call, so after a rebuild the same name gives the
  // new table's view. Pointers fetched earlier still refer to the old one.
  static std::shared_ptr<BattleCardView> card(const std::string& name) {
    return SpriteController::o().getSpriteByName(name).as<BattleCardView>();
  }
  // Starts a probe on the given JSON list. Its completion is added to allEnds, which runs on
  // through the whole test, so later checks count the earlier players as well. The list does its
  // work in the following frames, not in this call.
  std::shared_ptr<Probe> play(const char* ops) {
    auto p = std::make_shared<Probe>(table.get());
    p->operations(rt::JSON::parse(ops));
    p->addEventListener(BattleEvent::All_Skill_End, gpu::EventListener([this](gpu::Event&) { ++allEnds; }));
    p->start();
    return p;
  }
  // Frames until the player ends (at most n).
  void untilEnded(const std::shared_ptr<Probe>& p, int n = 400) {
    // The limit keeps a stuck player from hanging the test. Reaching it is no failure here, so
    // callers check ended() or the recorded times afterwards.
    for (int i = 0; i < n && !p->ended(); ++i) frame();
  }
  // Reads the text on the card, not the record, so a test can tell what is shown apart from what
  // is stored.
  static std::string powerText(const std::shared_ptr<BattleCardView>& c) {
    return c->cardContent()->powerText()->text();
  }
  static std::string leadText(const std::shared_ptr<BattleCardView>& c) {
    return c->cardContent()->leadershipText()->text();
  }
  // A further call on the same dispatcher adds another listener. The number scroll test calls this
  // inside its loop and for that reason compares stepEnds with zero, not with a count.
  void countEnds(const std::shared_ptr<rt::EventDispatcher>& d) {
    d->addEventListener(BattleEvent::One_Anim_End, rt::EventListener([this](rt::Event&) { ++stepEnds; }));
  }

  std::shared_ptr<BattleStarlingView> overlay;
  std::shared_ptr<BattleView> table;
  // Kept so that TearDown can hand the same listener objects back for removal, in the order they
  // were added.
  std::vector<gpu::EventListener> busListeners;
  std::vector<std::string> bus;
  // allEnds counts finished step lists, stepEnds counts One_Anim_End events from the dispatchers
  // given to countEnds().
  int allEnds = 0, stepEnds = 0;
};

// ---------------------------------------------------------------- step player

TEST_F(RoundTest, StepsStartEveryOtherFrameAndTheListEndsOnce) {
  EXPECT_EQ(SkillAnimationController::o(), nullptr);
  auto empty = play("[]");
  frame();
  // With no steps to start, the first update already finishes the list.
  EXPECT_EQ(empty->endFrame, 1);
  EXPECT_EQ(allEnds, 1);
  EXPECT_EQ(SkillAnimationController::o(), nullptr);
  frames(3);
  EXPECT_EQ(allEnds, 1) << "no second completion";

  auto three = play(R"([{"step": "x"}, {"step": 5}, {"nostep": true}])");
  EXPECT_EQ(SkillAnimationController::o(), three);
  untilEnded(three, 20);
  // A step that ends at once takes two updates, one to start and one to move on. Three steps start
  // at 1, 3 and 5, and the list ends at 2 * 3 + 1 = 7.
  EXPECT_EQ(three->starts, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(three->endFrame, 7);
  EXPECT_EQ(allEnds, 2);
  EXPECT_EQ(SkillAnimationController::o(), nullptr);

  // Records that are no objects, or lack their lists, play as steps that end at once.
  auto odd = play(R"([5, null, {"step": "end"}, {"step": "resolve", "type": 1}, {"step": "trigger", "type": 1},
                      {"step": "resolve", "type": 2, "target": {"name": "card1_0"}, "nolist": 1}])");
  untilEnded(odd, 200);
  EXPECT_TRUE(odd->ended());
  // The bare 5 and the null are started as steps too, which makes six starts for six entries.
  EXPECT_EQ(odd->starts.size(), 6u);

  // No list at all counts as an empty one.
  auto unset = std::make_shared<Probe>(table.get());
  unset->operations(rt::Value());
  unset->start();
  frame();
  EXPECT_TRUE(unset->ended());

  // A strength calculation without both chosen cards' views ends its step.
  CDataModuleDuel::current()->getCurrentRound()->player2Choose()->cardIndex(7);
  // Index 7 has no view, since a row holds the four cards 0 to 3. Eight frames are enough for a
  // step that ends at once.
  auto cal = play(R"([{"step": "calStrength"}])");
  untilEnded(cal, 8);
  EXPECT_TRUE(cal->ended());
  // The four are empty, three, odd and cal. The unset player was made without play(), so nothing
  // counts its end.
  EXPECT_EQ(allEnds, 4);

  // end() while a step plays (the set-up module's exit) still completes, once.
  auto cut = play(R"([{"step": "end", "time": 5000}])");
  // Two frames put the player inside the step's 5000 ms, so end() arrives while that time is still
  // running.
  frames(2);
  cut->end();
  cut->end();
  EXPECT_EQ(allEnds, 5);
  // Runs past the 5000 ms of the cut step, to show that its leftover wait brings no further
  // completion.
  advance(6000);
  EXPECT_EQ(allEnds, 5);
}

TEST_F(RoundTest, EndStepsLowerTheirCardsAndWaitTheirTime) {
  // lowerMs is the delay before the card comes down, 100 ms over the speed, and waitMs is the
  // step's time over the speed. At speed 2 a time of 1200 gives 50 and 600. A missing or empty
  // time counts as 500, so speed 1.5 gives 333.33. Type 37 neither lowers the card nor waits, and
  // type 28 waits without lowering.
  struct Case {
    double speed;
    const char* op;
    bool lowered;
    double lowerMs, waitMs;
  } cases[] = {
      {2, R"([{"step": "end", "type": 1, "source": "card1_0", "time": 1200}])", true, 50, 600},
      {1, R"([{"step": "end", "type": "37", "source": ["card1_0"], "time": 1200}])", false, 100, 0},
      {1, R"([{"step": "end", "type": 28, "source": "card1_0"}])", false, 100, 500},
      {1.5, R"([{"step": "end", "type": 3, "source": "card1_0", "time": ""}])", true, 66.67, 333.33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    speed(c.speed);
    auto own = card("card1_0");
    // The card is raised first, because a lowering can be seen only on a card that is up. Twenty
    // frames let the rise finish, and the assertion below confirms the starting height.
    own->startTriggerSkill();
    frames(20);
    ASSERT_EQ(own->cardContainer()->y(), -BattleCardView::Default_Selected_Offset);
    auto p = play(c.op);
    // The step starts in the first update, so the clock is read after this frame.
    frame();
    double started = now();
    untilEnded(p);
    ASSERT_EQ(p->playEnds.size(), 1u);
    ASSERT_EQ(p->finished.size(), 1u);
    // The way down takes a third of a second over the speed. For the first case that is 166.67 ms,
    // which with the 50 ms delay puts the end of the animation near 217 ms.
    double lowering = c.lowered ? 1000.0 / 3 / c.speed : 0;
    // The slack of 40 ms is a little more than one frame at 30 frames per second. The wait below
    // runs on a timer and is held to 1 ms.
    EXPECT_NEAR(p->playEnds[0] - started, c.lowerMs + lowering, 40);
    EXPECT_NEAR(p->finished[0] - p->playEnds[0], c.waitMs, 1);
    EXPECT_EQ(own->cardContainer()->y(), c.lowered ? 0 : -BattleCardView::Default_Selected_Offset);
    // Brings down the cards that the step left raised, so the next case starts from rest.
    own->stopTriggerSkill();
    frames(20);
  }
}

TEST_F(RoundTest, ResolveStepsAnimateByOwnKeyAndEndThroughTheFirstView) {
  auto first = card("card1_0"), second = card("card1_2");
  // Power 0 is a value; a "1" for the type is no resolve code.
  auto typed = play(R"([{"step": "resolve", "type": "1", "target": {"name": "card1_2", "power": 0}}])");
  untilEnded(typed);
  EXPECT_NE(powerText(second), "0");
  auto zero = play(R"([{"step": "resolve", "type": 1, "target": {"name": "card1_2", "power": 0, "dir": 0}}])");
  untilEnded(zero);
  EXPECT_EQ(powerText(second), "0");
  // The new value lands in power_actual as well as on the label, and a zero is stored like any
  // other number.
  EXPECT_EQ(second->cardRecord()->get("power_actual").toInt(), 0);

  // Two keys on one record both play.
  auto both = play(R"([{"step": "resolve", "type": 1, "target": {"name": "card1_0", "leadership": 7, "power": 9, "dir": 1}}])");
  untilEnded(both);
  EXPECT_EQ(leadText(first), "7");
  EXPECT_EQ(powerText(first), "9");

  // Two cards: only the first one listened to ends the step.
  auto two = play(R"([{"step": "resolve", "type": 2, "target": [{"name": "card1_0", "contEffectType": 99},
                                                               {"name": "card1_2", "contEffectType": 99}]}])");
  frame();
  ASSERT_EQ(two->starts.size(), 1u);
  rt::Event late(BattleEvent::One_Anim_End);
  // The event is sent by hand from the second view. The player listens on the first view it found,
  // so this one has no effect on the step.
  second->dispatchEvent(late);
  frames(2);
  EXPECT_TRUE(two->playEnds.empty()) << "the second card ends nothing";
  rt::Event mine(BattleEvent::One_Anim_End);
  first->dispatchEvent(mine);
  // Dispatch is synchronous, so the end is noted before dispatchEvent() returns and no frame is
  // needed in between.
  EXPECT_EQ(two->playEnds.size(), 1u);
  untilEnded(two);

  // No view, and AddExp on a card whose record says needexp -1: the step ends at once.
  first->cardRecord()->set("needexp", -1);
  // Counted beforehand so that an experience clip added by mistake would show up as an extra
  // child.
  int children = first->sBattleCardView()->scardContainer()->numChildren();
  auto none = play(R"([{"step": "resolve", "type": 1, "target": {"name": "card9_9", "power": 3}},
                       {"step": "resolve", "type": 2, "target": {"name": "nobody", "contEffectType": 1}},
                       {"step": "resolve", "type": 4, "target": {"name": "card1_0", "exp": 5}}])");
  // Three steps that end at once finish at update 7, so a limit of 8 frames leaves no room for a
  // wait or a clip in any of them.
  untilEnded(none, 8);
  EXPECT_TRUE(none->ended());
  EXPECT_EQ(first->sBattleCardView()->scardContainer()->numChildren(), children) << "no experience clip";
  EXPECT_EQ(first->cardRecord()->get("exp").toInt(), 0);

  // AddExp with needexp 5 plays its clip and adds the experience.
  first->cardRecord()->set("needexp", 5);
  auto exp = play(R"([{"step": "resolve", "type": 4, "target": {"name": "card1_0", "exp": 5}}])");
  untilEnded(exp);
  EXPECT_TRUE(exp->ended());
  EXPECT_EQ(first->cardRecord()->get("exp").toInt(), 5);
}

TEST_F(RoundTest, PlainTriggersRiseLightAndEndWithTheirTargetsClip) {
  auto source = card("card1_0");
  auto target = card("card2_1");
  auto p = play(R"([{"step": "trigger", "type": 2, "source": "card1_0", "target": ["card2_1", "nobody"]}])");
  // The step starts in the first of these frames. By the third the source has reached its full
  // height and the target's clip is already on.
  frames(3);
  EXPECT_EQ(source->cardContainer()->y(), -BattleCardView::Default_Selected_Offset) << "the source rose";
  EXPECT_TRUE(source->cardSelectedBg()->visible());
  ASSERT_TRUE(target->skillMC()) << "the target's clip plays";
  EXPECT_EQ(target->skillMC()->parent(), target.get());
  untilEnded(p);
  EXPECT_TRUE(p->ended());
  EXPECT_FALSE(target->skillMC()) << "the clip went at its end";

  // A trigger reaching no view, a missing clip, a copy and attacks: each step ends.
  auto rest = play(R"([{"step": "trigger", "type": 5, "target": "nobody"},
                       {"step": "trigger", "type": 999, "target": "card2_0"},
                       {"step": "trigger", "type": 1, "copyMove": true, "source": "card1_1", "target": "card2_0"},
                       {"step": "trigger", "type": 28, "source": "card1_1", "target": "player2"},
                       {"step": "trigger", "type": 37, "source": "card1_1", "target": "card2_0"}])");
  // The steps run one after another in a single list, so one that failed to end would hold back
  // the rest and show in both checks below.
  untilEnded(rest);
  EXPECT_TRUE(rest->ended());
  EXPECT_EQ(rest->starts.size(), 5u);

  // An elemental buff lights the source's element after the rise; the icon is back in its holder after.
  auto holder = source->cardContent()->attrImage();
  ASSERT_TRUE(holder);
  ASSERT_GT(holder->numChildren(), 0);
  // A shared pointer to the icon itself lets the test follow it while it moves to another parent
  // and back.
  auto icon = holder->getChildAt(0);
  auto light = play(R"([{"step": "trigger", "type": 39, "source": "card1_0", "target": "card2_1"}])");
  frames(2);
  EXPECT_NE(icon->parent(), holder.get()) << "the icon lit inside the light clip";
  EXPECT_FALSE(target->skillMC()) << "the targets wait for the light";
  untilEnded(light);
  EXPECT_TRUE(light->ended());
  EXPECT_EQ(icon->parent(), holder.get());
  // One child means the icon was put back without a duplicate or a leftover light clip beside it.
  EXPECT_EQ(holder->numChildren(), 1);
}

TEST_F(RoundTest, TheStepPlayerComesFromTheGuideHooksOnceRegistered) {
  auto plain = StepPlayerHooks::create(table.get());
  EXPECT_TRUE(std::dynamic_pointer_cast<SkillStepPlayer>(plain));
  // Probe derives from SkillStepPlayer, so the cast above would succeed for either class. This
  // check tells them apart.
  EXPECT_FALSE(std::dynamic_pointer_cast<Probe>(plain));
  auto& hooks = StepPlayerHooks::o();
  hooks.guidePrelude = [](BattleView* v) { return std::make_shared<Probe>(v); };
  EXPECT_FALSE(std::dynamic_pointer_cast<Probe>(StepPlayerHooks::create(table.get()))) << "battle type 2";
  BattleParams::params(rt::Value::object({{"battleType", 7}}));
  EXPECT_TRUE(std::dynamic_pointer_cast<Probe>(StepPlayerHooks::create(table.get())));
  BattleParams::params(rt::Value::object({{"battleType", 2}}));
  // This factory may return null, which it does while hasGuide is false. create() must then not
  // yield a Probe although a hook is registered.
  hooks.guideTable = [](BattleView* v) -> std::shared_ptr<SkillAnimationController> {
    return v && v->hasGuide ? std::make_shared<Probe>(v) : nullptr;
  };
  EXPECT_FALSE(std::dynamic_pointer_cast<Probe>(StepPlayerHooks::create(table.get())));
  table->hasGuide = true;
  EXPECT_TRUE(std::dynamic_pointer_cast<Probe>(StepPlayerHooks::create(table.get())));
  // The hooks are shared by the whole process. Left in place, they would hand Probes to later
  // tests.
  hooks = StepPlayerHooks{};
  // The channel's factories make the table's classes for a table view, the stand-ins for anything else.
  installRoundPlayback();
  EXPECT_TRUE(std::dynamic_pointer_cast<SkillStepPlayer>(BattleSeams::o().skillAnimation(table.get())));
  EXPECT_TRUE(std::dynamic_pointer_cast<RoundAnimationController>(BattleSeams::o().battleAnimation(table.get())));
  EXPECT_FALSE(std::dynamic_pointer_cast<SkillStepPlayer>(BattleSeams::o().skillAnimation(nullptr)));
  // installRoundPlayback() replaced the shared factories, so the defaults are put back for the
  // tests that follow.
  BattleSeams::o() = BattleSeams::defaults();
}

// ---------------------------------------------------------------- card views

TEST_F(RoundTest, NumberScrollsTakeTwelveFramesOverTheSpeedAndEndOnTheValue) {
  auto c = card("card1_0");
  c->cardRecord()->power(8);
  // Twelve frames over the speed: 12 / 2 = 6, 12 / 1 = 12 and 12 / 1.5 = 8.
  for (auto [s, frames] : {std::pair{2.0, 6}, std::pair{1.0, 12}, std::pair{1.5, 8}}) {
    speed(s);
    // The scroll starts from the number on the label, not from the record's 8. At speed 2 it goes
    // from 3 to 9 in six frames, one unit a frame.
    c->cardContent()->powerText()->setText("3");
    countEnds(c);
    stepEnds = 0;
    c->showPowerAnimation(9);
    std::vector<std::string> shown;
    for (int i = 0; i < 20 && stepEnds == 0; ++i) {
      frame();
      shown.push_back(powerText(c));
    }
    EXPECT_EQ(int(shown.size()), frames) << s;
    EXPECT_EQ(shown.back(), "9");
    if (s == 2) {
      EXPECT_EQ(shown, (std::vector<std::string>{"4", "5", "6", "7", "8", "9"}));
    }
    // The colour compares the value shown with the record's power: 9 is above 8, so the buff
    // colour stays at the end.
    EXPECT_EQ(c->cardContent()->powerText()->color(), BattleCardView::BuffTextColor);
  }
  // A decrease from 8 to 5: "-3" at (144.55, 117.3), each value coloured against the record's power.
  speed(1);
  c->cardContent()->powerText()->setText("8");
  auto twin = c->sBattleCardView()->scardContainer();
  c->showPowerAnimation("5", 0);
  // The change clip is added on top, so it is the last child of the container.
  auto clip = std::dynamic_pointer_cast<SwfMovieClip>(twin->getChildAt(twin->numChildren() - 1));
  ASSERT_TRUE(clip);
  EXPECT_DOUBLE_EQ(clip->x(), 144.55);
  EXPECT_DOUBLE_EQ(clip->y(), 117.3);
  EXPECT_EQ(clip->getSprite("changeNumMC")->getTextField("changeNumText")->text(), "-3");
  // One frame short of the full twelve. In even steps the value is then 8 - 3 * 11 / 12 = 5.25,
  // which already reads as 5.
  frames(11);
  EXPECT_EQ(powerText(c), "5");
  EXPECT_EQ(c->cardContent()->powerText()->color(), BattleCardView::DebuffTextColor);
  // Strength without a strength tip starts from the record's strength and writes no label.
  c->cardRecord()->set("strength", 4);
  c->showStrengthAnimation(10);
  // Twelve frames for the scroll at speed 1 and one to spare.
  frames(13);
  EXPECT_FALSE(c->strengthLabel());
  EXPECT_EQ(c->cardRecord()->get("strength_actual").toInt(), 10);
}

TEST_F(RoundTest, ContinuousEffectsEndAfterTheirWaitAndGoFirstOfTheirType) {
  auto c = card("card1_0");
  countEnds(c);
  speed(1.5);
  c->addContEffect(18);
  // The wait is 300 ms over the speed, so 200 ms at 1.5. The two advances check 1 ms before it and
  // 1 ms after.
  advance(199);
  EXPECT_EQ(stepEnds, 0);
  advance(2);
  EXPECT_EQ(stepEnds, 1);
  c->addContEffect(18);
  c->addContEffect(999);  // no clip: still ends after its wait
  advance(201);
  // Both effects were added at the same moment, and each sends its own end, which takes the count
  // from 1 to 3.
  EXPECT_EQ(stepEnds, 3);
  EXPECT_EQ(c->contEffectCount(), 2u);
  c->removeContEffect(18);
  // Removal reports its end inside the call, with no wait, and takes away one effect even though
  // type 18 was added twice.
  EXPECT_EQ(stepEnds, 4);
  EXPECT_EQ(c->contEffectCount(), 1u);
  c->removeContEffect(20);
  EXPECT_EQ(stepEnds, 5) << "an absent type ends the step too";
  EXPECT_EQ(c->contEffectCount(), 1u);
  // A missing skill clip ends on the next display frame.
  c->showSkillEffect(999);
  EXPECT_EQ(stepEnds, 5);
  frame();
  EXPECT_EQ(stepEnds, 6);
}

TEST_F(RoundTest, TheStrengthTipMarchesSoldiersIn) {
  // The strength is leadership times the soldiers plus one, as the hero counts too. For 3 soldiers
  // and leadership 5 the text is x4=20, for 8 and 2 it is x9=18, and with no soldiers the hero
  // alone gives x1=6.
  struct Case {
    int slot, soldiers, lead;
    double draw;
    std::string expression;
    int strength;
  } cases[] = {{0, 0, 6, 0.5, "x1=6", 6}, {1, 3, 5, 0.8, "x4=20", 20}, {3, 8, 2, 0.1, "x9=18", 18}};
  auto panel = SpriteController::o().getSpriteByName("player1").as<PlayerPanel>();
  ASSERT_TRUE(panel);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    double draw = c.draw;
    // The lambda takes draw by copy because it stays installed after this pass of the loop is
    // over. The next case replaces it, and TearDown clears the last one.
    rt::setRandomSource([draw] { return draw; });
    auto v = card("card1_" + std::to_string(c.slot));
    v->cardRecord()->leadership(c.lead);
    // Removed so that the case's lead is the one leadership value left on the record.
    v->cardRecord()->remove("leadership_actual");
    v->soldierNum(c.soldiers);
    // Refilled for each case, since the previous one used up its soldiers and the check below
    // expects 10 minus this case's count.
    panel->playerInfo()->remainSoldierNum(10);
    bool done = false;
    v->showStrengthTip([&] { done = true; });
    for (int i = 0; i < 300 && !done; ++i) frame();
    ASSERT_TRUE(done);
    auto exp = v->strengthExpMC();
    ASSERT_TRUE(exp);
    EXPECT_EQ(exp->getSprite("strengthExpressionMC")->getTextField("expressionText")->text(), c.expression);
    EXPECT_EQ(v->strengthLabel()->text(), std::to_string(c.strength));
    EXPECT_EQ(v->cardRecord()->get("strength").toInt(), c.strength);
    EXPECT_EQ(panel->playerInfo()->remainSoldierNum(), 10 - c.soldiers) << "the hero costs no soldier";
    // Rows: the hero alone in row 0, soldiers 1-6 in row 1, the rest in row 2.
    std::vector<int> rows;
    // The rows are told from the other children by being sprites with a clip rectangle.
    for (int i = 0; i < exp->numChildren(); ++i)
      if (auto row = std::dynamic_pointer_cast<gpu::Sprite>(exp->getChildAt(i)); row && row->clipRect())
        rows.push_back(row->numChildren());
    // Eight soldiers fill a row of six and leave two, giving 1, 6, 2. With none the last two rows
    // are still there but empty.
    EXPECT_EQ(rows, (std::vector<int>{1, std::min(c.soldiers, 6), std::max(0, c.soldiers - 6)}));
    // The tip of the last slot is mirrored: it is placed far to the left and its background is
    // flipped by a scale of -1.
    if (c.slot == 3) {
      EXPECT_DOUBLE_EQ(exp->x(), -504.3);
      EXPECT_DOUBLE_EQ(exp->y(), -99.45);
      auto bg = exp->getSprite("strengthBg")->getChildAt(0);
      EXPECT_EQ(bg->scaleX(), -1);
    }
    // Hiding the expression drops its clip altogether, while the tip's own clip is kept and merely
    // made invisible.
    v->hideStrengthExpression();
    v->hideStrengthTip();
    EXPECT_FALSE(v->strengthExpMC());
    EXPECT_FALSE(v->strengthTipMC()->visible());
  }
}

// ---------------------------------------------------------------- the round controller

TEST_F(RoundTest, TheRoundControllerWaitsOverTheSpeedAndSendsBothEventsOnce) {
  for (double s : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(s);
    speed(s);
    bus.clear();
    auto round = CDataModuleDuel::current()->getCurrentRound();
    // An empty list makes the player finish in its first update, so the time measured below is the
    // controller's own waits.
    round->operations(rt::Value::array());
    // Selected cards stay on the table during the cards out, so the two chosen ones are marked as
    // a played round would have them.
    card("card1_1")->selected(true);
    card("card2_2")->selected(true);
    auto c = std::make_shared<RoundAnimationController>(table.get());
    c->round(round);
    c->start();
    EXPECT_EQ(c->state(), RoundAnimationController::STATE_START);
    // With the test's own pointer gone, the weak one shows whether something still keeps the
    // controller alive through its waits.
    std::weak_ptr<RoundAnimationController> weak = c;
    c.reset();
    EXPECT_FALSE(weak.expired()) << "held by its listeners";
    double t0 = now();
    while (bus.empty() && now() - t0 < 5000) frame();
    // Cards out (0.24 s), 500 / speed, the drop (1/3 s / speed), 500 / speed, the player's first frame.
    EXPECT_NEAR(now() - t0, 240 + (1000 + 1000.0 / 3) / s, 120);
    // The order matters as well as the number: the command completion is sent before the end of
    // all animations.
    EXPECT_EQ(bus, (std::vector<std::string>{"KBattleNetCommandComplete", "KBattleAllAnimEnd"}));
    frames(3);
    EXPECT_TRUE(weak.expired()) << "nothing keeps a finished controller";
    EXPECT_EQ(card("card2_2")->soldierNum(), 8) << "the second card's soldiers";
  }
  // A second completion sends nothing.
  auto c = std::make_shared<RoundAnimationController>(table.get());
  c->round(CDataModuleDuel::current()->getCurrentRound());
  // Setting the state by hand skips the waits, so the completion handler can be called directly.
  // Two calls must give one pair of events.
  c->state(RoundAnimationController::STATE_SKILL_BEFORE);
  bus.clear();
  c->_onAllSkillEnd();
  c->_onAllSkillEnd();
  EXPECT_EQ(bus.size(), 2u);
}

TEST_F(RoundTest, AChosenCardWithoutAViewGoesStraightOn) {
  auto round = CDataModuleDuel::current()->getCurrentRound();
  for (int which : {1, 2}) {
    SCOPED_TRACE(which);
    (which == 1 ? round->player1Choose() : round->player2Choose())->cardIndex(7);
    bus.clear();
    auto c = std::make_shared<RoundAnimationController>(table.get());
    c->round(round);
    c->start();
    double t0 = now();
    for (int i = 0; i < 200 && bus.size() < 2; ++i) frame();
    EXPECT_EQ(bus.size(), 2u);
    // Speed is 1 here, so a full round would take about 1573 ms. The bound is 940 ms: the cards
    // out, one wait and 200 ms of slack.
    EXPECT_LT(now() - t0, 240 + 500 + 200) << "no drop and no wait after it";
    (which == 1 ? round->player1Choose() : round->player2Choose())->cardIndex(which);
  }
}

TEST_F(RoundTest, ALocalPlayer2StillLooksUpPlayer1sCardAsCard1) {
  // The views built for player1 are taken down completely before the record changes, since build()
  // overwrites both pointers and the registry is to give the new views.
  table->dispose();
  table->parent()->removeChild(table);
  overlay->removeFromParent(true);
  holdDuel("player2");
  build();
  auto round = CDataModuleDuel::current()->getCurrentRound();
  EXPECT_TRUE(card("card2_2")->isMyCard()) << "the registry maps card2_ onto the local row";
  auto c = std::make_shared<RoundAnimationController>(table.get());
  c->round(round);
  c->start();
  for (int i = 0; i < 200 && bus.size() < 2; ++i) frame();
  EXPECT_EQ(bus.size(), 2u);
  // card2_2 is now in the local player's row, yet it still receives player2's 8 soldiers, so the
  // numbers follow the player names and not the side of the table.
  EXPECT_EQ(card("card2_2")->soldierNum(), 8);
}

TEST_F(RoundTest, ADisposedTableInAnyWaitSendsNothingAndTouchesNothing) {
  // Dispose after n frames of the round: in the cards out, the first wait, the drop, the second wait
  // and inside the step player's steps.
  for (int at : {2, 12, 25, 40, 55, 70}) {
    SCOPED_TRACE(at);
    bus.clear();
    auto round = CDataModuleDuel::current()->getCurrentRound();
    // At 30 frames per second and speed 1 the points fall at about 67, 400, 833, 1333, 1833 and
    // 2333 ms. The controller hands over near 1573 ms, so the list needs steps long enough for the
    // last two points to land inside them.
    round->operations(rt::JSON::parse(R"([{"step": "resolve", "type": 1, "target": {"name": "card1_0", "power": 3}},
                                          {"step": "end", "source": "card1_0"}])"));
    auto c = std::make_shared<RoundAnimationController>(table.get());
    c->round(round);
    c->start();
    c.reset();
    frames(at);
    // Noted before the disposal, because silence is required afterwards only if the round had not
    // completed by then.
    bool early = bus.empty();
    table->dispose();
    table->parent()->removeChild(table);
    // The test's own pointers go too, so a callback still waiting cannot rely on the fixture to
    // keep the views alive.
    table.reset();
    overlay->removeFromParent(true);
    overlay.reset();
    // 150 frames are 5 seconds, longer than everything the round could still have waiting.
    frames(150);
    if (early) {
      EXPECT_TRUE(bus.empty());
    }
    // The set-up module's exit ends a player still running: the round still completes, once.
    if (auto player = SkillAnimationController::o()) {
      size_t sent = bus.size();
      player->end();
      // The two new events arrive inside end(), without another frame and with the table already
      // gone.
      EXPECT_EQ(bus.size(), sent + 2);
    }
    // The next pass needs a live table, and after the last pass TearDown finds one as in the other
    // tests.
    holdDuel();
    build();
  }
}

// ---------------------------------------------------------------- the table

TEST_F(RoundTest, CardsOutSlideTheUnchosenCardsOffOneAfterAnother) {
  table->resetCardPosition();
  // Index 2 of both rows is the chosen card. The other three are expected to leave.
  for (auto* row : {&table->myCardViewList(), &table->oppoCardViewList()})
    for (size_t i = 0; i < row->size(); ++i) (*row)[i]->selected(i == 2);
  countEnds(table);
  table->playCardsOut();
  EXPECT_FALSE(table->timerPanel() && table->timerPanel()->visible());
  std::vector<double> startedAt(4, -1), before;
  for (auto& v : table->myCardViewList()) before.push_back(v->y());
  double t0 = now();
  while (stepEnds == 0 && now() - t0 < 1000) {
    frame();
    // Notes the first moment a card has moved. A card that stays put keeps its -1.
    for (size_t i = 0; i < 4; ++i)
      if (startedAt[i] < 0 && table->myCardViewList()[i]->y() != before[i]) startedAt[i] = now() - t0;
  }
  EXPECT_EQ(stepEnds, 1);
  // Indexes 0, 1 and 3 start 0, 0.03 and 0.09 s in (a frame's step); the chosen one stays.
  EXPECT_GE(startedAt[0], 0);
  EXPECT_LT(startedAt[0], 35);
  EXPECT_NEAR(startedAt[1], 30 + 17, 20);
  EXPECT_LT(startedAt[2], 0);
  EXPECT_NEAR(startedAt[3], 90 + 17, 20);
  // The last card starts at 90 ms and the end comes at about 240, which leaves some 150 ms for its
  // slide.
  EXPECT_NEAR(now() - t0, 240, 40);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(table->myCardViewList()[i]->visible(), i == 2);
    EXPECT_EQ(table->oppoCardViewList()[i]->visible(), i == 2);
  }
  EXPECT_DOUBLE_EQ(table->oppoCardViewList()[0]->y(), BattleView::OppoCardOutY);

  // Everything chosen: nothing moves, the end comes on the next frame.
  for (auto* row : {&table->myCardViewList(), &table->oppoCardViewList()})
    for (auto& v : *row) v->selected(true);
  table->playCardsOut();
  // The count is unchanged right after the call: even with nothing to move, the end is left for
  // the next frame.
  EXPECT_EQ(stepEnds, 1);
  frame();
  EXPECT_EQ(stepEnds, 2);
}

TEST_F(RoundTest, TheRoundStartShowsTheTipThenSlidesTheCardsInOnTheGpuClock) {
  // The cards are put off the table first, so that the slide in has a way to go.
  for (auto* row : {&table->myCardViewList(), &table->oppoCardViewList()})
    for (auto& v : *row) v->moveOut();
  bool called = false;
  table->playRoundStart([&] { called = true; });
  EXPECT_FALSE(table->timerPanel() && table->timerPanel()->visible());
  double t0 = now();
  while (!called && now() - t0 < 5000) frame();
  ASSERT_TRUE(called);
  EXPECT_TRUE(table->timerPanel() && table->timerPanel()->visible());
  // The last opponent card arrived; lower indexes still arrive for up to 0.09 s.
  EXPECT_DOUBLE_EQ(table->oppoCardViewList()[3]->y(), BattleView::OppoCardNormalY);
  // The callback comes with the opponent's last card, not when all are home. The first own card is
  // then still more than one unit short of its place.
  EXPECT_GT(table->myCardViewList()[0]->y(), BattleView::MyCardNormalY + 1);
  EXPECT_TRUE(table->myCardViewList()[0]->visible());
  // Five frames are about 167 ms, more than the 90 ms by which the remaining cards can lag.
  frames(5);
  for (auto& v : table->myCardViewList()) EXPECT_DOUBLE_EQ(v->y(), BattleView::MyCardNormalY);

  // Without a duel the cards come in and the callback still runs.
  CEngine::exitDataModule(CDataModuleDuel::NAME);
  called = false;
  table->playRoundStart([&] { called = true; });
  for (int i = 0; i < 60 && !called; ++i) frame();
  EXPECT_TRUE(called);
  // Entered again because TearDown leaves this module.
  CEngine::enterDataModule(CDataModuleDuel::NAME);
}

TEST_F(RoundTest, CritClipsPickTheirVariantAndSideAndFreezeTheGpuSide) {
  auto* engine = gpu::Starling::current();
  ASSERT_TRUE(engine);
  struct Case {
    const char* source;
    double x;
    const char* variant;
    double dy;
  } cases[] = {{"card1_0", 100, "_2", 280.95}, {"card2_0", 700, "_1", -280.95}, {"card2_1", 100, "_2", 0},
               {"card1_3", 700, "_1", 0}};
  countEnds(table);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    card(c.source)->setX(c.x);
    // A second, unused instance of the expected clip gives the frame count and the y to compare
    // with. The variants are told apart by their number of frames.
    auto base = CClass::getClassDirect(std::string("battle.skill_40") + c.variant, "battle_skill.swf")->create();
    table->showSkillEffect(rt::Value::object({{"type", "40"}, {"source", rt::Value::array({c.source})}}));
    auto clip = table->skillMC();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->totalFrames(), std::dynamic_pointer_cast<fl::MovieClip>(base)->totalFrames());
    EXPECT_DOUBLE_EQ(clip->y(), base->y() + c.dy);
    int ends = stepEnds;
    for (int i = 0; i < 40 && stepEnds == ends; ++i) frame();
    EXPECT_EQ(stepEnds, ends + 1);
  }
  // At speed 1.5 the clip plays at 45 frames per second while the juggler stands still; GreenSock tweens
  // and timers go on; everything is back at its end.
  speed(1.5);
  bool delayed = false, timer = false;
  table->showSkillEffect(rt::Value::object({{"type", 2}}));
  // The normal 30 frames per second times the speed of 1.5.
  EXPECT_EQ(fl::Stage::main()->frameRate(), 45);
  engine->juggler().delayCall([&] { delayed = true; }, 0.01);
  rt::setTimeout([&] { timer = true; }, 10);
  auto box = std::make_shared<rt::DynamicObject>();
  box->set("n", 0);
  tw::TweenLite::to(box, 0.02, tw::Vars{{"n", 1}});
  int ends = stepEnds;
  // 60 ms in all, well past the 10 ms timer, the 20 ms tween and the 10 ms juggler call. Of the
  // three, the juggler call alone must not have happened.
  advance(30);
  advance(30);
  EXPECT_FALSE(delayed) << "the juggler is frozen";
  EXPECT_TRUE(timer);
  EXPECT_EQ(box->get("n").toNumber(), 1);
  for (int i = 0; i < 40 && stepEnds == ends; ++i) frame();
  EXPECT_EQ(stepEnds, ends + 1);
  EXPECT_EQ(fl::Stage::main()->frameRate(), 30);
  frames(2);
  // The delayed call was held back, not lost: it runs once the juggler moves again.
  EXPECT_TRUE(delayed);

  // A clip replaced by a newer one ends nothing: one step end for the two.
  ends = stepEnds;
  table->showSkillEffect(rt::Value::object({{"type", 3}}));
  table->showSkillEffect(rt::Value::object({{"type", 4}}));
  frames(40);
  // The first clip's end must not be taken for that of the second, or the step would end twice.
  EXPECT_EQ(stepEnds, ends + 1);
  // No clip: the step ends at once, and nothing is stopped.
  table->showSkillEffect(rt::Value::object({{"type", "x"}}));
  table->showSkillEffect(rt::Value::object({{"type", 998}}));
  // One end from the replaced pair plus one for each type without a clip. Both of those come
  // inside the call, with no frame run.
  EXPECT_EQ(stepEnds, ends + 3);
  EXPECT_EQ(fl::Stage::main()->frameRate(), 30);

  // Disposal mid-clip restores the frame rate and starts the engine.
  table->showSkillEffect(rt::Value::object({{"type", 2}}));
  delayed = false;
  engine->juggler().delayCall([&] { delayed = true; }, 0.01);
  // The table goes while its clip is still playing, so the clip's own end cannot undo the freeze.
  // Disposal has to do it, or the stage rate and the juggler would stay changed for whatever runs
  // next.
  table->dispose();
  EXPECT_EQ(fl::Stage::main()->frameRate(), 30);
  frames(2);
  EXPECT_TRUE(delayed);
}

}  // namespace
