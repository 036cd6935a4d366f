/*
 * Provides the GPU side's base node, the slot-wide root pointer and the layers built on them.
 * Nodes take their parameters at initialization, layers place or catch what lies on them, and the
 * debug layer shows one line of text.
 */
#include "ui/VUXNode.h"

#include "gpu/TextField.h"
#include "kernel/GameSlot.h"
#include "ui/VFlashNode.h"

VUXNode::VUXNode(const std::string& name, rt::Value params) : _params(std::move(params)) { setName(name); }

void VUXNode::initialize() {
  ctl::FeathersControl::initialize();
  // Parameters from the constructor are applied only now, when the object is complete, subclass
  // included.
  if (!_params.isNullish()) setParams(_params);
}

void VUXNode::setParams(const rt::Value& params) {
  _params = params;
  copyParamsTo(*this, params);
}

void VUXNode::bringtofront(const std::shared_ptr<gpu::DisplayObject>& object) {
  if (!object || object->parent() != this) return;
  // A child already in front is left alone, which spares it a needless removal and addition.
  if (getChildIndex(object.get()) == numChildren() - 1) return;
  // The argument is a reference and could be the parent's own entry, which removeChild erases; the
  // copy also keeps the child alive in between.
  auto keep = object;
  removeChild(keep);
  addChild(keep);
}

void VUXNode::bringMetofrount() {
  // Does nothing unless the parent is itself a VUXNode.
  if (auto* p = dynamic_cast<VUXNode*>(parent())) p->bringtofront(self());
}

namespace {
// The GPU root as the engine reported it (a plain holder in the game slot).
struct RootHolder {
  std::shared_ptr<VUXRootNode> root;
};
RootHolder& rootHolder() {
  // The holder starts empty, so VUXRootNode::o() returns null until a root is set for this game
  // slot.
  return GameSlot::current().single<RootHolder>([] { return std::make_shared<RootHolder>(); });
}
}  // namespace

std::shared_ptr<VUXRootNode> VUXRootNode::o() { return rootHolder().root; }
void VUXRootNode::o(std::shared_ptr<VUXRootNode> root) { rootHolder().root = std::move(root); }

std::shared_ptr<gpu::DisplayObject> VUXLayer::addChildTo(std::shared_ptr<gpu::DisplayObject> child, double x,
                                                         double y) {
  if (!child) return child;
  child->setX(x);
  child->setY(y);
  return addChild(std::move(child));
}

void VUXModalLayer::initialize() {
  VUXLayer::initialize();
  // The size is taken once, at initialization; a later stage resize does not change it here.
  if (auto* s = stage()) setSize(s->stageWidth(), s->stageHeight());
}

gpu::DisplayObject* VUXModalLayer::hitTest(const gpu::Point& local, bool forTouch) {
  // Children come first; a point that misses them still hits the layer, so it does not fall
  // through to what lies beneath.
  if (gpu::DisplayObject* child = VUXLayer::hitTest(local, forTouch)) return child;
  if (forTouch && (!visible() || !touchable())) return nullptr;
  gpu::Rectangle area{0, 0, actualWidth(), actualHeight()};
  return area.contains(local.x, local.y) ? this : nullptr;
}

VUXDebugLayer::VUXDebugLayer(const std::string&, rt::Value) : VUXLayer("VUXDebugLayer") {}

void VUXDebugLayer::initialize() {
  VUXLayer::initialize();
  // Touches pass through the debug text to the layers below.
  setTouchable(false);
  _debugLabel = std::make_shared<ctl::Label>();
  _debugLabel->setTextRendererFactory([] { return std::make_shared<gpu::TextField>(); });
  _debugLabel->setTextFormat(fl::TextFormat("Verdana", 41, 0xFF0000));
  _debugLabel->setX(500);
  _debugLabel->setY(30);
  addChild(_debugLabel);
}

void VUXDebugLayer::debugText(const std::string& text) {
  // The label exists only after initialize; before that a call changes just the visibility. Empty
  // text hides the whole layer.
  if (_debugLabel) _debugLabel->setText(text);
  setVisible(!text.empty());
}
