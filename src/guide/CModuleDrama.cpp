/*
 * Puts a dialogue player on a layer that belongs to someone else and restores that layer
 * afterwards. Entering raises the wait overlay and loads the art; the load builds the player,
 * saves and changes the layer's mouse input, and starts the first line. dropView is the single way
 * back, shared by entry, exit and destructor.
 */
#include "guide/CModuleDrama.h"

#include "assets/CClass.h"
#include "kernel/CEngine.h"
#include "guide/DramaMainUI.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
// The wait overlay shown while the drama's art loads.
constexpr const char* DRAMA_OVERLAY = "CModuleNetworkLoading";
}  // namespace

CModuleDrama::~CModuleDrama() { dropView(); }

void CModuleDrama::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Entering again without an exit must first give the old layer its input back; otherwise the
  // changed values would be saved as the original ones.
  dropView();
  _enterParam = params;
  _entered = true;
  CEngine::enterModule(DRAMA_OVERLAY);
  newEntry();
  moduleUI();
}

void CModuleDrama::moduleUI() {
  CClass::loadSwf(_uiList, nullptr,
                  forThisEntry([](CModuleDrama& self, const rt::ValueList&) { self.onModuleUILoaded(); }));
}

void CModuleDrama::onModuleUILoaded() {
  if (!_entered) return;
  _mainView = std::make_shared<DramaMainUI>();
  std::shared_ptr<VFlashLayer> above;
  if (auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene()))
    above = scene->aboveLayer();
  else
    above = VFlashRootNode::o()->aboveLayer();
  // The player takes taps on that layer while it plays; the layer gets back what it had when it goes.
  _layer = above;
  // Has to be read before the two setters below, since dropView writes these values back.
  _layerMouse = above->mouseEnabled();
  _layerMouseChildren = above->mouseChildren();
  above->setMouseEnabled(true);
  above->setMouseChildren(true);
  above->addChild(_mainView);
  onModuleRequestComplete();
}

void CModuleDrama::onModuleRequestComplete() {
  CEngine::exitModule(DRAMA_OVERLAY);
  const rt::Value p = _enterParam.isObject() ? _enterParam : rt::Value::object();
  rt::Value callback = p.get("callback");
  // Registered before showDrama, because a drama that ends at once would otherwise miss its
  // callback.
  if (callback.isFunction())
    _mainView->onDialogEnd([callback] { callback.call(); });
  // The id may come as a number or as text: 494 and "494" both give "494". A missing id becomes an
  // empty string.
  rt::Value id = p.get("dramaID");
  auto view = _mainView;  // the first line may already end the drama
  view->showDrama(id.isNullish() ? std::string() : id.toString());
}

void CModuleDrama::dropView() {
  if (!_mainView) return;
  // The member is emptied before the removal, so a nested call finds no view and returns.
  auto view = std::move(_mainView);
  _mainView = nullptr;
  view->removeFromParent(true);
  if (auto layer = _layer.lock()) {
    layer->setMouseEnabled(_layerMouse);
    layer->setMouseChildren(_layerMouseChildren);
  }
  _layer.reset();
}

void CModuleDrama::onExit(const rt::Value& params) {
  if (!_entered) return;
  CModuleBase::onExit(params);
  _entered = false;
  newEntry();
  CEngine::exitModule(DRAMA_OVERLAY);
  dropView();
}
