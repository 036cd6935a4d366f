// The application's start-up and lifecycle in-process, on the manual loop: the order of the steps, the
// viewport on start-up and on resize, the back key and its question, deactivate and activate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "artlib/ComponentConfig.h"
#include "artlib/Gauge.h"
#include "artlib/Swf.h"
#include "artlib/VUXTriangleFan.h"
#include "assets/AssetGroupManager.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "bridges/CModuleLocalNotification.h"
#include "common/QuestionBox.h"
#include "ext/LocalNotificationExtension.h"
#include "fl/Loader.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Kestrove.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolDataStore.h"
#include "rt/NativeApplication.h"
#include "rt/Sound.h"
#include "support/BridgesFixture.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXNode.h"

namespace {

// The fixture keeps launch() and frame() apart because start-up finishes in two stages: launch()
// returns with the splash up and no GPU root, and the next frame creates the root and runs the
// remaining steps. A test can therefore act in the gap between them. Results are read from the
// log, the analytics lines and the shared singletons, which is why the loaded libraries are
// forgotten both before and after each test.
class StartUpTest : public BridgesTest {
 protected:
  // The hook reads the platform member when it runs, so a derived fixture must have chosen its
  // platform by then.
  void beforeEngine() override { rt::Settings::o().set("platform", platform); }
  void SetUp() override {
    BridgesTest::SetUp();
    forget();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
  }
  void TearDown() override {
    forget();
    BridgesTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }
  // The application on a screen of that size (the stage is the screen, as the presenters make it).
  std::shared_ptr<Kestrove> launch(int width = 960, int height = 640) {
    fl::Stage::main()->setFullScreenSize(width, height);
    fl::Stage::main()->setSize(width, height);
    return Kestrove::launch();
  }
  // One thirtieth of a second plus half a millisecond, about 33.8 ms, so a step due after 33.3 ms
  // is past its time and not lost to rounding.
  void frame() { advance(1000.0 / 30 + 0.5); }
  static CEngine& engine() { return *CEngine::sharedEngine(); }
  static rt::NativeApplication& application() { return rt::NativeApplication::nativeApplication(); }
  static int topChildren() { return VFlashRootNode::o()->topLayer()->numChildren(); }
  // Looks only at the last child, the one drawn on top. The result is null both for an empty layer
  // and when the topmost child is some other kind of object.
  static std::shared_ptr<QuestionBox> question() {
    auto top = VFlashRootNode::o()->topLayer();
    return top->numChildren()
               ? std::dynamic_pointer_cast<QuestionBox>(top->getChildAt(top->numChildren() - 1))
               : nullptr;
  }
  // Sends the event straight to the button with no hit test, so the button's place on the stage
  // plays no part.
  static void click(const std::shared_ptr<fl::DisplayObject>& button) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    button->dispatchEvent(e);
  }
  // Where each message first appears in the log (-1: not there).
  long at(const std::string& message) const {
    auto m = messages();
    auto it = std::find(m.begin(), m.end(), message);
    return it == m.end() ? -1 : long(it - m.begin());
  }
  long atPrefix(const std::string& prefix) const {
    auto m = messages();
    for (size_t i = 0; i < m.size(); ++i)
      if (m[i].rfind(prefix, 0) == 0) return long(i);
    return -1;
  }
  // The initializer runs before the body of a derived constructor, so AndroidStartUpTest can
  // overwrite it there.
  std::string platform = "iOS";
  // Counts analytics lines, not occurrences: a line that holds the text twice still adds one.
  int count(const std::string& text) const {
    int n = 0;
    for (const auto& l : analytics()) n += l.find(text) != std::string::npos;
    return n;
  }
};

class AndroidStartUpTest : public StartUpTest {
 protected:
  // Set in the constructor and not in SetUp(), because beforeEngine() needs the value while the
  // base set-up is under way.
  AndroidStartUpTest() { platform = "Android"; }
};

TEST_F(AndroidStartUpTest, StepsRunInTheirOrderAndTheRunReachesTheLogoState) {
  launch();
  // Before the GPU engine's first frame: the splash is up, the handlers listen, there is no GPU root.
  EXPECT_TRUE(engine().moduleManager()->getModule("CModuleVUXPic")->isEnter());
  EXPECT_FALSE(engine().starlingRoot());
  EXPECT_TRUE(application().hasEventListener(rt::KeyboardEvent::KEY_DOWN));
  EXPECT_FALSE((engine().stateManager()->currentStateName() == "CStateLogo"));
  frame();
  // Each entry must equal a whole log message, so a changed module or state count in the engine
  // line fails here. Other messages may stand between the entries, since only their relative order
  // is checked. On Android the entry for CModuleIAP is the failure message saying the module does
  // not exist, and the run must carry on past it.
  std::vector<std::string> order = {
      "Kestrove: uncaught-error reporter attached",
      "Kestrove: analytics started, audio ambient, stage aligned L, auto-orienting, showAll",
      "Kestrove: engine made: 7 states, 20 data modules, 91 modules",
      "start: root sprite stored",
      "start: multitouch off, lost-context handling on",
      "start: viewport 0,0 960x640 in screen 960x640",
      "start: asset manager handed to the asset groups",
      "start: GPU engine made, stage 960x640",
      "start: scale factor 1",
      "start: display-list root on the root sprite",
      "start: GPU engine started",
      "进入模块 CModuleVUXPic",
      "start: splash entered, activate, deactivate and back key handled",
      "Kestrove: first-launch event checked; waiting for the GPU root",
      "rootCreated: GPU root stored and bound to the art-library runtime",
      "before start: embedded font, stage hub, no multitouch input, screen kept awake",
      "进入模块失败，该模块不存在:CModuleIAP",
      "进入模块 CModuleUmengPay",
      "进入模块 CDataDeviceInfo",
      "进入模块 CDataPublicConfig",
      "进入模块 CDataLoginLevel",
      "进入模块 CModuleLocalNotification",
      "进入模块 CModulePushNotification",
      "进入模块 CModuleMemWarn",
      "before start: resident modules entered",
      "start: art-library components comp_gauge, comp_trifan",
      "start: first state CStateLogo",
      "进入模块 CStateLogo",
      "进入模块 CModuleLogo",
  };
  // A missing step gives -1, which is never greater than last, so it fails even as the first
  // entry. Taking the maximum keeps one missing step from upsetting the rest: with positions 4,
  // -1, 6 only the second fails, last stays 4 and 6 passes.
  long last = -1;
  for (const auto& step : order) {
    long i = at(step);
    EXPECT_GT(i, last) << step;
    last = std::max(last, i);
  }
  // The logo module has moved the run on to the update state.
  EXPECT_TRUE(engine().moduleManager()->getModule("CModuleLoadingAndUpdate")->isEnter());
  EXPECT_EQ(engine().starlingRoot(), VUXRootNode::o());
  EXPECT_EQ(std::static_pointer_cast<gpu::DisplayObjectContainer>(VUXRootNode::o()), Swf::starlingRoot());
  // These two are ASSERTs because what the lookup returns is called just below.
  ASSERT_TRUE(ComponentConfig::getComponentClass("comp_gauge"));
  ASSERT_TRUE(ComponentConfig::getComponentClass("comp_trifan"));
  // A longer name that starts with a registered one must resolve too: comp_gauge_hp yields a
  // Gauge, and comp_trifan_piece a VUXTriangleFan.
  EXPECT_TRUE(std::dynamic_pointer_cast<Gauge>(ComponentConfig::getComponentClass("comp_gauge_hp")()));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<VUXTriangleFan>(ComponentConfig::getComponentClass("comp_trifan_piece")()));
  EXPECT_TRUE(fl::Font::find("fzltdhk"));
  EXPECT_EQ(application().systemIdleMode(), rt::SystemIdleMode::KEEP_AWAKE);
  EXPECT_EQ(rt::audioPlaybackMode(), "ambient");
  EXPECT_EQ(fl::Stage::main()->align, "L");
  EXPECT_TRUE(fl::Stage::main()->autoOrients);
  EXPECT_EQ(VFlashRootNode::o()->parent(), engine().rootFlashSprite().get());
  EXPECT_EQ(engine().starling()->stage()->stageWidth(), 960);
  EXPECT_TRUE(engine().starlingAssetManager());
  // Asset groups load into the engine's asset manager.
  EXPECT_EQ(AssetGroupManager::o()->defaultStarlingAsset(), engine().starlingAssetManager());
  EXPECT_EQ(count("initUmengame"), 1);
}

TEST_F(StartUpTest, OnIosTheLostContextIsNotHandledAndThePurchaseModuleIsEntered) {
  launch();
  frame();
  EXPECT_TRUE(logged("start: multitouch off, lost-context handling off"));
  EXPECT_TRUE(engine().moduleManager()->getModule("CModuleIAP")->isEnter());
}

TEST_F(StartUpTest, ScaleFactorIsNotANumberBeforeStart) {
  // NaN is unequal even to itself, so an equality check could not be used here.
  EXPECT_TRUE(std::isnan(engine().scaleFactor()));
  launch();
  EXPECT_EQ(engine().scaleFactor(), 1);
}

TEST_F(StartUpTest, StartUpFitsWithWholePixelScalesAndAResizeWithout) {
  // The content is 960x640, centred on the screen. For 2048x1536 the largest fit is min(2048/960,
  // 1536/640) = 2.133. Start-up takes 2, giving 1920x1280 with margins of 64 and 128; the resize
  // takes the full 2.133, giving 2048x1365.33 and y = (1536 - 1365.33) / 2 = 85.33. For 800x600
  // the fit is 0.833, which start-up lowers to 0.5.
  struct Case {
    int w, h;
    fl::Rectangle start;
    double startScale;
    fl::Rectangle resized;
  } cases[] = {
      {2048, 1536, {64, 128, 1920, 1280}, 2, {0, 85.333333, 2048, 1365.333333}},
      {960, 640, {0, 0, 960, 640}, 1, {0, 0, 960, 640}},
      {1136, 640, {88, 0, 960, 640}, 1, {88, 0, 960, 640}},
      {800, 600, {160, 140, 480, 320}, 0.5, {0, 33.333333, 800, 533.333333}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Every case needs a fresh engine. The framework has already called SetUp() once and will call
    // TearDown() after the last case, so tearing down first keeps the calls paired.
    TearDown();
    SetUp();
    launch(c.w, c.h);
    frame();
    // The fractions in the table are cut to six decimals, hence the tolerance.
    auto near = [](const fl::Rectangle& a, const fl::Rectangle& b) {
      EXPECT_NEAR(a.x, b.x, 1e-4);
      EXPECT_NEAR(a.y, b.y, 1e-4);
      EXPECT_NEAR(a.width, b.width, 1e-4);
      EXPECT_NEAR(a.height, b.height, 1e-4);
    };
    near(engine().starling()->viewPort(), c.start);
    EXPECT_DOUBLE_EQ(engine().scaleFactor(), c.startScale);
    EXPECT_DOUBLE_EQ(VFlashRootNode::o()->scaleX(), c.startScale);
    EXPECT_DOUBLE_EQ(VFlashRootNode::o()->x(), c.start.x);
    // The same screen reported again: now fitted without the whole-pixel rule.
    fl::Stage::main()->setSize(c.w, c.h);
    near(engine().starling()->viewPort(), c.resized);
    // The widths in the table are exact whole numbers, so this tolerance can be far tighter than
    // the one for y below.
    EXPECT_NEAR(engine().scaleFactor(), c.resized.width / 960, 1e-9);
    EXPECT_NEAR(VFlashRootNode::o()->y(), c.resized.y, 1e-4);
  }
}

TEST_F(StartUpTest, TheBackKeyAsksOnceAtATimeCancelReArmsAndConfirmExits) {
  launch();
  frame();
  // The default action is prevented; the question comes once the art file is loaded.
  EXPECT_FALSE(application().keyDown(rt::Keyboard::BACK));
  // The flag is up as soon as the key is pressed, before the box exists, and stays up until the
  // question is cancelled.
  EXPECT_TRUE(engine().queryExit());
  advance(10);
  auto box = question();
  ASSERT_TRUE(box);
  EXPECT_EQ(topChildren(), 1);
  EXPECT_EQ(std::static_pointer_cast<fl::TextField>(box->content()->getChildByName("msg"))->text(),
            "确定退出？");
  // The question belongs to the top layer; the layer used for message boxes stays empty.
  EXPECT_EQ(VFlashRootNode::o()->aboveLayer()->numChildren(), 0);
  // Again while it is up: prevented, nothing more.
  EXPECT_FALSE(application().keyDown(rt::Keyboard::BACK));
  // Gives a wrongly started second load time to put up its box; without this wait the count below
  // would prove little.
  advance(10);
  EXPECT_EQ(topChildren(), 1);
  // Cancel: the box goes, the key asks again.
  click(box->cancelBtn());
  EXPECT_EQ(topChildren(), 0);
  EXPECT_FALSE(engine().queryExit());
  EXPECT_FALSE(application().exitCode());
  application().keyDown(rt::Keyboard::BACK);
  advance(10);
  ASSERT_TRUE(question());
  // Confirm: sound module left, store flushed, exit 0.
  CEngine::enterModule("CModuleSound");
  // Nothing here flushes the store, so the value can reach the file only through the confirm
  // handler.
  CToolDataStore::o()->saveData(rt::Value("kept"), "StartUpTestKey");
  click(question()->confirmBtn());
  EXPECT_FALSE(engine().moduleManager()->getModule("CModuleSound")->isEnter());
  EXPECT_EQ(application().exitCode(), 0);
  CToolDataStore::resetInstance();  // forgets what was pending: the value must come from the file
  EXPECT_EQ(CToolDataStore::o()->loadData("StartUpTestKey").toString(), "kept");
}

TEST_F(StartUpTest, AKeyOtherThanBackChangesNothing) {
  launch();
  frame();
  // The last entry is the code right after BACK, which would catch a range test used in place of
  // an exact match. The casts give the entries one type, which a braced list in a range-for needs.
  for (uint32_t key : {uint32_t(rt::Keyboard::ESCAPE), 65u, rt::Keyboard::BACK + 1}) {
    EXPECT_TRUE(application().keyDown(key)) << key;
    advance(10);
    EXPECT_EQ(topChildren(), 0) << key;
    EXPECT_FALSE(engine().queryExit()) << key;
  }
}

TEST_F(StartUpTest, WhenTheMessageBoxArtCannotBeLoadedTheBackKeyStaysAlive) {
  LibraryBundle empty;  // a bundle without msgbox.swf
  launch();
  frame();
  EXPECT_FALSE(application().keyDown(rt::Keyboard::BACK));
  advance(10);
  EXPECT_EQ(topChildren(), 0);
  // A failed load must lower the flag again; left up, it would make later presses do nothing.
  EXPECT_FALSE(engine().queryExit());
  EXPECT_TRUE(logged("back key: msgbox.swf could not be loaded; the exit question is not shown"));
  // The next press tries again, now with the art there.
  rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
  forget();
  application().keyDown(rt::Keyboard::BACK);
  advance(10);
  EXPECT_TRUE(question());
}

TEST_F(AndroidStartUpTest, DeactivateBeforeTheGpuRootStillFlushesAndAnnounces) {
  launch();
  ASSERT_FALSE(engine().starlingRoot());
  int announced = 0;
  // Kept in a variable because the same listener is removed at the end. It captures a local
  // counter by reference and the bus is shared, so it must not outlive this test.
  gpu::EventListener onDeactivate = [&](gpu::Event&) { ++announced; };
  CEventBus::sharedBus()->addEventListener(CEventConsts::KDeactivate, onDeactivate);
  CToolDataStore::o()->saveData(rt::Value(7), "StartUpTestEarly");
  application().deactivate();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(count("onPause"), 1);
  // Drops the values held in memory, so the 7 read next must have been written by deactivate().
  CToolDataStore::resetInstance();
  EXPECT_EQ(CToolDataStore::o()->loadData("StartUpTestEarly").toNumber(), 7);
  // The GPU root still comes, and the run goes on through the logo state to the update state.
  frame();
  EXPECT_TRUE(engine().starlingRoot());
  EXPECT_TRUE(engine().stateManager()->getState("CStateAutoUpdate")->isEnter());
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KDeactivate, onDeactivate);
}

TEST_F(StartUpTest, TheFirstLaunchEventIsSentOnceOverTwoRuns) {
  launch();
  frame();
  EXPECT_EQ(count("EVENT_BEGIN_OPEN"), 1);
  forget();
  restart();
  forget();
  // Set again because SetUp() does not run a second time for the second launch.
  rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
  launch();
  frame();
  EXPECT_EQ(count("EVENT_BEGIN_OPEN"), 1);
  // Two of these show that the analytics lines span both runs, so the single EVENT_BEGIN_OPEN
  // above means the second run sent none.
  EXPECT_EQ(count("initUmengame"), 2);
}

TEST_F(StartUpTest, DeactivateAndActivateScheduleTheRemindersThenCancelThem) {
  launch();
  frame();
  // The login state subscribes the notification module; the logo state does not get that far.
  std::dynamic_pointer_cast<CModuleLocalNotification>(
      engine().moduleManager()->getModule("CModuleLocalNotification"))
      ->addEventListener();
  // A static member, so its value could carry over from elsewhere; it is set explicitly before the
  // application is deactivated.
  CModuleLocalNotification::SWITCH_ACITIVITY = false;
  application().deactivate();
  EXPECT_FALSE(ext::pendingLocalNotifications().empty());
  EXPECT_FALSE(engine().starling()->isStarted());
  // Raised by hand so that finding it false afterwards proves activate() lowered it.
  CModuleLocalNotification::SWITCH_ACITIVITY = true;
  application().activate();
  EXPECT_FALSE(CModuleLocalNotification::SWITCH_ACITIVITY);
  EXPECT_TRUE(ext::pendingLocalNotifications().empty());
  EXPECT_TRUE(logged("activate: sound resumed, GPU engine restarted, KActivate sent"));
}

}  // namespace
