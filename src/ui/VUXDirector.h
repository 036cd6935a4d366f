// The scene director: the application's one stack of screens. Display-list scenes go on the display-list
// root's normal layer, GPU scenes on the GPU root, and a combined scene (VFlashStarlingScene) puts its
// two halves on both. The GPU engine runs while the scene on show needs it: a display-list scene stops
// it (it keeps drawing), anything else starts it.
//
// A push keeps the scene below on the stack (detached, not disposed); a pop or a replace detaches and
// disposes the leaving scene. The base scene the director makes is never popped. Callbacks run before
// the operation returns; only the GPU half of a leaving combined scene goes one display-list frame
// later, unless the scene is shown again first.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashScene.h"
#include "ui/VUXScene.h"

// A screen of both halves: a display-list layer scene over a GPU layer scene.
class VFlashStarlingScene : public rt::Object, public IScene {
 public:
  VFlashStarlingScene();
  ~VFlashStarlingScene() override;
  virtual bool isStarlingScene() const { return true; }
  // The display-list half goes at once (disposed when asked); the GPU half on the next display-list
  // frame, unless the scene is shown again before it. The pending removal keeps the scene alive.
  void removeFromParent(bool dispose = false) override;
  // Cancels a pending removal of the GPU half (the director shows the scene again).
  void cancelRemoval();
  bool removalPending() const { return _frameListening; }

  std::shared_ptr<VFlashLayerScene> flashScene;
  std::shared_ptr<VUXLayerScene> starlingScene;
  bool shouldBeRemove = false;

 private:
  void onFrame(rt::Event& e);
  // The pending removal's listener, made again for its removal.
  rt::EventListener frameBinding();
  bool _frameListening = false, _disposePending = false;
};

class VUXDirector {
 public:
  // The director, made on first read (it then shows its base scene, so the GPU engine should exist).
  // It belongs to the current runtime's game slot.
  static VUXDirector* o();
  VUXDirector();
  virtual ~VUXDirector() = default;

  // The running scene as a display-list layer scene (or the display-list half of a combined one).
  virtual std::shared_ptr<VFlashLayerScene> currentFlashScene() const;
  virtual std::shared_ptr<VUXLayerScene> currentStarlingScene() const;
  virtual std::shared_ptr<IScene> runningScene() const { return _runningScene; }

  virtual void pushScene(std::shared_ptr<IScene> scene, const std::function<void()>& onComplete = nullptr,
                         bool withSound = true);
  virtual void removeScene(const std::shared_ptr<IScene>& scene,
                           const std::function<void()>& onComplete = nullptr);
  virtual void popScene(const std::function<void()>& onComplete = nullptr);
  virtual void replaceScene(std::shared_ptr<IScene> scene, const std::function<void()>& onComplete = nullptr);
  virtual void changeScene();
  virtual void onActivate();
  virtual void onDeactivate();

  const std::vector<std::shared_ptr<IScene>>& sceneStack() const { return _sceneStack; }
  // Undefined until the first change, then whether the running scene needs the GPU engine.
  const rt::Value& isStarlingRunning() const { return _isStarlingRunning; }

 protected:
  std::shared_ptr<IScene> _runningScene, _prevScene;
  std::vector<std::shared_ptr<IScene>> _sceneStack;
  bool _sendCleanupToScene = false;
  rt::Value _isStarlingRunning;
};
