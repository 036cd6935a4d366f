// The battle flow in process over the scripted session: root, duel loading, versus gate, table set-up,
// ready handshake and the exits.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/SwfMovieClip.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "flow/CModuleBattle.h"
#include "flow/CModuleBattleLoading.h"
#include "flow/CModuleBattleReady.h"
#include "gpu/BitmapFont.h"
#include "gpu/TextField.h"
#include "model/BattleMovieAssets.h"
#include "model/BattleNetController.h"
#include "ui/VUXDialogQueue.h"
#include "tutorial/BeforeGuideGateEndView.h"
#include "tutorial/BeforeGuideLevelViews.h"
#include "views/BattleGuideLevels.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/SBattleGateView.h"

namespace {

// Drives a battle step by step: a test enters CModuleBattle, answers getDuel, runs frames until
// the wanted module or view is there, then injects pushes and checks the recorded events, requests
// and disconnects. The helpers build on one another: startToReady has to come before untilBuilt,
// and untilBuilt before a test looks at the table or the ready timer.
class BattleFlowTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so it is checked here
    // before art is loaded into a fixture that is not ready.
    if (HasFatalFailure()) return;
    loadArt();
  }
  // Makes a new object on each call because the battle keeps a reference to its parameters and
  // writes into them: with bgid 2 the caller's own object gains bgImageName
  // "battleground_2_0.atf". A shared constant would carry that over into the next battle.
  rt::Value entry() { return rt::Value::object({{"battleType", 1}, {"level", "1-3-1"}, {"bgid", 2}}); }
  // Null when the loading module is missing or has let go of its view, as it has once the gate
  // played out. A test that wants to look at the gate after that point must take its own pointer
  // first.
  std::shared_ptr<SBattleGateView> gate() {
    auto loading = moduleAs<CModuleBattleLoading>("CModuleBattleLoading");
    return loading ? loading->view() : nullptr;
  }
  std::shared_ptr<CModuleBattleReady> ready() { return moduleAs<CModuleBattleReady>("CModuleBattleReady"); }
  // Enters the battle, answers the duel and runs frames until the gate holds and the table module is in.
  void startToReady(const rt::Value& params) {
    CEngine::enterModule("CModuleBattle", params);
    ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
    for (int i = 0; i < 100 && !entered("CModuleBattleReady"); ++i) frame();
    ASSERT_TRUE(entered("CModuleBattleReady"));
  }
  // Runs until the table is built (the loads of the bundle end).
  void untilBuilt() {
    // Measured on the loop's clock rather than in frames, so the limit below tells loads that
    // really finished from a build that was merely let through by the load cap.
    double start = rt::Loop::main().now();
    for (int i = 0; i < 300 && !ready()->uiLoaded(); ++i) frame();
    ASSERT_TRUE(ready()->uiLoaded());
    ASSERT_LT(rt::Loop::main().now() - start, 2000) << "the loads end before the cap";
  }
  // The numbering starts over with each battle: tests that play two battles in a row push
  // onDuelStart with msgIndex 1 both times and expect it to be handled both times.
  void pushCommand(const std::string& subroute, int msgIndex) {
    session->push(BattleNetController::PUSH_ROUTE,
                  rt::Value::object({{"subroute", subroute}, {"msgIndex", msgIndex}, {"duelid", "d1"}}));
  }
};

TEST_F(BattleFlowTest, TheGateHoldsTheTableIsBuiltAndTheDuelStartShowsItWhenTheGatePlayedOut) {
  size_t scenes = sceneCount();
  rt::Value params = entry();
  startToReady(params);
  EXPECT_TRUE(BattleParams::params().sameReference(params));
  EXPECT_EQ(params["bgImageName"].toString(), "battleground_2_0.atf");
  EXPECT_EQ(sceneCount(), scenes + 1);
  ASSERT_TRUE(gate());
  EXPECT_TRUE(gate()->stopped());
  EXPECT_EQ(gate()->contentMovieClip()->currentFrame(), SBattleGateView::HOLD_FRAME);
  EXPECT_TRUE(VUXDialogQueue::doNotDisturb());
  untilBuilt();
  EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), 1u);
  ASSERT_TRUE(ready()->currentView());
  EXPECT_FALSE(ready()->currentView()->visible());
  EXPECT_TRUE(gpu::TextField::getBitmapFont("gateEndFont"));
  // The start does two things at different times. At once it exits the loading module, clears the
  // ready timer and puts the table on the scene's normal layer; the table is expected to be
  // visible only after the 40 frames in which the gate plays out.
  pushCommand("onDuelStart", 1);
  EXPECT_NE(std::find(events.begin(), events.end(), "onDuelStart"), events.end());
  EXPECT_FALSE(entered("CModuleBattleLoading"));
  EXPECT_EQ(ready()->readyTimeout(), 0u);
  EXPECT_EQ(ready()->currentView()->parent(), VUXDirector::o()->currentFlashScene()->normalLayer().get());
  frames(40);
  EXPECT_TRUE(ready()->currentView()->visible());
  auto show = std::find(events.begin(), events.end(), "KBattleShowFlashLayer");
  ASSERT_NE(show, events.end());
  // The search begins at the show event, not at the start of the list, so it proves the order: the
  // start command completes after the table is shown. A completion before it would not be found.
  EXPECT_NE(std::find(show, events.end(), "KBattleNetCommandComplete"), events.end());
  EXPECT_EQ(gate(), nullptr);
  CEngine::exitModule("CModuleBattle");
  EXPECT_EQ(sceneCount(), scenes);
  EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
  EXPECT_FALSE(ready()->listeningForStart());
}

TEST_F(BattleFlowTest, TheGateHoldsAndEndsAlsoWhenItsClipMovesThreeFramesAnUpdate) {
  // At 90 the clip moves 90 / 30 = 3 frames per update, so an update could step over the hold
  // frame or the last frame. The gate must still rest exactly on HOLD_FRAME and report its end
  // once, as it does at one frame per update.
  for (int fps : {30, 90}) {
    SCOPED_TRACE(fps);
    StarlingSwfManager::o()->getSwf("battle_gate")->setFps(fps);
    events.clear();
    startToReady(entry());
    EXPECT_EQ(gate()->contentMovieClip()->currentFrame(), SBattleGateView::HOLD_FRAME);
    untilBuilt();
    // Taken before the start is pushed, because the module drops the gate when it has played out
    // and gate() would then return null.
    auto shown = gate();
    pushCommand("onDuelStart", 1);
    frames(40);
    EXPECT_TRUE(shown->finished());
    EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleShowFlashLayer"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleNetCommandComplete"), 1);
    CEngine::exitModule("CModuleBattle");
    frames(2);
  }
}

TEST_F(BattleFlowTest, AGateClosedBeforeItsHoldPlaysThroughWithoutATableOrACompletion) {
  CEngine::enterModule("CModuleBattle", entry());
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
  frames(5);
  auto shown = gate();
  ASSERT_TRUE(shown);
  // With notPop the battle's scene stays on the stack, so the gate's clip can go on playing after
  // its module has left. Its end still sends the show event, but no start was pushed, so there is
  // nothing to complete.
  CEngine::exitModule("CModuleBattle", rt::Value::object({{"notPop", true}}));
  frames(80);
  EXPECT_TRUE(shown->finished());
  EXPECT_FALSE(entered("CModuleBattleReady"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleShowFlashLayer"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleNetCommandComplete"), 0);
  EXPECT_FALSE(VersusGateHandOff::isGateUp());
}

// A duel start marked waiting for a versus gate that goes before it finished waits for nobody: the next
// gate's end completes no start that was never its own.
TEST_F(BattleFlowTest, AVersusGateGoneBeforeItFinishedForgetsTheStartWaitingForIt) {
  // The two passes cover both ways a gate can go: an explicit dispose, and the release of its last
  // reference alone. The hand-off state is static and outlives the gate, so either way has to
  // clear it.
  for (bool disposed : {true, false}) {
    SCOPED_TRACE(disposed);
    auto gate = std::make_shared<SBattleGateView>(nullptr);
    ASSERT_TRUE(VersusGateHandOff::isGateUp());
    VersusGateHandOff::markStartWaiting();
    if (disposed) gate->dispose();
    gate.reset();
    EXPECT_FALSE(VersusGateHandOff::isGateUp());
    EXPECT_FALSE(VersusGateHandOff::isStartWaiting());
    events.clear();
    EXPECT_FALSE(VersusGateHandOff::completeWaitingStart());
    EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleNetCommandComplete"), 0);
  }
}

TEST_F(BattleFlowTest, WithoutItsArtTheGateStillEntersTheTableAndEndsWhenClosed) {
  // With no clip to play there are no hold or end frames to wait for. The gate must enter the
  // table by itself, and the start completes within 2 frames instead of the 40 allowed elsewhere.
  StarlingSwfManager::o()->disposeStarlingSwf("battle_gate", true);
  startToReady(entry());
  untilBuilt();
  pushCommand("onDuelStart", 1);
  frames(2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleShowFlashLayer"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleNetCommandComplete"), 1);
  EXPECT_NE(allLines().find("no clip mc_gateopen"), std::string::npos);
}

TEST_F(BattleFlowTest, TheReadyTimeOutShowsTheTableResetsTheCardsAndDropsTheSession) {
  startToReady(entry());
  untilBuilt();
  // The build ended within the last frame: the timer runs out less than a frame from here.
  advance(CModuleBattleReady::READY_TIMEOUT_MS - 40);
  EXPECT_TRUE(session->disconnects.empty());
  // Together with the step before, this makes READY_TIMEOUT_MS since the build. The comparison
  // below checks the count and the argument at once: a single disconnect, called with true.
  advance(40);
  EXPECT_EQ(session->disconnects, (std::vector<bool>{true}));
  EXPECT_EQ(ready()->currentView()->resetCount(), 1);
  EXPECT_FALSE(entered("CModuleBattleLoading"));
  EXPECT_FALSE(ready()->listeningForStart());
  EXPECT_EQ(ready()->readyTimeout(), 0u);
}

TEST_F(BattleFlowTest, ADuelStartAfterTheTimeOutCompletesAtOnce) {
  startToReady(entry());
  untilBuilt();
  advance(CModuleBattleReady::READY_TIMEOUT_MS);
  frames(40);  // the gate has played out
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleShowFlashLayer"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleNetCommandComplete"), 0);
  // The gate has gone, so no gate end is left that could complete this start. The count goes from
  // 0 to 1 on the push itself, with no frame run in between.
  pushCommand("onDuelStart", 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleNetCommandComplete"), 1);
  EXPECT_EQ(session->disconnects.size(), 1u);
}

TEST_F(BattleFlowTest, ADuelStartJustBeforeTheTimeOutCancelsIt) {
  startToReady(entry());
  untilBuilt();
  advance(CModuleBattleReady::READY_TIMEOUT_MS - 40);
  pushCommand("onDuelStart", 1);
  // By now 2 * READY_TIMEOUT_MS - 40 has passed since the build, well beyond the moment the timer
  // would have fired had the start not cleared it.
  advance(CModuleBattleReady::READY_TIMEOUT_MS);
  EXPECT_TRUE(session->disconnects.empty());
  EXPECT_EQ(ready()->currentView()->resetCount(), 0);
}

TEST_F(BattleFlowTest, AResumedBattleStartsAtOnceReloadsAndArmsNoTimer) {
  // A resumed duel is already under way, so no onDuelStart is pushed in this test. The table has
  // to take over from the gate by itself, and as no start command came in, none may be reported
  // complete.
  startToReady(rt::Value::object({{"recovery", true}}));
  untilBuilt();
  EXPECT_FALSE(entered("CModuleBattleLoading"));
  EXPECT_EQ(sentCount("battle.battleHandler.reloadDuel"), 1u);
  EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), 1u);
  EXPECT_EQ(ready()->readyTimeout(), 0u);
  frames(40);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleShowFlashLayer"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleNetCommandComplete"), 0) << "no start waits";
  advance(CModuleBattleReady::READY_TIMEOUT_MS * 2);
  EXPECT_TRUE(session->disconnects.empty());
}

TEST_F(BattleFlowTest, ExitsBeforeTheBuildOrTheTimeOutLeaveNothingToActLater) {
  // Each stage leaves something else pending at the exit: DuelAsked the reply to getDuel, GateHeld
  // the loads of the table, Built the ready timer. With both values of notPop that makes 3 * 2 = 6
  // passes, all held to the same checks afterwards.
  enum Stage { DuelAsked, GateHeld, Built };
  for (Stage stage : {DuelAsked, GateHeld, Built}) {
    for (bool notPop : {false, true}) {
      SCOPED_TRACE(std::to_string(stage) + (notPop ? " notPop" : " pop"));
      session->sent.clear();
      session->disconnects.clear();
      size_t scenes = sceneCount();
      if (stage == DuelAsked) {
        CEngine::enterModule("CModuleBattle", entry());
      } else {
        startToReady(entry());
        if (stage == Built) untilBuilt();
      }
      // A baseline rather than zero, because a battle that was built has already sent its
      // readyDuel. What counts is that the number does not grow after the exit.
      size_t readies = sentCount("battle.battleHandler.readyDuel");
      CEngine::exitModule("CModuleBattle", rt::Value::object({{"notPop", notPop}}));
      if (stage != DuelAsked) {
        EXPECT_EQ(sceneCount(), notPop ? scenes + 1 : scenes);
      }
      // At DuelAsked this is the reply arriving after the battle was left, and it must not bring
      // the table module in. At the other stages getDuel has been answered already, so the result
      // of the call is not asserted.
      answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}}));
      for (int i = 0; i < 30; ++i) advance(1000);
      frames(10);
      EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), readies);
      EXPECT_TRUE(session->disconnects.empty());
      EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
      EXPECT_FALSE(ready()->listeningForStart());
      EXPECT_EQ(ready()->loadUITimeout(), 0u);
      EXPECT_EQ(ready()->readyTimeout(), 0u);
      EXPECT_EQ(ready()->currentView(), nullptr);
      EXPECT_EQ(ready()->battleNetController(), nullptr);
      EXPECT_FALSE(entered("CModuleBattleReady"));
      while (sceneCount() > scenes) VUXDirector::o()->popScene();
      frames(2);
    }
  }
}

TEST_F(BattleFlowTest, ATableClipMissingAtTheBuildAbandonsTheBattle) {
  namespace fs = std::filesystem;
  fs::path bundle = dir / "bundle";
  // The files are removed from a copy in the test's own directory, so the built bundle stays whole
  // for the other tests. The setting has to point to the copy before the battle is entered and its
  // loads begin.
  fs::copy(LibraryBundle::builtBundle(), bundle, fs::copy_options::recursive);
  fs::remove(bundle / "asset" / "swf" / "battle_normal.swf");
  // A voice of the stage not in the bundle: the loads run until the cap.
  fs::remove(bundle / "asset" / "media" / "otherSound" / "guide" / "guide8.mp3");
  rt::Settings::o().set("bundle", bundle.string());
  size_t scenes = sceneCount();
  startToReady(entry());
  for (int i = 0; i < 300 && entered("CModuleBattle"); ++i) frame();
  EXPECT_FALSE(entered("CModuleBattle"));
  EXPECT_FALSE(entered("CModuleBattleReady"));
  EXPECT_EQ(sceneCount(), scenes);
  EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), 0u);
  EXPECT_NE(allLines().find("the table clip battle.normal is not loaded"), std::string::npos);
  EXPECT_NE(
      allLines().find("[WARN] CModuleBattleReady: the table clip battle.normal is not loaded; the battle is "
                      "abandoned"),
      std::string::npos)
      << "a warning, not only a debug line";
  // Runs past the load cap after the battle was abandoned: a cap timer or a late load still alive
  // would build the table now and send readyDuel.
  advance(CModuleBattleReady::LOAD_CAP_MS * 2);
  EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), 0u);
}

TEST_F(BattleFlowTest, ALoadThatNeverEndsIsCutOffByTheCapAndItsLateEndBuildsNothing) {
  // A resource server that takes the connection and never answers: the movie assets hang.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  // The port stays 0 from the initialiser, so the system picks a free one and getsockname reads it
  // back for the address. Nothing calls accept: the backlog takes the connections, and the
  // requests on them wait without an answer.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 16), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string base = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  rt::Settings::o().set("server.resourceBase", base);
  // A voice of the stage not in the bundle is asked of that server.
  namespace fs = std::filesystem;
  fs::path bundle = dir / "bundle";
  fs::copy(LibraryBundle::builtBundle(), bundle, fs::copy_options::recursive);
  fs::remove(bundle / "asset" / "media" / "otherSound" / "guide" / "guide8.mp3");
  rt::Settings::o().set("bundle", bundle.string());
  CEngine::enterDataModule("CSystemSetting");
  rt::Value settings = CEngine::getData("CSystemSetting");
  // The movie assets are loaded only with animations on; without this setting they would not be
  // requested and could not hang.
  settings.set("animation", true);
  CEngine::setData("CSystemSetting", settings);
  startToReady(entry());
  double start = rt::Loop::main().now();
  for (int i = 0; i < 400 && !ready()->uiLoaded(); ++i) frame();
  ::close(listener);
  ASSERT_TRUE(ready()->uiLoaded());
  // The start time is read after the table module was entered, so part of the cap may already have
  // run; the 100 ms allow for that.
  EXPECT_GE(rt::Loop::main().now() - start, CModuleBattleReady::LOAD_CAP_MS - 100);
  EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), 1u);
  // Closing the listener breaks off the connections still waiting on it, so the hanging loads can
  // end now. Those late ends must not build a second table, which would show as a second
  // readyDuel.
  for (int i = 0; i < 40; ++i) advance(1000);
  EXPECT_EQ(sentCount("battle.battleHandler.readyDuel"), 1u) << "one build";
}

TEST_F(BattleFlowTest, TheMovieAssetsAreStoredWithAnimationsOffAndReleasedOnExit) {
  startToReady(entry());
  untilBuilt();
  auto* movie = BattleMovieLoadController::o();
  EXPECT_EQ(movie->assets().size(), 17u);
  EXPECT_FALSE(movie->hasLoaded()) << "no settings record: nothing loaded";
  // Set by hand because the flag is still false here; without it the check after the exit would
  // hold even if the exit released nothing.
  movie->hasLoaded(true);
  CEngine::exitModule("CModuleBattle");
  EXPECT_FALSE(movie->hasLoaded());
}

TEST_F(BattleFlowTest, ASecondBattleRegistersNoFontAgain) {
  startToReady(entry());
  untilBuilt();
  auto font = gpu::TextField::getBitmapFont("gateEndFont");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->charCount(), 10u);
  EXPECT_EQ(font->size(), 120);
  CEngine::exitModule("CModuleBattle");
  frames(2);
  startToReady(entry());
  untilBuilt();
  // Compares the pointers, not the contents: a font registered again would be another object even
  // with the same 10 characters and size.
  EXPECT_EQ(gpu::TextField::getBitmapFont("gateEndFont"), font);
}

// Writes its calls into a list owned by the test, so their order can be compared with that of the
// view's creation. A missing view is logged as "none", which makes the comparison fail too. The
// list is held by reference and must outlive the guide.
class FakeGuide : public IBattleGuideController {
 public:
  explicit FakeGuide(std::vector<std::string>& log) : log(log) {}
  void initialize(const std::shared_ptr<BattleView>& view) override {
    log.push_back(view ? "initialize" : "none");
  }
  void start() override { log.push_back("start"); }
  void dispose() override { log.push_back("dispose"); }
  std::vector<std::string>& log;
};

TEST_F(BattleFlowTest, AGuideLevelGetsItsViewAndControllerWhichGoesWithTheBattle) {
  std::vector<std::string> log;
  auto guide = std::make_shared<FakeGuide>(log);
  // The key follows from entry(): battle type 1 with level "1-3-1" gives newLevelGuide.level3. The
  // first function makes the table's view, the second hands out the controller.
  BattleGuideLevels::add("newLevelGuide.level3", {[&](std::shared_ptr<fl::DisplayObject> clip) {
                                                    log.push_back("view");
                                                    return std::make_shared<BattleView>(clip);
                                                  },
                                                  [guide] { return guide; }});
  startToReady(entry());
  untilBuilt();
  CEngine::exitModule("CModuleBattle");
  EXPECT_EQ(log, (std::vector<std::string>{"view", "initialize", "start", "dispose"}));
  // The registry outlives the test, while the function stored in it refers to the local log, so
  // the entry has to go before the test returns.
  BattleGuideLevels::clear();
}

// The battle type picks the family and the middle number of the level the package. Type 7, as a
// number or a string, takes "0-n-0": 6 still has a package, 7 has none. Types 1 and 2 take
// "1-n-1": 5 has one, 6 has none. A mismatch of type and level, a missing level or null parameters
// give an empty string.
TEST(BattleGuideChoice, LevelsPickTheirPackageByBattleType) {
  struct Case {
    const char* params;
    const char* package;
  } cases[] = {
      {R"({"battleType": 7, "level": "0-1-0"})", "beforeguide.level1"},
      {R"({"battleType": "7", "level": "0-6-0"})", "beforeguide.level6"},
      {R"({"battleType": 7, "level": "0-7-0"})", ""},
      {R"({"battleType": 7, "level": "1-1-1"})", ""},
      {R"({"battleType": 1, "level": "0-1-0"})", ""},
      {R"({"battleType": 1, "level": "1-1-1"})", "newLevelGuide.level1"},
      {R"({"battleType": 2, "level": "1-5-1"})", "newLevelGuide.level5"},
      {R"({"battleType": 1, "level": "1-6-1"})", ""},
      {R"({"battleType": 1})", ""},
      {R"(null)", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CModuleBattleReady::guidePackageFor(rt::JSON::parse(c.params)), c.package) << c.params;
}

TEST_F(BattleFlowTest, LevelSevenGetsItsGuideOnlyBeforeTheGuideStep) {
  rt::Value params = rt::JSON::parse(R"({"battleType": 1, "level": "1-7-1"})");
  EXPECT_EQ(CModuleBattleReady::guidePackageFor(params), "levelguide.level7");
}

TEST_F(BattleFlowTest, TheDuelsPicturesAndMovieAssetsAreListedWithOutsideValuesChecked) {
  CEngine::enterDataModule(CDataModuleDuel::NAME);
  rt::Value duel = duelRecord();
  // Shares its contents with the duel, so the two edits below change the record that is stored and
  // then read by cardPictures.
  rt::Value cards = duel["player1"]["cardList"];
  cards[2].set("thumbnail", "../secret.png");  // not a content name: skipped
  cards[3].set("groupid", "2");                // not an int: the card's derived pictures skipped
  CEngine::setData(CDataModuleDuel::NAME, duel);
  // Each bad value costs only what depends on it. Card 2 loses its thumbnail, so
  // bigCardBorder_3.png is followed directly by card_10021.png; card 3 keeps its thumbnail and
  // card picture but has no group, elemental or border entry. Repeated names such as group_1.png
  // stay in the list.
  EXPECT_EQ(
      rt::JSON::stringify(CModuleBattleReady::cardPictures()),
      R"(["card_thumb_1011.png","card_1011.png","group_1.png","group_2.png","elemental_1.png",)"
      R"("bigCardBorder_1.png","card_thumb_10011.png","card_10011.png","group_1.png","elemental_2.png",)"
      R"("bigCardBorder_3.png","card_10021.png","group_3.png","elemental_3.png","bigCardBorder_1.png",)"
      R"("card_thumb_10031.png","card_10031.png","t2.png","card_thumb_10051.png","card_thumb_10061.png",)"
      R"("card_thumb_1012.png"])");
  BattleParams::params(rt::Value::object({{"animBgName", "B_bg_2"}}));
  rt::Value assets = CModuleBattleReady::movieAssets();
  ASSERT_EQ(assets.size(), 17u);
  EXPECT_EQ(assets[0].toString(), "B_s_gongbing_1.xml");
  EXPECT_EQ(assets[1].toString(), "B_h_hero3_1.xml");
  EXPECT_EQ(assets[2].toString(), "B_s_bubing_1.xml") << "an unknown soldier takes row 0";
  EXPECT_EQ(assets[8].toString(), "B_s_bubing_2.xml");
  EXPECT_EQ(assets[16].toString(), "B_bg_2.atf");
  EXPECT_EQ(CModuleBattleReady::guideSounds("1-6-1").size(), 0u);
  EXPECT_EQ(rt::JSON::stringify(CModuleBattleReady::guideSounds("1-5-1")),
            R"(["otherSound/guide/guide15.mp3"])");
  // The parameters are static and the duel module belongs to the engine, so both are put back for
  // whatever runs next.
  BattleParams::params(nullptr);
  CEngine::exitDataModule(CDataModuleDuel::NAME);
}

}  // namespace

TEST_F(BattleFlowTest, APreludeFightGetsItsLevelsTableAndGateAndItsClipGoesWithTheBattle) {
  CEngine::enterModule("CModuleBattle", rt::Value::object({{"battleType", 7}, {"level", "0-2-0"}, {"bgid", 2}}));
  rt::Value record = duelRecord();
  // The type is set in the duel record as well as in the entry parameters, which is why this test
  // does not go through startToReady with its plain record.
  record.set("battleType", 7);
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", record}})));
  for (int i = 0; i < 100 && !entered("CModuleBattleReady"); ++i) frame();
  ASSERT_TRUE(entered("CModuleBattleReady"));
  untilBuilt();
  auto table = std::dynamic_pointer_cast<beforeguide::level2::BattleGuideView>(ready()->currentView());
  ASSERT_TRUE(table);
  // The end gate of a guide battle is the prelude's; any other battle's is the plain one.
  for (bool guide : {true, false}) {
    auto layer = std::make_shared<VUXLayer>();
    auto seam = BattleSeams::o().endGate(guide, [] {});
    seam->addTo(layer);
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_EQ(bool(std::dynamic_pointer_cast<beforeguide::GuideGateEndView>(layer->getChildAt(0))), guide);
    layer->removeChildren(0, -1, true);
  }
  // Left while a click guide waits: the shared clip goes with the table, and its click with it.
  bool loaded = false;
  CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
  for (int i = 0; i < 200 && !loaded; ++i) frame();
  auto clip = beforeguide::BattleGuideBaseView::guideClip();
  ASSERT_TRUE(clip);
  bool clicked = false;
  table->showClickGuide(22, [&] { clicked = true; });
  ASSERT_TRUE(clip->parent());
  // The test's own reference has to go first, or it would keep the table alive past the exit and
  // the clip could stay attached to it. The clip itself is still held, so it can be checked and
  // clicked afterwards.
  table.reset();
  CEngine::exitModule("CModuleBattle");
  frames(2);
  EXPECT_FALSE(clip->parent());
  // The click is sent straight to the detached clip. A listener left on the shared clip would
  // still run here and call back into a battle that is over.
  fl::MouseEvent e(fl::MouseEvent::CLICK);
  clip->dispatchEvent(e);
  EXPECT_FALSE(clicked);
}
