#include "kernel/CEventBus.h"

CEventBus* CEventBus::sharedBus() {
  static std::shared_ptr<CEventBus> instance(new CEventBus());
  return instance.get();
}

void CEventBus::removeEventListeners(const std::string& type) {
  if (type.empty()) return;
  if (hasEventListener(type)) gpu::EventDispatcher::removeEventListeners(type);
}
