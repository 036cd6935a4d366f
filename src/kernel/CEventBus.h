// The application-wide event bus and the shared name constants.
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
