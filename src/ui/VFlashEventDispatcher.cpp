/*
 * Hands once-listeners to addOnceListenerTo, the helper that VFlashNode also uses, so both behave
 * alike.
 */
#include "ui/VFlashEventDispatcher.h"

#include "ui/VFlashNode.h"

void VFlashEventDispatcher::addOnceListener(const std::string& type, rt::EventListener listener,
                                            bool useCapture, int priority, bool useWeak) {
  addOnceListenerTo(*this, type, std::move(listener), useCapture, priority, useWeak);
}
