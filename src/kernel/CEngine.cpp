#include "kernel/CEngine.h"

#include "kernel/CSoundManager.h"
#include "kernel/GameSlot.h"

CEngineBase::CEngineBase() : _assetManager(std::make_shared<gpu::AssetManager>(1, false)) {}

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

void CEngine::installRegistrations(Registrations r) { registrations() = std::move(r); }

void CEngine::onRegisterGameState() {
  if (registrations().states) registrations().states(*this);
}
void CEngine::onRegisterDataModule() {
  if (registrations().dataModules) registrations().dataModules(*this);
}
void CEngine::onRegisterModule() {
  if (registrations().modules) registrations().modules(*this);
}

CEngine* CEngine::sharedEngine() {
  GameSlot& slot = GameSlot::current();
  if (!slot.engine) {
    slot.engine.reset(new CEngine());
    slot.engine->init();  // owned before init: code reached during registration sees the same engine
  }
  return slot.engine.get();
}

namespace {
CEngine* engineIfAny() { return GameSlot::current().engine.get(); }
}  // namespace

std::shared_ptr<fl::Sprite> CEngine::rootFlashSprite() {
  CEngine* e = engineIfAny();
  return e ? e->CEngineBase::rootFlashSprite() : nullptr;
}
std::shared_ptr<VUXRootNode> CEngine::rootStarlingNode() {
  CEngine* e = engineIfAny();
  return e ? e->_rootStarlingNode : nullptr;
}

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
  if (auto d = sharedEngine()->dataManager()->getDataModule(name)) d->setData(data, params);
}

void CEngine::stopSound() {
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
gpu::AssetManager* CEngine::assetManager() { return sharedEngine()->_assetManager.get(); }
