/*
 * Builds the layer scene's fixed stack through doAddChildAt, which bypasses the addChildAt
 * override that asserts.
 */
#include "ui/VUXScene.h"

#include "kernel/CToolLog.h"

VUXLayerScene::VUXLayerScene(rt::Value params) : VUXScene(std::move(params)) {
  _normalLayer = std::make_shared<VUXLayer>();
  _aboveLayer = std::make_shared<VUXLayer>();
  _loadLayer = std::make_shared<VUXLayer>();
  _topLayer = std::make_shared<VUXLayer>();
  _debugLayer = std::make_shared<VUXDebugLayer>();
  // The scene graph's own insertion: the check below is for everyone else.
  int i = 0;
  // List order is depth order: i runs from 0 for normal to 4 for debug, so reordering the list
  // changes which layer covers which.
  for (const std::shared_ptr<gpu::DisplayObject>& layer :
       std::initializer_list<std::shared_ptr<gpu::DisplayObject>>{_normalLayer, _aboveLayer, _loadLayer,
                                                                  _topLayer, _debugLayer})
    doAddChildAt(layer, i++);
}

std::shared_ptr<gpu::DisplayObject> VUXLayerScene::addChildAt(std::shared_ptr<gpu::DisplayObject> child,
                                                              int index) {
  // Where the assertion does not stop the program, the child is still added.
  CToolAssert::assert_(false, "not allow to addChild to RootNode");
  return VUXScene::addChildAt(std::move(child), index);
}
