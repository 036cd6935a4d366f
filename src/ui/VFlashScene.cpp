/*
 * Builds the two layers of a layer scene and guards the scene against direct children; the modal
 * layer is added last, so pop-ups draw over the content.
 */
#include "ui/VFlashScene.h"

#include "kernel/CToolLog.h"

VFlashLayerScene::VFlashLayerScene(rt::Value params) : VFlashScene(std::move(params)) {
  _normalLayer = std::make_shared<VFlashLayer>();
  _aboveLayer = std::make_shared<VFlashModalLayer>();
  addChild(_normalLayer);
  addChild(_aboveLayer);
}

std::shared_ptr<fl::DisplayObject> VFlashLayerScene::addChildAt(std::shared_ptr<fl::DisplayObject> child,
                                                                int index) {
  CToolAssert::assert_(false, "not allow to addChild to RootNode");
  return VFlashScene::addChildAt(std::move(child), index);
}
