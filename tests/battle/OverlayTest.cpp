// The battle overlay: its buttons by battle type, the speed cycle and the art library's frame rate, the
// escape and skip questions with their guarded requests and replies, and its link to the table.
#include <memory>
#include <string>

#include "FlowFixture.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "common/QuestionBox.h"
#include "data/DataManagers.h"
#include "model/EntrustController.h"
#include "model/Player.h"
#include "views/BattleSettingView.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"

// Taps the overlay's buttons and follows what they cause: stored speed and frame rate, requests to
// the battle handler, and entrusting on the linked table. SetUp loads the art and the message
// boxes and enters the settings and duel modules. A test sets its parameters or records first,
// then calls overlay, which puts a new one on the stage and runs a frame. Escape, skip and entrust
// ask a question that confirmQuestion accepts, and answer delivers the reply to a request.
// TearDown disposes the overlays before leaving the modules.
class OverlayTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    loadArt();
    bool boxes = false;
    // The questions need this library's box and its confirm button, so the load is awaited, for at
    // most 200 frames, before a test begins.
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { boxes = true; });
    for (int i = 0; i < 200 && !boxes; ++i) frame();
    ASSERT_TRUE(boxes);
    CEngine::enterDataModule("CSystemSetting");
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    for (const char* name : {"onEscapeError"}) {
      eventListeners.emplace_back([this, name](gpu::Event&) { events.push_back(name); });
      CEventBus::sharedBus()->addEventListener(name, eventListeners.back());
    }
    BattleParams::params(rt::Value::object({{"battleType", 3}, {"bgImageName", "battleground_2_0.atf"}}));
  }
  void TearDown() override {
    for (auto& o : overlays) o->dispose();
    overlays.clear();
    // The factory is static and may hold a function that keeps a test's panel alive.
    BattleStarlingView::settingViewFactory() = nullptr;
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    CEngine::exitDataModule("CSystemSetting");
    BattleParams::params(rt::Value());
    FlowTest::TearDown();
  }
  // An overlay on the GPU stage (initialised there).
  std::shared_ptr<BattleStarlingView> overlay() {
    auto o = std::make_shared<BattleStarlingView>();
    VUXRootNode::o()->addChild(o);
    frame();
    overlays.push_back(o);
    return o;
  }
  static void tap(const std::shared_ptr<BattleStarlingView>& o, const std::string& name) {
    auto b = o->button(name);
    ASSERT_TRUE(b) << name;
    b->dispatchEventWith(gpu::Event::TRIGGERED);
  }
  // Joins the names of all visible speed buttons, so two shown at once give
  // "speedButton1,speedButton2" and fail the comparison.
  static std::string shownSpeed(const std::shared_ptr<BattleStarlingView>& o) {
    std::string shown;
    for (const char* name : {"speedButton1", "speedButton1_5", "speedButton2"})
      if (o->button(name)->visible()) shown += (shown.empty() ? "" : ",") + std::string(name);
    return shown;
  }
  // Writes the record directly instead of through the settings manager, so that values outside the
  // three speeds can be stored.
  static void storeSpeed(const rt::Value& v) {
    rt::Value record = CEngine::getData("CSystemSetting");
    record.set("battleSpeed", v);
    CEngine::setData("CSystemSetting", record);
  }
  static int fps() { return StarlingSwfManager::o()->getSwf("battle_normal")->fps(); }
  // Confirms the question box on top.
  void confirmQuestion() {
    // A frame passes first so that the question is on the layer; the box on top is the layer's
    // last child.
    frame();
    auto top = VFlashRootNode::o()->aboveLayer();
    auto box = top->numChildren() ? std::dynamic_pointer_cast<QuestionBox>(top->getChildAt(top->numChildren() - 1))
                                  : nullptr;
    ASSERT_TRUE(box && box->confirmBtn());
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    box->confirmBtn()->dispatchEvent(e);
  }
  size_t onEscapeErrors() const { return size_t(std::count(events.begin(), events.end(), "onEscapeError")); }

  std::vector<std::shared_ptr<BattleStarlingView>> overlays;
};

TEST_F(OverlayTest, SpeedButtonsCycleTheStoredSpeedAndTheLibraryRate) {
  // The frame rate is 30 times the speed, so 1.5 gives 45. The number 3 and the text "2" are no
  // known speeds: both show as speed 1 with rate 30, and a tap leads on to 1.5.
  struct Case {
    rt::Value stored;
    const char* shown;
    int fps;
    double next;
  } cases[] = {{1.5, "speedButton1_5", 45, 2}, {2, "speedButton2", 60, 1}, {1, "speedButton1", 30, 1.5},
               {3, "speedButton1", 30, 1.5},   {"2", "speedButton1", 30, 1.5}};
  for (const auto& c : cases) {
    storeSpeed(c.stored);
    auto o = overlay();
    EXPECT_EQ(shownSpeed(o), c.shown) << rt::JSON::stringify(c.stored);
    EXPECT_EQ(fps(), c.fps) << rt::JSON::stringify(c.stored);
    tap(o, c.shown);
    EXPECT_EQ(CSystemSettingManager::getBattleSpeed(), c.next) << rt::JSON::stringify(c.stored);
    EXPECT_EQ(fps(), int(c.next * 30)) << rt::JSON::stringify(c.stored);
  }
  // Round the cycle from 1.5: 2, then 1.
  storeSpeed(1.5);
  auto o = overlay();
  tap(o, "speedButton1_5");
  EXPECT_EQ(shownSpeed(o), "speedButton2");
  tap(o, "speedButton2");
  EXPECT_EQ(shownSpeed(o), "speedButton1");
  EXPECT_EQ(CEngine::getData("CSystemSetting")["battleSpeed"], rt::Value(1));
}

TEST_F(OverlayTest, BattleTypeChoosesEscapeOrSkip) {
  // Skip belongs to types 5, 9, 10 and 11. The text "5" counts like the number, while a missing or
  // unreadable type falls back to escape.
  struct Case {
    rt::Value type;
    bool skip;
  } cases[] = {{1, false}, {2, false}, {3, false}, {4, false}, {5, true},  {6, false},       {7, false},
               {8, false}, {9, true},  {10, true}, {11, true}, {"5", true}, {rt::Value(), false}, {"x", false}};
  for (const auto& c : cases) {
    BattleParams::params(rt::Value::object({{"battleType", c.type}}));
    auto o = overlay();
    EXPECT_EQ(o->button("skipButton")->visible(), c.skip) << rt::JSON::stringify(c.type);
    EXPECT_EQ(o->button("escapeButton")->visible(), !c.skip) << rt::JSON::stringify(c.type);
    EXPECT_TRUE(o->entrustButton()->visible());
    EXPECT_FALSE(o->cancelEntrustButton()->visible());
  }
}

TEST_F(OverlayTest, EscapeConfirmedTwiceSendsOneRequestAndEachReplyFreesIt) {
  CEngine::setData(CDataModuleDuel::NAME, duelRecord());
  auto o = overlay();
  EXPECT_TRUE(logged("背景图:battleground_2_0.atf"));
  EXPECT_EQ(o->bgImageName(), "battleground_2_0.atf");
  // Only an errcode other than 0 raises the error event; a reply without one counts as a success.
  struct Case {
    rt::Value reply;
    size_t errors;
  } cases[] = {{rt::Value::object({{"errcode", 0}}), 0},
               {rt::Value::object({{"errcode", 500}}), 1},
               {rt::Value::object({{"errcode", 202}}), 1},
               {rt::Value::object(), 0}};
  size_t requests = 0;
  for (const auto& c : cases) {
    // The event list grows over the cases, so each case compares the difference.
    size_t before = onEscapeErrors();
    tap(o, "escapeButton");
    confirmQuestion();
    tap(o, "escapeButton");
    confirmQuestion();
    // Two confirmations add a single request, because the second finds the first under way. The
    // count still rises in the next case, since every reply frees the guard.
    EXPECT_EQ(sentCount("battle.battleHandler.escapeDuel"), ++requests);
    EXPECT_TRUE(o->isEscaping());
    // The own player's record is marked when the request goes out, before the reply comes.
    EXPECT_TRUE(CDataModuleDuel::current()->myself()->get("escape").truthy());
    ASSERT_TRUE(answer("battle.battleHandler.escapeDuel", c.reply));
    EXPECT_FALSE(o->isEscaping());
    EXPECT_EQ(onEscapeErrors() - before, c.errors) << rt::JSON::stringify(c.reply);
  }
  EXPECT_EQ(sentCount("battle.battleHandler.autoBattle"), 0u);
}

TEST_F(OverlayTest, SkipIsGuardedAloneAndSetsNoKey) {
  BattleParams::params(rt::Value::object({{"battleType", 5}}));
  CEngine::setData(CDataModuleDuel::NAME, duelRecord());
  auto o = overlay();
  tap(o, "skipButton");
  confirmQuestion();
  // Called directly, past the question, to meet the guard while the first request is unanswered.
  o->_autoBattle();
  EXPECT_EQ(sentCount("battle.battleHandler.autoBattle"), 1u);
  EXPECT_TRUE(o->isAutoBattling());
  EXPECT_FALSE(CDataModuleDuel::current()->myself()->get("escape").truthy());
  o->_escape();  // the other guard is its own
  EXPECT_EQ(sentCount("battle.battleHandler.escapeDuel"), 1u);
  ASSERT_TRUE(answer("battle.battleHandler.autoBattle", rt::Value::object({{"errcode", 203}})));
  EXPECT_FALSE(o->isAutoBattling());
  // A failed skip reports through the same event as a failed escape; the escape request here is
  // still unanswered.
  EXPECT_EQ(onEscapeErrors(), 1u);
}

TEST_F(OverlayTest, EscapeWithoutAnOwnRecordIsLoggedAndAskedAnyway) {
  CEngine::exitDataModule(CDataModuleDuel::NAME);
  auto o = overlay();
  o->_escape();
  EXPECT_TRUE(logged("BattleStarlingView._escape: no duel or no own player record; the escape is asked anyway"));
  EXPECT_EQ(sentCount("battle.battleHandler.escapeDuel"), 1u);
  // Entered again so that TearDown leaves a module that is open.
  CEngine::enterDataModule(CDataModuleDuel::NAME);
}

TEST_F(OverlayTest, DisposalDropsTheTableTheBusListenerAndLateReplies) {
  auto table = std::make_shared<BattleView>();
  auto o = overlay();
  o->battleView(table);
  // The request is left unanswered on purpose, so that its reply arrives after disposal.
  o->_escape();
  o->dispose();
  EXPECT_FALSE(o->battleView());
  // Made visible by hand, so that a listener still on the bus would show by hiding the overlay.
  o->setVisible(true);
  CEventBus::sharedBus()->dispatchEventWith("KBattleHideStarlingLayer");
  EXPECT_TRUE(o->visible());  // no longer listening
  // The reply is really delivered, as the assertion shows; the disposed overlay just makes no
  // event of it.
  ASSERT_TRUE(answer("battle.battleHandler.escapeDuel", rt::Value::object({{"errcode", 500}})));
  EXPECT_EQ(onEscapeErrors(), 0u);
  table->dispose();
}

TEST_F(OverlayTest, EntrustSettingsAndRuleButtons) {
  auto table = std::make_shared<BattleView>();
  auto o = overlay();
  o->battleView(table);
  tap(o, "settingButton");
  auto above = VFlashRootNode::o()->aboveLayer();
  auto settings = std::dynamic_pointer_cast<BattleSettingView>(above->getChildAt(above->numChildren() - 1));
  ASSERT_TRUE(settings) << "the settings panel by default";
  settings->removeFromParent(true);
  // A factory that returns nothing is allowed: the tap is logged and the overlay goes on.
  BattleStarlingView::settingViewFactory() = [] { return std::shared_ptr<fl::DisplayObject>(); };
  tap(o, "settingButton");
  EXPECT_TRUE(logged("BattleStarlingView: the settings button was tapped; no settings panel to show"));
  auto panel = std::make_shared<fl::Sprite>();
  BattleStarlingView::settingViewFactory() = [panel] { return panel; };
  tap(o, "settingButton");
  EXPECT_EQ(panel->parent(), VFlashRootNode::o()->aboveLayer().get());
  // The layer above is shared, so the panel is taken off by hand.
  panel->parent()->removeChild(panel);
  table->dispose();
}

TEST_F(OverlayTest, WithoutTheOverlaySpriteTheBackgroundStaysAndNothingIsWired) {
  // The library goes before the overlay is built, because the overlay looks for its sprite when it
  // is set up.
  StarlingSwfManager::o()->disposeStarlingSwf("battle_normal", true);
  auto o = overlay();
  EXPECT_FALSE(o->contentSprite());
  EXPECT_FALSE(o->button("escapeButton"));
  EXPECT_EQ(o->bgImageName(), "battleground_2_0.atf");
  EXPECT_TRUE(logged("BattleStarlingView: no spr_battle_normal in the art library battle_normal; the overlay has no buttons"));
}

TEST_F(OverlayTest, EntrustingIsAskedStartsOneControllerAndCancelAlwaysResetsTheButtons) {
  // Records the banner calls in order, so that repeated or missing ones show up.
  struct Table : BattleView {
    std::vector<bool> banners;
    void showEntrustTip(bool v) override { banners.push_back(v); }
  };
  auto table = std::make_shared<Table>();
  auto o = overlay();
  o->battleView(table);
  table->battleStarlingView(o);
  // Cancelling while none runs only resets the buttons and the banner.
  tap(o, "cancelEntrustButton");
  EXPECT_TRUE(o->entrustButton()->visible());
  EXPECT_FALSE(o->cancelEntrustButton()->visible());
  EXPECT_EQ(table->banners, (std::vector<bool>{false}));
  EXPECT_FALSE(table->entrustController());

  tap(o, "entrustButton");
  EXPECT_FALSE(table->isEntrusting()) << "asked first";
  confirmQuestion();
  ASSERT_TRUE(table->isEntrusting());
  // Holding the controller here lets its timer be read after the table has dropped it.
  auto first = table->entrustController();
  ASSERT_TRUE(first);
  EXPECT_FALSE(o->entrustButton()->visible());
  EXPECT_TRUE(o->cancelEntrustButton()->visible());
  tap(o, "entrustButton");
  confirmQuestion();
  EXPECT_EQ(table->entrustController(), first) << "confirmed twice: one controller";

  tap(o, "cancelEntrustButton");
  EXPECT_FALSE(table->isEntrusting());
  EXPECT_FALSE(table->entrustController());
  EXPECT_EQ(first->chooseTimer(), 0u) << "the controller stopped";
  // The second confirmation added no further true: the entries are the idle cancel, the one start
  // and the real cancel.
  EXPECT_EQ(table->banners, (std::vector<bool>{false, true, false}));
  table->_entrust();
  // The first controller is still held, so the new one cannot have taken over its address and the
  // comparison is sound.
  EXPECT_NE(table->entrustController(), first) << "a new controller each time";
  auto second = table->entrustController();
  table->dispose();
  EXPECT_FALSE(table->entrustController());
  // Disposing the table ends a running controller as well, with no cancel beforehand.
  EXPECT_EQ(second->chooseTimer(), 0u);
}
