/*
 * Tests the hall where the player chooses between free, ladder and arena battles. Entering the
 * module loads its art, then pushes a scene with the chooser view; closing or exiting pops it
 * again. The unlock flags live in a shared service and the unlock levels in the "xdata" table.
 * Both must be set before open(), because the view draws its locks once, while the taps look at
 * the flags anew.
 */
#include "pvp/CModuleHall.h"
#include "pvp/HallChooseModeView.h"
#include "PvpFixture.h"

namespace {
class HallTest : public PvpTest {
 protected:
  // The view appears after the art has loaded, so time is advanced before it is read. The helpers
  // below go through hall()->view() and need this to have succeeded.
  void open() {
    CEngine::enterModule("CModuleHall");
    advance(50);
    ASSERT_NE(hall()->view(), nullptr);
    ASSERT_NE(hall()->view()->content(), nullptr);
  }
  static std::shared_ptr<CModuleHall> hall() { return module<CModuleHall>("CModuleHall"); }
  static std::shared_ptr<fl::MovieClip> clip() { return hall()->view()->content(); }
  static std::shared_ptr<fl::MovieClip> part(const std::string& name) { return clip()->getChild<fl::MovieClip>(name); }
  static std::string badge(const std::string& lock) {
    return part(lock)->getChild<fl::TextField>("ladderLockText")->text();
  }
  static void unlock(bool free, bool ladder, bool arena) {
    ButtonService::inst()->freeFightUnlocked(free);
    ButtonService::inst()->ladderFightUnlocked(ladder);
    ButtonService::inst()->arenaFightUnlocked(arena);
  }
  // Replaces the table for the rest of the test and isn't undone. The case that uses it therefore
  // stands last, after those that read the sample table.
  static void setXdata(const char* json) { CEngine::assetManager()->addObject("xdata", rt::JSON::parse(json)); }
};

TEST_F(HallTest, LocksFollowTheFlagsAndTheLevelsOfTheTable) {
  struct Case {
    bool ladder, arena;
    const char* xdata;  // null: the sample table (ladder 8 at index 2, "arenaUnlock" 16)
    std::string ladderText, arenaText;
  } cases[] = {
      {false, false, nullptr, "8", "16"},
      {true, false, nullptr, "", "16"},
      {true, true, nullptr, "", ""},
      // No "arenaUnlock" row (an id of another type does not count): an empty badge.
      {false, false, R"([{"id":1},{"id":2},{"id":"x","level":12},{"id":7,"level":3}])", "12", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ladder << c.arena << (c.xdata ? c.xdata : ""));
    // The ladder's level is taken by position, the arena's by id. In the replaced table the third
    // row gives the ladder 12, while the last row's level 3 is not used for the arena because its
    // id is the number 7.
    if (c.xdata) setXdata(c.xdata);
    unlock(true, c.ladder, c.arena);
    open();
    EXPECT_EQ(part("ladderLock")->visible(), !c.ladder);
    EXPECT_EQ(part("arenaLock")->visible(), !c.arena);
    // A locked mode is greyed by a filter, so an empty filter list means unlocked. The filter and
    // the lock sign must agree.
    EXPECT_EQ(part("ladderMC")->filters().empty(), c.ladder);
    EXPECT_EQ(part("arenaMC")->filters().empty(), c.arena);
    if (!c.ladder) {
      EXPECT_EQ(badge("ladderLock"), c.ladderText);
      // The lock has to let taps through to the mode's button, since that button is what answers
      // with the "locked" box.
      EXPECT_FALSE(part("ladderLock")->mouseEnabled());
      EXPECT_FALSE(part("ladderLock")->mouseChildren());
    }
    if (!c.arena) {
      EXPECT_EQ(badge("arenaLock"), c.arenaText);
    }
    EXPECT_FALSE(part("arenaMC")->mouseEnabled());
    CEngine::exitModule("CModuleHall");
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  }
  EXPECT_TRUE(logged("HallChooseModeView: no unlock level for the arena in \"xdata\"; the badge stays empty"));
}

TEST_F(HallTest, LockedModesAnswerWithTheirBoxAndStay) {
  unlock(false, false, false);
  open();
  // A box takes the next tap on the stage (it closes); then the next mode answers.
  tap(clip()->getChild<fl::DisplayObject>("freeButton"));
  EXPECT_EQ(boxes(), std::vector<std::string>{text("FREE_LOCKED")});
  // An open box swallows the next tap, so this one goes to a corner to close it. Each later
  // comparison with a single text also shows that the previous box has gone.
  fl::Stage::main()->click(1, 1);
  tap(part("ladderMC")->getChild<fl::DisplayObject>("ladderButton"));
  EXPECT_EQ(boxes(), std::vector<std::string>{text("LADDER_LOCKED_NEW", rt::JSON::parse(R"({"value1":"8"})"))});
  fl::Stage::main()->click(1, 1);
  tap(part("arenaMC")->getChild<fl::DisplayObject>("arenaBtn"));
  EXPECT_EQ(boxes(), std::vector<std::string>{text("ARENA_LOCKED", rt::JSON::parse(R"({"value1":"16"})"))});
  EXPECT_FALSE(entered("CModuleHallFree"));
  EXPECT_TRUE(entries("CModuleHallLadder").empty());
  EXPECT_TRUE(entries("CModuleHallArena").empty());
  EXPECT_TRUE(entered("CModuleHall"));
}

TEST_F(HallTest, AModeUnlockedWhileOpenKeepsItsGreyLookButEnters) {
  unlock(true, false, false);
  open();
  // The view is already drawn, so changing the flags now doesn't alter its look. The taps below
  // succeed because each handler asks for the current flag.
  unlock(true, true, true);
  tap(part("ladderMC")->getChild<fl::DisplayObject>("ladderButton"));
  tap(part("arenaMC")->getChild<fl::DisplayObject>("arenaBtn"));
  tap(clip()->getChild<fl::DisplayObject>("freeButton"));
  EXPECT_FALSE(part("ladderMC")->filters().empty());
  EXPECT_TRUE(part("arenaLock")->visible());
  EXPECT_EQ(entries("CModuleHallLadder").size(), 1u);
  EXPECT_EQ(entries("CModuleHallArena").size(), 1u);
  EXPECT_TRUE(entered("CModuleHallFree"));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(HallTest, CloseLeavesTheHallAndItsSceneOnly) {
  size_t below = VUXDirector::o()->sceneStack().size();
  open();
  // Unlike the free lobby, the hall brings a scene of its own, which makes the stack one deeper
  // while it is open.
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), below + 1);
  tap(clip()->getChild<fl::DisplayObject>("closeButton"));
  EXPECT_FALSE(entered("CModuleHall"));
  EXPECT_EQ(hall()->view(), nullptr);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);

  // Left before the art arrived: nothing is pushed later and the scene below stays.
  forgetLoadedLibraries();
  // With the libraries forgotten, entering has to load the art again, and the exit comes while
  // that load is under way. The wait afterwards is as long as the one in open(), enough for a late
  // scene to appear.
  CEngine::enterModule("CModuleHall");
  CEngine::exitModule("CModuleHall");
  advance(50);
  EXPECT_EQ(hall()->view(), nullptr);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), below);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
}
}  // namespace
