// The battle movie as a whole: the module's showing (scene pushed and popped, the caller called back
// once after the pop, nothing of it running afterwards), the state paths by the round data with their
// fixed times, the skip hint and the tap, the critical hit's replay event, the combat's odds and the
// finishers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MovieFixture.h"
#include "fl/Bitmap.h"
#include "gpu/Touch.h"
#include "kernel/CEventBus.h"
#include "model/BattleMovieAssets.h"
#include "movie/BattleEffectLayer.h"
#include "movie/BattleHero.h"
#include "movie/BattleSoldier.h"
#include "movie/BattleSoldierLayer.h"
#include "movie/BattleTower.h"
#include "movie/CModuleBattleMovie.h"
#include "tw/TweenLite.h"
#include "ui/VUXAnimationSequence.h"

namespace {

// The cases use two routes. enter() followed by watch() plays a whole movie and records its
// states, while frozen() builds the scene, stops its own progress and lets a case call single
// steps by hand. Both go through CEngine, so a case that enters more than once must have left the
// module before it enters again.
class MovieSceneTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be asked
    // for here before root is used; the same holds after loadArt().
    if (HasFatalFailure()) return;
    // The fixture's still root stays out of the way of the scenes made here.
    BattleMovieRootView::o(nullptr);
    root->removeFromParent(true);
    root.reset();
    loadArt();
    if (HasFatalFailure()) return;
    // The finisher cases find effects by these animation names: showing() counts children playing
    // "huoqiu" or "xiaohuoqiu", so renaming an entry here makes those counts come out as zero.
    addAtlas("B_others", {{"fashi2_dimianbaoz", 4, 50, 30},  {"fashi1_baoz", 4, 30, 30},   {"chengbao_1_full", 1, 160, 260},
                          {"chengbao_1_gai", 1, 150, 80},    {"chengbao_1_pole", 8, 160, 260}, {"chengbao_2_flag", 1, 20, 30, 4, 28},
                          {"huoqiu", 4, 40, 40},            {"shandonghuoqiu", 4, 60, 60}, {"xiaohuoqiu", 4, 20, 20},
                          {"zhanshi1", 4, 60, 80},          {"zhanshi2", 4, 90, 120}});
    addPictures("B_scene", {"B_bg_test", "B_skip"}, 960, 640);
    // The module refuses to show a scene while this flag is false, as
    // WithoutItsArtTheMovieShowsNothingAndCallsBackOnTheNextTurn checks, so it must be set before
    // any enter().
    BattleMovieLoadController::o()->hasLoaded(true);
    battle(2, "");
    replays = 0;
    // Kept in a member because TearDown must hand the same listener to removeEventListener. It
    // captures this, so it may not stay on the shared bus after the fixture is gone.
    replayListener = [this](gpu::Event&) { ++replays; };
    CEventBus::sharedBus()->addEventListener("KEvent_Replay_Crit", replayListener);
    rt::setRandomSource(nullptr);
  }
  void TearDown() override {
    CEventBus::sharedBus()->removeEventListener("KEvent_Replay_Crit", replayListener);
    // A case that stops at a failed assertion can leave the movie running. It is left here, before
    // the base class takes the engine down, and while the members its callback writes to still
    // exist.
    if (entered("CModuleBattleMovie")) CEngine::exitModule("CModuleBattleMovie");
    BattleMovieLoadController::o()->hasLoaded(false);
    rt::setRandomSource(nullptr);
    MovieTest::TearDown();
  }
  static void battle(int type, const char* level) {
    BattleParams::params(rt::Value::object({{"animBgName", "B_bg_test"}, {"battleType", type}, {"level", level}}));
  }
  // Builds the card as JSON text for round(). Only the soldier, the finisher and the power vary; a
  // blastid of 0 is what the cases without a finisher pass.
  static std::string card(int soldierid, int blastid, int power = 5) {
    return R"({"cardid": 10011, "soldierid": )" + std::to_string(soldierid) + R"(, "heroid": 1013, "blastid": )" +
           std::to_string(blastid) + R"(, "power": )" + std::to_string(power) + "}";
  }
  // Enters the module with a round and a callback counting its calls.
  void enter(const std::string& mine, int myCount, const std::string& theirs, int theirCount, bool win, int hasCrit) {
    rt::Value params = rt::Value::object({{"round", rt::Value(round(mine.c_str(), myCount, theirs.c_str(), theirCount))},
                                          {"win", win}});
    // With hasCrit 0 the key is left out altogether instead of being passed as 0, so those cases
    // also cover a caller that does not mention a crit.
    if (hasCrit) params.set("hasCrit", hasCrit);
    called = 0;
    CEngine::enterModule("CModuleBattleMovie",
                         rt::Value::object({{"params", params}, {"callback", rt::Value::function([this](const rt::ValueList&) {
                                                                   ++called;
                                                                   // The scene count is taken inside the callback,
                                                                   // because afterwards it could no longer be told
                                                                   // whether the pop came before or after the call.
                                                                   scenesAtCall = sceneCount();
                                                                   return rt::Value();
                                                                 })}}));
  }
  std::shared_ptr<BattleMovieRootView> view() {
    // Gives null when the module is not entered or has no scene, so callers assert on it before
    // using it.
    auto m = moduleAs<CModuleBattleMovie>("CModuleBattleMovie");
    return m ? m->view() : nullptr;
  }
  // Frames until the module has left (or limit ms passed); the states seen, with the time each began
  // (seconds from the call).
  struct Seen {
    std::string state;
    double at;
  };
  std::vector<Seen> watch(double limitMs = 60000) {
    std::vector<Seen> seen;
    double start = rt::Loop::main().now();
    // Held weakly so that watching does not keep the scene alive after the module drops it; once
    // it is gone, note() simply records nothing more.
    std::weak_ptr<BattleMovieRootView> v = view();
    auto note = [&] {
      auto r = v.lock();
      if (!r) return;
      // "Crit" is not a state of the machine. It is derived from the skill clip being present
      // while movieState() still says "Stand", and the next line keeps the name after the clip has
      // gone, so a path reads "Stand Crit Blast" and not "Stand Crit Stand Blast".
      std::string s = r->skillMC() ? std::string("Crit") : r->movieState();
      if (s == "Stand" && !seen.empty() && seen.back().state == "Crit") s = "Crit";  // the strength number
      if (seen.empty() || seen.back().state != s) seen.push_back({s, (rt::Loop::main().now() - start) / 1000});
    };
    // The first note comes before any frame, so the opening state is recorded at 0 and the later
    // times count from there.
    note();
    while (entered("CModuleBattleMovie") && rt::Loop::main().now() - start < limitMs) {
      frame();
      note();
    }
    // Also set when the limit is reached, so leftAt means the leaving time only if the module is
    // no longer entered.
    leftAt = (rt::Loop::main().now() - start) / 1000;
    return seen;
  }
  static std::string path(const std::vector<Seen>& seen) {
    std::string out;
    for (const auto& s : seen) out += (out.empty() ? "" : " ") + s.state;
    return out;
  }
  void tap() {
    // The local pointer keeps the view alive until dispatchEvent returns, although the tap itself
    // may leave the module and drop the scene. The assertion below ends only tap(), not the test
    // that called it.
    auto r = view();
    ASSERT_TRUE(r);
    gpu::Touch t;
    t.phase = gpu::Touch::ENDED;
    t.target = r->self();
    gpu::TouchEvent e({t});
    r->dispatchEvent(e);
  }

  // Enters and builds the scene, then stops its state machine where it is (in "Init"): the combat and
  // finisher steps are then called by hand, the juggler and tweens running on.
  std::shared_ptr<BattleMovieRootView> frozen(const std::string& mine, int myCount, const std::string& theirs,
                                              int theirCount, bool win, int hasCrit = 0) {
    enter(mine, myCount, theirs, theirCount, win, hasCrit);
    auto r = view();
    // Dropping the pending delayed calls and tweens is what stops the movie: nothing is left to
    // carry it out of "Init". Calls and tweens started later by hand run normally. As the entrance
    // is dropped too, the soldiers are moved the 570 points they would have walked.
    juggler().purge();
    tw::TweenLite::killAll();
    // The armies at their places, as after coming in.
    for (auto* army : {&r->soldierLayer()->getLeftSoldiers(), &r->soldierLayer()->getRightSoldiers()})
      for (auto& s : *army) s->setX(s->x() + (s->isLeftSoldier() ? 570 : -570));
    return r;
  }
  // Children of the scene showing the animation.
  static int showing(const BattleMovieRootView& r, const std::string& animation) {
    // Looks at direct children only, and at the animation each is playing now, so an effect that
    // has been removed or has changed its animation no longer counts.
    int n = 0;
    for (const auto& c : r.children())
      if (auto seq = std::dynamic_pointer_cast<VUXAnimationSequence>(c)) n += seq->currentAnimation() == animation;
    return n;
  }
  // Counts the layer's direct children that are plain animation sequences. Soldiers and towers are
  // children of the same layer but are not of that type, so what remains are the blasts.
  static int blasts(BattleSoldierLayer& l) {
    int n = 0;
    for (const auto& c : l.children()) n += std::dynamic_pointer_cast<VUXAnimationSequence>(c) != nullptr;
    return n;
  }
  static void constant(double r) {
    rt::setRandomSource([r] { return r; });
  }
  static void seeded(uint32_t seed) {
    // The state is shared, so copies of the function continue one sequence instead of each
    // restarting it.
    auto state = std::make_shared<uint32_t>(seed);
    rt::setRandomSource([state] {
      *state = *state * 1664525u + 1013904223u;
      // The top 24 of the 32 bits divided by 2^24 give a number from 0 up to but not including 1;
      // the largest is 16777215 / 16777216. The multiplication above wraps modulo 2^32, which is
      // defined for unsigned numbers.
      return (*state >> 8) / double(1u << 24);
    });
  }

  int called = 0;
  double leftAt = 0;
  // Scenes on the stack at the moment of the callback; equal to the count before entering when the
  // pop came first.
  size_t scenesAtCall = 0;
  int replays = 0;
  gpu::EventListener replayListener;
};

TEST_F(MovieSceneTest, EachRoundPlaysItsPathWithItsFixedTimesAndCallsBackOnceAfterThePop) {
  // Needed for the two crit cases: with this art the path goes through "Crit", whereas the
  // demonstration case, which does not load it, goes from "Stand" straight to "Blast".
  loadTableArt();
  struct Case {
    const char* name;
    int mySoldier, myBlast, myCount, theirSoldier, theirBlast, theirCount;
    bool win;
    int crit;
    const char* path;
    double standFor;  // "Stand" to the next state
  };
  // The stand lasts 0.45 s when arrows, a crit or a finisher come next, and 0.95 s when the march
  // or the castle does. A crit value of 1 goes with a finisher on the player's card, 2 with one on
  // the opponent's.
  const Case cases[] = {
      {"plain march", 0, 0, 4, 0, 0, 3, true, 0, "Init Comein Stand March Castle End", 0.95},
      {"archers shoot first", 1, 0, 5, 0, 0, 2, false, 0, "Init Comein Stand Arc March Castle End", 0.45},
      {"the player's crit", 0, 3, 6, 0, 0, 6, true, 1, "Init Comein Stand Crit Blast End", 0.45},
      {"the opponent's crit", 0, 0, 4, 0, 2, 4, false, 2, "Init Comein Stand Crit Blast End", 0.45},
      {"no soldiers, a finisher", 0, 2, 0, 0, 0, 5, true, 0, "Init Comein Stand Blast End", 0.45},
      // The march ends on its first frame: the winner's blood is its tower's 1. Nobody is left to
      // strike, so the castle breaks at once.
      {"no soldiers, no finisher", 0, 0, 0, 0, 0, 5, true, 0, "Init Comein Stand Castle End", 0.95},
      {"a side of 15", 0, 0, 15, 0, 0, 3, true, 0, "Init Comein Stand March Castle End", 0.95},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t scenes = sceneCount();
    rt::setRandomSource(nullptr);
    enter(card(c.mySoldier, c.myBlast), c.myCount, card(c.theirSoldier, c.theirBlast), c.theirCount, c.win, c.crit);
    ASSERT_TRUE(view());
    EXPECT_EQ(sceneCount(), scenes + 1);
    // Bites in the case with 15 soldiers, which has to be cut to 12; the other counts are below
    // that already.
    EXPECT_LE(view()->leftBloodNum(), 12);
    auto seen = watch();
    EXPECT_EQ(path(seen), c.path);
    // Fatal, because the lines below read up to seen[3].
    ASSERT_GE(seen.size(), 4u);
    // One frame at 30 fps plus a millisecond. watch() sees a state only at the end of a frame, so
    // both ends of an interval can be late by up to a frame; two frames allow about 0.069 s.
    const double frameS = 1.0 / 30 + 0.001;
    EXPECT_NEAR(seen[1].at, 1.1, 2 * frameS) << "Init: 0.1 s, then a 1 s fade";
    EXPECT_NEAR(seen[2].at - seen[1].at, 2.5, 2 * frameS);
    EXPECT_NEAR(seen[3].at - seen[2].at, c.standFor, 2 * frameS);
    if (seen[3].state == "Arc") {
      EXPECT_NEAR(seen[4].at - seen[3].at, 1.2, 2 * frameS);
    }
    EXPECT_FALSE(entered("CModuleBattleMovie"));
    EXPECT_NEAR(leftAt - seen.back().at, 0.5 + 1.85, 3 * frameS) << "the stamina move, the banner, then the module is left";
    EXPECT_EQ(called, 1);
    EXPECT_EQ(scenesAtCall, scenes) << "called back after the pop";
    EXPECT_EQ(sceneCount(), scenes);
    // Two of the cases contain a crit, yet no replay is asked for, since the clip ran to its end.
    EXPECT_EQ(replays, 0) << "played to its end";
    EXPECT_FALSE(BattleMovieRootView::o());
    // A few frames more would bring out a second callback that was still queued when the module
    // left.
    frames(3);
    EXPECT_EQ(called, 1);
  }
}

TEST_F(MovieSceneTest, TheSkipHintFollowsTheBattleAndATapLeavesOnlyOnceItIsUp) {
  struct Case {
    int type;
    const char* level;
    double hintAt;  // seconds; negative: none
  } cases[] = {{6, "0-1", -1}, {6, "0-2", 3}, {6, "0-3", 0}, {1, "1-1-1", -1}, {1, "1-1-2", 0}, {3, "1-1-1", 0}};
  // For types 6 and 1 the level decides when the hint comes, and type 3 has it at once even on
  // 1-1-1, where type 1 has none. The cases cover no hint, a hint after 3 s and one there from the
  // first frame.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.level);
    battle(c.type, c.level);
    enter(card(0, 0), 4, card(0, 0), 4, true, 0);
    ASSERT_TRUE(view());
    frame();
    // Covers the late hint as well as none at all, so for 0-2 the early tap must leave the movie
    // running for the checks that follow.
    if (c.hintAt != 0) {
      EXPECT_FALSE(view()->skipHint());
      tap();
      EXPECT_TRUE(entered("CModuleBattleMovie")) << "a tap before the hint does nothing";
    }
    if (c.hintAt > 0) {
      // For the hint at 3 s: one frame has passed, so 2900 ms more come to about 2.93 s and there
      // is no hint yet; another 150 ms pass the mark.
      run(c.hintAt * 1000 - 100);
      EXPECT_FALSE(view()->skipHint());
      run(150);
    }
    if (c.hintAt >= 0) {
      ASSERT_TRUE(view()->skipHint());
      EXPECT_DOUBLE_EQ(view()->skipHint()->x(), 413);
      EXPECT_DOUBLE_EQ(view()->skipHint()->y(), 450);
      // About 1.17 s after the hint appeared, which lies in the hold between 0.67 s and 1.67 s, so
      // the alpha must have reached 1 and not begun to fall.
      run(2000 / 3.0 + 500);
      EXPECT_NEAR(view()->skipHint()->alpha(), 1, 1e-9) << "blinks in over 2/3 s, holds 1 s";
      // Read before the tap, because view() gives null once the module has left.
      std::string state = view()->movieState();
      tap();
      EXPECT_FALSE(entered("CModuleBattleMovie")) << "left in " << state;
      EXPECT_EQ(called, 1);
    } else {
      // Without a hint there is no tap to leave by, so the module is left directly; this too must
      // call back exactly once, as checked below.
      CEngine::exitModule("CModuleBattleMovie");
    }
    EXPECT_EQ(called, 1);
  }
}

TEST_F(MovieSceneTest, ATapInTheWhiteFadeLeavesAndDropsTheMoviesCallsAndTweens) {
  enter(card(0, 0), 4, card(0, 0), 4, true, 0);
  frame();
  ASSERT_EQ(view()->movieState(), "Init");
  bool delayed = false, tweened = false;
  // The call and the tween belong to the test, not to the movie, and both are due 0.5 s from now.
  // Leaving has to clear the juggler and the tweens as a whole for neither to happen.
  juggler().delayCall([&] { delayed = true; }, 0.5);
  auto probe = std::make_shared<gpu::Sprite>();
  tw::TweenLite::to(probe, 0.5, tw::Vars{{"x", 10}}.setOnComplete([&] { tweened = true; }));
  tap();
  EXPECT_FALSE(entered("CModuleBattleMovie"));
  EXPECT_EQ(called, 1);
  EXPECT_EQ(juggler().numObjects(), 0u);
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
  // Twice the 0.5 s, so anything that outlived the exit would have fired by now.
  run(1000);
  EXPECT_FALSE(delayed);
  EXPECT_FALSE(tweened);
  EXPECT_EQ(probe->x(), 0) << "killed, not completed";
  CEngine::exitModule("CModuleBattleMovie");
  EXPECT_EQ(called, 1) << "a second exit does nothing";
}

TEST_F(MovieSceneTest, ASkipBeforeTheCritEndedAsksForItsReplay) {
  loadTableArt();
  struct Case {
    // By the fixed times "Comein" runs from 1.1 s to 3.6 s and the crit begins at about 4.05 s. A
    // skip at 2000 ms therefore comes before the crit and one at 4200 ms in the middle of it; both
    // must ask for the replay.
    double skipAfterMs;
    int replays;
  } cases[] = {{2000, 1}, {4200, 1}, {0, 0}};  // 0: played out
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skipAfterMs);
    replays = 0;
    enter(card(0, 1), 4, card(0, 0), 4, true, 1);
    if (c.skipAfterMs > 0) {
      run(c.skipAfterMs);
      EXPECT_FALSE(view()->critPlayEnd());
      tap();
    } else {
      watch();
    }
    EXPECT_FALSE(entered("CModuleBattleMovie"));
    EXPECT_EQ(replays, c.replays);
    EXPECT_EQ(called, 1);
  }
}

TEST_F(MovieSceneTest, WithoutItsArtTheMovieShowsNothingAndCallsBackOnTheNextTurn) {
  // The order matters: case 1 puts a background name without a picture into BattleParams and does
  // not put it back, so it has to come last.
  for (int missing : {0, 1}) {
    SCOPED_TRACE(missing);
    if (missing == 0) BattleMovieLoadController::o()->hasLoaded(false);
    if (missing == 1) BattleParams::params(rt::Value::object({{"animBgName", "B_bg_none"}, {"battleType", 2}}));
    size_t scenes = sceneCount();
    enter(card(0, 0), 4, card(0, 0), 4, true, 0);
    EXPECT_EQ(sceneCount(), scenes);
    EXPECT_FALSE(view());
    // The callback must not run inside enterModule. The caller gets control back first and is
    // called on the next frame, just as it would be after a movie that was shown.
    EXPECT_EQ(called, 0);
    frame();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(entered("CModuleBattleMovie"));
    BattleMovieLoadController::o()->hasLoaded(true);
  }
}

TEST_F(MovieSceneTest, TheDemonstrationPlaysTwelveASideWithThePlayersCritAndCallsNobody) {
  // Neither a round nor a callback is given, so the values checked below are the module's own
  // defaults, and leaving has to cope with there being nobody to call.
  CEngine::enterModule("CModuleBattleMovie", rt::Value::object({{"params", rt::Value::object()}}));
  ASSERT_TRUE(view());
  frame();
  EXPECT_FALSE(view()->leftWin());
  EXPECT_EQ(view()->blastType(), 1);
  EXPECT_EQ(view()->hasCrit(), 1);
  EXPECT_EQ(view()->leftBloodNum(), 12);
  EXPECT_EQ(view()->rightBloodNum(), 12);
  auto seen = watch();
  EXPECT_EQ(path(seen), "Init Comein Stand Blast End") << "no crit clip loaded: the movie goes on";
  EXPECT_FALSE(entered("CModuleBattleMovie"));
}

// ---------------------------------------------------------------- combat

TEST_F(MovieSceneTest, EachMeleeCaseDrawsItsOutcomeForTheWinnersSide) {
  // The cases differ in who else stands near the pair. A: the winner's soldier is the last of its
  // army. B: it is alone in the lane, one comrade lives elsewhere and the loser has a second
  // soldier in the lane. C: a comrade shares the lane. D: each is alone in the lane and comrades
  // live elsewhere.
  enum Kind { A, B, C, D };
  struct Case {
    Kind kind;
    bool leftWin;
    int wBlood;
    double draw;
    // The size is the blood lost and the sign says by whom: -1 takes 1 from the left soldier, 2
    // takes 2 from the right one, and 0 takes 2 from both.
    int o;  // after the sign: negative hurts the left soldier
  };
  // In the A and B rows the winner's soldier survives whatever the draw; in C and D it may fall,
  // as with C at 0.5, where both go, because the winning side has others left.
  const Case cases[] = {
      {A, true, 1, 0.6, 2},   {A, true, 2, 0.1, -1},  {A, false, 1, 0.1, -1}, {A, false, 2, 0.1, 1},
      {B, true, 2, 0.9, 2},   {B, false, 1, 0.0, -1}, {C, true, 2, 0.5, 0},   {C, false, 2, 0.1, -2},
      {C, false, 1, 0.9, 2},  {D, true, 1, 0.1, 0},   {D, true, 2, 0.3, -1},  {D, false, 2, 0.8, -2},
      {D, false, 1, 0.5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, "ABCD"[c.kind]) + (c.leftWin ? " left" : " right") + " blood " +
                 std::to_string(c.wBlood) + " draw " + std::to_string(c.draw));
    auto r = frozen(card(0, 0), 8, card(0, 0), 8, c.leftWin);
    auto layer = r->soldierLayer();
    // These are copies of the lists but share the soldiers, so changes made through them reach the
    // layer.
    auto left = layer->getLeftSoldiers(), right = layer->getRightSoldiers();
    ASSERT_EQ(left.size(), 4u);
    ASSERT_EQ(right.size(), 4u);
    auto& winners = c.leftWin ? left : right;
    auto& losers = c.leftWin ? right : left;
    for (auto* army : {&left, &right})
      for (auto& s : *army) s->channel(3);
    // Everyone was put into lane 3 first, so only this pair meets in lane 1 until a kind adds a
    // third soldier there.
    left[0]->channel(1);
    right[0]->channel(1);
    if (c.kind == A)
      for (int i = 1; i < 4; ++i) winners[i]->subLife(2);
    if (c.kind == B) {
      for (int i = 2; i < 4; ++i) winners[i]->subLife(2);
      losers[1]->channel(1);
    }
    if (c.kind == C) winners[1]->channel(1);
    if (c.wBlood == 1) winners[0]->subLife(1);
    // Taken after the set-up has drawn blood, so the differences below come from the collision
    // alone.
    int lb = left[0]->bloodValue(), rb = right[0]->bloodValue();
    double lx = left[0]->x(), rx = right[0]->x();
    constant(c.draw);
    r->_soldierCollide(*left[0], *right[0]);
    // Turns o into a loss for each side. For o = -1 the left loses 1 and the right 0; for o = 0
    // both lose 2, which kills any soldier here, and the expected blood is held at 0.
    int lLoss = c.o < 0 ? -c.o : c.o == 0 ? 2 : 0, rLoss = c.o > 0 ? c.o : c.o == 0 ? 2 : 0;
    EXPECT_EQ(left[0]->bloodValue(), std::max(0, lb - lLoss));
    EXPECT_EQ(right[0]->bloodValue(), std::max(0, rb - rLoss));
    // When one side loses a single point and lives, the unhurt one also goes into "Back", without
    // losing blood and without having moved yet.
    if (c.o == -1 && left[0]->bloodValue() > 0) {
      EXPECT_EQ(right[0]->currentState(), "Back") << "knocked back by nothing";
      EXPECT_EQ(right[0]->x(), rx);
    }
    if (c.o == 1 && right[0]->bloodValue() > 0) {
      EXPECT_EQ(left[0]->currentState(), "Back");
      EXPECT_EQ(left[0]->x(), lx);
    }
    // The army's value is the blood of its soldiers plus 1 for the standing tower, and it has to
    // follow the collision at once.
    EXPECT_EQ(r->leftBloodValue(), [&] {
      int sum = 1;
      for (auto& s : left) sum += s->bloodValue();
      return sum;
    }());
    CEngine::exitModule("CModuleBattleMovie");
  }
}

TEST_F(MovieSceneTest, OverManySeedsTheWinnerKeepsASoldierAndBreaksTheCastle) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    seeded(seed);
    bool leftWin = seed % 2 == 1;
    // Both counts fall between 2 and 12: seed 1 gives 9 against 7, seed 6 gives 11 against 10. Odd
    // seeds let the left side win, and seeds 3 and 6 give the left side soldiers with id 1.
    int mine = 2 + int(seed * 7 % 11), theirs = 2 + int(seed * 5 % 11);
    enter(card(seed % 3 == 0 ? 1 : 0, 0), mine, card(2, 0), theirs, leftWin, 0);
    // The layer, the winners and the tower are fetched before watch(), since view() is null once
    // the movie is over; the pointers keep them readable afterwards.
    auto layer = view()->soldierLayer();
    auto winners = leftWin ? layer->getLeftSoldiers() : layer->getRightSoldiers();
    auto loserTower = leftWin ? layer->rightTower() : layer->leftTower();
    auto seen = watch();
    EXPECT_EQ(seen.back().state, "End");
    int alive = 0;
    for (auto& s : winners) alive += s->bloodValue() > 0;
    EXPECT_GE(alive, 1);
    if (path(seen).find("Castle") != std::string::npos) {
      EXPECT_TRUE(loserTower->isBroken());
    }
  }
}

TEST_F(MovieSceneTest, TheMarchSetsOnlyTheLivingRunning) {
  auto r = frozen(card(0, 0), 8, card(0, 0), 8, true);
  auto fallen = r->soldierLayer()->getLeftSoldiers()[0];
  // Two points are all the blood a soldier has in an army of 8, so this is a death, and the second
  // that follows lets it play out to "Disappear".
  fallen->subLife(2);
  run(1000);
  ASSERT_EQ(fallen->currentState(), "Disappear");
  double x = fallen->x();
  r->changeToMarch();
  EXPECT_EQ(fallen->currentState(), "Disappear") << "a fallen soldier does not run on unseen";
  EXPECT_EQ(r->soldierLayer()->getLeftSoldiers()[1]->currentState(), "Run");
  frames(5);
  EXPECT_EQ(fallen->x(), x);
}

TEST_F(MovieSceneTest, EachSideShowsOneUnhurtArrowBlastPerShowing) {
  auto r = frozen(card(1, 0), 8, card(1, 0), 8, true);
  auto layer = r->soldierLayer();
  // No frame runs between the calls in this case, so no blast finishes and the counts add up: 1,
  // still 1 after the second volley on the right, then 2 with the left side's own.
  constant(0.5);  // nobody hurt
  r->_arcHitSoldiers(layer->getRightSoldiers());
  EXPECT_EQ(blasts(*layer), 1);
  r->_arcHitSoldiers(layer->getRightSoldiers());
  r->_arcHitSoldiers(layer->getLeftSoldiers());
  EXPECT_EQ(blasts(*layer), 2);
  constant(0.1);  // -2 with the blast
  auto target = layer->getRightSoldiers()[0];
  r->_arcHitSoldier(*target);
  EXPECT_EQ(target->bloodValue(), 0);
  EXPECT_EQ(blasts(*layer), 3);
  // The 8 points of the right side less the 2 just lost, plus 1 for its tower. The blood goes at
  // once, although the blast delays the soldier's change of state.
  EXPECT_EQ(r->rightBloodValue(), 6 + 1);
}

TEST_F(MovieSceneTest, TheFirstStrikerBreaksTheCastleAndTheEndFollowsOnce) {
  auto r = frozen(card(0, 0), 8, card(0, 0), 8, true);
  auto layer = r->soldierLayer();
  auto strikers = layer->getLeftSoldiers();
  for (int i = 0; i < 2; ++i) {
    strikers[i]->changeToRun();
    strikers[i]->setX(900 + 10 * i);
  }
  strikers[2]->changeToRun();
  strikers[2]->setX(800);
  r->castleCollisionDetect();
  EXPECT_EQ(strikers[0]->currentState(), "AttackCastle");
  EXPECT_EQ(strikers[1]->currentState(), "AttackCastle");
  EXPECT_EQ(strikers[2]->currentState(), "Run") << "short of 907";
  EXPECT_EQ(r->rightBloodValue(), 9) << "eight soldiers and the tower";
  double start = rt::Loop::main().now();
  // The limit of 60 frames, about 2 s, ends the loop if the tower does not break, and the checks
  // below then fail.
  for (int i = 0; i < 60 && !layer->rightTower()->isBroken(); ++i) frame();
  EXPECT_NEAR(rt::Loop::main().now() - start, 750, 5 * 34) << "five legs of 0.15 s, each ending on a frame";
  EXPECT_TRUE(layer->rightTower()->isBroken());
  EXPECT_EQ(r->rightBloodValue(), 8) << "the broken tower counts no more";
  EXPECT_EQ(strikers[0]->currentState(), "Stop");
  // Brackets the second between the break and the end: 950 ms after it the movie is not yet over,
  // 1050 ms after it it must be.
  run(1000 - 50);
  EXPECT_NE(r->movieState(), "End");
  run(100);
  EXPECT_EQ(r->movieState(), "End");
}

// ---------------------------------------------------------------- finishers

TEST_F(MovieSceneTest, KindsOtherThanTwoToFourRainFireballsOnEveryLoser) {
  for (int kind : {0, 1, 5}) {
    SCOPED_TRACE(kind);
    // hasCrit 1 makes the finisher come from the player's card; with 2, as in the bombardment, it
    // comes from the opponent's.
    auto r = frozen(card(0, kind), 6, card(0, 0), 6, true, 1);
    EXPECT_EQ(r->blastType(), kind);
    r->changeToBlast();
    EXPECT_EQ(r->movieState(), "Blast");
    run(450);  // the sword goes up (4 frames at 10 fps)
    EXPECT_EQ(showing(*r, "huoqiu"), 3 + 1) << "one per loser soldier and the big one";
    run(2100);
    for (auto& s : r->soldierLayer()->getRightSoldiers()) EXPECT_EQ(s->bloodValue(), 0);
    EXPECT_TRUE(r->soldierLayer()->rightTower()->isBroken());
    run(1000);
    EXPECT_EQ(r->movieState(), "End");
    CEngine::exitModule("CModuleBattleMovie");
  }
}

TEST_F(MovieSceneTest, AnEmptyLosingArmyEndsOneSecondAfterTheBigFireball) {
  auto r = frozen(card(0, 1), 6, card(0, 0), 0, true, 1);
  r->changeToBlast();
  run(450);
  // With no soldiers to aim at, the big fireball is the only one, so the end cannot depend on a
  // soldier being hit.
  EXPECT_EQ(showing(*r, "huoqiu"), 1);
  run(2100);
  EXPECT_TRUE(r->soldierLayer()->rightTower()->isBroken());
  EXPECT_NE(r->movieState(), "End");
  run(1000);
  EXPECT_EQ(r->movieState(), "End");
}

TEST_F(MovieSceneTest, TheBombardmentEndsOnlyAfterItsFourteenthLanding) {
  auto r = frozen(card(0, 0), 6, card(0, 2), 6, false, 2);
  EXPECT_EQ(r->blastType(), 2);
  r->changeToBlast();
  for (int i = 0; i < 200 && showing(*r, "xiaohuoqiu") == 0; ++i) frame();  // the sword, the wait, the orb
  // All 22 fireballs are in the scene from the start, so the count falling to 0 marks the last
  // landing.
  EXPECT_EQ(showing(*r, "xiaohuoqiu"), 8 + 14);
  for (auto& s : r->soldierLayer()->getLeftSoldiers()) EXPECT_GT(s->bloodValue(), 0) << "nothing landed yet";
  // Checked before each frame: while a single fireball remains, the tower has to stand, so
  // breaking it on an earlier landing fails here.
  for (int i = 0; i < 100 && showing(*r, "xiaohuoqiu") > 0; ++i) {
    EXPECT_FALSE(r->soldierLayer()->leftTower()->isBroken());
    frame();
  }
  EXPECT_TRUE(r->soldierLayer()->leftTower()->isBroken());
  for (auto& s : r->soldierLayer()->getLeftSoldiers()) EXPECT_EQ(s->bloodValue(), 0);
  run(1050);
  EXPECT_EQ(r->movieState(), "End");
}

TEST_F(MovieSceneTest, TheChargeStandsMirroredForARightWinAndBreaksTheCastleOnce) {
  // The right side's places mirror the left's across the 960 wide scene: 960 - 114.15 = 845.85 and
  // 960 - 196.6 = 763.4. The negative scaleX turns the figures round; kind 4 stands at the same
  // places at half the scale of kind 3.
  struct Case {
    int kind;
    bool leftWin;
    double xs[3], scaleX;
  } cases[] = {{3, true, {114.15, 196.6, 114.15}, 2}, {3, false, {845.85, 763.4, 845.85}, -2},
               {4, false, {845.85, 763.4, 845.85}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.leftWin ? " left" : " right"));
    auto r = c.leftWin ? frozen(card(0, c.kind), 8, card(0, 0), 8, true, 1)
                       : frozen(card(0, 0), 8, card(0, c.kind), 8, false, 2);
    r->changeToBlast();
    run(450);
    ASSERT_EQ(r->blastArray().size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r->blastArray()[i]->x(), c.xs[i], 1e-9);
      EXPECT_DOUBLE_EQ(r->blastArray()[i]->scaleX(), c.scaleX);
    }
    auto tower = c.leftWin ? r->soldierLayer()->rightTower() : r->soldierLayer()->leftTower();
    int breaks = 0;
    bool was = false;
    for (int i = 0; i < 120 && r->movieState() != "End"; ++i) {
      frame();
      // Counts the changes from standing to broken, not the frames in which the tower is broken,
      // so a tower broken, restored and broken again would give 2.
      breaks += tower->isBroken() && !was;
      was = tower->isBroken();
    }
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(r->movieState(), "End");
    for (auto& s : c.leftWin ? r->soldierLayer()->getRightSoldiers() : r->soldierLayer()->getLeftSoldiers())
      EXPECT_EQ(s->bloodValue(), 0);
    CEngine::exitModule("CModuleBattleMovie");
  }
}

// ---------------------------------------------------------------- replay

TEST_F(MovieSceneTest, ASeededMovieReplaysFrameForFrameAndPixelForPixel) {
  struct Run {
    std::vector<std::string> tables;
    std::vector<std::string> shots;
  };
  auto play = [&](Run& out) {
    // Seeded before entering, so that draws made while the scene is being built also come from the
    // sequence.
    seeded(42);
    enter(card(1, 0), 12, card(2, 0), 12, false, 0);
    std::weak_ptr<BattleMovieRootView> weak = view();
    // 1800 frames are 60 s at 30 fps, a bound in case the movie does not leave by itself.
    for (int frameNo = 0; entered("CModuleBattleMovie") && frameNo < 1800; ++frameNo) {
      (void)frameNo;
      frame();
      auto r = weak.lock();
      if (!r || !r->soldierLayer()) continue;
      std::string table = r->movieState();
      char line[96];
      for (auto* army : {&r->soldierLayer()->getLeftSoldiers(), &r->soldierLayer()->getRightSoldiers()})
        for (auto& s : *army) {
          std::snprintf(line, sizeof line, " %.3f,%.3f,%d,%s", s->x(), s->y(), s->bloodValue(),
                        s->currentState().c_str());
          table += line;
        }
      out.tables.push_back(table);
      // True for the 1st, 46th, 91st table and so on, one picture every 1.5 s, which keeps the
      // encoding and the memory small.
      if (out.tables.size() % 45 == 1) {
        // The process id in the name keeps test processes running side by side from writing over
        // each other's picture.
        auto path = std::filesystem::temp_directory_path() /
                    ("kestrove_movie_" + std::to_string(::getpid()) + ".png");
        auto shot = starling->snapshot();
        ASSERT_TRUE(shot && shot->writePng(path.string()));
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        out.shots.push_back(bytes.str());
        std::filesystem::remove(path);
      }
    }
  };
  Run first, second;
  play(first);
  EXPECT_FALSE(entered("CModuleBattleMovie"));
  // The second run in a fresh engine and loop, as a second process would have.
  TearDown();
  SetUp();
  play(second);
  // The common frames are compared before the lengths, so a run that drifts is reported at its
  // first differing frame and not merely as a difference in length.
  for (size_t i = 0; i < std::min(first.tables.size(), second.tables.size()); ++i)
    ASSERT_EQ(first.tables[i], second.tables[i]) << "frame " << i;
  ASSERT_EQ(first.tables.size(), second.tables.size());
  ASSERT_EQ(first.shots.size(), second.shots.size());
  // Compared inside EXPECT_TRUE so that a failure does not print whole PNG files.
  for (size_t i = 0; i < first.shots.size(); ++i) EXPECT_TRUE(first.shots[i] == second.shots[i]) << "shot " << i;
  EXPECT_NE(first.tables.back().find("End"), std::string::npos);
}

TEST_F(MovieSceneTest, AFireballTurnsTowardsItsTargetAndOneOnItsTargetStaysUnturned) {
  EXPECT_NEAR(BattleMovieRootView::fireballAngle(0, 0, 100, 100, true), M_PI / 4, 1e-12);
  // The target lies 100 to the left and 100 below. The slope alone gives -45 degrees, and the half
  // turn added for a right side's fireball makes it 135 degrees, pointing down and to the left.
  EXPECT_NEAR(BattleMovieRootView::fireballAngle(960, 0, 860, 100, false), -M_PI / 4 + M_PI, 1e-12);
  // Both distances are 0 here, so there is no direction to work out; the answer is 0 for either
  // side, without the half turn the right side otherwise gets.
  EXPECT_EQ(BattleMovieRootView::fireballAngle(5, 5, 5, 5, true), 0);
  EXPECT_EQ(BattleMovieRootView::fireballAngle(5, 5, 5, 5, false), 0);
}

}  // namespace
