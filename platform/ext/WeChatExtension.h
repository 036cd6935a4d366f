// The native side of "com.vux.ane.wechat" (sharing to the messenger): a stand-in messenger that reaches
// nothing. Functions, in this order: "isWXAppInstalled" (the setting "wechat.installed", true unless
// "false"), "shareImage" (thumbnail, picture: bitmap data, sent as JPEG of quality 80), "shareLink"
// (title, description, address, thumbnail path: texts; the thumbnail file's bytes are sent),
// "handleURL" (address) and "registerApp" (app id).
//
// Each registration and each sent message is kept in memory and written to application storage under
// "wechat-sent/" (owner-only files): "<n>.json" (kind, scene, title, description, address, app id) and,
// when there are any, "<n>-thumb.jpg" and "<n>-picture.jpg". On a later loop turn the messenger
// "returns" to the game as the application's invoke event [address, "com.tencent.xin", ""], the address
// carrying its answer, the setting "wechat.response": "ok" (default), "error", or "none" (no return).
// "handleURL" reads such an address back (bounded: at most kMaxWeChatUrl characters, the registered
// app's scheme, a known answer) and for "ok" sends the status event "kOnSendMessageToWXRespOK", level
// "", on the context this side was given, never on another.
#pragma once

#include <string>
#include <vector>

#include "rt/ExtensionContext.h"

namespace ext {

inline constexpr const char* kWeChatId = "com.vux.ane.wechat";
inline constexpr const char* kWeChatSentOkCode = "kOnSendMessageToWXRespOK";
inline constexpr const char* kWeChatSourceApp = "com.tencent.xin";
inline constexpr size_t kMaxWeChatUrl = 512;
inline constexpr int kWeChatTimelineScene = 1;

// One message the messenger was given.
struct WeChatMessage {
  std::string kind;  // "image" or "link"
  int scene = 0;
  std::string title, description, url;
  std::string thumbnail;  // JPEG or file bytes
  std::string picture;    // JPEG (image messages)
};

void wechatExtInitializer();
bool wechatContextInitializer(const rt::Value& contextType, const rt::StatusSender& sender,
                              rt::NativeContext& out);
void wechatContextFinalizer();
void wechatExtFinalizer();

// What the stand-in messenger was given in the current runtime.
std::vector<WeChatMessage> wechatSentMessages();
std::vector<std::string> wechatRegisteredApps();

}  // namespace ext
