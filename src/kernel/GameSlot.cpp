/*
 * Finds the current runtime's slot and empties it in a fixed order.
 */
#include "kernel/GameSlot.h"

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"

GameSlot& GameSlot::current() { return rt::Runtime::current().service<GameSlot>(rt::Runtime::Rank::Game); }

GameSlot::GameSlot() = default;
GameSlot::~GameSlot() { tearDown(); }

void GameSlot::tearDown() {
  engine.reset();
  // Each entry leaves the list before its object is released, so a destructor that searches the
  // list never meets its own entry.
  while (!singles_.empty()) {
    std::shared_ptr<void> going = std::move(singles_.back().object);
    singles_.pop_back();
    going.reset();
  }
  bus.reset();
  logSink = nullptr;
  log.reset();
}
