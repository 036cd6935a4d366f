/*
 * Checks the display-list views: nodes, layers, scenes and the root that holds them all. A node
 * does its set-up when it first arrives on a stage, copying its parameters and running its
 * initialise hook, and disposal passes down its subtree. Layers use that arrival to give sounds to
 * the buttons beneath them, and modal layers stop presses from going further. Most tests build
 * their own stage and root, so only the device-size test has to swap the shared root and put it
 * back. Log lines and played sounds are collected by the fixture, which makes warnings and sounds
 * plain values to compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "support/RecordedSounds.h"
#include "support/ManualLoop.h"
#include "ui/VFlashEventDispatcher.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"

namespace {

// A view that counts its hooks.
class CountingNode : public VFlashNode {
 public:
  using VFlashNode::VFlashNode;
  int inits = 0, disposes = 0, setParamsCalls = 0;
  // Counts the call, then lets the base do the copying, so the values still reach the node.
  void setParams(const rt::Value& p) override {
    ++setParamsCalls;
    VFlashNode::setParams(p);
  }

 protected:
  void onInitialize() override { ++inits; }
  void onDispose() override { ++disposes; }
};

// A layer that records which objects it gave a sound.
class RecordingLayer : public VFlashLayer {
 public:
  using VFlashLayer::VFlashLayer;
  std::vector<std::string> dealt;

 protected:
  // Records the name and then calls the base, so the button also gets its real sound and can be
  // heard in the sink.
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& o) override {
    dealt.push_back(o->name());
    VFlashLayer::addButtonSound(o);
  }
};

// The empty click listener is what matters: a layer gives a sound only to objects that listen for
// clicks. The 50 x 30 shape gives mouse tests something to hit.
std::shared_ptr<fl::Sprite> button(const std::string& name) {
  auto b = std::make_shared<fl::Sprite>();
  b->setName(name);
  b->graphics().beginFill(0x808080);
  b->graphics().drawRect(0, 0, 50, 30);
  b->addEventListener(fl::MouseEvent::CLICK, [](rt::Event&) {});
  return b;
}

// The button sounds.
struct ButtonSounds : RecordedSounds {
  ButtonSounds() : RecordedSounds({"s_click", "s_close", "s_open"}) {}
};

}  // namespace

class FlashTreeTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    // The sink refers to this fixture, so TearDown clears it before the fixture goes away.
    CToolLog::setSink([this](const std::string& line) { log.push_back(line); });
    sounds = std::make_shared<ButtonSounds>();
    rt::setAudioSink(sounds);
  }
  void TearDown() override {
    CToolLog::setSink(nullptr);
    ManualLoopTest::TearDown();
  }
  // Looks for the text anywhere in a line, so a prefix on the line does not matter.
  bool logged(const std::string& text) const {
    for (const auto& l : log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> soundsPlayed() const { return sounds->played; }
  // A separate stage in the design size of 960 x 640, so nothing added here lands on the main one.
  std::shared_ptr<fl::Stage> stage = std::make_shared<fl::Stage>(960, 640);
  std::vector<std::string> log;
  std::shared_ptr<ButtonSounds> sounds;
};

TEST_F(FlashTreeTest, ParametersAreCopiedOnTheFirstArrival) {
  // The values are texts and numbers on purpose: "false" must arrive as false and "0.5" as 0.5,
  // while the unknown name only logs a warning and does not stop the fields after it.
  auto node = std::make_shared<CountingNode>(
      "view", rt::Value::object({{"visible", "false"}, {"noSuchField", 3}, {"x", 40}, {"alpha", "0.5"}}));
  EXPECT_TRUE(node->visible());  // nothing before the stage
  stage->addChild(node);
  EXPECT_FALSE(node->visible());
  EXPECT_DOUBLE_EQ(node->x(), 40);
  EXPECT_DOUBLE_EQ(node->alpha(), 0.5);
  EXPECT_EQ(node->inits, 1);
  // CountingNode declares no class entry of its own, so the message names VFlashNode.
  EXPECT_TRUE(logged("[DEBUG] Warning: The parameter noSuchField does not exist on [object VFlashNode]"));
  EXPECT_EQ(node->name(), "view");

  stage->removeChild(node);
  stage->addChild(node);
  EXPECT_EQ(node->inits, 1);
  // Coming back to the stage is not a first arrival: the parameters are not copied again, so
  // changes made since would survive.
  EXPECT_EQ(node->setParamsCalls, 1);

  auto plain = std::make_shared<CountingNode>();
  stage->addChild(plain);
  // A node built without parameters skips setParams altogether but is still initialised.
  EXPECT_EQ(plain->setParamsCalls, 0);
  EXPECT_EQ(plain->inits, 1);
}

TEST_F(FlashTreeTest, DisposalWalksTheSubtreeAndNeverDetaches) {
  auto top = std::make_shared<CountingNode>("top");
  auto holder = std::make_shared<fl::Sprite>();
  auto inner = std::make_shared<CountingNode>("inner");
  holder->addChild(inner);
  top->addChild(holder);
  stage->addChild(top);
  top->dispose();
  EXPECT_EQ(top->disposes, 1);
  // The walk goes through the plain sprite in between, which has no dispose hook of its own to
  // pass the call on.
  EXPECT_EQ(inner->disposes, 1);
  EXPECT_EQ(inner->parent(), holder.get());
  EXPECT_EQ(top->parent(), stage.get());

  top->removeFromParent(true);
  EXPECT_EQ(top->parent(), nullptr);
  EXPECT_EQ(top->disposes, 2);
  top->removeFromParent(true);  // no parent: still disposes
  EXPECT_EQ(top->disposes, 3);
  // Nothing guards against repeats: one dispose() and two removals run the hooks three times, so
  // an onDispose must bear being called again.
  EXPECT_EQ(inner->disposes, 3);
}

TEST_F(FlashTreeTest, NullAndForeignChildrenAreIgnored) {
  auto node = std::make_shared<VFlashNode>();
  EXPECT_EQ(node->addChild(nullptr), nullptr);
  EXPECT_EQ(node->addChildAt(nullptr, 3), nullptr);
  auto stranger = std::make_shared<fl::Sprite>();
  // Removing something that is not a child hands it back unchanged instead of throwing.
  EXPECT_EQ(node->removeChild(stranger), stranger);
  EXPECT_EQ(node->removeChild(nullptr), nullptr);
  node->addChild(stranger);
  EXPECT_EQ(node->removeChild(stranger), stranger);
  EXPECT_EQ(node->numChildren(), 0);
}

TEST_F(FlashTreeTest, OnceListenersFireOnce) {
  auto node = std::make_shared<VFlashNode>();
  auto child = std::make_shared<fl::Sprite>();
  node->addChild(child);
  int bubble = 0, capture = 0;
  // The same type is listened for in both phases, and the two must be tracked apart: when the
  // capture listener removes itself, it must not take the bubble one with it.
  node->addOnceListener("ping", [&](rt::Event&) { ++bubble; });
  node->addOnceListener(
      "ping", [&](rt::Event&) { ++capture; }, true);
  for (int i = 0; i < 2; ++i) {
    // The event must bubble, because the listeners sit on the parent of the object it is
    // dispatched from.
    rt::Event e("ping", true);
    child->dispatchEvent(e);
  }
  EXPECT_EQ(bubble, 1);
  EXPECT_EQ(capture, 1);
  EXPECT_FALSE(node->hasEventListener("ping"));

  auto dispatcher = std::make_shared<VFlashEventDispatcher>();
  int calls = 0;
  dispatcher->addOnceListener("done", [&](rt::Event&) { ++calls; });
  rt::Event a("done"), b("done");
  dispatcher->dispatchEvent(a);
  dispatcher->dispatchEvent(b);
  EXPECT_EQ(calls, 1);
}

TEST_F(FlashTreeTest, LayersGiveTheirButtonsSounds) {
  auto layer = std::make_shared<RecordingLayer>("outer");
  auto panel = std::make_shared<fl::Sprite>();
  panel->addChild(button("btn_close"));
  panel->addChild(button("closeBtn2"));
  panel->addChild(button("btnClose"));
  panel->addChild(std::make_shared<fl::Sprite>());  // no click listener: no sound
  layer->addChild(panel);
  auto nested = std::make_shared<RecordingLayer>("nested");
  nested->addChild(button("btn_ok"));
  layer->addChild(nested);
  stage->addChild(layer);

  // The outer layer goes down through plain sprites but stops at a nested layer, which deals with
  // its own buttons. Otherwise btn_ok would get two sounds and play both on a click.
  EXPECT_EQ(layer->dealt, (std::vector<std::string>{"btn_close", "closeBtn2", "btnClose"}));
  EXPECT_EQ(nested->dealt, (std::vector<std::string>{"btn_ok"}));

  for (int i = 0; i < panel->numChildren(); ++i) {
    rt::Event click(fl::MouseEvent::CLICK, true);
    panel->getChildAt(i)->dispatchEvent(click);
  }
  rt::Event click(fl::MouseEvent::CLICK, true);
  nested->getChildAt(0)->dispatchEvent(click);
  // A name with "close" in lower case gets s_close. btnClose has a capital C, so it gets s_click
  // like btn_ok, and the plain sprite plays nothing.
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"s_close", "s_close", "s_click", "s_click"}));
}

TEST_F(FlashTreeTest, ModalLayersKeepPressesFromTheStageButNotClicks) {
  auto root = std::make_shared<VFlashRootNode>();
  stage->addChild(root);
  auto dialog = button("dialog");
  root->aboveLayer()->addChild(dialog);
  auto scene = button("scene");
  // Moves the scene button to 200 to 250, clear of the dialog at 0 to 50, so that each click below
  // hits just one of them.
  scene->setX(200);
  root->normalLayer()->addChild(scene);
  int downs = 0, clicks = 0;
  stage->addEventListener(fl::MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++downs; });
  stage->addEventListener(fl::MouseEvent::CLICK, [&](rt::Event&) { ++clicks; });
  stage->click(10, 10);  // on the dialog
  // The modal layer stops the press on its way up to the stage but lets the click through, so a
  // stage listener for clicks still hears those made on dialogs.
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(clicks, 1);
  stage->click(210, 10);  // on the scene
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(FlashTreeTest, TheRootHoldsFiveLayersAndTheLetterbox) {
  auto root = std::make_shared<VFlashRootNode>();
  EXPECT_EQ(root->name(), "VUXRootNode");
  ASSERT_EQ(root->numChildren(), 5);
  EXPECT_EQ(root->getChildAt(0), root->normalLayer());
  EXPECT_EQ(root->getChildAt(1), root->aboveLayer());
  EXPECT_EQ(root->getChildAt(2), root->loadLayer());
  EXPECT_EQ(root->getChildAt(3), root->topLayer());
  EXPECT_EQ(root->getChildAt(4), root->debugLayer());
  EXPECT_TRUE(std::dynamic_pointer_cast<VFlashModalLayer>(root->aboveLayer()));
  EXPECT_FALSE(std::dynamic_pointer_cast<VFlashModalLayer>(root->debugLayer()));
  // Inserting at an index could shift the fixed layer order, so it is refused; appending leaves
  // the five layers at 0 to 4.
  EXPECT_THROW(root->addChildAt(std::make_shared<fl::Sprite>(), 0), rt::Error);
  root->addChild(std::make_shared<fl::Sprite>());  // not checked

  auto screen = std::make_shared<fl::Stage>(1920, 1360);
  screen->setColor(0xFFFFFF);
  screen->addChild(root);
  EXPECT_EQ(screen->getChildAt(1), root->roundMask());  // above the root, on initialisation
  // The view is 1920 x 1280 on a stage 1360 high: the scale is 1920 / 960 = 2, and 40 units are
  // left over above and below.
  root->setViewPort(fl::Rectangle{0, 40, 1920, 1280});
  EXPECT_DOUBLE_EQ(root->scaleX(), 2);
  EXPECT_DOUBLE_EQ(root->scaleY(), 2);
  EXPECT_DOUBLE_EQ(root->y(), 40);

  // The white stage makes the black bars stand out. At a quarter size they cover rows 0 to 9 and
  // 330 to 339, so 5 and 335 are black and 15 is white.
  auto shot = screen->snapshot(0.25);  // 480 x 340: bars of 10 pixels
  EXPECT_EQ(shot->getPixel(240, 5), 0x000000u);
  EXPECT_EQ(shot->getPixel(240, 335), 0x000000u);
  EXPECT_EQ(shot->getPixel(240, 15), 0xFFFFFFu);
  EXPECT_EQ(shot->getPixel(1, 170), 0xFFFFFFu);  // no side bars
  EXPECT_EQ(shot->getPixel(478, 170), 0xFFFFFFu);
  EXPECT_TRUE(root->roundMask()->hitShape(960, 39));
  EXPECT_FALSE(root->roundMask()->hitShape(960, 41));
  // The lower bar starts at 40 + 1280 = 1320, so 1321 is just inside it.
  EXPECT_TRUE(root->roundMask()->hitShape(960, 1321));

  // An empty view port is ignored, so the last scale stays in force.
  root->setViewPort(std::nullopt);  // nothing
  EXPECT_DOUBLE_EQ(root->scaleX(), 2);
}

TEST_F(FlashTreeTest, ScenesAndLayerScenes) {
  auto scene = std::make_shared<VFlashScene>();
  EXPECT_FALSE(scene->isStarlingScene());
  EXPECT_EQ(scene->name(), "");
  stage->addChild(scene);
  // Goes through the interface, as code that does not know the kind of scene would; false asks for
  // removal without disposal.
  IScene& asScene = *scene;
  asScene.removeFromParent(false);
  EXPECT_EQ(scene->parent(), nullptr);

  auto layered = std::make_shared<VFlashLayerScene>();
  ASSERT_EQ(layered->numChildren(), 2);
  EXPECT_EQ(layered->getChildAt(0), layered->normalLayer());
  EXPECT_EQ(layered->getChildAt(1), layered->aboveLayer());
  EXPECT_TRUE(std::dynamic_pointer_cast<VFlashModalLayer>(layered->aboveLayer()));
  EXPECT_THROW(layered->addChildAt(std::make_shared<fl::Sprite>(), 0), rt::Error);
}

TEST_F(FlashTreeTest, ViewsSetPropertiesByNameThroughTheirClassTable) {
  // The lookup must return the very table the class itself uses, not an equal copy, and that table
  // can also build a layer.
  EXPECT_EQ(rt::findClass("vuxt.engine.ui.VFlashLayer"), &VFlashLayer::cls());
  auto made = VFlashLayer::cls().create();
  ASSERT_TRUE(std::dynamic_pointer_cast<VFlashLayer>(made));
}

TEST_F(FlashTreeTest, TheDeviceStageFollowsTheSharedRootScaleOnce) {
  auto saved = VFlashRootNode::o();
  auto root = std::make_shared<VFlashRootNode>();
  VFlashRootNode::o(root);
  // Zero stands for not yet computed; without this reset, a size worked out earlier would be
  // returned instead.
  CApplicationConfig::_realStageWidth = CApplicationConfig::_realStageHeight = 0;
  root->setViewPort(fl::Rectangle{0, 0, 1440, 960});  // scale 1.5
  // 960 x 1.5 = 1440 and 640 x 1.5 = 960. The later scale of 2 would give 1920, but the first
  // result is kept.
  EXPECT_EQ(CApplicationConfig::o()->DeviceStageWitdh(), 1440u);
  EXPECT_EQ(CApplicationConfig::o()->DeviceStageHeight(), 960u);
  root->setViewPort(fl::Rectangle{0, 0, 1920, 1280});
  EXPECT_EQ(CApplicationConfig::o()->DeviceStageWitdh(), 1440u);  // computed once
  // Clears the stored size and puts the shared root back, so later tests do not see this one's
  // values.
  CApplicationConfig::_realStageWidth = CApplicationConfig::_realStageHeight = 0;
  VFlashRootNode::o(saved);
}
