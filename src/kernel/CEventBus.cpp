/*
 * Builds the bus lazily in the current game slot and limits listener removal to one named type
 * that has listeners.
 */
#include "kernel/CEventBus.h"

#include "kernel/GameSlot.h"

CEventBus* CEventBus::sharedBus() {
  GameSlot& slot = GameSlot::current();
  if (!slot.bus) slot.bus.reset(new CEventBus());
  return slot.bus.get();
}

void CEventBus::removeEventListeners(const std::string& type) {
  if (type.empty()) return;
  if (hasEventListener(type)) gpu::EventDispatcher::removeEventListeners(type);
}
