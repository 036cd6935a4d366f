// The game side of the messenger extension "com.vux.ane.wechat". The first WeChat makes the one
// context of the run, listens to its status events and registers the app id; a later WeChat neither
// makes another nor registers again. Without a context (no native side) every call does nothing and
// isWXAppInstalled answers false. Status events come out as WeChatEvents: the code as the type, the
// level as the data.
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/ExtensionContext.h"

namespace fl {
class BitmapData;
}

class WeChatEvent : public rt::Event {
 public:
  static constexpr const char* OnSendMessageToWXRespOK = "kOnSendMessageToWXRespOK";
  WeChatEvent(std::string type, std::string data, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable), data(std::move(data)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<WeChatEvent>(*this); }
  std::string data;
};

class WeChat : public rt::EventDispatcher {
 public:
  static constexpr const char* EXTENSION_ID = "com.vux.ane.wechat";
  static std::shared_ptr<rt::ExtensionContext>& extContext();

  explicit WeChat(const std::string& appId);
  ~WeChat() override;

  bool isWXAppInstalled();
  void shareImage(const std::shared_ptr<fl::BitmapData>& thumb, const std::shared_ptr<fl::BitmapData>& image);
  void shareLink(const std::string& title, const std::string& description, const std::string& url,
                 const rt::Value& thumbPath);
  void handleURL(const std::string& url);

 private:
  void onStatus(rt::Event& event);
  rt::EventListener _onStatus = rt::EventListener::bind(this, &WeChat::onStatus);
  std::weak_ptr<rt::ExtensionContext> _listened;
};
