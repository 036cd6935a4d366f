/*
 * One extension context, kept in the current GameSlot, serves all WeChat objects: calls go out
 * through it by function name, and status events come back through the listener of the object that
 * made it, which dispatches them again as its own events.
 */
#include "extensions/WeChat.h"

#include "fl/Bitmap.h"
#include "kernel/GameSlot.h"

namespace {
struct WeChatContext {
  std::shared_ptr<rt::ExtensionContext> context;
};
}  // namespace

std::shared_ptr<rt::ExtensionContext>& WeChat::extContext() {
  return GameSlot::current().single<WeChatContext>([] { return std::make_shared<WeChatContext>(); }).context;
}

// The listener is added before registerApp, so a status raised by the registration itself is not
// missed.
WeChat::WeChat(const std::string& appId) {
  if (extContext()) return;
  extContext() = rt::ExtensionContext::createExtensionContext(EXTENSION_ID, nullptr);
  if (!extContext()) return;
  extContext()->addEventListener(rt::StatusEvent::STATUS, _onStatus);
  _listened = extContext();
  extContext()->call("registerApp", appId);
}

// The listener is bound to this object, so it must go before the object does. _listened is set
// only in the WeChat that made the context; for others lock() gives null and nothing is removed.
WeChat::~WeChat() {
  if (auto context = _listened.lock()) context->removeEventListener(rt::StatusEvent::STATUS, _onStatus);
}

bool WeChat::isWXAppInstalled() {
  auto context = extContext();
  return context && context->call("isWXAppInstalled").truthy();
}

void WeChat::shareImage(const std::shared_ptr<fl::BitmapData>& thumb, const std::shared_ptr<fl::BitmapData>& image) {
  if (auto context = extContext()) context->call("shareImage", rt::Value(thumb), rt::Value(image));
}

void WeChat::shareLink(const std::string& title, const std::string& description, const std::string& url,
                       const rt::Value& thumbPath) {
  if (auto context = extContext()) context->call("shareLink", title, description, url, thumbPath);
}

void WeChat::handleURL(const std::string& url) {
  if (auto context = extContext()) context->call("handleURL", url);
}

void WeChat::onStatus(rt::Event& event) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&event);
  if (!status) return;
  WeChatEvent e(status->code, status->level);
  dispatchEvent(e);
}
