/*
 * Builds a fixed stack of layers in the constructor and fits that stack to a viewport by moving
 * and scaling the root as a whole. The instance is made lazily in the current game slot, and the
 * configuration reads its scale back through two callbacks. The letterbox bars go on the root's
 * parent, so the root's own offset and scale do not distort them.
 */
#include "ui/VFlashRootNode.h"

#include "fl/Stage.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

VFlashRootNode::VFlashRootNode() : VFlashNode("VUXRootNode") {
  _normalLayer = std::make_shared<VFlashLayer>();
  _aboveLayer = std::make_shared<VFlashModalLayer>();
  _loadLayer = std::make_shared<VFlashModalLayer>();
  _topLayer = std::make_shared<VFlashModalLayer>();
  _debugLayer = std::make_shared<VFlashLayer>();
  _roundMask = std::make_shared<fl::Sprite>();
  addChild(_normalLayer);
  addChild(_aboveLayer);
  addChild(_loadLayer);
  addChild(_topLayer);
  addChild(_debugLayer);
}

std::shared_ptr<VFlashRootNode> VFlashRootNode::o() {
  GameSlot& slot = GameSlot::current();
  if (!slot.find<VFlashRootNode>()) {
    slot.single<VFlashRootNode>([] { return std::make_shared<VFlashRootNode>(); });
    // The device stage size follows the root's scale (the configuration sits below this layer).
    CApplicationConfig::rootScaleX = [] {
      // Looks the root up at call time instead of capturing it, so a replaced root is followed and
      // a slot without one yields 1.0.
      auto* root = GameSlot::current().find<VFlashRootNode>();
      return root ? root->scaleX() : 1.0;
    };
    CApplicationConfig::rootScaleY = [] {
      auto* root = GameSlot::current().find<VFlashRootNode>();
      return root ? root->scaleY() : 1.0;
    };
  }
  return slot.shared<VFlashRootNode>();
}

void VFlashRootNode::o(std::shared_ptr<VFlashRootNode> root) {
  GameSlot::current().replace<VFlashRootNode>(std::move(root));
}

void VFlashRootNode::initialize() {
  VFlashNode::initialize();
  // Added after the root itself, so the bars cover it.
  if (auto* p = parent()) p->addChild(_roundMask);
}

std::shared_ptr<fl::DisplayObject> VFlashRootNode::addChildAt(std::shared_ptr<fl::DisplayObject> child,
                                                              int index) {
  CToolAssert::assert_(false, "not allow to addChild to RootNode");
  return VFlashNode::addChildAt(std::move(child), index);
}

void VFlashRootNode::setViewPort(const std::optional<fl::Rectangle>& viewPort) {
  CApplicationConfig* config = CApplicationConfig::o();
  if (!config || !viewPort) return;
  const fl::Rectangle& vp = *viewPort;
  // Width alone sets the scale for both axes: a 1440 wide viewport over a STAGE_WIDTH of 960 gives
  // 1.5.
  double scale = vp.width / double(config->STAGE_WIDTH);
  setX(vp.x);
  setY(vp.y);
  setScaleX(scale);
  setScaleY(scale);

  fl::Stage* stage = this->stage() ? this->stage() : fl::Stage::main().get();
  double W = stage->fullScreenWidth(), H = stage->fullScreenHeight();
  fl::Graphics& g = _roundMask->graphics();
  g.clear();
  auto bar = [&g](double x, double y, double w, double h) {
    g.beginFill(0x000000, 1);
    if (w > 0 && h > 0) g.drawRect(x, y, w, h);
    g.endFill();
  };
  bar(0, 0, vp.x, H);
  bar(0, 0, W, vp.y);
  // With W = 1200, vp.x = 100 and vp.width = 1000, this bar starts at 1100 and is 100 wide.
  bar(vp.x + vp.width, 0, W - vp.x - vp.width, H);
  bar(0, vp.y + vp.height, W, H - vp.y - vp.height);
}
