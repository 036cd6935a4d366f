// The one-line chat strip at the bottom of the home screen (y 564), over the common library's sprite
// "spr_ms_chatEntery": the newest chat message as "我:" + text (own) or "【" + nickname + "】：" + text
// (another's), on the text background "img_ms_chat2", hidden until the first message. The speech bubble
// "mc_ms_chat1" rests on its last frame and replays from frame 0 for each message that arrives while the
// chat window is closed. Built over a non-empty chat log it shows the log's last message at once.
// Nickname and text are shown as plain text, capped to NICKNAME_MAX and TEXT_MAX UTF-16 units.
// A tap on the 360-wide area sets the bubble to its last frame, plays the open sound and enters
// "CModuleChat" {channel: "world"}. dispose stops listening.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "rt/Value.h"

class SwfSprite;
class SwfMovieClip;
class TransparentButton;
namespace gpu {
class TextField;
}

class ChatEntery : public ctl::FeathersControl {
 public:
  static constexpr const char* SYMBOL = "spr_ms_chatEntery";
  static constexpr double Y = 564;
  static constexpr double TAP_WIDTH = 360;
  static constexpr size_t NICKNAME_MAX = 32;
  static constexpr size_t TEXT_MAX = 200;

  ChatEntery();
  ~ChatEntery() override;
  void dispose() override;

  void onNewChatMessageReceived(const rt::Value& message);
  // The strip's text for a chat message.
  static std::string lineOf(const rt::Value& message);

  const std::shared_ptr<SwfSprite>& ui() const { return _ui; }
  const std::shared_ptr<TransparentButton>& btn() const { return _btn; }
  const std::shared_ptr<gpu::DisplayObject>& bg() const { return _bg; }
  const std::shared_ptr<gpu::TextField>& content() const { return _content; }
  const std::shared_ptr<SwfMovieClip>& paopao() const { return _paopao; }

 protected:
  void initialize() override;

 private:
  void _initListeners();
  void _initView();
  void _onClick(gpu::Event& e);
  void onBus(gpu::Event& e);
  void stopListening();

  std::shared_ptr<SwfSprite> _ui;
  std::shared_ptr<TransparentButton> _btn;
  std::shared_ptr<gpu::DisplayObject> _bg;
  std::shared_ptr<gpu::TextField> _content;
  std::shared_ptr<SwfMovieClip> _paopao;
  bool _listening = false;
  gpu::EventListener _onBus = gpu::EventListener::bind(this, &ChatEntery::onBus);
  gpu::EventListener _onTap = gpu::EventListener::bind(this, &ChatEntery::_onClick);
};
