// Display-list layers: after a layer's view has built itself, its buttons (objects that listen for
// "click") get their click sounds; a modal layer also keeps mouse presses on its children from
// reaching what lies behind it.
#pragma once

#include <memory>
#include <string>

#include "ui/VFlashNode.h"

class VFlashLayer : public VFlashNode {
  KESTROVE_CLASS(VFlashLayer, VFlashNode, "vuxt.engine.ui")
 public:
  explicit VFlashLayer(const std::string& name = "", rt::Value params = nullptr)
      : VFlashNode(name, std::move(params)) {}

  // Places the child at (x, y), then adds it.
  virtual std::shared_ptr<fl::DisplayObject> addChildTo(std::shared_ptr<fl::DisplayObject> child, double x,
                                                        double y);

  // The sounds of the three listeners ("s_click", "s_close", "s_open").
  static constexpr const char* CLICK_SOUND = "s_click";
  static constexpr const char* CLOSE_SOUND = "s_close";
  static constexpr const char* OPEN_SOUND = "s_open";

 protected:
  void initialize() override;
  // Gives the object a sound when it listens for "click", then does the same for its children,
  // leaving nested layers to themselves.
  virtual void _dealDisplayObject(const std::shared_ptr<fl::DisplayObject>& displayObject);
  // "close" in the display name: the close sound; any other: the click sound.
  virtual void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject);
  virtual void addOpenSound(const std::shared_ptr<fl::DisplayObject>& displayObject);
  virtual void addCloseSound(const std::shared_ptr<fl::DisplayObject>& displayObject);
  virtual void addClickSound(const std::shared_ptr<fl::DisplayObject>& displayObject);
};

class VFlashModalLayer : public VFlashLayer {
  KESTROVE_CLASS(VFlashModalLayer, VFlashLayer, "vuxt.engine.ui")
 public:
  explicit VFlashModalLayer(const std::string& name = "", rt::Value params = nullptr)
      : VFlashLayer(name, std::move(params)) {}

 protected:
  void initialize() override;
  virtual void _onClickLayer(rt::Event& e);
};
