// Display-list scenes, which the scene director stacks on the root's normal layer. A layer scene has
// a normal layer for the screen's content and an above layer (modal) for its pop-ups.
#pragma once

#include <memory>

#include "ui/VFlashLayer.h"

class VFlashScene : public VFlashNode, public IScene {
  KESTROVE_CLASS(VFlashScene, VFlashNode, "vuxt.engine.ui")
 public:
  explicit VFlashScene(rt::Value params = nullptr) : VFlashNode("", std::move(params)) {}
  virtual bool isStarlingScene() const { return false; }
  void removeFromParent(bool dispose = false) override { VFlashNode::removeFromParent(dispose); }
};

class VFlashLayerScene : public VFlashScene {
  KESTROVE_CLASS(VFlashLayerScene, VFlashScene, "vuxt.engine.ui")
 public:
  explicit VFlashLayerScene(rt::Value params = nullptr);

  std::shared_ptr<VFlashLayer> normalLayer() const { return _normalLayer; }
  std::shared_ptr<VFlashLayer> aboveLayer() const { return _aboveLayer; }

  // Children go into the layers: a debug build stops here.
  std::shared_ptr<fl::DisplayObject> addChildAt(std::shared_ptr<fl::DisplayObject> child, int index) override;

 protected:
  void initialize() override { VFlashScene::initialize(); }

  std::shared_ptr<VFlashLayer> _normalLayer;
  std::shared_ptr<VFlashLayer> _aboveLayer;
};
