/*
 * Keeps one application object per runtime, in a service, and turns the embedder's calls into
 * events for the game's listeners. Requests from the game go the other way as stored state, which
 * the embedder reads back.
 */
#include "rt/NativeApplication.h"

#include "rt/Runtime.h"

namespace rt {

namespace {

// Goes with the game's objects: its listeners are the game's.
struct AppService : Runtime::Service {
  std::shared_ptr<NativeApplication> app = std::make_shared<NativeApplication>();
  void tearDown() override { app.reset(); }
};

}  // namespace

const ClassInfo& NativeApplication::cls() {
  static const ClassInfo c =
      ClassInfo::make<NativeApplication>("flash.desktop.NativeApplication", &EventDispatcher::cls())
          .prop("systemIdleMode", &NativeApplication::systemIdleMode, &NativeApplication::setSystemIdleMode);
  return c;
}

NativeApplication& NativeApplication::nativeApplication() {
  auto& s = Runtime::current().service<AppService>(Runtime::Rank::Game);
  // tearDown() leaves the service without an object, so a later call makes a fresh one.
  if (!s.app) s.app = std::make_shared<NativeApplication>();
  return *s.app;
}

void NativeApplication::setSystemIdleMode(const std::string& mode) {
  // Any text other than KEEP_AWAKE counts as NORMAL.
  idleMode_ = mode == SystemIdleMode::KEEP_AWAKE ? SystemIdleMode::KEEP_AWAKE : SystemIdleMode::NORMAL;
}

void NativeApplication::exit(int code) {
  // Tests whether a code is set, not its value, so exit(0) also holds against a later exit(1).
  if (!exitCode_) exitCode_ = code;
}

void NativeApplication::activate() {
  // Set before the event, so listeners already see the new state.
  active_ = true;
  Event e(Event::ACTIVATE);
  dispatchEvent(e);
}

void NativeApplication::deactivate() {
  active_ = false;
  Event e(Event::DEACTIVATE);
  dispatchEvent(e);
}

bool NativeApplication::keyDown(uint32_t keyCode) {
  KeyboardEvent e(KeyboardEvent::KEY_DOWN, keyCode);
  return dispatchEvent(e);
}

void NativeApplication::invoke(ValueList arguments) {
  InvokeEvent e(InvokeEvent::INVOKE, std::move(arguments));
  dispatchEvent(e);
}

}  // namespace rt
