// The world-chat window module. Entering it (params {channel}) asks for the symbol "vux.kestrove.chat"
// of "chat.swf"; when it arrives for the newest entry while the module is still entered, a ChatView is
// built over the running scene: on the display-list half's normal layer, with a VUXModalLayer on the
// GPU half's above layer so the home screen below takes no touches. A scene without both halves is not
// supported: logged, and the module leaves itself on the next turn. An entry while a window is open
// replaces it (the newest entry wins); a symbol arriving after the exit builds nothing.
//
// Leaving keeps the window's unsent text for the next opening, detaches the view and the touch
// blocker and forgets both. The chat listener calls RefreshChatView after each change of the log and
// ClearOldChatInput when the history arrives.
#pragma once

#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class ChatView;
class VUXModalLayer;
namespace fl {
class SymbolClass;
}

class CModuleChat : public CModuleBase {
  KESTROVE_CLASS(CModuleChat, CModuleBase, "kestrove.home")
 public:
  static constexpr const char* WINDOW_SYMBOL = "vux.kestrove.chat";
  static constexpr const char* LIBRARY = "chat.swf";

  CModuleChat() : CModuleBase("CModuleChat") {}

  // Lists the chat log again (the list is bound to the listener's log array).
  virtual void RefreshChatView();
  // Forgets the unsent text kept from the last time the window was open.
  virtual void ClearOldChatInput();

  const std::shared_ptr<ChatView>& chatView() const { return _chatView; }
  const std::shared_ptr<VUXModalLayer>& touchBlocker() const { return _starlingNormalLayer; }
  const std::string& prevChatInput() const { return _prevChatInput; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadUIComplete(const std::shared_ptr<fl::SymbolClass>& cls, const std::string& channel);

 private:
  // Keeps the open window's text, then detaches and forgets the view and the touch blocker.
  void closeWindow();

  std::shared_ptr<ChatView> _chatView;
  std::string _prevChatInput;
  std::shared_ptr<VUXModalLayer> _starlingNormalLayer;
  bool _entered = false;
};
