// The chat window's view (display list): a half-dark backdrop over the whole stage that closes the
// window on a tap, the window art ("vux.kestrove.chat" of "chat.swf") with its tabs, close button,
// input field, send button and tip, and the message list (CReuseVerticalList of ChatItemRenderer, 738 x
// 400 at 0, 90) bound to the chat listener's log itself. Only the first tab is ever shown.
//
// Sending filters the input (ChatUtil) and checks the filtered text in this order, the last failing
// check's text winning: chat locked (card upgrade not unlocked), more than 40 UTF-16 units, blank,
// sent again within the interval (the last "xdata" row of id 7's chatInterval, 0 without one). A
// failing check shows the tip for 3000 ms after the last one and sends nothing; else the text goes to
// "main.chatHandler.sendMsg" and sending locks for the interval. Once the server takes it (a reply
// without errcode, or 0) it goes out on the bus as the player's own message and the input (or the
// closed window's kept draft) is cleared when it still holds the sent text. A reply with a non-zero
// errcode is logged and, while the window is open, its errmsg (or the general failure text) shows in
// the tip; the input keeps the text and nothing goes on the bus. Timers and replies hold the view
// weakly; a closed view also cancels its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CReuseVerticalList;
namespace fl {
class MovieClip;
class Sprite;
class TextField;
class DisplayObject;
class DisplayObjectContainer;
}  // namespace fl

class ChatView : public VFlashLayer {
  KESTROVE_CLASS(ChatView, VFlashLayer, "kestrove.home")
 public:
  static constexpr uint32_t MAX_CHAT_CHAR_LENGTH = 40;
  static constexpr uint32_t TAB1_INDEX = 0;
  static constexpr uint32_t TAB2_INDEX = 1;
  static constexpr double TIP_MS = 3000;
  static constexpr const char* SEND_ROUTE = "main.chatHandler.sendMsg";
  static constexpr const char* LOCKED_TEXT = "请打过些关卡后再来发言吧！";
  // The longest server text shown in the tip.
  static constexpr size_t ERRMSG_MAX = 200;

  ChatView() : ChatView(nullptr) {}
  explicit ChatView(std::shared_ptr<fl::MovieClip> movieclip, std::string channel = "world",
                    std::string prevChatInput = "");
  ~ChatView() override;

  // The window's parts stay with it: nothing is disposed here.
  void dispose() override {}

  void RefreshScroller();
  std::string GetCurrentChatInput() const;
  void _onSendMsgButtonClicked();
  void _onCloseButtonClicked();
  // Ends the pending tip and interval time-outs (the window closes).
  void cancelTimers();

  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  const std::shared_ptr<CReuseVerticalList>& scrollGrid() const { return _scrollGrid; }
  const std::shared_ptr<fl::TextField>& inputField() const { return _inputField; }
  const std::shared_ptr<fl::Sprite>& backdrop() const { return _backdrop; }
  std::shared_ptr<fl::DisplayObjectContainer> tip() const { return _tip; }
  std::string tipText() const;
  bool canSendChatMsg() const { return _canSendChatMsg; }
  uint32_t chatInterval() const { return _chatInterval; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onTabButton1Clicked();
  virtual void _onTabButton2Clicked();
  virtual void _setTabFocused(uint32_t index, bool focused);

 private:
  void showTip(const std::string& text);
  void onSendReply(const rt::Value& reply);
  void listen(const std::shared_ptr<fl::DisplayObject>& target, void (ChatView::*method)());

  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<fl::DisplayObject> _tabButtons[2];
  std::shared_ptr<fl::DisplayObject> _tabCovers[2];
  std::string _channel;
  std::shared_ptr<fl::TextField> _inputField;
  std::shared_ptr<CReuseVerticalList> _scrollGrid;
  std::shared_ptr<fl::Sprite> _backdrop;
  std::shared_ptr<fl::DisplayObjectContainer> _tip;
  bool _canSendChatMsg = true;
  uint32_t _tipTimerId = 0;
  uint32_t _intervalTimerId = 0;
  uint32_t _chatInterval = 0;
  std::string _prevChatInput;
};
