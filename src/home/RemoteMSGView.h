// The home screen's one-line news ticker (GPU side), over the common library's sprite
// "spr_ms_remoteMSG": its child "content" (clipped to the 664 x 28 band) holds the label
// "remoteMessageLabel". Placed at x 140, y 500.
//
// It greets with the welcome text ("MAINSCENE_WELCOM_MSG"), which stays HIDE_MS, then the ticker hides.
// Broadcasts ("onRemoteNonSystemMessage" {playername, type, cardid}, all three keys needed) wait in a
// queue of the newest QUEUE_MAX; an idle ticker (no timeline yet, or it ran to its end, or it was
// stopped) shows one at once. Showing: 2 s later the old text moves up 30 in 0.5 s; then the new text
// ("NON_SYS_MSG_TYPE0"/"NON_SYS_MSG_TYPE1" with name, rarity and card name; empty for another type)
// comes in at y 30 and slides to 0 in 0.5 s; it holds 6 s, or, when wider than the welcome label, is
// written twice and, after 2 s, moves left by its width at SCROLL_SPEED a second; then the next queued
// broadcast, or the hide delay (HIDE_MS, then the label is emptied and the ticker hidden).
//
// A broadcast with a card id names that card and makes it the tap's card; an unknown card id names
// none (empty rarity and name, logged) and leaves no card to open; card id 0 keeps the card. A tap
// after the first broadcast, while visible and with a card: click sound and "CModuleCardShow" with the
// card. "remoteCommonMsg" {msg} shows msg in a message box. Outside texts are plain text, capped
// (PLAYERNAME_MAX, COMMON_MAX units). dispose stops listening, the timeline and the hide delay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "kernel/CRemoteCall.h"

class Card;
class SwfSprite;
class TransparentButton;
namespace gpu {
class TextField;
}
namespace tw {
class TimelineLite;
}

class RemoteMSGView : public ctl::FeathersControl {
 public:
  static constexpr const char* SYMBOL = "spr_ms_remoteMSG";
  static constexpr const char* BROADCAST_PUSH = "onRemoteNonSystemMessage";
  static constexpr const char* COMMON_PUSH = "remoteCommonMsg";
  static constexpr double X = 140, Y = 500;
  static constexpr double BAND_WIDTH = 664, BAND_HEIGHT = 28;
  static constexpr size_t QUEUE_MAX = 10;
  static constexpr double HIDE_MS = 5000;
  static constexpr double SCROLL_SPEED = 80;  // units a second
  static constexpr size_t PLAYERNAME_MAX = 32;      // units of a player name shown
  static constexpr size_t COMMON_MAX = 500;   // units of a common message shown

  RemoteMSGView();
  ~RemoteMSGView() override;
  void dispose() override;

  void onRemoteCommonMsg(const rt::Value& data);
  void _onRemoteNonSystemMessage(const rt::Value& data);
  // Shows one text: type -1 is the welcome text (no animation), 0 and 1 a broadcast's.
  void _setNonSystemMsgContent(const std::string& name, int type = -1, uint32_t cardid = 0);

  const std::shared_ptr<SwfSprite>& ui() const { return _ui; }
  const std::shared_ptr<gpu::TextField>& label() const { return _label; }
  const std::shared_ptr<TransparentButton>& btn() const { return _btn; }
  const std::shared_ptr<tw::TimelineLite>& timeline() const { return _msgTimeLine; }
  const std::shared_ptr<Card>& card() const { return _cardInfo; }
  size_t queued() const { return _msgDataArray.size(); }
  double maxMsgLength() const { return _maxMsgLength; }
  bool firstMsgFlag() const { return _firstMsgFlag; }
  uint32_t msgTimeoutId() const { return _msgTimeoutId; }

 protected:
  void initialize() override;

 private:
  struct Broadcast {
    std::string name;
    int type;
    uint32_t cardid;
  };
  void initUI();
  void _onMessageMCClicked(gpu::Event& e);
  void change(const std::string& text);
  void next();
  void startHideDelay();
  void cancelHideDelay();
  void stopTimeline();
  void setLabelText(const std::string& text);
  void stopListening();

  std::shared_ptr<SwfSprite> _ui;
  std::shared_ptr<gpu::TextField> _label;
  std::deque<Broadcast> _msgDataArray;
  std::shared_ptr<tw::TimelineLite> _msgTimeLine;
  double _maxMsgLength = 0;
  double _msgDefautPosX = 0;
  uint32_t _msgTimeoutId = 0;
  std::shared_ptr<Card> _cardInfo;
  bool _firstMsgFlag = false;
  std::shared_ptr<TransparentButton> _btn;
  bool _listening = false, _disposed = false;
  CRemoteCall::Action _onBroadcast, _onCommon;
  gpu::EventListener _onTap = gpu::EventListener::bind(this, &RemoteMSGView::_onMessageMCClicked);
};
