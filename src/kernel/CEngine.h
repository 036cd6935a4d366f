// The engine: owns the three registries, the display roots and the GPU asset manager. Its class side
// is the static facade through which all game code enters and leaves modules, states and data modules
// by name, reads and writes data modules, and plays sound.
//
// The shared engine belongs to the current runtime's game slot (GameSlot.h): made on first use, it goes
// with the runtime, first of the game's objects. The registration tables are process-wide.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "gpu/AssetManager.h"
#include "gpu/Starling.h"
#include "kernel/CModuleManager.h"
#include "rt/Value.h"

namespace fl {
class Sprite;
}
class VUXRootNode;

class CEngineBase {
 public:
  CEngineBase();
  virtual ~CEngineBase() = default;

  // onInitSystem, onInitResource, onRegisterGameState, onRegisterDataModule, onRegisterModule.
  virtual void init();
  std::shared_ptr<CModuleManager> moduleManager() const { return _moduleManager; }
  std::shared_ptr<CStateManager> stateManager() const { return _stateManager; }
  std::shared_ptr<CDataManager> dataManager() const { return _dataManager; }
  std::shared_ptr<fl::Sprite> rootFlashSprite() const { return _rootFlashSprite; }
  void rootFlashMovieClip(std::shared_ptr<fl::Sprite> root) { _rootFlashSprite = std::move(root); }
  double scaleFactor() const { return _scaleFactor; }
  void scaleFactor(double value) { _scaleFactor = value; }

 protected:
  virtual void onInitSystem();
  virtual void onInitResource() {}
  virtual void onRegisterGameState() {}
  virtual void onRegisterDataModule() {}
  virtual void onRegisterModule() {}
  // Where resources would be loaded before the engine proceeds: calls done at once.
  virtual void _loadResource(const std::function<void()>& done) { done(); }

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
};
