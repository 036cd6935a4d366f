// The battle table played by presses over real sockets, in lockstep, against the table's battle logs of
// testserver/scenarios/battles: a choice made on the choose panel, entrusting switched on by the overlay's
// button and off again, a time-up that entrusts (then cancelled), the waiting label, a skip at a higher
// speed, an escape taken and refused, the speed button's states on screen, phrases both ways, a battle by
// presses recorded and replayed twice, and a battle by presses won with a card whose big face shows drawn
// on the zoomed card and in the reward's pop-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FlowRun.h"
#include "artlib/SwfButton.h"
#include "assets/CClass.h"
#include "assets/VFlashImageLoader.h"
#include "cards/FlashCardView.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "flow/CModuleBattleRecovery.h"
#include "kernel/CToolLanguage.h"
#include "model/BattleConsts.h"
#include "model/Player.h"
#include "model/Round.h"
#include "rewards/RewardBoxBigCard.h"
#include "ui/VUXDialogQueue.h"
#include "views/BattleBigCardView.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleCardView.h"

namespace {

class TableRunTest : public FlowRun {
 public:
  explicit TableRunTest(std::vector<std::string> serverArgs = {}) : FlowRun(std::move(serverArgs)) {}

 protected:
  void script(const std::string& name) {
    std::string log = readFile(scenarioPath(name));
    ASSERT_FALSE(log.empty()) << scenarioPath(name);
    server.sessionControl("script", rt::JSON::parse(log));
  }
  std::shared_ptr<BattleView> view() const { return ready() ? ready()->currentView() : nullptr; }
  // Enters the battle of a log as a free battle and waits for the player's first turn on the shown table.
  void toMyTurn(const std::string& log, int battleType = 2) {
    if (!log.empty()) script(log);
    loadBoxes();
    if (HasFatalFailure()) return;
    play(rt::Value::object({{"battleType", battleType}, {"bgid", 2}}), false);
    waitForMyTurn();
  }
  // Resumes the open duel of a log by the in-game recovery (its question answered yes) and waits for
  // the player's turn on the shown table.
  void resumeToMyTurn(const std::string& log) {
    script(log);
    loadBoxes();
    if (HasFatalFailure()) return;
    auto recovery = std::dynamic_pointer_cast<CModuleBattleRecovery>(module("CModuleBattleRecovery"));
    ASSERT_TRUE(recovery);
    recovery->ask = [](const std::string&, std::function<void()> yes, std::function<void()>) { yes(); };
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
    startScene = VUXDirector::o()->runningScene();
    CEngine::enterModule("CModuleBattleRecovery");
    waitForMyTurn();
  }
  void TearDown() override {
    if (entered("CModuleBattleRecovery")) CEngine::exitModule("CModuleBattleRecovery");
    FlowRun::TearDown();
  }
  void loadBoxes() {
    bool boxes = false;  // the question boxes' art
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { boxes = true; });
    ASSERT_TRUE(until([&] { return boxes; }));
  }
  void waitForMyTurn() {
    ASSERT_TRUE(until([&] {
      auto duel = CDataModuleDuel::current();
      auto round = duel ? duel->getCurrentRound() : nullptr;
      return view() && view()->isInitialized() && view()->visible() && round && round->isMyTurn() &&
             trace->count("event", "KBattlePlayerStartChoose") > 0;
    }));
    lockstep->advance(300);
    closeMessages();
  }
  // The session's own message boxes of this run (the role check of a player the server does not
  // know) would take the presses meant for the table: they are closed.
  static void closeMessages() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    std::vector<std::shared_ptr<fl::DisplayObject>> boxes;
    for (const auto& c : layer->children())
      if (std::dynamic_pointer_cast<MessageBox>(c)) boxes.push_back(c);
    for (const auto& b : boxes) layer->removeChild(b);
  }
  // A press and release at a point of the stage, both layers taking it as they would a finger's.
  void tapAt(double x, double y) {
    fl::Stage::main()->mouseDown(x, y);
    lockstep->advance(50);
    fl::Stage::main()->mouseUp(x, y);
    lockstep->advance(50);
  }
  void tap(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    auto b = o->getBounds(fl::Stage::main().get());
    tapAt(b.x + b.width / 2, b.y + b.height / 2);
  }
  // A tap on an object of the GPU layer (the overlay's buttons), at its centre.
  void tapGpu(const std::shared_ptr<gpu::DisplayObject>& o) {
    ASSERT_TRUE(o);
    auto b = o->getBounds(nullptr);
    tapAt(b.x + b.width / 2, b.y + b.height / 2);
  }
  void tapCard(size_t i) {
    auto twin = view()->myCardViewList().at(i)->sBattleCardView();
    tapAt(twin->x(), twin->y());
  }
  // The knob dragged to the place of count (of 10).
  void dragKnobTo(int count) {
    auto knob = view()->soldierSliderButton();
    auto from = knob->parent()->localToGlobal({knob->x() + 5, knob->y() + 5});
    auto to = knob->parent()->localToGlobal({63 + 451 * count / 10.0 + 5, knob->y() + 5});
    fl::Stage::main()->mouseDown(from.x, from.y);
    lockstep->advance(40);
    fl::Stage::main()->mouseMove(to.x, to.y);
    lockstep->advance(40);
    fl::Stage::main()->mouseUp(to.x, to.y);
    lockstep->advance(40);
  }
  // The question box on top of the boxes' layer (null when the top is something else).
  static std::shared_ptr<QuestionBox> topQuestion() {
    auto top = VFlashRootNode::o()->aboveLayer();
    return top->numChildren() ? std::dynamic_pointer_cast<QuestionBox>(top->getChildAt(top->numChildren() - 1))
                              : nullptr;
  }
  void confirmQuestion() {
    lockstep->advance(50);
    auto box = topQuestion();
    ASSERT_TRUE(box && box->confirmBtn());
    tap(box->confirmBtn());
  }
  // The screen's pixel at the centre of a display-list object.
  uint32_t pixelAt(const std::shared_ptr<fl::DisplayObject>& o) {
    auto b = o->getBounds(fl::Stage::main().get());
    return pixel(int(b.x + b.width / 2), int(b.y + b.height / 2));
  }
  // Each channel of a pixel within tolerance of an 0xRRGGBB colour.
  static bool near(uint32_t got, uint32_t rgb, int tolerance = 12) {
    for (int shift : {16, 8, 0})
      if (std::abs(int((got >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }
  // A screen's pixel at a point of an object's own space.
  static uint32_t pixelOf(const std::string& shot, const fl::DisplayObject& o, double x, double y) {
    auto p = o.localToGlobal({x, y});
    uint32_t v = 0;
    if (p.x >= 0 && p.y >= 0 && p.x < 960 && p.y < 640)
      std::memcpy(&v, shot.data() + (size_t(p.y) * 960 + size_t(p.x)) * 4, 4);
    return v;
  }
  // The drawn big face of card 10031 (rarity 3, races 3 and 4, level 1 of its stars): rarity 3's border
  // (the blue bar along the face's top), the two race halves and no one-race icon, and the star row lit
  // up to the level.
  void expectFaceOf10031(const std::shared_ptr<CardView>& shown) {
    auto face = std::dynamic_pointer_cast<FlashCardView>(shown);
    ASSERT_TRUE(face) << "the real big face";
    ASSERT_TRUE(face->cardinfo() && face->cardContentMC());
    EXPECT_EQ(face->cardinfo()->get("cardid").toInt(), 10031);
    std::string shot = screen();
    uint32_t border = pixelOf(shot, *face, 4, 5);
    EXPECT_TRUE(near(border, 0x4080FF, 6)) << "border " << std::hex << border;
    ASSERT_TRUE(face->doubleRaceContainer() && face->raceImage1() && face->raceImage2());
    EXPECT_TRUE(face->doubleRaceContainer()->visible() && face->doubleRaceContainer()->stage());
    EXPECT_FALSE(face->raceImage()->visible() && face->raceImage()->stage()) << "no one-race icon";
    uint32_t left = pixelOf(shot, *face->raceImage1(), 20, 20);
    uint32_t right = pixelOf(shot, *face->raceImage2(), 75, 70);
    EXPECT_TRUE(near(left, 0x4040C0, 6)) << "race 3's half " << std::hex << left;
    EXPECT_TRUE(near(right, 0x4060E0, 6)) << "race 4's half " << std::hex << right;
    int level = face->cardinfo()->get("level").toInt();
    int stars = face->starContainer()->numChildren();
    EXPECT_EQ(stars, std::min(face->cardinfo()->get("cardmaxlevel").toInt(), FlashCardView::kPoolSize));
    EXPECT_GE(stars, 2) << "lit and empty stars both shown";
    for (int i = 0; i < stars; ++i) {
      auto star = face->starContainer()->getChildAt(i);
      auto b = star->getBounds(star.get());
      uint32_t got = pixelOf(shot, *star, b.x + b.width / 2, b.y + b.height / 2);
      EXPECT_TRUE(near(got, i < level ? 0xFFD23C : 0x5A5A5A, 6)) << "star " << i << " " << std::hex << got;
    }
  }
  static int roundNum() {
    auto duel = CDataModuleDuel::current();
    auto round = duel ? duel->getCurrentRound() : nullptr;
    return round ? round->roundNum() : 0;
  }
  // Chooses a card of the own row by presses on the player's turn of a later round than `after`: the
  // card, soldiers, start.
  void chooseByTaps(int after, size_t card, int soldiers) {
    size_t sent = choices().size();
    ASSERT_TRUE(until([&] {
      auto duel = CDataModuleDuel::current();
      auto round = duel ? duel->getCurrentRound() : nullptr;
      // The round start has played once the timer shows again (the cards are back in).
      return round && round->roundNum() > after && round->isMyTurn() &&
             view()->panelState() == BattleView::Panel_State_Normal && view()->timerPanel() &&
             view()->timerPanel()->visible();
    })) << trace->text();
    lockstep->advance(300);
    tapCard(card);
    lockstep->advance(300);
    ASSERT_EQ(view()->panelState(), BattleView::Panel_State_ChooseSoldier);
    dragKnobTo(soldiers);
    tap(view()->chooseNumPanel()->getChildByName("startFightButton"));
    ASSERT_TRUE(until([&] { return choices().size() > sent; }));
  }
  std::vector<std::string> choices() const {
    std::vector<std::string> out;
    for (const auto& t : trace->texts("request"))
      if (t.rfind("battle.battleHandler.chooseCardFight ", 0) == 0) out.push_back(t.substr(37));
    return out;
  }
};

TEST_F(TableRunTest, AChoiceByTapsThenEntrustingOnAndOff) {
  toMyTurn("choose");
  tapCard(2);
  lockstep->advance(300);
  ASSERT_EQ(view()->panelState(), BattleView::Panel_State_ChooseSoldier);
  dragKnobTo(3);
  EXPECT_EQ(view()->choosedSoliderNum(), 3);
  tap(view()->chooseNumPanel()->getChildByName("inspireButton"));
  tap(view()->chooseNumPanel()->getChildByName("startFightButton"));
  ASSERT_TRUE(until([&] { return !choices().empty(); }));
  EXPECT_EQ(choices()[0], R"({"cardIndex":2,"soldierNum":3,"abuse":false,"inspire":true})");
  EXPECT_EQ(view()->panelState(), BattleView::Panel_State_Normal);

  // Entrusting by the overlay's button, asked first; cancelled, the buttons and banner come back.
  auto overlay = view()->battleStarlingView();
  ASSERT_TRUE(overlay && overlay->entrustButton());
  overlay->entrustButton()->dispatchEventWith(gpu::Event::TRIGGERED);
  confirmQuestion();
  EXPECT_TRUE(view()->isEntrusting());
  EXPECT_FALSE(overlay->entrustButton()->visible());
  auto banner = view()->myPlayerPanel()->content()->getChildByName("entrustTip");
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->visible());
  uint32_t shown = pixelAt(banner);
  overlay->cancelEntrustButton()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_FALSE(view()->isEntrusting());
  EXPECT_TRUE(overlay->entrustButton()->visible());
  EXPECT_FALSE(banner->visible());
  EXPECT_NE(pixelAt(banner), shown) << "the banner seen, then gone";
  // The rest played by entrusting, to the result module.
  entrust = std::make_shared<EntrustController>();
  entrust->startEntrust(view());
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  EXPECT_EQ(choices().size(), 4u);
}

TEST_F(TableRunTest, ATimeUpOnMyTurnEntrusts) {
  toMyTurn("time-up");
  EXPECT_FALSE(view()->isEntrusting());
  ASSERT_TRUE(until([&] { return view() && view()->isEntrusting(); }));
  ASSERT_TRUE(until([&] { return !choices().empty(); }));
  EXPECT_FALSE(view()->entrustController() == nullptr);
}

TEST_F(TableRunTest, OnTheirTurnWithoutTimesTheLabelWaitsForThem) {
  toMyTurn("waitanim");
  EXPECT_EQ(view()->timerTipLabel()->text(),
            CToolLanguage::o()->getLanguageString("BATTLE_MYTURN", rt::Value::object({{"round", 1}})));
  // The labels each redraw leaves (the table redraws first: it listened first).
  std::vector<std::string> labels;
  gpu::EventListener onDuel([&](gpu::Event&) {
    auto v = view();
    if (v && v->timerTipLabel())
      labels.push_back(v->timerTipLabel()->text() + (v->chooseTimer().stopped() ? " (frozen)" : ""));
  });
  CEventBus::sharedBus()->addEventListener("KDataDuel", onDuel);
  struct Off {
    gpu::EventListener& l;
    ~Off() { CEventBus::sharedBus()->removeEventListener("KDataDuel", l); }
  } off{onDuel};
  entrust = std::make_shared<EntrustController>();
  entrust->startEntrust(view());
  ASSERT_TRUE(until([&] { return account->entries > 0; }));
  std::string waiting =
      CToolLanguage::o()->getLanguageString("BATTLE_WAITANIM", rt::Value::object({{"round", 2}})) + " (frozen)";
  EXPECT_NE(std::find(labels.begin(), labels.end(), waiting), labels.end());
  std::string theirs = CToolLanguage::o()->getLanguageString("BATTLE_OPPOTURN", rt::Value::object({{"round", 2}}));
  EXPECT_EQ(std::find(labels.begin(), labels.end(), theirs), labels.end()) << "never their plain turn";
}

// A tower battle: the speed tapped once (1.5), then skipped by the overlay's button (asked first); the
// server plays both sides to the end. Refused, the battle is abandoned.
TEST_F(TableRunTest, SkippedByTheButtonAtASpeedTappedUp) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    if (refused) {
      TearDown();
      SetUp();
    }
    toMyTurn(refused ? "auto-refused" : "skip", 5);
    auto overlay = view()->battleStarlingView();
    ASSERT_TRUE(overlay->button("skipButton"));
    EXPECT_TRUE(overlay->button("skipButton")->visible());
    overlay->button("speedButton1")->dispatchEventWith(gpu::Event::TRIGGERED);
    EXPECT_EQ(BattleParams::battleSpeed(), 1.5);
    EXPECT_EQ(StarlingSwfManager::o()->getSwf("battle_normal")->fps(), 45);
    overlay->button("skipButton")->dispatchEventWith(gpu::Event::TRIGGERED);
    confirmQuestion();
    if (refused) {
      ASSERT_TRUE(until([&] { return trace->count("event", "KEvent_Battle_End_Error") > 0; }));
      EXPECT_EQ(account->entries, 0);
    } else {
      ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
      EXPECT_TRUE(account->params["win"].truthy());
      EXPECT_TRUE(choices().empty()) << "the server chose";
    }
  }
}

TEST_F(TableRunTest, PhrasesBothWays) {
  toMyTurn("chat");
  auto theirs = view()->oppoPlayerPanel()->content()->getChildByName("chatBar");
  auto mine = view()->myPlayerPanel()->content()->getChildByName("chatBar");
  ASSERT_TRUE(theirs && mine);
  // A bubble is seen: its centre changes when it is taken away for one look.
  auto seen = [&](const std::shared_ptr<fl::DisplayObject>& bubble) {
    uint32_t shown = pixelAt(bubble);
    bubble->setVisible(false);
    uint32_t hidden = pixelAt(bubble);
    bubble->setVisible(true);
    return shown != hidden;
  };
  ASSERT_TRUE(until([&] { return theirs->visible(); })) << "player2's phrase";
  EXPECT_TRUE(seen(theirs)) << "the bubble is seen";
  tap(view()->chatButton());
  ASSERT_TRUE(view()->chatChoosePanel());
  tap(view()->chatChoosePanel()->getChildByName("chatChooseButton3"));
  ASSERT_TRUE(until([&] { return trace->count("notify", "battle.battleHandler.sendChat {\"chatID\":3}") > 0; }));
  ASSERT_TRUE(until([&] { return mine->visible(); })) << "the echo for player1";
  EXPECT_TRUE(seen(mine)) << "the own bubble is seen";
}

// The player's time runs out: entrusting starts without a question and chooses; the overlay's cancel
// button stops it and brings the entrust button back and the banner off. The next time-up on
// the player's turn entrusts again, with a new controller, and plays to the end.
TEST_F(TableRunTest, ATimeUpEntrustsThenCancelStopsIt) {
  toMyTurn("time-up");
  auto overlay = view()->battleStarlingView();
  ASSERT_TRUE(overlay && overlay->entrustButton() && overlay->cancelEntrustButton());
  auto banner = view()->myPlayerPanel()->content()->getChildByName("entrustTip");
  ASSERT_TRUE(banner);
  ASSERT_TRUE(until([&] { return view()->isEntrusting(); }));
  EXPECT_FALSE(topQuestion()) << "no question at a time-up";
  EXPECT_TRUE(banner->visible());
  EXPECT_FALSE(overlay->entrustButton()->visible());
  EXPECT_TRUE(overlay->cancelEntrustButton()->visible());
  ASSERT_TRUE(until([&] { return !choices().empty(); }));
  auto first = view()->entrustController();
  ASSERT_TRUE(first);

  tapGpu(overlay->cancelEntrustButton());
  EXPECT_FALSE(view()->isEntrusting());
  EXPECT_EQ(view()->entrustController(), nullptr);
  EXPECT_FALSE(banner->visible());
  EXPECT_TRUE(overlay->entrustButton()->visible());
  EXPECT_FALSE(overlay->cancelEntrustButton()->visible());

  // Round 2, the player second: the time runs out again on the player's turn.
  ASSERT_TRUE(until([&] { return view() && view()->isEntrusting(); })) << trace->text();
  EXPECT_NE(view()->entrustController(), first) << "a new controller";
  ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
  EXPECT_EQ(choices().size(), 4u);
}

// Escaping by the overlay's button in round 2 (round 1 chosen by taps), asked first. Taken, the server
// ends the battle at once, lost with the player marked as escaped; refused, the bus hears
// "onEscapeError" and, with no end waiting, the battle is abandoned.
TEST_F(TableRunTest, EscapedByTheButtonInRoundTwo) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    if (refused) {
      TearDown();
      SetUp();
    }
    toMyTurn(refused ? "escape-refused" : "escape");
    tapCard(2);
    lockstep->advance(300);
    tap(view()->chooseNumPanel()->getChildByName("startFightButton"));
    ASSERT_TRUE(until([&] {
      auto duel = CDataModuleDuel::current();
      auto round = duel ? duel->getCurrentRound() : nullptr;
      return round && round->roundNum() == 2;
    })) << trace->text();
    lockstep->advance(300);
    closeMessages();
    auto overlay = view()->battleStarlingView();
    ASSERT_TRUE(overlay->button("escapeButton"));
    EXPECT_TRUE(overlay->button("escapeButton")->visible());
    EXPECT_FALSE(overlay->button("skipButton")->visible());
    tapGpu(overlay->button("escapeButton"));
    EXPECT_EQ(trace->count("request", "battle.battleHandler.escapeDuel {}"), 0u) << "asked first";
    confirmQuestion();
    if (refused) {
      ASSERT_TRUE(until([&] { return trace->count("event", "KEvent_Battle_End_Error") > 0; })) << trace->text();
      EXPECT_EQ(trace->count("event", "onEscapeError"), 1u);
      EXPECT_FALSE(overlay->isEscaping()) << "ready for another try";
      EXPECT_EQ(account->entries, 0);
    } else {
      ASSERT_TRUE(until([&] { return account->entries > 0; })) << trace->text();
      EXPECT_FALSE(account->params["win"].truthy());
      EXPECT_EQ(trace->count("event", "onEscapeError"), 0u);
    }
    EXPECT_EQ(trace->count("request", "battle.battleHandler.escapeDuel {}"), 1u);
    EXPECT_EQ(choices().size(), 1u);
  }
}

// Each tap on the overlay's speed button shows the next one in its place: x1 (blue), x1.5 (cyan), x2
// (green), then x1 again; the screen shows it.
TEST_F(TableRunTest, TheSpeedButtonShowsTheNextSpeedWhenTapped) {
  toMyTurn("choose");
  auto overlay = view()->battleStarlingView();
  struct Step {
    const char* shown;
    double speed;
    uint32_t rgb;
  } steps[] = {{"speedButton1", 1, 0x3070C0},
               {"speedButton1_5", 1.5, 0x30A0C0},
               {"speedButton2", 2, 0x30C090},
               {"speedButton1", 1, 0x3070C0}};
  auto b = overlay->button("speedButton1")->getBounds(nullptr);
  // A point inside the button clear of its label.
  int x = int(b.x + 6), y = int(b.y + 6);
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.shown);
    if (i > 0) {
      const Step& before = steps[i - 1];
      tapGpu(overlay->button(before.shown));
    }
    EXPECT_EQ(BattleParams::battleSpeed(), step.speed);
    for (const char* name : {"speedButton1", "speedButton1_5", "speedButton2"})
      EXPECT_EQ(overlay->button(name)->visible(), std::string(name) == step.shown) << name;
    uint32_t got = pixel(x, y);
    EXPECT_TRUE(near(got, step.rgb)) << std::hex << got;
  }
}

// The reward battle by the player's own presses. Own card 2 zoomed is the card's real big face, drawn;
// the card won shows, once the result screen is up, in the reward's card pop-up, drawn the same way.
TEST_F(TableRunTest, TheZoomedCardAndTheWonCardsPopUpShowTheDrawnBigFace) {
  bool faces = false;  // the big face's art, loaded with the game's first screens
  CClass::loadSwf({FlashCardView::LIBRARY}, nullptr, [&](const rt::ValueList&) { faces = true; });
  ASSERT_TRUE(until([&] { return faces; }));
  resumeToMyTurn("choose-reward");
  ASSERT_FALSE(HasFatalFailure());
  int first = roundNum();
  tapCard(2);
  lockstep->advance(1000);
  ASSERT_EQ(view()->panelState(), BattleView::Panel_State_ChooseSoldier);
  ASSERT_TRUE(view()->bigCard() && view()->bigCard()->visible());
  {
    SCOPED_TRACE("the zoomed card");
    // The skill box lies over the face's top (its border picture and star row): away for the look.
    auto tip = view()->bigCard()->skillTip();
    ASSERT_TRUE(tip && tip->visible());
    tip->setVisible(false);
    expectFaceOf10031(view()->bigCard()->cardContent());
    tip->setVisible(true);
  }
  dragKnobTo(3);
  tap(view()->chooseNumPanel()->getChildByName("startFightButton"));
  ASSERT_TRUE(until([&] { return choices().size() == 1; }));
  chooseByTaps(first, 0, 2);
  chooseByTaps(first + 1, 1, 2);
  ASSERT_TRUE(until([&] { return onResultScreen(); })) << trace->text();
  EXPECT_EQ(account->params["reward"]["cardid"].toInt(), 10031);
  std::shared_ptr<RewardBoxBigCard> box;
  ASSERT_TRUE(until([&] {
    box = std::dynamic_pointer_cast<RewardBoxBigCard>(VUXDialogQueue::o()->currentDialog());
    return box && box->stage();
  }));
  lockstep->advance(1000);  // the drop-in
  EXPECT_EQ(box->cardId(), 10031u);
  {
    SCOPED_TRACE("the card pop-up");
    expectFaceOf10031(box->cardView());
  }
  EXPECT_EQ(choices(),
            (std::vector<std::string>{R"({"cardIndex":2,"soldierNum":3,"abuse":false,"inspire":false})",
                                      R"({"cardIndex":0,"soldierNum":2,"abuse":false,"inspire":false})",
                                      R"({"cardIndex":1,"soldierNum":2,"abuse":false,"inspire":false})"}));
}

}  // namespace


namespace {

// The "choose" battle played by the same presses, in a fixture of its own (server, runtime, engine): the
// trace and two screens, the choose layout and the table as the round's end plays.
class OwnTableRun : public TableRunTest {
 public:
  explicit OwnTableRun(std::vector<std::string> serverArgs) : TableRunTest(std::move(serverArgs)) {}
  struct Result {
    std::string trace;
    std::vector<std::string> shots;
  };
  void TestBody() override {}
  Result run() {
    BattleRun::SetUpTestSuite();
    SetUp();
    Result r;
    if (!::testing::Test::HasFatalFailure()) {
      toMyTurn("");
      tapCard(2);
      lockstep->advance(300);
      dragKnobTo(3);
      tap(view()->chooseNumPanel()->getChildByName("inspireButton"));
      r.shots.push_back(screen());
      tap(view()->chooseNumPanel()->getChildByName("startFightButton"));
      EXPECT_TRUE(until([&] { return !choices().empty(); }));
      lockstep->advance(500);
      r.shots.push_back(screen());
      entrust = std::make_shared<EntrustController>();
      entrust->startEntrust(view());
      EXPECT_TRUE(until([&] { return account->entries > 0; }));
      r.trace = trace->text();
    }
    TearDown();
    return r;
  }
};

TEST(TableReplayTest, AChoiceByTapsReplaysTheSameTwicePixelForPixel) {
  auto file =
      std::filesystem::temp_directory_path() / ("kestrove_table_choose_" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  auto recorded = OwnTableRun({"--scenario", BattleRun::scenarioPath("choose"), "--record", file.string()}).run();
  ASSERT_FALSE(recorded.trace.empty());
  auto first = OwnTableRun({"--scenario", file.string()}).run();
  auto second = OwnTableRun({"--scenario", file.string()}).run();
  std::filesystem::remove(file);
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(first.trace, recorded.trace);
  ASSERT_EQ(first.shots.size(), 2u);
  ASSERT_EQ(second.shots.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(first.shots[i] == second.shots[i]) << "screen " << i;
    EXPECT_TRUE(first.shots[i] == recorded.shots[i]) << "screen " << i;
  }
  EXPECT_FALSE(first.shots[0] == first.shots[1]) << "the choose layout, then the table";
  // The choose layout: inspire on, the start button, the bar filled up to the knob, the chosen card gone
  // from its small place, the own row shrunk off the left edge, the timer moved aside.
  auto at = [](const std::string& shot, int x, int y) {
    uint32_t p;
    std::memcpy(&p, shot.data() + (size_t(y) * 960 + size_t(x)) * 4, 4);
    return p;
  };
  struct Pixel {
    int shot, x, y;
    uint32_t rgb;
    const char* what;
  } pixels[] = {{0, 360, 395, 0xE0B030, "inspire on"},       {0, 780, 395, 0x30A040, "start"},
                {0, 400, 318, 0x40A0E0, "bar up to the knob"}, {0, 600, 318, 0x404858, "bar beyond the knob"},
                {0, 700, 500, 0x6A4A8A, "the chosen card gone"}, {0, 40, 440, 0x6A4A8A, "the row shrunk"},
                {0, 140, 120, 0x40D060, "the timer aside"},    {1, 40, 440, 0x6A4A8A, "the unchosen cards sent out"},
                {1, 480, 347, 0xC8A855, "the timer hidden while the round plays"}};
  for (const auto& p : pixels) {
    uint32_t got = at(first.shots[size_t(p.shot)], p.x, p.y);
    bool near = true;
    for (int shift : {16, 8, 0})
      near = near && std::abs(int((got >> shift) & 0xFF) - int((p.rgb >> shift) & 0xFF)) <= 12;
    EXPECT_TRUE(near) << p.what << ": " << std::hex << got;
  }
  EXPECT_NE(first.trace.find(R"(chooseCardFight {"cardIndex":2,"soldierNum":3,"abuse":false,"inspire":true})"),
            std::string::npos);
}

}  // namespace
