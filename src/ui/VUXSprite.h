// A GPU sprite with the views' start-up: named, with parameters that are copied onto it when it first
// arrives on the stage, before onInitialize. It initialises once.
#pragma once

#include <string>

#include "gpu/DisplayObject.h"
#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class VUXSprite : public gpu::Sprite {
  KESTROVE_CLASS(VUXSprite, gpu::Sprite, "vuxt.engine.starling.ui")
 public:
  explicit VUXSprite(const std::string& name = "", rt::Value params = nullptr);
  ~VUXSprite() override;

  virtual void setParams(const rt::Value& params);
  bool isInitialized() const { return _isInitialized; }

 protected:
  virtual void initialize_addedToStageHandler(gpu::Event& e);
  virtual void initialize();
  virtual void onInitialize() {}

  rt::Value _params;
  bool _isInitialized = false;

 private:
  gpu::EventListener _onAdded = gpu::EventListener::bind(this, &VUXSprite::initialize_addedToStageHandler);
};
