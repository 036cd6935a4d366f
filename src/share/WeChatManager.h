// The game's door to the messenger: registers the app (setting "wechat.appId") once, shares a picture
// or a link to the messenger's timeline, and asks the server for the share reward when the messenger
// comes back to the game (the application's invoke event from "com.tencent.xin") and reports the message
// sent. The last share's source (type, chapter) goes with the reward query. Made at first use; lives for
// the run.
#pragma once

#include <memory>
#include <string>

#include "extensions/WeChat.h"

namespace fl {
class BitmapData;
}

class WeChatManager {
 public:
  static constexpr const char* MESSENGER_APP = "com.tencent.xin";
  static constexpr const char* THUMB_PATH = "asset/media/gamepost_small.jpg";
  static constexpr const char* REWARD_ROUTE = "main.shareHandler.queryWeiboWXReward";

  static WeChatManager* instance();
  WeChatManager();
  ~WeChatManager();

  void shareImage(const std::shared_ptr<fl::BitmapData>& picture, const std::string& type = "",
                  unsigned chapter = 0);
  void shareLink(const std::string& description, const std::string& type = "", unsigned chapter = 0);

  void invokeHandler(rt::Event& event);
  void onSendMessageToWXRespOK(rt::Event& event);

  WeChat& wechat() { return *_wechat; }
  const std::string& type() const { return _type; }
  unsigned chapterNum() const { return _chapterNum; }

 private:
  std::unique_ptr<WeChat> _wechat;
  std::string _type;
  unsigned _chapterNum = 0;
  rt::EventListener _onInvoke = rt::EventListener::bind(this, &WeChatManager::invokeHandler);
  rt::EventListener _onSent = rt::EventListener::bind(this, &WeChatManager::onSendMessageToWXRespOK);
};
