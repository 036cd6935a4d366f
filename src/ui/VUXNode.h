// The GPU-side views: a node built with a name and parameters (copied onto it when the control first
// initialises on the stage), the GPU root, layers, a modal layer that takes every touch in its area, and
// the debug layer with its red label.
#pragma once

#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "ctl/Label.h"
#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class VUXNode : public ctl::FeathersControl {
  KESTROVE_CLASS(VUXNode, ctl::FeathersControl, "vuxt.engine.starling.ui")
 public:
  explicit VUXNode(const std::string& name = "", rt::Value params = nullptr);

  // Stores params and copies them onto the node's properties as display-list views do.
  virtual void setParams(const rt::Value& params);
  // Moves a child that is not on top already to the top (removed, not disposed, and added again).
  virtual void bringtofront(const std::shared_ptr<gpu::DisplayObject>& object);
  // Asks a parent node to bring this node to the front.
  virtual void bringMetofrount();

  const rt::Value& params() const { return _params; }

 protected:
  void initialize() override;

  rt::Value _params;
};

// The root class of the GPU engine. o() is a plain accessor: the engine start-up sets it when the GPU
// engine reports its root; nothing here makes one.
class VUXRootNode : public VUXNode {
  KESTROVE_CLASS(VUXRootNode, VUXNode, "vuxt.engine.starling.ui")
 public:
  VUXRootNode() : VUXNode("VUXRootNode") {}
  static std::shared_ptr<VUXRootNode> o();
  static void o(std::shared_ptr<VUXRootNode> root);
};

class VUXLayer : public VUXNode {
  KESTROVE_CLASS(VUXLayer, VUXNode, "vuxt.engine.starling.ui")
 public:
  explicit VUXLayer(const std::string& name = "", rt::Value params = nullptr)
      : VUXNode(name, std::move(params)) {}
  // Places the child at (x, y), then adds it.
  virtual std::shared_ptr<gpu::DisplayObject> addChildTo(std::shared_ptr<gpu::DisplayObject> child, double x,
                                                         double y);
};

// Takes every touch inside its area (the GPU stage's size) that no child takes.
class VUXModalLayer : public VUXLayer {
  KESTROVE_CLASS(VUXModalLayer, VUXLayer, "vuxt.engine.starling.ui")
 public:
  explicit VUXModalLayer(const std::string& name = "", rt::Value params = nullptr)
      : VUXLayer(name, std::move(params)) {}
  gpu::DisplayObject* hitTest(const gpu::Point& local, bool forTouch = false) override;

 protected:
  void initialize() override;
};

// Always named "VUXDebugLayer", without parameters; shown only while its text is not empty.
class VUXDebugLayer : public VUXLayer {
  KESTROVE_CLASS(VUXDebugLayer, VUXLayer, "vuxt.engine.starling.ui")
 public:
  explicit VUXDebugLayer(const std::string& name = "", rt::Value params = nullptr);
  void debugText(const std::string& text);
  const std::shared_ptr<ctl::Label>& debugLabel() const { return _debugLabel; }

 protected:
  void initialize() override;

  std::shared_ptr<ctl::Label> _debugLabel;
};
