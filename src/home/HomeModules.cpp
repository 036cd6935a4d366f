#include "home/HomeModules.h"

#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleMainSceneStarling::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  if (_scene) return;
  _scene = std::make_shared<VFlashLayerScene>();
  VUXDirector::o()->pushScene(_scene, nullptr, false);
}

void CModuleMainSceneStarling::onExit(const rt::Value& params) {
  if (auto scene = std::move(_scene)) VUXDirector::o()->removeScene(scene);
  _scene = nullptr;
  CModuleBase::onExit(params);
}
