// The base of every display-list view: built with a name and parameters, initialised once on its
// first arrival on the stage (parameters copied onto its properties, then onInitialize).
#pragma once

#include <memory>
#include <string>

#include "fl/Sprite.h"
#include "kernel/CModuleBase.h"
#include "rt/Value.h"

// Registers on target a listener that unregisters itself (same type and phase) on its first call and
// then calls listener.
void addOnceListenerTo(rt::EventDispatcher& target, const std::string& type, rt::EventListener listener,
                       bool useCapture = false, int priority = 0, bool useWeak = false);

// Copies each key of params onto the object's property of that name ("true"/"false" become Booleans);
// a key that cannot be assigned is logged at the debug level, and the copy goes on. Views of both trees
// share it.
void copyParamsTo(rt::Object& target, const rt::Value& params);

class VFlashNode : public fl::Sprite {
  KESTROVE_CLASS(VFlashNode, fl::Sprite, "vuxt.engine.ui")
 public:
  explicit VFlashNode(const std::string& name = "", rt::Value params = nullptr);

  // A null child is answered unchanged and nothing happens.
  std::shared_ptr<fl::DisplayObject> addChild(std::shared_ptr<fl::DisplayObject> child) override;
  std::shared_ptr<fl::DisplayObject> addChildAt(std::shared_ptr<fl::DisplayObject> child, int index) override;
  // Removes only a child of this node; anything else is answered unchanged, without an error.
  std::shared_ptr<fl::DisplayObject> removeChild(std::shared_ptr<fl::DisplayObject> child) override;

  // Stores params, then copies each key onto the property of that name ("true"/"false" become
  // Booleans); an unknown key is logged and skipped.
  virtual void setParams(const rt::Value& params);
  // Walks the display subtree (child nodes dispose themselves), then runs onDispose. Does not detach.
  virtual void dispose();
  // Detaches from the parent, then disposes when asked.
  virtual void removeFromParent(bool dispose = false);
  virtual void addOnceListener(const std::string& type, rt::EventListener listener, bool useCapture = false,
                               int priority = 0, bool useWeak = false);

  bool isInitialized() const { return _isInitialized; }
  const rt::Value& params() const { return _params; }

 protected:
  virtual void initialize_addedToStageHandler(rt::Event& e);
  virtual void initialize();
  virtual void onInitialize() {}
  virtual void onDispose() {}
  virtual void _disposeDisplayObject(const std::shared_ptr<fl::DisplayObject>& displayObject);

  rt::Value _params;
  bool _isInitialized = false;
};
