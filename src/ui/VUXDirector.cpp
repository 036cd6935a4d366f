/*
 * Keeps a stack of scenes and brings the display list and the GPU engine in line with its top.
 * Push, pop and replace update the stack, _prevScene, _runningScene and _sendCleanupToScene, then
 * call changeScene, which attaches the new scene before it detaches the old one. A combined scene
 * delays the removal of its GPU half with a frame listener, which cancelRemoval takes back when
 * the scene is shown again.
 */
#include "ui/VUXDirector.h"

#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXNode.h"

// ---------------------------------------------------------------- VFlashStarlingScene

VFlashStarlingScene::VFlashStarlingScene()
    : flashScene(std::make_shared<VFlashLayerScene>()), starlingScene(std::make_shared<VUXLayerScene>()) {}

VFlashStarlingScene::~VFlashStarlingScene() = default;

void VFlashStarlingScene::removeFromParent(bool dispose) {
  flashScene->removeFromParent(dispose);
  shouldBeRemove = true;
  _disposePending = dispose;
  // A repeated call while a removal is pending only updates the dispose choice; the listener
  // already there will use it.
  if (_frameListening) return;
  // Bound strongly: the pending removal keeps the scene alive until it runs. The scene keeps no handle
  // of its own (a binding made again is the same listener), so a root that goes first frees it.
  _frameListening = true;
  VFlashRootNode::o()->addEventListener(
      rt::Event::ENTER_FRAME,
      rt::EventListener::bind(std::static_pointer_cast<VFlashStarlingScene>(shared_from_this()),
                              &VFlashStarlingScene::onFrame));
}

void VFlashStarlingScene::cancelRemoval() {
  shouldBeRemove = false;
  if (!_frameListening) return;
  _frameListening = false;
  // The pending listener may hold the last reference to the scene, so it is kept alive while that
  // listener goes.
  auto keep = shared_from_this();
  VFlashRootNode::o()->removeEventListener(rt::Event::ENTER_FRAME, frameBinding());
}

rt::EventListener VFlashStarlingScene::frameBinding() {
  // Weak is enough here: this binding only identifies the listener to remove and must not extend
  // the scene's life.
  return rt::EventListener::bindWeak(
      std::weak_ptr<VFlashStarlingScene>(std::static_pointer_cast<VFlashStarlingScene>(shared_from_this())),
      &VFlashStarlingScene::onFrame);
}

void VFlashStarlingScene::onFrame(rt::Event&) {
  // Removing the listener below drops the reference that kept the scene alive for this call.
  auto keep = shared_from_this();
  _frameListening = false;
  VFlashRootNode::o()->removeEventListener(rt::Event::ENTER_FRAME, frameBinding());
  if (!shouldBeRemove) return;
  shouldBeRemove = false;
  starlingScene->removeFromParent(_disposePending);
  // The frame drawn from now on shows the new scene alone (the runs' shots wait for this line).
  CToolLog::o()->debug("VUXDirector: the scene before is gone");
}

// ---------------------------------------------------------------- VUXDirector

VUXDirector* VUXDirector::o() {
  return &GameSlot::current().single<VUXDirector>([] { return std::make_shared<VUXDirector>(); });
}

// The first push finds no running scene, so nothing is detached, and the stack starts with one
// entry.
VUXDirector::VUXDirector() { pushScene(std::make_shared<VFlashScene>()); }

std::shared_ptr<VFlashLayerScene> VUXDirector::currentFlashScene() const {
  if (auto s = std::dynamic_pointer_cast<VFlashLayerScene>(_runningScene)) return s;
  if (auto s = std::dynamic_pointer_cast<VFlashStarlingScene>(_runningScene)) return s->flashScene;
  return nullptr;
}

std::shared_ptr<VUXLayerScene> VUXDirector::currentStarlingScene() const {
  if (auto s = std::dynamic_pointer_cast<VUXLayerScene>(_runningScene)) return s;
  if (auto s = std::dynamic_pointer_cast<VFlashStarlingScene>(_runningScene)) return s->starlingScene;
  return nullptr;
}

void VUXDirector::pushScene(std::shared_ptr<IScene> scene, const std::function<void()>& onComplete, bool) {
  CToolAssert::assert_(scene != nullptr, "场景不能为空");
  if (!scene) return;  // a release build stops here too, with nothing changed
  _sceneStack.push_back(scene);
  // The scene below stays on the stack and a later pop shows it again, so it must not be disposed.
  _sendCleanupToScene = false;
  _prevScene = _runningScene;
  _runningScene = scene;
  changeScene();
  if (onComplete) onComplete();
}

void VUXDirector::popScene(const std::function<void()>& onComplete) {
  // The last scene stays, and onComplete is not called in that case.
  if (_sceneStack.size() < 2) {
    CToolAssert::assert_(false, "没有场景可以弹出了！");
    return;
  }
  _sceneStack.pop_back();
  _sendCleanupToScene = true;
  _prevScene = _runningScene;
  _runningScene = _sceneStack.back();
  changeScene();
  if (onComplete) onComplete();
}

void VUXDirector::replaceScene(std::shared_ptr<IScene> scene, const std::function<void()>& onComplete) {
  CToolAssert::assert_(scene != nullptr, "场景不能为空");
  if (!scene) return;
  // Swaps the top only: [A, B] replaced with C gives [A, C], and B is disposed by changeScene.
  if (!_sceneStack.empty()) _sceneStack.pop_back();
  _sceneStack.push_back(scene);
  _sendCleanupToScene = true;
  _prevScene = _runningScene;
  _runningScene = scene;
  changeScene();
  if (onComplete) onComplete();
}

void VUXDirector::removeScene(const std::shared_ptr<IScene>& scene, const std::function<void()>& onComplete) {
  if (scene && scene == _runningScene) {
    popScene(onComplete);
    return;
  }
  // Searches below the top, from the upper scenes down: with three scenes i takes 1, then 0. With
  // fewer than two the loop does not run. The scene found only leaves the stack; it is not
  // disposed here, and onComplete runs even when nothing was found.
  for (size_t i = _sceneStack.size() >= 2 ? _sceneStack.size() - 1 : 0; i-- > 0;) {
    if (_sceneStack[i] == scene) {
      _sceneStack.erase(_sceneStack.begin() + long(i));
      break;
    }
  }
  if (onComplete) onComplete();
}

void VUXDirector::changeScene() {
  const std::shared_ptr<gpu::Starling>& engine = CEngine::sharedEngine()->starling();
  if (auto flash = std::dynamic_pointer_cast<VFlashScene>(_runningScene)) {
    if (engine) engine->stop(false);
    _isStarlingRunning = false;
    VFlashRootNode::o()->normalLayer()->addChild(flash);
  } else {
    _isStarlingRunning = true;
    auto root = CEngine::rootStarlingNode();
    if (engine) engine->start();
    bool gpuScene = std::dynamic_pointer_cast<VUXScene>(_runningScene) ||
                    std::dynamic_pointer_cast<VFlashStarlingScene>(_runningScene);
    // This only logs: the scene still becomes the running one, and a combined scene still shows
    // its display-list half.
    if (gpuScene && (!engine || !root))
      CToolLog::o()->error(rt::Value(std::string("VUXDirector.changeScene: the GPU ") +
                                     (engine ? "root" : "engine") +
                                     " does not exist yet; the GPU scene is not shown"));
    if (auto gpu = std::dynamic_pointer_cast<VUXScene>(_runningScene)) {
      if (root) root->addChild(gpu);
    } else if (auto both = std::dynamic_pointer_cast<VFlashStarlingScene>(_runningScene)) {
      // Index 0 puts the GPU half beneath whatever else the GPU root holds.
      if (root) root->addChildAt(both->starlingScene, 0);
      VFlashRootNode::o()->normalLayer()->addChild(both->flashScene);
      // A scene shown again before its delayed removal ran would otherwise lose its GPU half on
      // the next frame.
      both->cancelRemoval();
    }
  }
  if (_prevScene) {
    // Moved out and cleared before the removal, so that code run by the removal finds no previous
    // scene to detach a second time.
    auto prev = std::move(_prevScene);
    _prevScene = nullptr;
    prev->removeFromParent(_sendCleanupToScene);
  }
}

void VUXDirector::onActivate() {
  const auto& engine = CEngine::sharedEngine()->starling();
  if (!engine) return;
  engine->start();
  // An undefined value counts as not running. The engine is started first and then stopped with
  // false, which replaces the stop(true) of onDeactivate for a display-list scene.
  if (!(_isStarlingRunning.isBool() && _isStarlingRunning.asBool())) engine->stop(false);
}

void VUXDirector::onDeactivate() {
  if (const auto& engine = CEngine::sharedEngine()->starling()) engine->stop(true);
}
