/*
 * Passes the game's calls to the native push client and hands its status events on as GetuiEvents,
 * through a context that the game slot keeps even after the object listening to it is gone.
 */
#include "extensions/Getui.h"

#include "kernel/GameSlot.h"

namespace {
struct GetuiContext {
  std::shared_ptr<rt::ExtensionContext> context;
};
}  // namespace

std::shared_ptr<rt::ExtensionContext>& Getui::extContext() {
  return GameSlot::current().single<GetuiContext>([] { return std::make_shared<GetuiContext>(); }).context;
}

Getui::Getui() {
  if (extContext()) return;
  extContext() = rt::ExtensionContext::createExtensionContext(EXTENSION_ID, nullptr);
  if (extContext()) {
    extContext()->addEventListener(rt::StatusEvent::STATUS, _onStatus);
    _listened = extContext();
  }
}

Getui::~Getui() {
  // The listener is bound to this object, so it must leave a context that may live on in the slot;
  // an object that never listened has an empty _listened and does nothing here.
  if (auto context = _listened.lock()) context->removeEventListener(rt::StatusEvent::STATUS, _onStatus);
}

void Getui::Init(const std::string& appId, const std::string& appKey, const std::string& appSecret,
                 const std::string& appVersion) {
  if (auto context = extContext()) context->call("getuiInit", appId, appKey, appSecret, appVersion);
}

void Getui::RegisterDeviceToken(const rt::Value& deviceToken) {
  if (auto context = extContext()) context->call("getuiRegToken", deviceToken);
}

void Getui::Dispose() {
  // This copy keeps the context alive to the end of the method, while the slot's own pointer is
  // cleared.
  auto context = extContext();
  if (!context) return;
  context->call("getuiStop");
  context->removeEventListener(rt::StatusEvent::STATUS, _onStatus);
  _listened.reset();
  extContext() = nullptr;
}

void Getui::onStatus(rt::Event& event) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&event);
  if (!status) return;
  GetuiEvent e(status->code, status->level);
  dispatchEvent(e);
}
