// The application-wide event bus and the shared name constants. The bus belongs to the current
// runtime's game slot (GameSlot.h): it goes after the engine and the other singletons, before the logger.
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"

class CEventBus : public gpu::EventDispatcher {
 public:
  static CEventBus* sharedBus();
  // Removes every listener of type when there is one; without a type it removes nothing.
  void removeEventListeners(const std::string& type = std::string()) override;

 private:
  CEventBus() = default;
};
