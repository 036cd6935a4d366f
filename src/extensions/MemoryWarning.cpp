/*
 * Relays the native side's memory warnings to the game as events, with the context kept in the
 * game slot and listened to by the object that made it.
 */
#include "extensions/MemoryWarning.h"

#include "kernel/GameSlot.h"

namespace {
struct MemwarnContext {
  std::shared_ptr<rt::ExtensionContext> context;
};
}  // namespace

std::shared_ptr<rt::ExtensionContext>& MemoryWarning::extContext() {
  return GameSlot::current()
      .single<MemwarnContext>([] { return std::make_shared<MemwarnContext>(); })
      .context;
}

MemoryWarning::MemoryWarning() {
  if (extContext()) return;
  extContext() = rt::ExtensionContext::createExtensionContext(EXTENSION_ID, nullptr);
  if (extContext()) {
    extContext()->addEventListener(rt::StatusEvent::STATUS, _onStatus);
    _listened = extContext();
  }
}

MemoryWarning::~MemoryWarning() {
  // The context may already be gone, hence the lock; an object that found a context already made
  // never set _listened and has no listener to remove.
  if (auto context = _listened.lock()) context->removeEventListener(rt::StatusEvent::STATUS, _onStatus);
}

void MemoryWarning::addObserver() {
  if (auto context = extContext()) context->call("addObserver");
}

void MemoryWarning::onStatus(rt::Event& event) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&event);
  if (!status) return;
  // The code becomes the event type; the level is passed too, but MemoryWarningEvent ignores that
  // argument.
  MemoryWarningEvent e(status->code, status->level);
  dispatchEvent(e);
}
