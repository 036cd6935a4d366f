// The home subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built, but for the home module's stand-in, which
// pushes a plain display-list layer scene on entry and takes it away on exit: screens entered while
// playing push their scenes above it and pop back to it (the director never pops its last scene).
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class VFlashLayerScene;

class CModuleMainSceneStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleMainSceneStarling, CModuleBase, "kestrove.home")
 public:
  CModuleMainSceneStarling() : CModuleBase("CModuleMainSceneStarling") {}
  const std::shared_ptr<VFlashLayerScene>& scene() const { return _scene; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::shared_ptr<VFlashLayerScene> _scene;
};

class CModuleSysMsgListener : public CModuleBase {
  KESTROVE_CLASS(CModuleSysMsgListener, CModuleBase, "kestrove.home")
 public:
  CModuleSysMsgListener() : CModuleBase("CModuleSysMsgListener") {}
};

class CModuleChat : public CModuleBase {
  KESTROVE_CLASS(CModuleChat, CModuleBase, "kestrove.home")
 public:
  CModuleChat() : CModuleBase("CModuleChat") {}
};

class CModuleChatListener : public CModuleBase {
  KESTROVE_CLASS(CModuleChatListener, CModuleBase, "kestrove.home")
 public:
  CModuleChatListener() : CModuleBase("CModuleChatListener") {}
};
