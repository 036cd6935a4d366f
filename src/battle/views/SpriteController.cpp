/*
 * Keeps views by name in one map per game slot; setting a known name again replaces its entry.
 */
#include "views/SpriteController.h"

#include <memory>

#include "kernel/GameSlot.h"

SpriteController& SpriteController::o() {
  // Looked up through the current slot at each call, so a kept reference would miss a change of
  // slot.
  return GameSlot::current().single<SpriteController>([] { return std::make_shared<SpriteController>(); });
}

void SpriteController::setSpriteMap(const std::string& name, const rt::Value& sprite) { _spriteMap.set(name, sprite); }

rt::Value SpriteController::getSpriteByName(const std::string& name) const {
  return _spriteMap.has(name) ? _spriteMap[name] : rt::Value();
}

void SpriteController::clearSpriteMap() { _spriteMap = rt::Value::object(); }
