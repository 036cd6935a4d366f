// The opponent-card pop-up, the round banner and the sprite registry over the sample art: bus order,
// closing by confirm or time-out (each once, whatever the speed), soldier texts, values in force, a
// dialog torn down with its scene, no scene at all; the banner's two moves and its ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "gpu/TextField.h"
#include "rt/Loop.h"
#include "views/RoundTipView.h"
#include "views/SBattleOppoCardDialogSprite.h"
#include "views/SSmallCardView.h"
#include "views/SpriteController.h"

namespace {

// Drives the opponent-card dialog, the round banner and the sprite registry on a layer of its own.
// SetUp points the battle seams at that layer and records bus messages by name; pop adds "confirm"
// to the same list, so one comparison shows the order of messages and callback. Time passes
// through advance and frame, which bring the dialog to its time-out and the banner to its end.
// TearDown puts the shared seams back before the layer goes.
class OppoCardDialogTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so this one has to stop by
    // itself.
    if (HasFatalFailure()) return;
    loadArt();
    loadContentTable("lang_cn");
    CEngine::enterDataModule("CSystemSetting");
    layer = std::make_shared<VUXLayer>();
    VUXRootNode::o()->addChild(layer);
    savedLayer = BattleSeams::o().endGateLayer;
    savedDialog = BattleSeams::o().oppoCardDialog;
    // The function captures this fixture, so it must not stay in the shared seams after the test.
    BattleSeams::o().endGateLayer = [this] { return layer; };
    for (const char* name : {"KBattlePopOppoCardLayer", "KBattleCloseOppoCardLayer"}) {
      eventListeners.emplace_back([this, name](gpu::Event&) { events.push_back(name); });
      // The stored function is the one registered, so the base fixture's list holds what was added
      // to the bus.
      CEventBus::sharedBus()->addEventListener(name, eventListeners.back());
    }
  }
  void TearDown() override {
    BattleSeams::o().endGateLayer = savedLayer;
    BattleSeams::o().oppoCardDialog = savedDialog;
    // The layer is null when SetUp stopped early.
    if (layer) layer->removeFromParent(true);
    FlowTest::TearDown();
  }
  static std::shared_ptr<Card> card(const char* json) {
    auto c = std::make_shared<Card>();
    rt::Value parsed = rt::JSON::parse(json);
    // Fields go in one at a time through set, the same keyed access for plain and "_actual"
    // values.
    for (const auto& [k, v] : parsed.entries()) c->set(k, v);
    return c;
  }
  std::shared_ptr<SBattleOppoCardDialogSprite> pop(const char* json = R"({"cardtype": 1001, "leadership": 5})") {
    return SBattleOppoCardDialogSprite::popWithData(card(json), [this] {
      ++confirmed;
      events.push_back("confirm");
    });
  }
  std::shared_ptr<VUXLayer> layer;
  std::function<std::shared_ptr<VUXLayer>()> savedLayer;
  std::function<std::shared_ptr<SBattleOppoCardDialog>()> savedDialog;
  int confirmed = 0;
};

TEST_F(OppoCardDialogTest, ConfirmClosesOnceInBusOrderAndTheTimeOutNoLongerFires) {
  auto dialog = pop();
  EXPECT_EQ(events, (std::vector<std::string>{"KBattleHideFlashLayer", "KBattlePopOppoCardLayer"}));
  EXPECT_EQ(dialog->parent(), layer.get());
  EXPECT_DOUBLE_EQ(dialog->getChildAt(0)->alpha(), 0.65);
  advance(1000);
  auto button = dialog->content()->getButton("confirmButton");
  ASSERT_TRUE(button);
  gpu::Event tap(gpu::Event::TRIGGERED, true);
  button->dispatchEvent(tap);
  EXPECT_EQ(events, (std::vector<std::string>{"KBattleHideFlashLayer", "KBattlePopOppoCardLayer",
                                              "KBattleShowFlashLayer", "KBattleCloseOppoCardLayer", "confirm"}));
  EXPECT_FALSE(dialog->parent());
  // Together with the first second this makes 4000 ms, past the 3000 ms time-out, so a timer left
  // running would confirm a second time.
  advance(3000);
  EXPECT_EQ(confirmed, 1);
}

TEST_F(OppoCardDialogTest, EachDialogTimesOutAfterThreeSecondsWhateverTheSpeed) {
  // If the time-out followed the speed, 2 would shorten it to 1500 ms and the check at 2990 ms
  // would fail.
  CSystemSettingManager::setBattleSpeed(2);
  auto first = pop();
  advance(1000);
  auto second = pop();
  // The first dialog opens at 0 and the second at 1000. At 2990 neither is due, at 3010 the first
  // has ended, and at 4010 the second.
  advance(1990);
  EXPECT_EQ(confirmed, 0);
  advance(20);
  EXPECT_EQ(confirmed, 1) << "the first alone";
  advance(1000);
  EXPECT_EQ(confirmed, 2);
}

TEST_F(OppoCardDialogTest, TheFaceShowsTheValuesInForceAndTheSoldierText) {
  // The actual leadership 7 replaces the printed 10 and turns the text red. Power has no actual
  // value, so its 3 stays white.
  auto dialog = pop(R"({"cardtype": 1001, "leadership": 10, "leadership_actual": 7, "power": 3})");
  auto face = dialog->smallCardView();
  EXPECT_EQ(face->leadershipText()->text(), "7");
  EXPECT_EQ(face->leadershipText()->color(), 0xFF0000u);
  EXPECT_EQ(face->powerText()->text(), "3");
  EXPECT_EQ(face->powerText()->color(), 0xFFFFFFu);
  EXPECT_FALSE(dialog->content()->getTextField("cardNameText")->text().empty());
  // With both flags set, abuse wins over inspire. With neither, the text still ends in the space
  // that would separate the word.
  struct Case {
    const char* choose;
    const char* text;
  } cases[] = {{R"({"soldierNum": 3, "abuse": true, "inspire": true})", "士兵数3 狂化"},
               {R"({"soldierNum": 3, "abuse": false, "inspire": true})", "士兵数3 圣光"},
               {R"({"soldierNum": 3})", "士兵数3 "}};
  for (const auto& c : cases)
    EXPECT_EQ(SBattleOppoCardDialogSprite::soldierNumText(rt::JSON::parse(c.choose)), c.text) << c.choose;
  dialog->showSoldierNum(rt::JSON::parse(cases[0].choose));
  ASSERT_TRUE(dialog->soldierText());
  EXPECT_EQ(dialog->soldierText()->text(), "士兵数3 狂化");
  EXPECT_EQ(dialog->soldierText()->color(), 0xFF0000u);
}

TEST_F(OppoCardDialogTest, ADisposedDialogCallsNothingAndWithoutASceneItClosesOnTheNextTurn) {
  auto dialog = pop();
  dialog->removeFromParent(true);
  advance(4000);
  EXPECT_EQ(confirmed, 0);

  BattleSeams::o().endGateLayer = [] { return std::shared_ptr<VUXLayer>(); };
  events.clear();
  // With no layer to show on, the callback still comes, but a turn later and not from inside
  // popWithData, so the caller has its result first.
  pop();
  EXPECT_EQ(confirmed, 0);
  frame();
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(events.back(), "confirm");
}

TEST_F(OppoCardDialogTest, TheModelsFactoryMakesTheDrawnPopUp) {
  installOppoCardDialogSeam();
  auto seam = std::dynamic_pointer_cast<OppoCardDialogSeam>(BattleSeams::o().oppoCardDialog());
  ASSERT_TRUE(seam);
  seam->popWithData(rt::Value(card(R"({"cardtype": 1001})")), [this] { ++confirmed; });
  // The soldier text belongs to the dialog, so it can only be set after popWithData has made one.
  seam->showSoldierNum(rt::JSON::parse(R"({"soldierNum": 2})"));
  ASSERT_TRUE(seam->dialog());
  EXPECT_EQ(seam->dialog()->soldierText()->text(), "士兵数2 ");
  advance(3100);
  EXPECT_EQ(confirmed, 1);
}

TEST_F(OppoCardDialogTest, TheBannerMovesTwiceAndCallsBackAfterItsRemoval) {
  CSystemSettingManager::setBattleSpeed(2);
  int done = 0;
  std::shared_ptr<RoundTipView> tip;
  bool removedFirst = false;
  // The callback asks the banner for its parent, so tip is declared beforehand and captured by
  // reference.
  tip = std::make_shared<RoundTipView>(3, [&] {
    ++done;
    removedFirst = !tip->parent();
  });
  const double start = rt::Loop::main().now();
  layer->addChild(tip);
  EXPECT_EQ(tip->numChildren(), 2) << "round 3 has its number";
  std::vector<double> xs;
  double endedAt = -1;
  // The loop stops at the frame that reports the end, so the last position stored is the final
  // one.
  for (int i = 0; i < 30 && !done; ++i) {
    frame();
    xs.push_back(tip->x());
    if (done) endedAt = rt::Loop::main().now() - start;
  }
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(removedFirst);
  EXPECT_GE(endedAt, 450 - 1e-6);
  // The moves take 450 ms at speed 2. The callback can come up to one frame later, 33.3 ms at 30
  // frames a second, plus 1 ms of tolerance.
  EXPECT_LT(endedAt, 450 + 1000.0 / 30 + 1);
  // Down to 227.2, then on from there: no frame below it, the turn close to it.
  double lowest = *std::min_element(xs.begin(), xs.end());
  EXPECT_GE(lowest, 227.2 - 1e-9);
  // Frames only sample the motion and may miss the turning point itself, so a lowest x a little
  // above 227.2 is accepted.
  EXPECT_LT(lowest, 230);
  EXPECT_DOUBLE_EQ(xs.back(), 427.2);
  auto four = std::make_shared<RoundTipView>(4, [&] { ++done; });
  layer->addChild(four);
  EXPECT_EQ(four->numChildren(), 1) << "no number picture for round 4";
  four->removeFromParent(true);
  // Forty frames are about 1333 ms, well past the banner's 450 ms, so a callback still pending
  // would have raised the count.
  frames(40);
  EXPECT_EQ(done, 1) << "a banner disposed on its way calls nothing";
}

TEST_F(OppoCardDialogTest, TheRegistryAnswersUndefinedForUnknownNames) {
  auto& registry = SpriteController::o();
  // The registry is shared, so names left by other tests are cleared before the check and its own
  // name after it.
  registry.clearSpriteMap();
  EXPECT_TRUE(registry.getSpriteByName("player1").isUndefined());
  registry.setSpriteMap("player1", rt::Value(layer));
  EXPECT_EQ(registry.getSpriteByName("player1").as<VUXLayer>(), layer);
  registry.clearSpriteMap();
  EXPECT_TRUE(registry.getSpriteByName("player1").isUndefined());
}

}  // namespace
