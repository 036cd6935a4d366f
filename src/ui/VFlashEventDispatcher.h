// A plain event dispatcher with once-listeners (the base of several battle controllers).
#pragma once

#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Event.h"

class VFlashEventDispatcher : public rt::EventDispatcher {
  KESTROVE_CLASS(VFlashEventDispatcher, rt::EventDispatcher, "vuxt.engine.ui")
 public:
  VFlashEventDispatcher() = default;
  // A listener that unregisters itself on its first call (same type and phase), then runs.
  virtual void addOnceListener(const std::string& type, rt::EventListener listener, bool useCapture = false,
                               int priority = 0, bool useWeak = false);
};
