// The attack effects of the round playback over the sample art on a built table: screen shakes, the
// card crash and shatter, the elemental hits, and the trigger steps that start them or the battle movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "anim/SBombCard.h"
#include "anim/SCrashCard.h"
#include "anim/SHitEffect.h"
#include "anim/SShakeScreen.h"
#include "anim/SkillStepPlayer.h"
#include "artlib/ComponentConfig.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "artlib/VUXTriangleFan.h"
#include "battle/BattleModules.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "gpu/Image.h"
#include "gpu/Juggler.h"
#include "gpu/Starling.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "model/Round.h"
#include "rt/Loop.h"
#include "rt/Sound.h"
#include "rt/System.h"
#include "ui/VUX3DImage.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleCardView.h"
#include "views/SpriteController.h"

namespace {

// SetUp registers a silent sound under each of these names and TearDown removes it. heard() can
// name only these; another sound comes back as "".
const char* const kSounds[] = {"hitcard_shui", "hitcard_huo", "hitcard_lei", "hitcard_feng", "hitcard_tu",
                               "hitcard_guang", "hitcard_an", "hitcard_sui", "hitcard_over6", "hitcard_qiangli",
                               "s_skill_28"};

// A step player that records the index of each step it starts. Passed and replayed steps show in
// the list: {0, 5} means that steps 1 to 4 were passed, and an index listed twice was played
// twice.
class Steps : public SkillStepPlayer {
 public:
  using SkillStepPlayer::SkillStepPlayer;
  void startAnimation() override {
    // Recorded before the base call, so a step started from within that call would be listed after
    // this one.
    starts.push_back(_oppIndex);
    SkillStepPlayer::startAnimation();
  }
  std::vector<int> starts;
};

// Builds a battle table with its GPU overlay over the sample art, in round 1 of a duel, and offers
// helpers to play steps and to read the last sound. Tests advance it frame by frame and compare
// the collected events, the juggler's clock and the state of the cards.
class AttackTest : public FlowTest {
 public:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal assertion only returns from the function it stands in, so the base SetUp can fail
    // and still come back here.
    if (HasFatalFailure()) return;
    // The shatter's pieces hold this component; the tests cast their first child to VUXTriangleFan
    // to find the card's texture.
    ComponentConfig::addComponentClass("comp_trifan", [] { return std::make_shared<VUXTriangleFan>(); });
    loadTableArt();
    if (HasFatalFailure()) return;
    loadContentTable("skillanim");
    CEngine::enterDataModule("CSystemSetting");
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    BattleParams::params(rt::Value::object({{"battleType", 2}}));
    CSystemSettingManager::setBattleSpeed(1);
    for (const char* name : kSounds) {
      // Each name gets a sound object of its own, because heard() tells sounds apart by address.
      auto sound = rt::Sound::fromSamples(std::vector<int16_t>(64, 0));
      sounds[sound.get()] = name;
      CEngine::assetManager()->addSound(name, sound);
    }
    CSoundManager::getInstance()->isSoundMute(false);
    rt::Value record = duelRecord();
    // The record has to be in place before current() is read and given its empty round list and
    // round 1 below.
    CEngine::setData(CDataModuleDuel::NAME, record);
    auto d = CDataModuleDuel::current();
    d->roundList(rt::Value::array());
    d->setRoundData(rt::JSON::parse(R"({"roundNum": 1, "state": 3, "firstPlayerName": "player1", "myPlayerName": "player1"})"));
    d->currentRound(1);
    build();
  }
  // Also called by a test that has left the battle and needs a new table. Overlay and table are
  // linked both ways before the first frame runs.
  void build() {
    overlay = std::make_shared<BattleStarlingView>();
    VUXRootNode::o()->addChild(overlay);
    auto cls = CClass::getClassDirect("battle.normal", "battle_normal.swf");
    table = std::make_shared<BattleView>(cls ? cls->create() : nullptr);
    table->battleStarlingView(overlay);
    overlay->battleView(table);
    VFlashRootNode::o()->normalLayer()->addChild(table);
    frame();
    // Events sent while building are dropped, so tests compare only what their own effects send.
    events.clear();
  }
  void TearDown() override {
    // Undoes seed(), so a fixed random sequence does not reach later tests.
    rt::setRandomSource(nullptr);
    for (const char* name : kSounds) CEngine::assetManager()->removeSound(name);
    // Table and overlay go before the data modules they were built on are exited.
    leave();
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::exitDataModule("CSystemSetting");
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // The battle left: table and overlay gone.
  void leave() {
    // The null checks let TearDown call this again after a test has already left the battle.
    if (table) table->dispose();
    if (table && table->parent()) table->parent()->removeChild(table);
    table.reset();
    if (overlay) overlay->removeFromParent(true);
    overlay.reset();
  }
  // Finds a card view by its sprite name. In the cases below card1_n are the player's own cards
  // and card2_n the opponent's.
  static std::shared_ptr<BattleCardView> card(const std::string& name) {
    return SpriteController::o().getSpriteByName(name).as<BattleCardView>();
  }
  // The sound played last since the previous call ("" when none).
  std::string heard() {
    auto& s = CSoundManager::getInstance()->curSound();
    auto it = sounds.find(s.sound.get());
    std::string name = it == sounds.end() ? "" : it->second;
    // Reading clears the sound, so each is reported once; tests also call heard() just to discard
    // what came before.
    CSoundManager::getInstance()->curSound({});
    return name;
  }
  // Switches the battle movie: with the setting on, an attack on a card goes to the movie module;
  // with it off, it plays on the table.
  static void animation(bool on) {
    rt::Value settings = CEngine::getData("CSystemSetting");
    settings.set("animation", on);
    CEngine::setData("CSystemSetting", settings);
  }
  // The GPU clock that effects are timed by. An object count of 0 at the end of a test shows that
  // no tween or delayed call is left behind.
  static gpu::Juggler& juggler() { return gpu::Starling::current()->juggler(); }
  std::shared_ptr<Steps> play(const std::string& ops) {
    // The player gets a raw table pointer, so a test that leaves the battle ends the player first.
    auto p = std::make_shared<Steps>(table.get());
    p->operations(rt::JSON::parse(ops));
    p->start();
    return p;
  }
  // Gives up silently after n frames; callers check ended() or the recorded starts themselves.
  void untilEnded(const std::shared_ptr<Steps>& p, int n = 600) {
    for (int i = 0; i < n && !p->ended(); ++i) frame();
  }
  void seed() {
    // Held by a shared pointer so that the state outlives seed() and copies of the function
    // continue one sequence.
    auto state = std::make_shared<uint32_t>(12345);
    rt::setRandomSource([state] {
      *state = *state * 1103515245u + 12345u;
      // Drops the low 8 bits and divides the remaining 24 by 2^24, giving a value from 0 up to but
      // not including 1. From 12345 the first state is 3554416254, which gives 13884438 /
      // 16777216, about 0.828.
      return (*state >> 8) / double(1 << 24);
    });
  }

  std::shared_ptr<BattleStarlingView> overlay;
  std::shared_ptr<BattleView> table;
  // Maps the address of each registered sound to its name, for heard().
  std::map<const rt::Sound*, std::string> sounds;
};

// ---------------------------------------------------------------- shakes

class CountingNormal : public SShakeScreenNormal {
 public:
  using SShakeScreenNormal::SShakeScreenNormal;
  // Counts each shake and then lets the real one run, so the motion stays as it is.
  void _onShake() override {
    ++shakes;
    SShakeScreenNormal::_onShake();
  }
  int shakes = 0;
};

class CountingCrit : public SShakeScreenCritMine {
 public:
  using SShakeScreenCritMine::SShakeScreenCritMine;
  // The same count for the critical shake; the two classes share no counter, which is why the test
  // casts by kind.
  void _onShake() override {
    ++shakes;
    SShakeScreenCritMine::_onShake();
  }
  int shakes = 0;
};

TEST_F(AttackTest, ShakesJitterTheOverlayForTheirFramesWithTheDisplayListTableHidden) {
  seed();
  struct Case {
    bool critical;
    // The end comes one frame after the last shake: 15 shakes finish on frame 16, 24 on frame 25.
    int shakes, endFrame;
  } cases[] = {{false, 15, 16}, {true, 24, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.critical);
    events.clear();
    int done = 0;
    std::shared_ptr<SShakeScreenBase> shake;
    if (c.critical)
      shake = std::make_shared<CountingCrit>(table, [&] { ++done; });
    else
      shake = std::make_shared<CountingNormal>(table, [&] { ++done; });
    // The base type has no counter; the cast follows the same flag that chose the class above, so
    // it matches the object made.
    auto count = [&] {
      return c.critical ? std::static_pointer_cast<CountingCrit>(shake)->shakes
                        : std::static_pointer_cast<CountingNormal>(shake)->shakes;
    };
    shake->showEffect();
    // The hide event is sent inside showEffect(), before any frame has run.
    EXPECT_EQ(events, (std::vector<std::string>{"KBattleHideFlashLayer"}));
    // The largest offset allowed on either axis for this kind of shake.
    double bound = c.critical ? 35 : 22.5;
    int frame = 0;
    // The limit of 40 keeps a shake that never ends from hanging the test; the frame count below
    // would then fail.
    while (done == 0 && frame < 40) {
      // The local counter hides the method of the same name, hence this->.
      this->frame();
      ++frame;
      EXPECT_LE(std::abs(overlay->x()), bound);
      EXPECT_LE(std::abs(overlay->y()), bound);
    }
    EXPECT_EQ(count(), c.shakes);
    EXPECT_EQ(frame, c.endFrame);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"KBattleHideFlashLayer", "KBattleShowFlashLayer"}));
    // The overlay must return to exactly 0, or each shake would leave the table a little
    // displaced.
    EXPECT_EQ(overlay->x(), 0);
    EXPECT_EQ(overlay->y(), 0);
    frames(3);
    EXPECT_EQ(count(), c.shakes) << "the listener went";
  }
}

TEST_F(AttackTest, CriticalShakesTakeTheirHalfsButtonsAndFoldPivotsBackIntoX) {
  seed();
  auto sprite = overlay->contentSprite();
  ASSERT_TRUE(sprite);
  // Makes a new quad per button, since a display object can have only one parent.
  auto skin = [] { return std::make_shared<gpu::Quad>(40, 20); };
  auto upper = std::make_shared<SwfButton>(skin()), middle = std::make_shared<SwfButton>(skin()),
       lower = std::make_shared<SwfButton>(skin());
  upper->setX(100);
  upper->setY(10);
  // A pivot other than 0 makes the folding visible: x must end at 100 - 12 = 88 with the pivot at
  // 0.
  upper->setPivotX(12);
  middle->setX(300);
  // Exactly on the dividing line: the upper half's shake leaves it out, and the lower half's takes
  // only buttons with y above 320, so neither moves it.
  middle->setY(320);
  lower->setX(500);
  lower->setY(600);
  for (const auto& b : {upper, middle, lower}) sprite->addChild(b);
  auto panelContent = table->oppoPlayerPanel()->sPlayerPanel()->content();
  ASSERT_TRUE(panelContent);
  ASSERT_GT(panelContent->numChildren(), 0);
  auto first = panelContent->getChildAt(0);
  // Read before the shake, because the panel's children have their pivots folded in the same way
  // as the buttons.
  double firstX = first->x(), firstPivot = first->pivotX();

  auto mine = std::make_shared<SShakeScreenCritMine>(table);
  mine->showEffect();
  bool tookUpper = false, tookOthers = false;
  for (const auto& b : mine->shakeButtonArray()) {
    tookUpper |= b == upper;
    tookOthers |= b == middle || b == lower;
  }
  EXPECT_TRUE(tookUpper);
  EXPECT_FALSE(tookOthers) << "a button at y 320 and the lower half's stay";
  // A flattened sprite does not show changes made to its children, so the panel has to be
  // unflattened for its shaking parts to be seen.
  EXPECT_FALSE(table->oppoPlayerPanel()->sPlayerPanel()->isFlattened());
  frames(30);
  EXPECT_EQ(upper->pivotX(), 0);
  EXPECT_DOUBLE_EQ(upper->x(), 100 - 12) << "the old pivot folded into x";
  EXPECT_EQ(first->pivotX(), 0);
  EXPECT_DOUBLE_EQ(first->x(), firstX - firstPivot);
  EXPECT_EQ(middle->x(), 300);

  auto oppo = std::make_shared<SShakeScreenCritOppo>(table);
  oppo->showEffect();
  // The number of buttons below the line equals the size of the whole list, so no upper button was
  // taken.
  ASSERT_EQ(oppo->shakeButtonArray().size(), std::count_if(oppo->shakeButtonArray().begin(),
                                                           oppo->shakeButtonArray().end(), [](const auto& b) {
                                                             return b->y() > 320;
                                                           }));
  bool tookLower = false;
  for (const auto& b : oppo->shakeButtonArray()) tookLower |= b == lower;
  EXPECT_TRUE(tookLower);
  frames(30);
}

TEST_F(AttackTest, AShakeIsFrozenWhileTheEngineIsStopped) {
  // Made without an end callback, which a shake does not need.
  auto shake = std::make_shared<CountingNormal>(table);
  shake->showEffect();
  frames(2);
  starling->stop();
  frames(10);
  // Two frames gave two shakes and the ten stopped frames added none; the remaining 13 follow
  // after start().
  EXPECT_EQ(shake->shakes, 2);
  starling->start();
  frames(20);
  EXPECT_EQ(shake->shakes, 15);
}

// ---------------------------------------------------------------- crash and shatter

TEST_F(AttackTest, CrashesFlyToTheOpposingRowStrikeAtTheTurnAndEndAtOnePointThreeSeconds) {
  struct Case {
    const char* card;
    bool mine, bigShake;
    double viewX;  // the twin lies 96 to its right
    // The sign of the z tilt depends on the side of x 432.95 the picture starts from. For an own
    // card, 100 + 96 = 196 lies left and gives -7, while 336.95 + 96 = 432.95 counts as right and
    // gives 7. The opponent's signs are mirrored.
    double rotationX, rotationZ, targetY;
    const char* impactSound;
  } cases[] = {
      {"card1_0", true, false, 336.95, 30, 7, 13.45, "s_skill_28"},      // at x 432.95 exactly
      {"card1_2", true, false, 100, 30, -7, 13.45, "s_skill_28"},        // left of it
      {"card1_1", true, true, 600, 30, 7, 13.45, "hitcard_qiangli"},     // right of it
      {"card2_1", false, false, 336.95, -30, -7, 579.85, "s_skill_28"},
      {"card2_2", false, true, 100, -30, 7, 579.85, "hitcard_qiangli"},  // left of it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    auto view = card(c.card);
    ASSERT_TRUE(view);
    view->setX(c.viewX);
    // Discards a sound left from the case before, so that the one read at the impact belongs to
    // this crash.
    heard();
    events.clear();
    int done = 0;
    std::shared_ptr<SCrashCardBase> crash;
    if (c.mine)
      crash = std::make_shared<SCrashCardMine>(table, view, [&] { ++done; }, c.bigShake);
    else
      crash = std::make_shared<SCrashCardOppo>(table, view, [&] { ++done; }, c.bigShake);
    double startY = view->sBattleCardView()->y();
    crash->showEffect();
    auto image = crash->image3d();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->parent(), overlay.get());
    // The 3D picture in the overlay stands in for the card, which is hidden until the crash has
    // ended.
    EXPECT_FALSE(view->visible());
    EXPECT_DOUBLE_EQ(image->x(), c.viewX + 96);
    double t0 = juggler().elapsedTime(), impactAt = -1, doneAt = -1;
    bool tilted = false;
    for (int f = 0; f < 60 && doneAt < 0; ++f) {
      frame();
      double t = juggler().elapsedTime() - t0;
      // Exact comparison works because the tween sets its end value itself; the flag keeps later
      // frames from repeating the checks.
      if (!tilted && image->rotationX() == c.rotationX) {  // the tilt's end (0.3 s)
        tilted = true;
        EXPECT_NEAR(t, 0.3, 1e-6);
        EXPECT_DOUBLE_EQ(image->rotationZ(), c.rotationZ);
        EXPECT_NEAR(image->rotationY(), 0, 1e-9) << "swung there and back";
        // An opponent's card has moved 20 down by the end of the tilt, an own card not at all.
        EXPECT_NEAR(image->y(), startY + (c.mine ? 0 : 20), 1e-6);
      }
      // The events were cleared before the crash, so the first to appear is the hide event of the
      // shake started at the impact; that marks the moment of the strike.
      if (impactAt < 0 && !events.empty()) {
        impactAt = t;
        EXPECT_NEAR(image->x(), SCrashCardBase::kTargetX, 1e-6);
        EXPECT_NEAR(image->y(), c.targetY, 1e-6);
        EXPECT_EQ(events, (std::vector<std::string>{"KBattleHideFlashLayer"})) << "the impact's shake";
        EXPECT_EQ(heard(), c.impactSound);
      }
      if (done) doneAt = t;
    }
    EXPECT_TRUE(tilted);
    // Frames are discrete, so the moment seen may be up to 1/30 s from the nominal one.
    EXPECT_NEAR(impactAt, 0.8, 1.0 / 30);
    EXPECT_NEAR(doneAt, 1.3, 1.0 / 30);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(image->parent(), nullptr);
    // The crash ends half a second after its impact, before the big shake does, so only the hide
    // event is there. The frames below let the shake finish and send the show event.
    if (c.bigShake) {
      EXPECT_EQ(events.size(), 1u) << "the shake still runs";
    }
    frames(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(events.size(), 2u);
  }
  // No tween or delayed call of the five crashes may remain.
  EXPECT_EQ(juggler().numObjects(), 0u);
}

TEST_F(AttackTest, AShatterMovesTheCardOutPlaysItsPiecesAndFreesThePicture) {
  auto view = card("card2_1");
  auto twin = view->sBattleCardView();
  auto parent = twin->parent();
  // The clip is added last, so this count is also the index at which it is found.
  int before = parent->numChildren();
  int done = 0;
  // The SBombCard is a temporary, gone at the end of this statement, so the running shatter must
  // not depend on it.
  SBombCard().bomb(view, [&] { ++done; });
  EXPECT_EQ(heard(), "hitcard_sui");
  EXPECT_FALSE(view->visible());
  EXPECT_EQ(view->y(), BattleCardView::kOppoOutY);
  ASSERT_EQ(parent->numChildren(), before + 1);
  auto clip = std::dynamic_pointer_cast<SwfMovieClip>(parent->getChildAt(before));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->x(), twin->x());
  std::shared_ptr<gpu::Texture> texture;
  int textured = 0;
  for (int i = 0; i < clip->numChildren(); ++i) {
    auto piece = std::dynamic_pointer_cast<SwfMovieClip>(clip->getChildAt(i));
    // Each piece holds a sprite named "piecespr" whose first child is the fan that shows a part of
    // the card.
    auto fan = std::dynamic_pointer_cast<VUXTriangleFan>(piece->getSprite("piecespr")->getChildAt(0));
    textured += fan && fan->texture();
    // Keeps a texture reachable after the clip has gone, to see that the shatter disposed of it.
    if (fan) texture = fan->texture();
  }
  EXPECT_EQ(textured, 4);
  ASSERT_TRUE(texture);
  frames(20);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(parent->numChildren(), before);
  EXPECT_TRUE(texture->disposed());
  EXPECT_FALSE(view->visible()) << "the card stays out";
  // More frames after the end, to show that the callback is not called a second time.
  frames(20);
  EXPECT_EQ(done, 1);
}

// ---------------------------------------------------------------- elemental hits

TEST_F(AttackTest, HitChainsLiftGlowStrikeShatterAndSettleOnTheGpuClock) {
  struct Case {
    int element;
    const char* from;
    const char* target;
    const char* sound;
    double soundDelay;  // seconds after showEffect; at or below 0 the next frame
    // Element 7 also hides its target but does not move it out; its picture must be put back to
    // normal instead.
    bool shatters;
  } cases[] = {
      {1, "card1_0", "card2_0", "hitcard_shui", 14.0 / 30, true},
      {2, "card2_0", "card1_0", "hitcard_huo", 1.0 / 3, true},
      {3, "card1_1", "card2_1", "hitcard_lei", 2.0 / 30, true},
      {4, "card2_1", "card1_1", "hitcard_feng", -4.0 / 30, true},
      {5, "card1_2", "card2_2", "hitcard_tu", -3.0 / 30, true},
      {6, "card2_2", "card1_2", "hitcard_guang", -1.0 / 6, true},
      {7, "card1_3", "card2_3", "hitcard_an", 13.0 / 30, false},
  };
  auto smallcard = StarlingSwfManager::o()->getSwf("smallcard");
  ASSERT_TRUE(smallcard);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    auto from = card(c.from), target = card(c.target);
    ASSERT_TRUE(from && target);
    // In every second case the striking card was the target just before and already lies moved
    // out, so the lift is checked relative to wherever it stands.
    from->setY(from->y() + 17);  // any y
    // Earlier cases may have hidden this card, and its disappearing marks the end of the strike.
    target->setVisible(true);
    // A rate other than 30 makes both changes visible: making the effect sets the shared library
    // to 30, and its end must restore 24.
    smallcard->setFps(24);
    auto twin = from->sBattleCardView();
    double y0 = twin->y();
    int done = 0;
    auto effect = makeHitEffect(c.element, table, from, target, [&] { ++done; });
    EXPECT_EQ(smallcard->fps(), 30);
    heard();
    effect->showEffect();
    double t0 = juggler().elapsedTime(), soundAt = -1, shatterAt = -1, doneAt = -1;
    bool lifted = false, glowing = false;
    for (int f = 1; f <= 150 && doneAt < 0; ++f) {
      frame();
      double t = juggler().elapsedTime() - t0;
      // The small margin absorbs rounding in the summed frame times, so the frame at 0.25 s
      // counts.
      if (!lifted && t >= 0.25 - 1e-9) {
        lifted = true;
        // The card lifts towards the opposing row: an own card goes up, to a smaller y, and an
        // opponent's goes down.
        EXPECT_DOUBLE_EQ(twin->y(), y0 + (from->isMyCard() ? -30 : 30));
        EXPECT_DOUBLE_EQ(twin->scaleX(), 1.1);
        EXPECT_LT(from->cardSelectedBg()->alpha(), 1);
      }
      if (!glowing && from->cardSelectedBg()->alpha() == 1) {
        glowing = true;
        // The sum is 0.25 + 0.1167 + 0.0333 = 0.4 s.
        EXPECT_NEAR(t, 0.25 + 7.0 / 60 + 1.0 / 30, 1.0 / 60) << "the glow starts on the frame after the lift";
      }
      std::string s = heard();
      // heard() is read on every frame, so the time kept is that of the frame on which the sound
      // began.
      if (s == c.sound && soundAt < 0) soundAt = t;
      if (!target->visible() && shatterAt < 0) shatterAt = t;
      if (done) doneAt = t;
    }
    EXPECT_TRUE(glowing);
    // Delays below 0 count as 0. Element 1 must sound between 0.467 and 0.5 s, element 4 (-4/30)
    // within the first 1/30 s.
    EXPECT_GE(soundAt, std::max(c.soundDelay, 0.0) - 1e-9);
    EXPECT_LT(soundAt, std::max(c.soundDelay, 0.0) + 1.0 / 30 + 1e-9);
    ASSERT_GT(doneAt, 0);
    EXPECT_EQ(done, 1);
    EXPECT_GT(shatterAt, 0.36);
    EXPECT_DOUBLE_EQ(twin->y(), y0) << "back by the same 30";
    EXPECT_DOUBLE_EQ(twin->scaleX(), 1);
    EXPECT_FALSE(from->cardSelectedBg()->visible());
    EXPECT_EQ(smallcard->fps(), 24) << "the former rate";
    EXPECT_FALSE(target->visible());
    if (c.shatters) {
      EXPECT_EQ(target->y(), target->isMyCard() ? BattleCardView::kOwnOutY : BattleCardView::kOppoOutY);
    } else {
      // The card stays where it is, so rotation, alpha and scale changed by the effect must be
      // reset, or it would look wrong when shown again.
      auto t = target->sBattleCardView();
      EXPECT_EQ(t->rotation(), 0);
      EXPECT_EQ(t->alpha(), 1);
      EXPECT_EQ(t->scaleX(), 1);
      EXPECT_EQ(t->scaleY(), 1);
    }
    frames(5);
    EXPECT_EQ(done, 1);
  }
  frames(30);
  EXPECT_EQ(juggler().numObjects(), 0u);
}

TEST_F(AttackTest, TheWaterImageTurnsTowardsItsTarget) {
  struct Case {
    // Opposite directions have the same slope: (0,0) to (100,100) and back both give pi/4, and
    // only the added pi tells them apart. Straight up, the slope's angle is -pi/2, and adding pi
    // gives pi/2.
    double fx, fy, tx, ty, angle;
  } cases[] = {
      {0, 0, 100, 100, M_PI / 4 + M_PI},   // target right: plus pi
      {100, 100, 0, 0, M_PI / 4},          // target left
      {50, 300, 50, 0, -M_PI / 2 + M_PI},  // same x counts as right
  };
  for (const auto& c : cases) EXPECT_NEAR(SHitEffectShui::throwAngle(c.fx, c.fy, c.tx, c.ty), c.angle, 1e-12);
}

// ---------------------------------------------------------------- trigger steps and the movie

TEST_F(AttackTest, TriggerStepsPlayAttacksCopiesAndTheMovieAndEndWhatWouldStall) {
  auto movie = std::dynamic_pointer_cast<CModuleBattleMovie>(module("CModuleBattleMovie"));
  ASSERT_TRUE(movie);
  // A copy at speed 2: wait 133.33 ms, move 283.33 ms, wait 133.33 ms.
  CSystemSettingManager::setBattleSpeed(2);
  auto copy = play(R"([{"step": "trigger", "type": 16, "copyMove": true, "source": "card1_1", "target": "card2_0"}])");
  frame();
  auto source = card("card1_1"), target = card("card2_0");
  std::shared_ptr<fl::MovieClip> clip;
  for (int i = 0; i < table->numChildren(); ++i)
    if (auto m = std::dynamic_pointer_cast<fl::MovieClip>(table->getChildAt(i))) clip = m;
  ASSERT_TRUE(clip);
  // The copied clip's destination is the source card: the view's x plus that of the container
  // inside it.
  double sx = source->x() + source->cardContainer()->x();
  double start = rt::Loop::main().now(), arrived = -1;
  while (!copy->ended() && rt::Loop::main().now() - start < 2000) {
    frame();
    if (arrived < 0 && clip->x() == sx) arrived = rt::Loop::main().now() - start;
  }
  // First wait and move together take 416.66 ms; the last wait follows before the clip is removed.
  EXPECT_NEAR(arrived, 133.33 + 283.33, 34);
  EXPECT_TRUE(copy->ended());
  EXPECT_EQ(clip->parent(), nullptr);
  CSystemSettingManager::setBattleSpeed(1);

  // Attacks without views, a copy of a type without clip: each ends its step.
  auto stalls = play(R"([{"step": "trigger", "type": 37, "source": "card1_1", "target": "nobody"},
                         {"step": "trigger", "type": 28, "source": "nobody", "target": "player2"},
                         {"step": "trigger", "type": 999, "copyMove": true, "source": "card1_1", "target": "card2_0"}])");
  // Twenty frames are enough only if none of the three steps waits for an animation that cannot
  // start.
  untilEnded(stalls, 20);
  EXPECT_TRUE(stalls->ended());

  // An attack on a card with element 9 plays the water hit.
  card("card1_2")->cardRecord()->set("elementalid", 9);
  card("card2_2")->setVisible(true);
  heard();
  auto water = play(R"([{"step": "trigger", "type": 37, "source": "card1_2", "target": "card2_2"}])");
  bool heardWater = false;
  for (int i = 0; i < 200 && !water->ended(); ++i) {
    frame();
    // Each call clears the sound, so the result is collected over the frames instead of being read
    // at the end.
    heardWater |= heard() == "hitcard_shui";
  }
  EXPECT_TRUE(water->ended());
  EXPECT_TRUE(heardWater);

  // The movie: a crit takes the next attack on a card with it; the steps between and its end step are
  // passed, the following step plays.
  animation(true);
  // The module counts its entries across the whole test, so later checks compare with this
  // starting value.
  int entries = movie->entries();
  auto crit = play(R"([{"step": "trigger", "type": 40, "source": "card2_3", "target": "global"},
                       {"step": "x1"}, {"step": "x2"},
                       {"step": "trigger", "type": 37, "source": "card1_3", "target": "card2_3"},
                       {"step": "end", "type": 37, "source": "card1_3"},
                       {"step": "after"}])");
  frames(15);
  // The table is hidden before the movie module is entered.
  EXPECT_FALSE(table->visible());
  EXPECT_EQ(movie->entries(), entries) << "the quad fades in over 1 s first";
  frames(20);
  EXPECT_EQ(movie->entries(), entries + 1);
  EXPECT_EQ(movie->params()["hasCrit"].toInt(), 2);
  EXPECT_TRUE(movie->params()["win"].truthy());
  EXPECT_TRUE(movie->params()["round"].as<Round>());
  untilEnded(crit);
  EXPECT_TRUE(crit->ended());
  EXPECT_TRUE(table->visible());
  // Step 0 is the crit and step 5 is "after"; the attack at 3 was played by the movie, and its end
  // step at 4 is passed with it.
  EXPECT_EQ(crit->starts, (std::vector<int>{0, 5}));
  EXPECT_FALSE(card("card2_3")->visible()) << "the loser shattered";

  // Mended: a crit without a later attack puts everything back; a movie on the last step finishes.
  auto lone = play(R"([{"step": "trigger", "type": 40, "source": "card2_0", "target": "global"}, {"step": "y"}])");
  untilEnded(lone);
  // With no attack to follow, the crit just ends and the next step is played as usual.
  EXPECT_EQ(lone->starts, (std::vector<int>{0, 1}));
  EXPECT_TRUE(table->visible());
  card("card2_1")->setVisible(true);
  auto last = play(R"([{"step": "trigger", "type": 37, "source": "card1_0", "target": "card2_1"}])");
  untilEnded(last);
  EXPECT_TRUE(last->ended());
  // Two in all: the crit's movie and this last attack. The lone crit entered none.
  EXPECT_EQ(movie->entries(), entries + 2);
  animation(false);
}

// A skipped movie: the movie module asks for the crit's replay just before it calls back. The stand-in
// keeps what it was entered with; skip() does what the movie does when tapped during its critical hit.
class SkippedMovie : public CModuleBase {
 public:
  // Takes the real module's name, so the step player's request to enter the movie reaches this
  // one.
  SkippedMovie() : CModuleBase("CModuleBattleMovie") {}
  void skip() {
    // Taken out before the module is exited and called last: the replay request has to arrive
    // before the callback, as it decides whether the callback replays the steps or passes them.
    rt::Value callback = entered["callback"];
    CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_Replay_Crit);
    CEngine::exitModule("CModuleBattleMovie");
    callback.call();
  }
  // What the module was last entered with: "params" describes the fight and "callback" is to be
  // called when the movie ends.
  rt::Value entered;
  int entries = 0;

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    entered = params;
    ++entries;
  }
};

TEST_F(AttackTest, AMovieSkippedDuringItsCritReplaysTheCritAndTheAttackOnTheTable) {
  auto modules = CEngine::sharedEngine()->moduleManager();
  // Kept so that it can be registered again at the end of the test.
  auto real = modules->getModule("CModuleBattleMovie");
  modules->unregister(rt::Value("CModuleBattleMovie"));
  auto movie = std::make_shared<SkippedMovie>();
  modules->register_(rt::Value(movie));
  animation(true);
  auto crit = play(R"([{"step": "calm"},
                       {"step": "trigger", "type": 40, "source": "card2_3", "target": "global"},
                       {"step": "x1"},
                       {"step": "trigger", "type": 37, "source": "card1_3", "target": "card2_3"},
                       {"step": "end", "type": 37, "source": "card1_3"},
                       {"step": "after"}])");
  // The module is entered only after the fade, so this waits for it instead of counting on a fixed
  // frame.
  for (int i = 0; i < 80 && movie->entries == 0; ++i) frame();
  ASSERT_EQ(movie->entries, 1);
  EXPECT_EQ(movie->entered["params"]["hasCrit"].toInt(), 2);
  EXPECT_FALSE(table->visible());
  movie->skip();
  // Visible at once after the callback, without a frame in between.
  EXPECT_TRUE(table->visible());
  // The crit plays again on the table: its clip (the opponent's, on the right: variant 1) is shown.
  std::string shown;
  for (int i = 0; i < 10 && shown.empty(); ++i) {
    frame();
    if (table->skillMC() && table->skillMC()->parent() == table.get()) shown = "crit";
  }
  EXPECT_EQ(shown, "crit") << "the crit clip on the table after the skip";
  auto base = CClass::getClassDirect("battle.skill_40_1", "battle_skill.swf")->create();
  ASSERT_TRUE(table->skillMC());
  // The clip on the table is another instance than this one, so the two are compared by their
  // number of frames.
  EXPECT_EQ(table->skillMC()->totalFrames(), std::dynamic_pointer_cast<fl::MovieClip>(base)->totalFrames());
  untilEnded(crit);
  EXPECT_TRUE(crit->ended());
  // The crit, the step between and the attack play again with the ordinary animations; no second movie.
  EXPECT_EQ(crit->starts, (std::vector<int>{0, 1, 1, 2, 3, 4, 5}));
  EXPECT_EQ(movie->entries, 1);

  // Played out (no replay asked), the movie's end shatters the loser and passes the attack's end step.
  card("card2_0")->setVisible(true);
  auto plain = play(R"([{"step": "trigger", "type": 37, "source": "card1_0", "target": "card2_0"},
                        {"step": "end", "type": 37, "source": "card1_0"}, {"step": "after"}])");
  for (int i = 0; i < 80 && movie->entries == 1; ++i) frame();
  ASSERT_EQ(movie->entries, 2);
  // Without the replay event this stands for a movie that was watched to its end.
  rt::Value callback = movie->entered["callback"];
  CEngine::exitModule("CModuleBattleMovie");
  callback.call();
  untilEnded(plain);
  // Step 1, the attack's end step, is passed.
  EXPECT_EQ(plain->starts, (std::vector<int>{0, 2}));
  EXPECT_FALSE(card("card2_0")->visible()) << "the loser shattered";
  animation(false);
  modules->unregister(rt::Value("CModuleBattleMovie"));
  modules->register_(rt::Value(real));
}

// ---------------------------------------------------------------- a battle left mid-effect

TEST_F(AttackTest, ABattleLeftMidEffectRunsItOutWithoutTouchingWhatWent) {
  struct Case {
    const char* ops;
    // How far the effect has run when the battle is left, so that each case is cut off in a
    // different phase.
    int framesBefore;
    bool movie;
  } cases[] = {
      {R"([{"step": "trigger", "type": 28, "source": "card1_0", "target": "player2", "bigShake": true}])", 26, false},
      {R"([{"step": "trigger", "type": 28, "source": "card2_0", "target": "player1"}])", 10, false},
      {R"([{"step": "trigger", "type": 37, "source": "card1_1", "target": "card2_1"}])", 20, true},
      {R"([{"step": "trigger", "type": 37, "source": "card1_1", "target": "card2_1"}])", 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ops);
    // The case before has left its battle; the first case uses the table from SetUp.
    if (!table) build();
    animation(c.movie);
    auto p = play(c.ops);
    frames(c.framesBefore);
    // Ended before leave() drops the table that the player points to.
    p->end();
    leave();
    // Time for tweens and delayed calls still in the juggler to run out with the table and overlay
    // gone.
    frames(80);
    EXPECT_EQ(juggler().numObjects(), 0u);
    // An effect cut off on its way into the movie must not leave the rendering engine stopped.
    EXPECT_TRUE(starling->isStarted());
  }
}

}  // namespace

namespace {

// A symbol record of a GPU art library set aside for a test (null meanwhile) and put back after.
class SetAside {
 public:
  // The members are initialised in the order they are declared: saved_ reads from table_, so
  // table_ has to stay declared before it.
  SetAside(const std::string& library, const char* kind, const std::string& name)
      : table_(StarlingSwfManager::o()->getSwf(library)->swfData()[kind]), name_(name), saved_(table_[name]) {
    table_.set(name_, rt::Value(nullptr));
  }
  // As a destructor this restores the record even when a failed assertion leaves the test early.
  ~SetAside() { table_.set(name_, saved_); }

 private:
  // Shares its contents with the library's own data, so setting an entry here changes what the
  // library builds.
  rt::Value table_;
  std::string name_;
  rt::Value saved_;
};

TEST_F(AttackTest, MissingArtSkipsItsPartAndEveryEffectStillEnds) {
  {
    // A piece without its fan is skipped; the others still show the card.
    rt::Value piece = rt::JSON::parse("[]");
    rt::Value sprites = StarlingSwfManager::o()->getSwf("battle_normal")->swfData()["spr"];
    rt::Value saved = sprites["spr_cardpiece_2"];
    // An empty record: the piece's sprite can still be made but has no children.
    sprites.set("spr_cardpiece_2", piece);
    auto view = card("card2_0");
    auto parent = view->sBattleCardView()->parent();
    int before = parent->numChildren();
    int done = 0;
    SBombCard().bomb(view, [&] { ++done; });
    // Restored at once, since the clip was already built inside bomb().
    sprites.set("spr_cardpiece_2", saved);
    ASSERT_EQ(parent->numChildren(), before + 1);
    auto clip = std::dynamic_pointer_cast<SwfMovieClip>(parent->getChildAt(before));
    int textured = 0;
    for (int i = 0; i < clip->numChildren(); ++i) {
      auto spr = std::dynamic_pointer_cast<SwfMovieClip>(clip->getChildAt(i))->getSprite("piecespr");
      // Guards against a sprite that is missing or empty, which is the case for the piece emptied
      // above.
      auto fan = spr && spr->numChildren() ? std::dynamic_pointer_cast<VUXTriangleFan>(spr->getChildAt(0)) : nullptr;
      textured += fan && fan->texture();
    }
    // Three of the four fans carry the card's texture; the fourth piece has none.
    EXPECT_EQ(textured, 3);
    frames(20);
    EXPECT_EQ(done, 1);
  }
  {
    // No shatter clip: the card moves out and the callback comes on the next frame.
    SetAside split("battle_normal", "mc", "mc_cardsplit");
    auto view = card("card2_1");
    int done = 0;
    SBombCard().bomb(view, [&] { ++done; });
    // Even with nothing to play, the callback does not come inside the call, so callers can rely
    // on it being later.
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(view->visible());
    EXPECT_EQ(view->y(), BattleCardView::kOppoOutY);
    frame();
    EXPECT_EQ(done, 1);
  }
  {
    // Thunder without its flying clip: the strike comes as if it had arrived.
    SetAside lei("smallcard", "mc", "mc_hitcard_lei");
    auto target = card("card2_2");
    // Shown first, so that its being hidden at the end can only come from this hit.
    target->setVisible(true);
    int done = 0;
    // The returned effect is not kept here, so it has to stay alive by itself until it has called
    // back.
    makeHitEffect(3, table, card("card1_2"), target, [&] { ++done; })->showEffect();
    for (int i = 0; i < 120 && !done; ++i) frame();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(target->visible());
  }
  frames(30);
  EXPECT_EQ(juggler().numObjects(), 0u);
}

}  // namespace
