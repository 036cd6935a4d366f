// The engine: owns the three registries, the display roots and the GPU asset manager. Its class side
// is the static facade through which all game code enters and leaves modules, states and data modules
// by name, reads and writes data modules, and plays sound.
//
// The shared engine belongs to the current runtime's game slot (GameSlot.h): made on first use, it goes
// with the runtime, first of the game's objects. The registration tables are process-wide.
//
// Start-up (start, then "rootCreated" a frame later) and the lifecycle handlers (activate, deactivate,
// the back key, resize) run here in their fixed order, one log line a step. What a step reaches above
// the kernel (the display roots, the asset groups, the art-library runtime, the boxes, the director,
// analytics) goes through the Hooks the game installs; a hook not installed is skipped, and its step
// still logs.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "fl/Geom.h"
#include "gpu/AssetManager.h"
#include "gpu/Starling.h"
#include "kernel/CModuleManager.h"
#include "rt/Event.h"
#include "rt/Value.h"

namespace fl {
class Sprite;
}
class VUXRootNode;

class CEngineBase {
 public:
  CEngineBase();
  virtual ~CEngineBase();

  // onInitSystem, onInitResource, onRegisterGameState, onRegisterDataModule, onRegisterModule.
  virtual void init();
  std::shared_ptr<CModuleManager> moduleManager() const { return _moduleManager; }
  std::shared_ptr<CStateManager> stateManager() const { return _stateManager; }
  std::shared_ptr<CDataManager> dataManager() const { return _dataManager; }
  std::shared_ptr<fl::Sprite> rootFlashSprite() const { return _rootFlashSprite; }
  void rootFlashMovieClip(std::shared_ptr<fl::Sprite> root) { _rootFlashSprite = std::move(root); }
  double scaleFactor() const { return _scaleFactor; }
  void scaleFactor(double value) { _scaleFactor = value; }

  // Stores the root sprite, fits the viewport into the screen (whole-pixel scale), hands the asset
  // manager over, makes the GPU engine (its root comes a frame later, "rootCreated"), puts the
  // display-list root on the root sprite and starts the GPU engine; resizes follow the screen.
  virtual void start(std::shared_ptr<fl::Sprite> root);
  // The stage rectangle fitted into the screen; pixelPerfect floors the scale.
  static fl::Rectangle fitViewPort(bool pixelPerfect);

 protected:
  virtual void onInitSystem();
  virtual void onInitResource() {}
  virtual void onRegisterGameState() {}
  virtual void onRegisterDataModule() {}
  virtual void onRegisterModule() {}
  // Where resources would be loaded before the engine proceeds: calls done at once.
  virtual void _loadResource(const std::function<void()>& done) { done(); }
  // Re-fits the viewport to the screen (no whole-pixel rule); nothing while there is no GPU engine.
  virtual void onResize(rt::Event& e);
  // The GPU engine's root exists: stored, bound, then onBeforeStart and onStart.
  virtual void onCreatedView(gpu::Event& e);
  // The embedded font, the stage hub, no multitouch, the screen kept awake.
  virtual void onBeforeStart();
  virtual void onStart() {}

  // Bound to this engine; taken off their dispatchers when it goes.
  rt::EventListener _onResize = rt::EventListener::bind(this, &CEngineBase::onResize);
  gpu::EventListener _onCreatedView = gpu::EventListener::bind(this, &CEngineBase::onCreatedView);

  std::shared_ptr<CModuleManager> _moduleManager;
  std::shared_ptr<CDataManager> _dataManager;
  std::shared_ptr<CStateManager> _stateManager;
  std::shared_ptr<fl::Sprite> _rootFlashSprite;
  std::shared_ptr<gpu::Starling> _starling;
  std::shared_ptr<gpu::AssetManager> _assetManager;
  double _scaleFactor = std::numeric_limits<double>::quiet_NaN();
  std::shared_ptr<VUXRootNode> _rootStarlingNode;
};

class CEngine : public CEngineBase {
 public:
  // The game's registration tables: they name every state, data module and module class of the game,
  // so they live in the top library, which installs them before the engine is created. They hold no
  // state and stay for the process (every runtime's engine registers the same).
  struct Registrations {
    std::function<void(CEngine&)> states, dataModules, modules;
  };
  static void installRegistrations(Registrations r);

  // What start-up and the lifecycle reach above the kernel, installed by the game with the
  // registrations. Each may be missing (kernel tests): the step is then skipped.
  struct Hooks {
    // The engine asset manager becomes the asset groups' default.
    std::function<void(const std::shared_ptr<gpu::AssetManager>&)> defaultStarlingAsset;
    // The class of the GPU root (a plain sprite when missing).
    const rt::ClassInfo* rootClass = nullptr;
    // The display-list root goes onto the root sprite; and takes the viewport (also on every resize).
    std::function<void(const std::shared_ptr<fl::Sprite>& rootSprite)> attachFlashRoot;
    std::function<void(const fl::Rectangle& viewPort)> setFlashViewPort;
    // The GPU root was made: answers it as the root node (also stored as the node class's own), after
    // binding the art-library runtime to it.
    std::function<std::shared_ptr<VUXRootNode>(const std::shared_ptr<gpu::DisplayObject>& root)> rootCreated;
    // The embedded font; the stage hub on the root sprite.
    std::function<void()> registerEmbeddedFont;
    std::function<void(const std::shared_ptr<fl::Sprite>& rootSprite)> initStageHub;
    // The art-library component classes of the game.
    std::function<void()> registerStarlingSwfComponents;
    // The director's activate and deactivate; analytics' pause and resume; the local-notification
    // module's switch cleared.
    std::function<void()> directorActivate, directorDeactivate, analyticsPause, analyticsResume,
        clearNotificationSwitch;
    // Loads the message-box library, then calls loaded (loaded false: it could not be loaded).
    std::function<void(std::function<void(bool loaded)>)> loadMessageBoxLibrary;
    // Opens the question box with the text on the display-list root's top layer.
    std::function<void(const std::string& text, std::function<void()> onSure, std::function<void()> onCancel)>
        askOnTopLayer;
  };
  static void installHooks(Hooks h);
  static const Hooks& hooks();

  // ---- the static facade ----
  static CEngine* sharedEngine();
  static std::shared_ptr<fl::Sprite> rootFlashSprite();
  static std::shared_ptr<VUXRootNode> rootStarlingNode();
  static void initModule(const std::string& moduleName, const rt::Value& params = nullptr);
  static void enterModule(const std::string& moduleName, const rt::Value& params = nullptr);
  static void exitModule(const std::string& moduleName, const rt::Value& params = nullptr);
  static void destroyModule(const std::string& moduleName, const rt::Value& params = nullptr);
  static void enterState(const std::string& moduleName, const rt::Value& params = nullptr);
  static void stopSound();
  static void stopMusic();
  static void playSound(const std::shared_ptr<rt::Sound>& sound, int loops = 1, double vol = 1);
  static void playMusic(const std::shared_ptr<rt::Sound>& sound, int loops = 2147483647, double vol = 1);
  static void playBackgroundMusic(bool fadeIn = false);
  static bool isSoundMute();
  static bool isMusicMute();
  static void exitState(const std::string& moduleName, const rt::Value& params = nullptr);
  static void changeState(const std::string& moduleName, const rt::Value& params = nullptr);
  static void enterDataModule(const std::string& name);
  static void exitDataModule(const std::string& name);
  // A name that no data module has answers undefined (getData, getRemoteData) or does nothing.
  static rt::Value getData(const std::string& name, const rt::Value& params = nullptr);
  static rt::Value getRemoteData(const std::string& name, const rt::Value& params = nullptr);
  static void setData(const std::string& name, const rt::Value& data, const rt::Value& params = nullptr);
  static gpu::AssetManager* assetManager();

  // ---- instance side ----
  CEngine() = default;
  ~CEngine() override;
  // The base start, then the splash module and the application's activate, deactivate and key
  // listeners.
  void start(std::shared_ptr<fl::Sprite> root) override;
  // The back key (16777238) asks "确定退出？" once at a time; other keys are left alone.
  virtual void onExitHandler(rt::Event& e);
  // Leaves the sound module, flushes the local data store, exits with 0.
  virtual void onSureExit();
  // Re-arms the back key.
  virtual void onCancelExit();
  virtual void onActivate(rt::Event& e);
  virtual void onDeactivate(rt::Event& e);
  // True from the back key until the question is cancelled (or could not be shown).
  bool queryExit() const { return _queryExit; }
  std::shared_ptr<gpu::AssetManager> starlingAssetManager() const { return _assetManager; }
  std::shared_ptr<VUXRootNode> starlingRoot() const { return _rootStarlingNode; }
  // The GPU engine (null until start-up makes it).
  const std::shared_ptr<gpu::Starling>& starling() const { return _starling; }
  void setStarling(std::shared_ptr<gpu::Starling> engine) { _starling = std::move(engine); }
  void setRootStarlingNode(std::shared_ptr<VUXRootNode> root) { _rootStarlingNode = std::move(root); }

 protected:
  void onRegisterGameState() override;
  void onRegisterDataModule() override;
  void onRegisterModule() override;
  // The resident modules and data modules after the base's set-up.
  void onBeforeStart() override;
  // The art-library components, then the first state.
  void onStart() override;
  virtual void _registerStarlingSwfComponent();

  bool _queryExit = false;
  rt::EventListener _onActivate = rt::EventListener::bind(this, &CEngine::onActivate);
  rt::EventListener _onDeactivate = rt::EventListener::bind(this, &CEngine::onDeactivate);
  rt::EventListener _onExitHandler = rt::EventListener::bind(this, &CEngine::onExitHandler);
};
