// The home subsystem's resident modules, registered by name. The home screen's own module is
// CModuleMainSceneStarling. The chat window is still to be built: it logs its lifecycle steps, and the
// listener's refresh and clear calls reach it and do nothing.
#pragma once

#include "home/CModuleChatListener.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/CModuleSysMsgListener.h"
#include "kernel/CModuleBase.h"

class CModuleChat : public CModuleBase {
  KESTROVE_CLASS(CModuleChat, CModuleBase, "kestrove.home")
 public:
  CModuleChat() : CModuleBase("CModuleChat") {}

  // Lists the chat log again (the list is bound to the listener's log array).
  virtual void RefreshChatView() {}
  // Forgets the unsent text kept from the last time the window was open.
  virtual void ClearOldChatInput() {}
};
