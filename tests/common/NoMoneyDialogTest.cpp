/*
 * Checks the prompts for missing energy, tickets, coins and diamonds, the box that sells energy,
 * and how open boxes block GPU input beneath them. A shop module and a shop view defined here
 * write to one journal, as do the boxes' callbacks, so a test can compare what happened and in
 * which order. The recharge prompt has two ways out: it switches a shop that is already open, or
 * enters the shop module. The last fixture adds a GPU engine and a button under the display list,
 * and counts how often that button triggers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonFixture.h"
#include "common/BuyEnergyBox.h"
#include "common/CommentBox.h"
#include "common/LoadingModules.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "gpu/Image.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "support/GpuEngine.h"
#include "ui/ShopServices.h"
#include "ui/VUXButton.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"

namespace {

// At file scope because the module, the view and the capture-free callbacks have no access to the
// fixture; it must be cleared around each test.
std::vector<std::string> journal;

// The shop module as the dialogs reach it: by name.
class CModuleShop : public CModuleBase {
  KESTROVE_CLASS(CModuleShop, CModuleBase, "test")
 public:
  // The dialogs find the module by this name, so it has to match the one they ask for.
  CModuleShop() : CModuleBase("CModuleShop") {}

 protected:
  void onEnter(const rt::Value& p) override { journal.push_back("enter " + rt::JSON::stringify(p)); }
};

// An open shop's main view.
class ShopView : public fl::Sprite, public ShopRechargePage {
 public:
  void showRecharge() override { journal.push_back("showRecharge"); }
};

class NoMoneyDialogTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    journal.clear();
    load({"msgbox.swf", "loading.swf"});
    // The table goes in under its key before init() runs. Each row pairs a text key with the text
    // that the box tests expect.
    CEngine::assetManager()->addObject("lang_cn", rt::JSON::parse(R"([
      {"langid": "NO_ENERGY_TIP", "lang_cn": "体力不足"},
      {"langid": "NO_TICKET_TIP", "lang_cn": "门票不足"},
      {"langid": "NO_DIAMOND_TIP", "lang_cn": "钻石不足，是否充值？"},
      {"langid": "NO_COIN_TIP", "lang_cn": "金币不足"}])"));
    CToolLanguage::o()->init();
    CEngine::sharedEngine()->moduleManager()->register_<CModuleShop>();
  }
  void TearDown() override {
    journal.clear();
    CommonTest::TearDown();
  }
  std::string boxText() const {
    // With no box open the text is empty, the same as for a box without text, so tests check a
    // non-empty text.
    auto box = topBox();
    auto* clip = box ? dynamic_cast<fl::DisplayObjectContainer*>(box.get()) : nullptr;
    return clip ? findText(*clip) : "";
  }
  // Searches depth first in child order and returns the first non-empty text; empty fields are
  // passed over.
  static std::string findText(const fl::DisplayObjectContainer& c) {
    for (const auto& k : c.children()) {
      if (auto* t = dynamic_cast<fl::TextField*>(k.get()); t && !t->text().empty()) return t->text();
      if (auto* cc = dynamic_cast<fl::DisplayObjectContainer*>(k.get()))
        if (auto s = findText(*cc); !s.empty()) return s;
    }
    return "";
  }
};

}  // namespace

TEST_F(NoMoneyDialogTest, TheEnergyPromptHandsTheKeyToTheEnergyPurchase) {
  NoMoneyDialog::popNoEnergyDialog();
  ASSERT_NE(CEnergyManager::recorder(), nullptr);
  EXPECT_EQ(CEnergyManager::recorder()->calls, std::vector<std::string>{"popBuyEnergy NO_ENERGY_TIP"});
  // The energy prompt opens no dialog of its own; it passes the text's key on, not the translated
  // text.
  EXPECT_EQ(above(), 0);
}

TEST_F(NoMoneyDialogTest, TicketAndCoinPromptsAreMessagesThatCloseOnATap) {
  struct Case {
    void (*pop)();
    const char* text;
  } cases[] = {{&NoMoneyDialog::popNoTicketDialog, "门票不足"},
               {&NoMoneyDialog::popNoCoinDialog, "金币不足"}};
  for (const auto& c : cases) {
    c.pop();
    ASSERT_EQ(above(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<MessageBox>(topBox()), nullptr);
    EXPECT_EQ(boxText(), c.text);
    // A tap outside the panel is enough for these messages, unlike the energy and comment boxes,
    // which close only by their buttons.
    click(kOutside[0], kOutside[1]);
    EXPECT_EQ(above(), 0);
  }
  EXPECT_TRUE(journal.empty());
}

TEST_F(NoMoneyDialogTest, RechargeEntersTheShopFromAnyOtherScreen) {
  // An open shop is recognised only as the first child of the normal layer. In the last case a
  // plain sprite comes first, so the shop view behind it is overlooked and the module is entered.
  struct Case {
    const char* screen;
    std::function<void()> show;
  } cases[] = {
      {"the base scene", [] {}},
      {"an empty normal layer", [] { VUXDirector::o()->pushScene(std::make_shared<VFlashLayerScene>()); }},
      {"another view first",
       [] {
         auto s = std::make_shared<VFlashLayerScene>();
         s->normalLayer()->addChild(std::make_shared<fl::Sprite>());
         s->normalLayer()->addChild(std::make_shared<ShopView>());  // not the first child
         VUXDirector::o()->pushScene(s);
       }},
  };
  for (const auto& c : cases) {
    journal.clear();
    c.show();
    NoMoneyDialog::popNoDiamondDialog();
    EXPECT_EQ(boxText(), "钻石不足，是否充值？") << c.screen;
    click(kConfirm[0], kConfirm[1]);
    EXPECT_EQ(journal, std::vector<std::string>{R"(enter {"showRecharge":true})"}) << c.screen;
    EXPECT_EQ(above(), 0);
  }
}

TEST_F(NoMoneyDialogTest, RechargeSwitchesAnOpenShopAndCancelOnlyCloses) {
  auto s = std::make_shared<VFlashLayerScene>();
  s->normalLayer()->addChild(std::make_shared<ShopView>());
  VUXDirector::o()->pushScene(s);
  NoMoneyDialog::popNoDiamondDialog();
  click(kConfirm[0], kConfirm[1]);
  // With the shop view as first child the journal holds no "enter" line: the open page is switched
  // in place.
  EXPECT_EQ(journal, std::vector<std::string>{"showRecharge"});
  journal.clear();
  NoMoneyDialog::popNoDiamondDialog();
  click(kCancel[0], kCancel[1]);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(above(), 0);
}

TEST_F(NoMoneyDialogTest, TheBuyEnergyBoxAppearsInPlaceOverADimmedStageAndIgnoresOtherTaps) {
  auto box = BuyEnergyBox::popWithData([] { journal.push_back("onConfirm"); });
  EXPECT_EQ(box->style(), VUXDialogBase::STYLE_VERTICAL_NOEASTOUT);
  ASSERT_EQ(above(), 1);
  auto backdrop = box->getChildAt(0);
  EXPECT_DOUBLE_EQ(backdrop->alpha(), 0.3);
  EXPECT_EQ(backdrop->width(), 960);
  EXPECT_EQ(backdrop->height(), 640);
  ASSERT_NE(box->msgboxMC(), nullptr);
  // Read before any clock step, so the panel stands in its final place from the start and does not
  // slide in.
  EXPECT_EQ(box->msgboxMC()->y(), 0);
  advance(500);
  click(kOutside[0], kOutside[1]);
  click(kPanel[0], kPanel[1]);
  advance(1000);
  EXPECT_EQ(above(), 1);
  EXPECT_TRUE(journal.empty());
  click(kCancel[0], kCancel[1]);  // closes, so the test leaves nothing behind
}

TEST_F(NoMoneyDialogTest, CancelCallsOnConfirmOnceThenTheNextDialogOpens) {
  BuyEnergyBox::popWithData([] { journal.push_back("onConfirm"); });
  auto next = CommentBox::popWithData();
  advance(500);
  // The last child being also the first means that the layer holds one box: the second is still
  // queued.
  EXPECT_EQ(topBox(), VFlashRootNode::o()->aboveLayer()->getChildAt(0));
  click(kCancel[0], kCancel[1]);
  EXPECT_EQ(journal, std::vector<std::string>{"onConfirm"});
  EXPECT_TRUE(CEnergyManager::recorder()->calls.empty());
  // The next box opens during the click that closes the first, without a clock step.
  ASSERT_EQ(above(), 1);
  EXPECT_EQ(topBox(), next);
  // Lets the comment box's entry end before it is clicked.
  advance(900);
  click(kCancel[0], kCancel[1]);
  // Still a single entry: the second box was given no callback, and closing it must not run the
  // first one's again.
  EXPECT_EQ(journal, std::vector<std::string>{"onConfirm"});
}

TEST_F(NoMoneyDialogTest, BuyAsksTheEnergyPurchaseAndCloses) {
  // The returned shared pointer is dropped at the end of this statement, so only the dialog system
  // keeps the box alive until it closes.
  std::weak_ptr<BuyEnergyBox> weak = BuyEnergyBox::popWithData([] { journal.push_back("onConfirm"); });
  advance(500);
  click(kConfirm[0], kConfirm[1]);
  EXPECT_EQ(CEnergyManager::recorder()->calls, std::vector<std::string>{"_request_recharge_energy"});
  EXPECT_EQ(journal, std::vector<std::string>{"onConfirm"});
  EXPECT_EQ(above(), 0);
  EXPECT_TRUE(weak.expired());  // nothing holds the closed box
}

// ---- GPU input under the display list's boxes and overlays

class GpuInputUnderBoxesTest : public NoMoneyDialogTest {
 protected:
  void SetUp() override {
    NoMoneyDialogTest::SetUp();
    starling = makeGpuEngine();
    frame();
    auto scene = std::make_shared<VUXLayerScene>();
    VUXDirector::o()->pushScene(scene);
    button = std::make_shared<VUXButton>();
    // Placed at (20, 20) below, the button spans 20 to 220 across and 20 to 120 down, which takes
    // in the tap at (50, 50).
    button->setDefaultSkin(std::make_shared<gpu::Quad>(200, 100));
    scene->normalLayer()->addChildTo(button, 20, 20);  // under kOutside, clear of every panel
    button->addEventListener(gpu::Event::TRIGGERED, [this](gpu::Event&) { ++triggered; });
    frame();
  }
  void TearDown() override {
    // The button is released before the engine it was drawn with, and both before the base fixture
    // is taken down.
    button.reset();
    starling.reset();
    NoMoneyDialogTest::TearDown();
  }
  // One frame at 30 per second takes 33.3 ms; the extra 0.5 ms makes sure the frame falls due, yet
  // stays far from a second one.
  void frame() { advance(1000.0 / 30 + 0.5); }
  void tap() {
    click(kOutside[0], kOutside[1]);
    frame();
  }

  std::shared_ptr<gpu::Starling> starling;
  std::shared_ptr<VUXButton> button;
  int triggered = 0;
};

TEST_F(GpuInputUnderBoxesTest, APressOnAnEmptySpotTriggersTheGpuButton) {
  tap();
  EXPECT_EQ(triggered, 1);
}

TEST_F(GpuInputUnderBoxesTest, UnderAQuestionBoxOrTheNetworkOverlayNothingDoes) {
  auto box = QuestionBox::popWithData("?");
  tap();
  EXPECT_EQ(triggered, 0);
  // The tap made under the box is dropped, not saved up: after closing, one new tap brings the
  // count from 0 to just 1. The network overlay repeats this, holding at 1 and then reaching 2.
  box->close();
  tap();
  EXPECT_EQ(triggered, 1);

  auto loading = std::make_shared<CModuleNetworkLoading>();
  loading->enter();
  tap();
  EXPECT_EQ(triggered, 1);
  loading->exit();
  tap();
  EXPECT_EQ(triggered, 2);
}
