/*
 * Shares pictures and links through a WeChat object and turns its report of a sent message into a
 * reward query. Each share call stores its type and chapter; invokeHandler passes the address from
 * the messenger's return to handleURL, and onSendMessageToWXRespOK sends the stored pair to the
 * server. There is one such pair, so the query carries whatever the latest share call stored. The
 * constructor attaches both listeners and the destructor detaches them.
 */
#include "share/WeChatManager.h"

#include "assets/CImageUtils.h"
#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/File.h"
#include "rt/NativeApplication.h"
#include "rt/System.h"
#include "ui/common/MessageBox.h"
#include "ui/rewards/RewardBox.h"

namespace {

struct WeChatManagerSlot {
  std::unique_ptr<WeChatManager> manager;
};

void notInstalled() {
  MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("WX_NOT_INSTALLED")));
}

}  // namespace

// The manager belongs to the current GameSlot, which owns it through a unique_ptr, so callers must
// not delete the pointer.
WeChatManager* WeChatManager::instance() {
  auto& slot =
      GameSlot::current().single<WeChatManagerSlot>([] { return std::make_shared<WeChatManagerSlot>(); });
  if (!slot.manager) slot.manager = std::make_unique<WeChatManager>();
  return slot.manager.get();
}

WeChatManager::WeChatManager() {
  _wechat = std::make_unique<WeChat>(rt::Settings::o().get("wechat.appId", "wx0000000000000000"));
  _wechat->addEventListener(WeChatEvent::OnSendMessageToWXRespOK, _onSent);
  rt::NativeApplication::nativeApplication().addEventListener(rt::InvokeEvent::INVOKE, _onInvoke);
}

WeChatManager::~WeChatManager() {
  _wechat->removeEventListener(WeChatEvent::OnSendMessageToWXRespOK, _onSent);
  // The application object is not owned here, so a listener left on it could be called after this
  // manager is gone.
  rt::NativeApplication::nativeApplication().removeEventListener(rt::InvokeEvent::INVOKE, _onInvoke);
}

void WeChatManager::shareImage(const std::shared_ptr<fl::BitmapData>& picture, const std::string& type,
                               unsigned chapter) {
  // Stored before the checks, so a share that stops early has still replaced the previous source.
  _type = type;
  _chapterNum = chapter;
  if (!_wechat->isWXAppInstalled()) {
    notInstalled();
    return;
  }
  if (!picture) return;
  // GetThumbBitmapData is given a display object, so the picture is wrapped in a sprite first.
  auto sprite = std::make_shared<fl::Sprite>();
  sprite->addChild(std::make_shared<fl::Bitmap>(picture, "auto", false));
  _wechat->shareImage(CImageUtils::GetThumbBitmapData(sprite), picture);
}

void WeChatManager::shareLink(const std::string& description, const std::string& type, unsigned chapter) {
  _type = type;
  _chapterNum = chapter;
  rt::Value version = CPublicConfig::o()->get("version");
  std::string url = version.isObject() ? version.get("share-url").toString() : std::string();
  rt::File thumb = rt::File::applicationDirectory().resolvePath(THUMB_PATH);
  std::string platform = ManufacturerUtils::getManufacturerType();
  rt::Value thumbPath;
  // iOS gets the full native path, Android the path relative to the application; on other
  // platforms thumbPath stays unset.
  if (platform == ManufacturerUtils::TYPE_IOS)
    thumbPath = thumb.nativePath();
  else if (platform == ManufacturerUtils::TYPE_ANDROID)
    thumbPath = THUMB_PATH;
  if (_wechat->isWXAppInstalled() && thumb.exists()) {
    _wechat->shareLink(description, "", url, thumbPath);
  } else {
    notInstalled();
  }
}

void WeChatManager::invokeHandler(rt::Event& event) {
  auto* invoke = dynamic_cast<rt::InvokeEvent*>(&event);
  // Argument 0 is the address and argument 1 the calling application; a third must be present
  // although it is not read.
  if (!invoke || invoke->arguments.size() < 3) return;
  const rt::Value& source = invoke->arguments[1];
  const rt::Value& address = invoke->arguments[0];
  // Texts only: anything else another application hands over is not passed on.
  if (!source.isString() || source.toString() != MESSENGER_APP || !address.isString()) return;
  _wechat->handleURL(address.toString());
}

void WeChatManager::onSendMessageToWXRespOK(rt::Event&) {
  CRemoteCall::o()->request(
      REWARD_ROUTE, rt::Value::object({{"chn", "WX"}, {"type", _type}, {"cptnum", _chapterNum}}),
      CRemoteCall::Action([](const rt::Value& reply) {
        if (reply.isObject() && reply.has("errcode")) return;
        // A missing or null status must not pass for 0, hence the separate test. {status: 0,
        // ticket: 5} opens the reward box with 5 tickets; {status: 1} shows only the plain
        // message.
        if (reply.isObject() && rt::Value::looseEquals(reply.get("status"), 0) && !reply.get("status").isNullish()) {
          // The amount is typed: whatever the server sent becomes a whole number.
          int ticket = reply.get("ticket").toInt();
          RewardBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("WX_SHARE_REWARD")),
                                 rt::Value::array({rt::Value::object({{"name", "ticket"}, {"value", ticket}})}));
        } else {
          MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("WEIBO_WX_SHARE_SUCC")));
        }
      }));
}
