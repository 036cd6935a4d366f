// GPU scenes, which the scene director places on the GPU root. A layer scene holds five layers, bottom
// to top normal, above, load, top and debug, fixed at construction; anything else added to it directly
// stops a debug build.
#pragma once

#include <memory>

#include "ui/VUXNode.h"

class VUXScene : public VUXNode, public IScene {
  KESTROVE_CLASS(VUXScene, VUXNode, "vuxt.engine.starling.ui")
 public:
  explicit VUXScene(rt::Value params = nullptr) : VUXNode("", std::move(params)) {}
  virtual bool isStarlingScene() const { return true; }
  void removeFromParent(bool dispose = false) override { VUXNode::removeFromParent(dispose); }
};

class VUXLayerScene : public VUXScene {
  KESTROVE_CLASS(VUXLayerScene, VUXScene, "vuxt.engine.starling.ui")
 public:
  explicit VUXLayerScene(rt::Value params = nullptr);

  std::shared_ptr<VUXLayer> normalLayer() const { return _normalLayer; }
  std::shared_ptr<VUXLayer> aboveLayer() const { return _aboveLayer; }
  std::shared_ptr<VUXLayer> loadLayer() const { return _loadLayer; }
  std::shared_ptr<VUXLayer> topLayer() const { return _topLayer; }
  std::shared_ptr<VUXDebugLayer> debugLayer() const { return _debugLayer; }

  std::shared_ptr<gpu::DisplayObject> addChildAt(std::shared_ptr<gpu::DisplayObject> child,
                                                 int index) override;

 protected:
  void initialize() override { VUXScene::initialize(); }

  std::shared_ptr<VUXLayer> _normalLayer, _aboveLayer, _loadLayer, _topLayer;
  std::shared_ptr<VUXDebugLayer> _debugLayer;
};
