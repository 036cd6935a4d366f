/*
 * Brings the game up, carries it through pause, resume and exit, and gives game code static access
 * to its registries. sharedEngine makes one engine per game slot and fills its registries from the
 * installed tables. start then builds the GPU engine and enters the splash, and the ROOT_CREATED
 * event later continues with onBeforeStart and onStart, which lead to the first state.
 * Registrations must be installed before the first call that makes an engine, because init reads
 * them once, while hooks are looked up as each step runs.
 */
#include "kernel/CEngine.h"

#include <cstdio>

#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "gpu/RectangleUtil.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/NativeApplication.h"
#include "rt/System.h"

namespace {

void logStep(const std::string& text) { CToolLog::o()->info(text); }

// %g keeps six significant digits, so a height of 1365.3333 is logged as 1365.33; four such
// numbers fit the buffer with room to spare.
std::string rectText(const fl::Rectangle& r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%g,%g %gx%g", r.x, r.y, r.width, r.height);
  return buf;
}

}  // namespace

// The asset manager is made with the engine (scale 1, no mipmaps), so that it can be reached before
// start-up; start configures it and hands it over.
CEngineBase::CEngineBase() : _assetManager(std::make_shared<gpu::AssetManager>(1, false)) {}

CEngineBase::~CEngineBase() {
  if (_starling) _starling->removeEventListener(gpu::Event::ROOT_CREATED, _onCreatedView);
  // The root sprite is stored by start, so its presence stands for a resize listener that may have
  // to come off. The native stage outlives this engine and must not keep a callback bound to it.
  if (_rootFlashSprite) fl::Stage::main()->removeEventListener(rt::Event::RESIZE, _onResize);
}

fl::Rectangle CEngineBase::fitViewPort(bool pixelPerfect) {
  auto* config = CApplicationConfig::o();
  const auto& stage = fl::Stage::main();
  fl::Rectangle stageRect{0, 0, double(config->STAGE_WIDTH), double(config->STAGE_HEIGHT)};
  fl::Rectangle screen{0, 0, double(stage->fullScreenWidth()), double(stage->fullScreenHeight())};
  // "showAll" takes the smaller of the two ratios, so the whole stage stays visible. On a
  // 2048x1536 screen these are 2.133 and 2.4: the result is about 2048x1365, or 1920x1280 when
  // pixelPerfect floors the scale to 2.
  return gpu::RectangleUtil::fit(stageRect, screen, "showAll", pixelPerfect);
}

void CEngineBase::start(std::shared_ptr<fl::Sprite> root) {
  const auto& hooks = CEngine::hooks();
  auto* config = CApplicationConfig::o();
  const auto& nativeStage = fl::Stage::main();

  // Stored before anything else, since attachFlashRoot below and initStageHub in onBeforeStart are
  // both handed this sprite.
  _rootFlashSprite = std::move(root);
  logStep("start: root sprite stored");

  gpu::Starling::multitouchEnabled = false;
  // Lost-context handling is on unless the manufacturer text contains "iOS". Both switches are
  // static and are set before the Starling object is constructed.
  gpu::Starling::handleLostContext = rt::Capabilities::manufacturer().find("iOS") == std::string::npos;
  logStep(std::string("start: multitouch off, lost-context handling ") +
          (gpu::Starling::handleLostContext ? "on" : "off"));

  fl::Rectangle viewPort = fitViewPort(true);
  logStep("start: viewport " + rectText(viewPort) + " in screen " + std::to_string(nativeStage->fullScreenWidth()) +
          "x" + std::to_string(nativeStage->fullScreenHeight()));

  _assetManager->verbose = rt::Capabilities::isDebugger();
  if (hooks.defaultStarlingAsset) hooks.defaultStarlingAsset(_assetManager);
  logStep("start: asset manager handed to the asset groups");

  _starling = std::make_shared<gpu::Starling>(hooks.rootClass ? *hooks.rootClass : gpu::Sprite::cls(),
                                              nativeStage, viewPort);
  _starling->antiAliasing = 1;
  _starling->simulateMultitouch = false;
  _starling->enableErrorChecking = false;
  _starling->setViewPort(viewPort);
  // The logical stage stays 960x640 whatever the screen, so game code keeps one coordinate system
  // and the viewport does the scaling.
  _starling->stage()->setStageWidth(int(config->STAGE_WIDTH));
  _starling->stage()->setStageHeight(int(config->STAGE_HEIGHT));
  logStep("start: GPU engine made, stage " + std::to_string(config->STAGE_WIDTH) + "x" +
          std::to_string(config->STAGE_HEIGHT));

  // Screen pixels per stage unit: a 1920 wide viewport gives 2. The stage and viewport share one
  // aspect ratio, so the width alone is enough.
  _scaleFactor = viewPort.width / config->STAGE_WIDTH;
  logStep("start: scale factor " + rt::Value(_scaleFactor).toString());

  if (hooks.attachFlashRoot) hooks.attachFlashRoot(_rootFlashSprite);
  if (hooks.setFlashViewPort) hooks.setFlashViewPort(viewPort);
  logStep("start: display-list root on the root sprite");

  // The listener goes on before the engine starts, so the root's creation cannot be missed; the
  // rest of start-up hangs on that event.
  _starling->addEventListener(gpu::Event::ROOT_CREATED, _onCreatedView);
  _starling->start();
  nativeStage->addEventListener(rt::Event::RESIZE, _onResize);
  logStep("start: GPU engine started");
}

void CEngineBase::onResize(rt::Event&) {
  if (!_starling) return;
  // Without the whole-pixel rule the scale may differ from the one at start even on the same
  // screen: 2048x1536 gives 2 there and about 2.133 here. The factor and the display list's
  // viewport are both taken from the engine's stored viewport, so the two layers stay aligned.
  _starling->setViewPort(fitViewPort(false));
  _scaleFactor = _starling->viewPort().width / CApplicationConfig::o()->STAGE_WIDTH;
  if (CEngine::hooks().setFlashViewPort) CEngine::hooks().setFlashViewPort(_starling->viewPort());
  logStep("resize: viewport " + rectText(_starling->viewPort()) + ", scale factor " +
          rt::Value(_scaleFactor).toString());
}

void CEngineBase::onCreatedView(gpu::Event& e) {
  // Taking the listener off first makes this a one-time step; a second ROOT_CREATED would
  // otherwise enter the resident modules and the first state again.
  if (_starling) _starling->removeEventListener(gpu::Event::ROOT_CREATED, _onCreatedView);
  auto root = e.data().as<gpu::DisplayObject>();
  if (CEngine::hooks().rootCreated) _rootStarlingNode = CEngine::hooks().rootCreated(root);
  logStep("rootCreated: GPU root stored and bound to the art-library runtime");
  // The root node is set before this call because the base loader runs the callback at once. An
  // override that finishes later must not outlive the engine, as the callback holds a plain this
  // pointer.
  _loadResource([this] {
    onBeforeStart();
    onStart();
  });
}

void CEngineBase::onBeforeStart() {
  const auto& hooks = CEngine::hooks();
  if (hooks.registerEmbeddedFont) hooks.registerEmbeddedFont();
  if (hooks.initStageHub) hooks.initStageHub(_rootFlashSprite);
  rt::NativeApplication::nativeApplication().setSystemIdleMode(rt::SystemIdleMode::KEEP_AWAKE);
  logStep("before start: embedded font, stage hub, no multitouch input, screen kept awake");
}

// Kept out of the constructor because these are virtual calls, which would reach only the base
// versions there. The managers come first, since the registration steps hand this engine to
// functions that fill them.
void CEngineBase::init() {
  onInitSystem();
  onInitResource();
  onRegisterGameState();
  onRegisterDataModule();
  onRegisterModule();
}

void CEngineBase::onInitSystem() {
  _moduleManager = std::make_shared<CModuleManager>();
  _moduleManager->init(nullptr);
  _dataManager = std::make_shared<CDataManager>();
  _dataManager->init(nullptr);
  _stateManager = std::make_shared<CStateManager>();
  _stateManager->init(nullptr);
}

namespace {
// Process-wide, like the class table: they name the game's classes, are installed once at start-up and
// hold no state, so every runtime's engine registers the same.
CEngine::Registrations& registrations() {
  static CEngine::Registrations r;
  return r;
}
}  // namespace

// Replaces the whole set at once. An engine that already exists has run its registration and does
// not see the new tables.
void CEngine::installRegistrations(Registrations r) { registrations() = std::move(r); }

namespace {
CEngine::Hooks& installedHooks() {
  static CEngine::Hooks h;
  return h;
}
}  // namespace

// Unlike the registrations, a later install also affects a running engine, from its next look-up
// on.
void CEngine::installHooks(Hooks h) { installedHooks() = std::move(h); }
const CEngine::Hooks& CEngine::hooks() { return installedHooks(); }

CEngine::~CEngine() {
  if (!_rootFlashSprite) return;  // never started: no listener to take off
  auto& app = rt::NativeApplication::nativeApplication();
  app.removeEventListener(rt::Event::ACTIVATE, _onActivate);
  app.removeEventListener(rt::Event::DEACTIVATE, _onDeactivate);
  app.removeEventListener(rt::KeyboardEvent::KEY_DOWN, _onExitHandler);
}

void CEngine::start(std::shared_ptr<fl::Sprite> root) {
  CEngineBase::start(std::move(root));
  // The splash is entered while the GPU root does not exist yet, so it comes before the embedded
  // font, the stage hub and the resident modules. enterModule goes through sharedEngine, so the
  // engine being started has to be the slot's own.
  enterModule("CModuleVUXPic");
  auto& app = rt::NativeApplication::nativeApplication();
  app.addEventListener(rt::Event::ACTIVATE, _onActivate);
  app.addEventListener(rt::Event::DEACTIVATE, _onDeactivate);
  app.addEventListener(rt::KeyboardEvent::KEY_DOWN, _onExitHandler);
  logStep("start: splash entered, activate, deactivate and back key handled");
}

// Everything entered here is in place before onStart enters the first state, which can therefore
// read these data modules.
void CEngine::onBeforeStart() {
  CEngineBase::onBeforeStart();
  // Off iOS the purchase module is not registered: the registry logs its entry and start-up goes on.
  enterModule("CModuleIAP");
  enterModule("CModuleUmengPay");
  enterDataModule("CDataDeviceInfo");
  enterDataModule("CDataPublicConfig");
  enterDataModule("CDataLoginLevel");
  enterModule("CModuleLocalNotification");
  enterModule("CModulePushNotification");
  enterModule("CModuleMemWarn");
  logStep("before start: resident modules entered");
}

// Component classes are registered ahead of the first state, so they are known by the time a state
// can show art that uses them.
void CEngine::onStart() {
  _registerStarlingSwfComponent();
  logStep("start: first state CStateLogo");
  enterState("CStateLogo");
}

void CEngine::_registerStarlingSwfComponent() {
  if (hooks().registerStarlingSwfComponents) hooks().registerStarlingSwfComponents();
  logStep("start: art-library components comp_gauge, comp_trifan");
}

void CEngine::onExitHandler(rt::Event& e) {
  auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
  if (!key || key->keyCode != rt::Keyboard::BACK) return;
  // Called before the _queryExit test, so repeated presses while the question is open are also
  // kept from the system's own back action.
  e.preventDefault();
  if (_queryExit) return;
  // Set before loading begins, because the library may arrive later and a second press in between
  // must not open a second question.
  _queryExit = true;
  logStep("back key: asking whether to exit");
  auto ask = [this](bool loaded) {
    if (!loaded) {
      // Without its art the question never comes, and nothing would ever re-arm the key.
      _queryExit = false;
      CToolLog::o()->error("back key: msgbox.swf could not be loaded; the exit question is not shown");
      return;
    }
    if (hooks().askOnTopLayer)
      hooks().askOnTopLayer("确定退出？", [this] { onSureExit(); }, [this] { onCancelExit(); });
  };
  if (hooks().loadMessageBoxLibrary) {
    hooks().loadMessageBoxLibrary(ask);
  } else {
    // With no loader installed, the failure path is used so that _queryExit is cleared again and
    // the key keeps working.
    ask(false);
  }
}

void CEngine::onCancelExit() {
  _queryExit = false;
  logStep("exit cancelled");
}

void CEngine::onSureExit() {
  logStep("exit confirmed");
  // The sound module is left before the flush, so anything it stores on leaving is still written.
  // exit comes last, and _queryExit stays set because the process is ending.
  exitModule("CModuleSound");
  CToolDataStore::o()->flushData();
  rt::NativeApplication::nativeApplication().exit(0);
}

void CEngine::onDeactivate(rt::Event&) {
  const auto& h = hooks();
  if (h.directorDeactivate) h.directorDeactivate();
  // Flushed on every deactivation, since a mobile system may end a background application without
  // further notice.
  CToolDataStore::o()->flushData();
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KDeactivate);
  CSoundManager::getInstance()->PauseMusic(false);
  CSoundManager::getInstance()->PauseSound(false);
  if (h.analyticsPause) h.analyticsPause();
  logStep("deactivate: GPU engine stopped, store flushed, KDeactivate sent, sound paused");
}

void CEngine::onActivate(rt::Event&) {
  const auto& h = hooks();
  if (h.clearNotificationSwitch) h.clearNotificationSwitch();
  if (h.analyticsResume) h.analyticsResume();
  CSoundManager::getInstance()->ResumeMusic(true);
  CSoundManager::getInstance()->ResumeSound(false);
  // The director restarts before KActivate goes out, so its listeners find it running; on
  // deactivation it stops before KDeactivate is sent.
  if (h.directorActivate) h.directorActivate();
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KActivate);
  logStep("activate: sound resumed, GPU engine restarted, KActivate sent");
}

// Without an installed function the registry just stays empty, and the same holds for the two
// steps below.
void CEngine::onRegisterGameState() {
  if (registrations().states) registrations().states(*this);
}
void CEngine::onRegisterDataModule() {
  if (registrations().dataModules) registrations().dataModules(*this);
}
void CEngine::onRegisterModule() {
  if (registrations().modules) registrations().modules(*this);
}

// During init the engine is already reachable but only partly filled: states are registered first,
// then data modules, then modules.
CEngine* CEngine::sharedEngine() {
  GameSlot& slot = GameSlot::current();
  if (!slot.engine) {
    slot.engine.reset(new CEngine());
    slot.engine->init();  // owned before init: code reached during registration sees the same engine
  }
  return slot.engine.get();
}

namespace {
// Looks without creating, so asking for a display root never sets up an engine as a side effect;
// the answer is null instead.
CEngine* engineIfAny() { return GameSlot::current().engine.get(); }
}  // namespace

std::shared_ptr<fl::Sprite> CEngine::rootFlashSprite() {
  CEngine* e = engineIfAny();
  // The qualified name is needed because the static function of the same name hides the base's
  // getter.
  return e ? e->CEngineBase::rootFlashSprite() : nullptr;
}
std::shared_ptr<VUXRootNode> CEngine::rootStarlingNode() {
  CEngine* e = engineIfAny();
  return e ? e->_rootStarlingNode : nullptr;
}

// This and the forwarding calls below make the engine on first use, registrations included, so
// they need no earlier set-up call.
void CEngine::initModule(const std::string& n, const rt::Value& p) {
  sharedEngine()->moduleManager()->initModule(n, p);
}
void CEngine::enterModule(const std::string& n, const rt::Value& p) {
  sharedEngine()->moduleManager()->enterModule(n, p);
}
void CEngine::exitModule(const std::string& n, const rt::Value& p) {
  sharedEngine()->moduleManager()->exitModule(n, p);
}
void CEngine::destroyModule(const std::string& n, const rt::Value& p) {
  sharedEngine()->moduleManager()->destroyModule(n, p);
}
void CEngine::enterState(const std::string& n, const rt::Value& p) {
  sharedEngine()->stateManager()->enterState(n, p);
}
void CEngine::exitState(const std::string& n, const rt::Value& p) {
  sharedEngine()->stateManager()->exitState(n, p);
}
void CEngine::changeState(const std::string& n, const rt::Value& p) {
  sharedEngine()->stateManager()->changeState(n, p);
}
void CEngine::enterDataModule(const std::string& n) {
  sharedEngine()->dataManager()->enterDataModule(n, nullptr);
}
void CEngine::exitDataModule(const std::string& n) {
  sharedEngine()->dataManager()->exitDataModule(n, nullptr);
}

rt::Value CEngine::getData(const std::string& name, const rt::Value& params) {
  auto d = sharedEngine()->dataManager()->getDataModule(name);
  return d ? d->getData(params) : rt::Value();
}
rt::Value CEngine::getRemoteData(const std::string& name, const rt::Value& params) {
  auto d = sharedEngine()->dataManager()->getDataModule(name);
  return d ? d->getRemoteData(params) : rt::Value();
}
void CEngine::setData(const std::string& name, const rt::Value& data, const rt::Value& params) {
  // An unknown name drops the data without a log line here, so a misspelt name shows only when the
  // value is read back.
  if (auto d = sharedEngine()->dataManager()->getDataModule(name)) d->setData(data, params);
}

void CEngine::stopSound() {
  // The result is dropped on purpose: the call makes sure the slot's engine exists before the
  // sound manager is used. The other sound functions do the same.
  sharedEngine();
  CSoundManager::getInstance()->stopSound(false, 2);
}
void CEngine::stopMusic() {
  sharedEngine();
  CSoundManager::getInstance()->stopMusic(true);
}
void CEngine::playSound(const std::shared_ptr<rt::Sound>& sound, int loops, double vol) {
  sharedEngine();
  CSoundManager::getInstance()->playSound(sound, loops, vol, 0);
}
void CEngine::playMusic(const std::shared_ptr<rt::Sound>& sound, int loops, double vol) {
  sharedEngine();
  CSoundManager::getInstance()->playMusic(sound, loops, vol, false);
}
void CEngine::playBackgroundMusic(bool fadeIn) {
  sharedEngine();
  CSoundManager::getInstance()->LoadAndPlayBackgroundMusic(fadeIn);
}
bool CEngine::isSoundMute() {
  sharedEngine();
  return CSoundManager::getInstance()->isSoundMute();
}
bool CEngine::isMusicMute() {
  sharedEngine();
  return CSoundManager::getInstance()->isMusicMute();
}
// A borrowed pointer: the engine owns the manager, so callers must not keep it beyond the engine's
// life. It is valid even before start, because the constructor makes the manager.
gpu::AssetManager* CEngine::assetManager() { return sharedEngine()->_assetManager.get(); }
