/*
 * Loads the flame and sound under a waiting overlay, then runs the dialogue as a small state
 * machine. When a part stops, its callback sets _clickable and arms a timer; a finished touch or
 * that timer goes through _onClickSelf, and playPart clears _clickable until the next part has
 * stopped. The advance after the last part leaves the module, whose onExit takes down the scene.
 * Late callbacks are held off by weak references, the _disposed flag and the module's entry count.
 */
#include "startup/CModuleWakeup.h"

#include <cmath>

#include "assets/AssetGroupManager.h"
#include "assets/CClass.h"
#include "gpu/Starling.h"
#include "gpu/Touch.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "ui/CToolMovieClip.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {
constexpr const char* kOverlay = "CModuleBlankLoading";
constexpr const char* kModule = "CModuleWakeup";

// Where the dialogue's first three parts end; the fourth ends on the clip's last frame.
constexpr uint32_t kPartEnd[] = {43, 76, 107};

gpu::Stage* gpuStage() {
  auto* starling = gpu::Starling::current();
  return starling ? starling->stage().get() : nullptr;
}
}  // namespace

// ---- WakeupView ------------------------------------------------------------------------------------------

WakeupView::WakeupView() : VUXLayer() {}

WakeupView::~WakeupView() {
  // Covers a view destroyed without dispose; after dispose the timer id is 0 and the listening
  // flag is false.
  rt::clearTimeout(_autoTimer);
  if (_touchListening)
    if (auto* stage = gpuStage()) stage->removeEventListener(gpu::TouchEvent::TOUCH, _onTouch);
}

void WakeupView::initialize() {
  VUXLayer::initialize();
  _initView();
}

void WakeupView::_initView() {
  auto* assets = CEngine::assetManager();
  auto xml = assets ? assets->getXml("ghostfire") : nullptr;
  auto texture = assets ? assets->getTexture("ghostfire") : nullptr;
  auto* starling = gpu::Starling::current();
  if (xml && texture && starling) {
    _particle = std::make_shared<PDParticleSystem>(*xml, texture);
    _particle->setEmitterX(240);
    _particle->setEmitterY(160);
    _particle->setScaleX(2);
    _particle->setScaleY(2);
    _particle->setAlpha(0.3);
    addChild(_particle);
    starling->juggler().add(_particle);
    _particle->start();
    _tween = std::make_shared<gpu::Tween>(_particle, 2, gpu::Transitions::LINEAR);
    _tween->animate("alpha", 1);
    starling->juggler().add(_tween);
  } else {
    CToolLog::o()->error("WakeupView: the flame (ghostfire) is not loaded; the scene goes on without it");
  }

  // weak_from_this and shared_from_this need a shared_ptr owner, so this setup cannot move into
  // the constructor.
  _onTouch = gpu::EventListener::guarded(weak_from_this(), [this](gpu::Event& e) { onStageTouch(e); });
  if (auto* stage = gpuStage()) {
    stage->addEventListener(gpu::TouchEvent::TOUCH, _onTouch);
    _touchListening = true;
  }
  _clickStep = 0;
  _clickable = false;
  CSoundManager::getInstance()->playSoundByName(kSound, CSoundManager::kForever, 1);

  std::weak_ptr<WakeupView> weak = std::static_pointer_cast<WakeupView>(shared_from_this());
  CClass::getClassAsync(kDialogClass, kDialogLibrary, nullptr, [weak](const rt::ValueList& args) {
    if (auto self = weak.lock()) self->onDialogClass(args);
  });
}

void WakeupView::onDialogClass(const rt::ValueList& args) {
  // The class may arrive after dispose while something still holds the view; going on would put a
  // dialogue on screen that nobody removes.
  if (_disposed) return;
  auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) {
    // Without the dialogue nothing could ever advance: the first guide starts at once.
    CToolLog::o()->error(std::string("WakeupView: no dialogue ") + kDialogClass + " in " + kDialogLibrary +
                         "; the first guide starts");
    CEngine::exitModule(kModule);
    CEngine::enterModule(CModules::FIRST_GUIDE);
    return;
  }
  _dialogMC = clip;
  // The clip sits on the display list's root, not under this view, so removing the scene does not
  // remove it; dispose and the last step do so explicitly.
  VFlashRootNode::o()->aboveLayer()->addChild(_dialogMC);
  _dialogMC->gotoAndPlay(0);
  std::weak_ptr<WakeupView> weak = std::static_pointer_cast<WakeupView>(shared_from_this());
  CToolMovieClip::o()->playToFrame(_dialogMC, kPartEnd[0], true, [weak] {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    self->_clickable = true;
    self->_autoClickFunction();
  });
}

void WakeupView::_autoClickFunction() {
  // Clearing first keeps at most one automatic advance pending.
  rt::clearTimeout(_autoTimer);
  _autoTimer = rt::setTimeout(rt::Loop::Callback::guarded(weak_from_this(),
                                                          [this] {
                                                            _autoTimer = 0;
                                                            // Lets the null event pass the touch check in
                                                            // _onClickSelf, which would otherwise drop it.
                                                            _autoClick = true;
                                                            _onClickSelf(nullptr);
                                                          }),
                              kAutoClickMs);
}

void WakeupView::onStageTouch(gpu::Event& e) { _onClickSelf(&e); }

void WakeupView::_onClickSelf(gpu::Event* event) {
  if (!_clickable) return;
  auto* touchEvent = dynamic_cast<gpu::TouchEvent*>(event);
  const gpu::Touch* touch = touchEvent ? touchEvent->getTouch(gpuStage()) : nullptr;
  // Touches that have just begun or are moving are dropped here, so one tap advances once, on
  // release.
  if (!_autoClick && !(touch && touch->phase == gpu::Touch::ENDED)) return;
  _autoClick = false;
  rt::clearTimeout(_autoTimer);
  _autoTimer = 0;
  // _clickStep is the number of parts finished after the first: at 1, an advance plays frames 76
  // to 107 and the callback then sets 2. At 3 the default case leaves the scene.
  switch (_clickStep) {
    case 0:
      playPart(kPartEnd[0], kPartEnd[1], 1);
      break;
    case 1:
      playPart(kPartEnd[1], kPartEnd[2], 2);
      break;
    case 2:
      playPart(kPartEnd[2], 0, 3);
      break;
    default: {
      // Leaving the module drops its reference to this view, which could otherwise be destroyed
      // while this method is still running.
      auto keep = shared_from_this();
      if (_dialogMC && _dialogMC->parent()) _dialogMC->parent()->removeChild(_dialogMC);
      CEngine::exitModule(kModule);
      CEngine::enterModule(CModules::FIRST_GUIDE);
      break;
    }
  }
}

void WakeupView::playPart(uint32_t from, uint32_t to, unsigned step) {
  if (!_dialogMC) return;
  // Stays false until the part's callback runs, so neither a tap nor a timer can start a second
  // part over this one.
  _clickable = false;
  _dialogMC->gotoAndPlay(double(from));
  std::weak_ptr<WakeupView> weak = std::static_pointer_cast<WakeupView>(shared_from_this());
  auto done = [weak, step] {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    self->_clickStep = step;
    self->_clickable = true;
    self->_autoClickFunction();
  };
  if (to)
    CToolMovieClip::o()->playToFrame(_dialogMC, to, true, done);
  else
    CToolMovieClip::o()->playToEnd(_dialogMC, done);
}

void WakeupView::dispose() {
  // Set before the teardown, so playback and class callbacks that still reach the view return
  // early.
  _disposed = true;
  if (_touchListening) {
    if (auto* stage = gpuStage()) stage->removeEventListener(gpu::TouchEvent::TOUCH, _onTouch);
    _touchListening = false;
  }
  // No automatic advance after the scene has gone, and the dialogue goes with it.
  rt::clearTimeout(_autoTimer);
  _autoTimer = 0;
  _clickable = false;
  if (_dialogMC && _dialogMC->parent()) _dialogMC->parent()->removeChild(_dialogMC);
  VUXLayer::dispose();
  if (_particle) {
    _particle->stop(false);
    if (auto* starling = gpu::Starling::current()) {
      // Both objects were handed to the juggler in _initView and must be taken off it as well as
      // off the display tree.
      if (_tween) starling->juggler().remove(_tween.get());
      starling->juggler().remove(_particle.get());
    }
    removeChild(_particle);
    _particle = nullptr;
  }
}

// ---- CModuleWakeup ---------------------------------------------------------------------------------------

void CModuleWakeup::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  CEngine::enterModule(kOverlay);
  _loadUI();
}

void CModuleWakeup::_loadUI() {
  AssetGroupManager::o()->enqueueInGroup(
      kAssetGroup,
      {rt::Value("particle/ghostfire.pex"), rt::Value("particle/ghostfire.png"), rt::Value("sfx_op.mp3")});
  AssetGroupManager::o()->loadQueue(forThisEntry([](CModuleWakeup& self, double progress) {
    // Progress below 1 is ignored, and the _view test stops a repeated report of 1 from building a
    // second scene.
    if (progress != 1 || self._view) return;
    self._loadUIComplete();
  }));
}

void CModuleWakeup::_loadUIComplete() {
  CEngine::exitModule(kOverlay);
  _view = std::make_shared<WakeupView>();
  _scene = std::make_shared<VUXLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleWakeup::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  // Ends the current entry, so a load callback bound to it by forThisEntry no longer builds the
  // scene.
  newEntry();
  auto* director = VUXDirector::o();
  if (_scene) {
    // The wake-up scene goes, popped when on show, else taken out from under what was pushed over it.
    const bool running = director->runningScene() == _scene;
    director->removeScene(_scene);
    if (!running) _scene->dispose();
  } else {
    // Left before the scene was built: the waiting overlay goes instead.
    CEngine::exitModule(kOverlay);
  }
  _scene = nullptr;
  _view = nullptr;
  // Released after the scene has been removed, because the flame draws with a texture from this
  // group.
  AssetGroupManager::o()->disposeAssetsByGroup(kAssetGroup);
  CModuleBase::onExit(params);
}
