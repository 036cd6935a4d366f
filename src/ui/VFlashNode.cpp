/*
 * Gives display nodes a build that runs once, parameters copied onto properties, child calls that
 * accept null, and a recursive dispose. The first entry to the stage runs initialize, which
 * applies the constructor's parameters before onInitialize, so the view is built with them in
 * place. Dispose walks down the tree and calls onDispose last. The once-listener helper here
 * serves nodes and plain dispatchers alike.
 */
#include "ui/VFlashNode.h"

#include <exception>

#include "kernel/CToolLog.h"

namespace {

// The wrapper of a once-listener: removes itself from its dispatcher, then calls the listener.
struct OnceCall {
  rt::EventDispatcher* target;
  std::string type;
  bool capture;
  rt::EventListener listener;
  bool done = false;

  void call(rt::Event& e) {
    // The flag is set before the listener runs, so a nested dispatch of the same event from inside
    // it cannot run it again.
    if (done) return;
    done = true;
    target->removeEventListener(type, rt::EventListener::bind(this, &OnceCall::call), capture);
    listener(e);
  }
};

}  // namespace

// The dispatcher holds the wrapper, not the given listener, so removing the original before the
// first call does not match it.
void addOnceListenerTo(rt::EventDispatcher& target, const std::string& type, rt::EventListener listener,
                       bool useCapture, int priority, bool useWeak) {
  auto once = std::make_shared<OnceCall>(OnceCall{&target, type, useCapture, std::move(listener)});
  target.addEventListener(type, rt::EventListener::bind(once, &OnceCall::call), useCapture, priority,
                          useWeak);
}

VFlashNode::VFlashNode(const std::string& name, rt::Value params) : _params(std::move(params)) {
  setName(name);
  // The listener lives in this node's own table, so a plain binding is safe.
  addEventListener(rt::Event::ADDED_TO_STAGE,
                   rt::EventListener::bind(this, &VFlashNode::initialize_addedToStageHandler), false, 0,
                   true);
}

void VFlashNode::initialize_addedToStageHandler(rt::Event&) {
  removeEventListener(rt::Event::ADDED_TO_STAGE,
                      rt::EventListener::bind(this, &VFlashNode::initialize_addedToStageHandler));
  // Set before initialize runs, so a node that leaves the stage and returns, even during its own
  // build, is built once.
  if (_isInitialized) return;
  _isInitialized = true;
  initialize();
}

void VFlashNode::initialize() {
  if (!_params.isNullish()) setParams(_params);
  onInitialize();
}

void copyParamsTo(rt::Object& target, const rt::Value& params) {
  for (const auto& [key, raw] : params.entries()) {
    rt::Value value = raw;
    // Only the exact lower-case words become booleans; "True" or "1" stays a string.
    if (value.isString() && value.asString() == "true") value = true;
    if (value.isString() && value.asString() == "false") value = false;
    bool assigned = false;
    // A setter that throws counts as a missing property: it is logged, and the remaining keys are
    // still copied.
    try {
      assigned = target.setProperty(key, value);
    } catch (const std::exception&) {
      assigned = false;
    }
    if (!assigned)
      CToolLog::o()->debug(
          rt::Value("Warning: The parameter " + key + " does not exist on " + target.toString()));
  }
}

void VFlashNode::setParams(const rt::Value& params) {
  _params = params;
  copyParamsTo(*this, params);
}

std::shared_ptr<fl::DisplayObject> VFlashNode::addChild(std::shared_ptr<fl::DisplayObject> child) {
  if (!child) return child;
  return fl::Sprite::addChild(std::move(child));
}

std::shared_ptr<fl::DisplayObject> VFlashNode::addChildAt(std::shared_ptr<fl::DisplayObject> child,
                                                          int index) {
  if (!child) return child;
  return fl::Sprite::addChildAt(std::move(child), index);
}

std::shared_ptr<fl::DisplayObject> VFlashNode::removeChild(std::shared_ptr<fl::DisplayObject> child) {
  // A child held by another parent, or by none, is returned untouched.
  if (!child || child->parent() != this) return child;
  return fl::Sprite::removeChild(std::move(child));
}

// The walk does not call dispose on the object it starts from, so passing self() does not recurse
// endlessly; nested nodes are disposed before this node's onDispose.
void VFlashNode::dispose() {
  _disposeDisplayObject(self());
  onDispose();
}

void VFlashNode::_disposeDisplayObject(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  if (!displayObject) return;
  auto sprite = std::dynamic_pointer_cast<fl::Sprite>(displayObject);
  if (!sprite) return;
  int count = sprite->numChildren();
  for (int i = 0; i < count; ++i) {
    if (i >= sprite->numChildren()) continue;  // gone meanwhile
    auto child = sprite->getChildAt(i);
    if (auto node = std::dynamic_pointer_cast<VFlashNode>(child))
      node->dispose();
    else
      _disposeDisplayObject(child);
  }
}

void VFlashNode::removeFromParent(bool dispose) {
  // The parent may hold the last reference, so this copy keeps the node alive until dispose has
  // run.
  auto keep = weak_from_this().lock();
  if (auto* p = parent()) p->removeChild(self());
  if (dispose) this->dispose();
}

void VFlashNode::addOnceListener(const std::string& type, rt::EventListener listener, bool useCapture,
                                 int priority, bool useWeak) {
  addOnceListenerTo(*this, type, std::move(listener), useCapture, priority, useWeak);
}
