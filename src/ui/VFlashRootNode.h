// The single root of the display-list views: five layers, bottom to top normal (scenes), above
// (dialogs, boxes, guides), load (waiting overlays), top (the exit question) and debug, and the
// letterbox mask that hides what lies outside the viewport.
#pragma once

#include <memory>
#include <optional>

#include "fl/Geom.h"
#include "ui/VFlashLayer.h"

class VFlashRootNode : public VFlashNode {
  KESTROVE_CLASS(VFlashRootNode, VFlashNode, "vuxt.engine.ui")
 public:
  VFlashRootNode();

  // The root, made on first read; the setter replaces it. It belongs to the current runtime's game slot
  // (kernel/GameSlot.h) and goes with it, before the stage.
  static std::shared_ptr<VFlashRootNode> o();
  static void o(std::shared_ptr<VFlashRootNode> root);

  std::shared_ptr<VFlashLayer> normalLayer() const { return _normalLayer; }
  std::shared_ptr<VFlashLayer> aboveLayer() const { return _aboveLayer; }
  std::shared_ptr<VFlashLayer> loadLayer() const { return _loadLayer; }
  std::shared_ptr<VFlashLayer> topLayer() const { return _topLayer; }
  std::shared_ptr<VFlashLayer> debugLayer() const { return _debugLayer; }
  const std::shared_ptr<fl::Sprite>& roundMask() const { return _roundMask; }

  // Fits the root to the viewport (stage coordinates) and draws the black bars around it.
  virtual void setViewPort(const std::optional<fl::Rectangle>& viewPort);

  // Children do not belong on the root: a debug build stops here.
  std::shared_ptr<fl::DisplayObject> addChildAt(std::shared_ptr<fl::DisplayObject> child, int index) override;

 protected:
  void initialize() override;

  std::shared_ptr<VFlashLayer> _normalLayer;
  std::shared_ptr<VFlashModalLayer> _aboveLayer, _loadLayer, _topLayer;
  std::shared_ptr<VFlashLayer> _debugLayer;
  std::shared_ptr<fl::Sprite> _roundMask;
};
